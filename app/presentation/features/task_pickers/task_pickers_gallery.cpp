// Gallery section of the task pickers on a sample task of the demo
// workspace: the tag picker and the assignee picker (open and closed), the
// tag manager dialog and the contact e-mail field with its suggestions.
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/presentation/features/task_pickers/contact_autocomplete_field.h"
#include "app/presentation/features/task_pickers/tag_manager_dialog.h"
#include "app/presentation/features/task_pickers/task_assignee_picker.h"
#include "app/presentation/features/task_pickers/task_tag_picker.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/gallery/gallery.h"

namespace dravel::gallery {

namespace {

constexpr int kWidth = 380;
const QString kSampleTask = QStringLiteral("task-1");

// The demo workspace the sample task lives in, for the whole run.
DravelController& sampleController() {
  static auto* controller = [] {
    auto* made = new DravelController(std::make_shared<FixtureDravelRepository>());
    startCaught(made->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")), "gallery sign-in");
    return made;
  }();
  return *controller;
}

QWidget* boxed(QWidget* child, int width = kWidth) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
  layout->addStretch(1);
  dvFollowEnvironment(box, [box, width] { box->setFixedWidth(DvTokens::ipx(box, width)); });
  return box;
}

QWidget* pickersSection() {
  DravelController& controller = sampleController();
  auto* tags = new TaskTagPicker(controller, kSampleTask, {}, true);
  tags->setObjectName(QStringLiteral("gallery-tag-picker"));
  auto* people = new TaskAssigneePicker(controller, kSampleTask, {});
  people->setObjectName(QStringLiteral("gallery-assignee-picker"));
  auto* readOnly = new TaskTagPicker(controller, QStringLiteral("task-2"), {}, false);
  return flowRow({captioned(boxed(tags), "etiquetas de una tarea"),
                  captioned(boxed(people), "responsables de una tarea"),
                  captioned(boxed(readOnly), "etiquetas, solo lectura")});
}

QWidget* managerSection() {
  auto* manager = new TagManagerDialog(sampleController(), {});
  return flowRow({captioned(manager, "gestionar etiquetas")});
}

QCoro::Task<std::vector<ContactSuggestion>> sampleContacts(QString query, int limit) {
  static const std::vector<ContactSuggestion> all = {
      {QStringLiteral("u-2"), QStringLiteral("Beatriz Ortega"), QStringLiteral("beatriz@example.com"), std::nullopt},
      {QStringLiteral("u-3"), QStringLiteral("Bruno Díaz"), QStringLiteral("bruno.diaz@example.com"), std::nullopt},
      {std::nullopt, QString(), QStringLiteral("b.invitada@example.com"), std::nullopt}};
  std::vector<ContactSuggestion> found;
  for (const auto& contact : all)
    if ((contact.name + u' ' + contact.email).contains(query, Qt::CaseInsensitive) &&
        static_cast<int>(found.size()) < limit)
      found.push_back(contact);
  co_return found;
}

QWidget* contactSection() {
  auto* text = new ContactTextController;
  ContactAutocompleteOptions options;
  options.fetch = sampleContacts;
  options.label = QStringLiteral("Correo de la persona");
  options.hint = QStringLiteral("persona@empresa.com");
  auto* field = new ContactAutocompleteField(text, options);
  field->setObjectName(QStringLiteral("gallery-contact-field"));
  text->setParent(field);
  return flowRow({captioned(boxed(field), "correo con sugerencias")});
}

const SectionRegistration kSections[] = {
    {QStringLiteral("Etiquetas y responsables de una tarea"), pickersSection, 424},
    {QStringLiteral("Gestionar etiquetas"), managerSection, 425},
    {QStringLiteral("Correo de un contacto"), contactSection, 426},
};

}  // namespace

}  // namespace dravel::gallery
