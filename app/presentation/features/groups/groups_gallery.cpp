// Gallery sections of the entity forms, the entity state control and the
// delete dialog, over a signed-in demo controller.
#include <QCoro/QCoroTask>
#include <QVBoxLayout>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/platform/clock.h"
#include "app/presentation/features/groups/entity_form.h"
#include "app/presentation/features/groups/entity_state_control.h"
#include "app/presentation/features/groups/group_forms.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_tokens.h"
#include "app/ui/gallery/gallery.h"

namespace dravel::gallery {

namespace {

// The demo workspace, signed in once for the whole page.
DravelController& demo() {
  static DravelController* controller = [] {
    auto* made = new DravelController(std::make_shared<FixtureDravelRepository>(SystemClock::instance()),
                                      DravelControllerOptions{});
    QCoro::waitFor(made->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
    return made;
  }();
  return *controller;
}

const TaskGroup* firstGroup() { return demo().groups.empty() ? nullptr : &demo().groups[0]; }

QWidget* sized(QWidget* child, int logicalWidth) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
  dvFollowEnvironment(box, [box, logicalWidth] { box->setFixedWidth(DvTokens::ipx(box, logicalWidth)); });
  return box;
}

// A dialog's form as its route would size it: its height for the width.
QWidget* dialogCell(EntityForm* form, int logicalWidth) {
  auto* box = new QWidget;
  form->setParent(box);
  dvFollowEnvironment(box, [box, form, logicalWidth] {
    const int w = DvTokens::ipx(box, logicalWidth);
    const int h = form->heightForWidth(w);
    box->setFixedSize(w, h);
    form->setGeometry(0, 0, w, h);
  });
  return box;
}

EntityFormConfig config(EntityFormMode mode, QString kind, QString id, QString title, const char* field,
                        QString initial) {
  EntityFormConfig made;
  made.kind = std::move(kind);
  made.id = std::move(id);
  made.title = std::move(title);
  made.field = QString::fromUtf8(field);
  made.initialValue = std::move(initial);
  made.mode = mode;
  made.onSubmit = [](QString, Json) -> QCoro::Task<bool> { co_return false; };
  made.onClose = [] {};
  return made;
}

QWidget* formsSection() {
  const TaskGroup* group = firstGroup();
  if (!group) return new QWidget;
  DravelController& c = demo();
  auto* card = new EntityForm(
      c, config(EntityFormMode::card, QStringLiteral("group"), QStringLiteral("create:column:0"),
                QStringLiteral("Nuevo Grupo de Tareas"), "Nombre del grupo", QString()));
  auto* inlineTitle =
      new EntityForm(c, config(EntityFormMode::inlineField, QStringLiteral("group"), group->id,
                               QStringLiteral("Editar título"), EntityForm::kGroupTitleField, group->title));
  auto* inlineDescription = new EntityForm(
      c, config(EntityFormMode::inlineField, QStringLiteral("group"), QStringLiteral("otro-grupo"),
                QStringLiteral("Editar descripción"), EntityForm::kGroupDescriptionField, QString()));
  auto* sprint = new EntityForm(
      c, config(EntityFormMode::dialog, QStringLiteral("sprint"), QStringLiteral("create:") + group->id,
                QStringLiteral("Nuevo sprint"), "Nombre del sprint", QString()));
  auto* description =
      new EntityForm(c, config(EntityFormMode::dialog, QStringLiteral("group"), group->id,
                               QStringLiteral("Editar descripción"), EntityForm::kGroupDescriptionField,
                               group->description.value_or(QString())));
  return column({flowRow({captioned(sized(card, 300), "card: a column's new group"),
                          captioned(sized(new DvSurface(inlineTitle, 12), 300), "inline title"),
                          captioned(sized(new DvSurface(inlineDescription, 12), 300), "inline, no access")},
                         16),
                 flowRow({captioned(dialogCell(sprint, 420), "dialog: new sprint"),
                          captioned(dialogCell(description, 420), "dialog: group description")},
                         16)});
}

QWidget* stateSection() {
  DravelController& c = demo();
  std::vector<QWidget*> cells;
  for (std::size_t i = 0; i < std::min<std::size_t>(c.groups.size(), 3); ++i) {
    const TaskGroup& group = c.groups[i];
    for (const bool compact : {false, true}) {
      EntityStateControlOptions options;
      options.compact = compact;
      cells.push_back(captioned(
          new EntityStateControl(c, QStringLiteral("group"), group.id, group.title, options),
          QStringLiteral("%1%2").arg(group.title, compact ? QStringLiteral(", compact") : QString())));
    }
  }
  EntityStateControlOptions busy;
  busy.busy = [](const QString&) { return true; };
  if (const TaskGroup* group = firstGroup())
    cells.push_back(
        captioned(new EntityStateControl(c, QStringLiteral("group"), group->id, group->title, busy),
                  QStringLiteral("busy: disabled")));
  if (!c.sprints.empty()) {
    const Sprint& sprint = c.sprints[0];
    cells.push_back(captioned(new EntityStateControl(c, QStringLiteral("sprint"), sprint.id, sprint.name),
                              QStringLiteral("sprint")));
  }
  cells.push_back(
      captioned(new EntityStateControl(c, QStringLiteral("group"), QStringLiteral("nada"), QString()),
                QStringLiteral("vanished: nothing")));
  return flowRow(std::move(cells), 16);
}

QWidget* deleteSection() {
  DravelController& c = demo();
  std::vector<QWidget*> cells;
  if (const TaskGroup* group = firstGroup())
    cells.push_back(captioned(entityDeleteCard(c, true, group->id, [](bool) {}), QStringLiteral("group")));
  if (!c.sprints.empty())
    cells.push_back(
        captioned(entityDeleteCard(c, false, c.sprints[0].id, [](bool) {}), QStringLiteral("sprint")));
  cells.push_back(captioned(entityDeleteCard(c, false, QStringLiteral("nada"), [](bool) {}),
                            QStringLiteral("vanished meanwhile")));
  return flowRow(std::move(cells), 16);
}

const SectionRegistration kSections[] = {
    {QStringLiteral("Formularios de grupos y sprints"), formsSection, 90},
    {QStringLiteral("Estado de grupos, sprints y documentos"), stateSection, 91},
    {QStringLiteral("Eliminar grupo o sprint"), deleteSection, 92},
};

}  // namespace

}  // namespace dravel::gallery
