// task_pickers_screenshots OUT_DIR: writes, in a light and a dark theme and
// at 1280 and 600 wide, the tag and assignee pickers of a demo task closed
// and open, the tag manager dialog and the contact field with its panel,
// for a person to look at.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <utility>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/presentation/features/task_pickers/contact_autocomplete_field.h"
#include "app/presentation/features/task_pickers/tag_manager_dialog.h"
#include "app/presentation/features/task_pickers/task_assignee_picker.h"
#include "app/presentation/features/task_pickers/task_tag_picker.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

constexpr int kHeight = 720;

QCoro::Task<std::vector<ContactSuggestion>> contacts(QString query, int limit) {
  std::vector<ContactSuggestion> all = {
      {QStringLiteral("u-2"), QStringLiteral("Beatriz Ortega"), QStringLiteral("beatriz@example.com"),
       std::nullopt},
      {QStringLiteral("u-3"), QStringLiteral("Bruno Díaz"), QStringLiteral("bruno.diaz@example.com"),
       std::nullopt},
      {std::nullopt, QString(), QStringLiteral("b.invitada@example.com"), std::nullopt}};
  std::vector<ContactSuggestion> found;
  for (const auto& c : all)
    if ((c.name + u' ' + c.email).contains(query, Qt::CaseInsensitive) &&
        static_cast<int>(found.size()) < limit)
      found.push_back(c);
  co_return found;
}

}  // namespace

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter shoot(test::screenshotFolder(argc, argv), 8);
  for (const QString& theme : test::screenshotThemes()) {
    DravelController controller(std::make_shared<FixtureDravelRepository>());
    test::await(controller.login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
    for (const int width : test::screenshotWidths()) {
      const auto shot = [&](const QString& name, const std::function<void(QWidget*, QVBoxLayout*)>& fill) {
        test::ShotBackdrop host;
        test::themeForShot(host, theme, false);
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(16);
        host.resize(width, kHeight);
        host.show();
        static_cast<void>(QTest::qWaitForWindowExposed(&host));
        host.activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(&host));
        fill(&host, column);
        column->addStretch(1);
        shoot.file(host, QStringLiteral("%1_%2_%3.png").arg(name, theme).arg(width));
        dvCloseRoutesAboveFirst(&host);
        test::settleForShot(8);
      };
      const auto pickers = [&](QWidget*, QVBoxLayout* column, TaskTagPicker** tags,
                               TaskAssigneePicker** people) {
        column->addWidget(
            new DvLabel(QStringLiteral("Etiquetas"), DvTextRole::label, DvColorRole::textMuted));
        *tags = new TaskTagPicker(controller, QStringLiteral("task-1"), {}, true);
        column->addWidget(*tags);
        column->addWidget(
            new DvLabel(QStringLiteral("Responsables"), DvTextRole::label, DvColorRole::textMuted));
        *people = new TaskAssigneePicker(controller, QStringLiteral("task-1"), {});
        column->addWidget(*people);
        column->addWidget(new DvLabel(QStringLiteral("Otra tarea, solo lectura"), DvTextRole::label,
                                      DvColorRole::textMuted));
        column->addWidget(new TaskTagPicker(controller, QStringLiteral("task-2"), {}, false));
        test::settleForShot(8);
      };
      shot(QStringLiteral("pickers_closed"), [&](QWidget* host, QVBoxLayout* column) {
        TaskTagPicker* tags = nullptr;
        TaskAssigneePicker* people = nullptr;
        pickers(host, column, &tags, &people);
      });
      shot(QStringLiteral("tags_open"), [&](QWidget* host, QVBoxLayout* column) {
        TaskTagPicker* tags = nullptr;
        TaskAssigneePicker* people = nullptr;
        pickers(host, column, &tags, &people);
        tags->openMenu();
      });
      shot(QStringLiteral("tags_create"), [&](QWidget* host, QVBoxLayout* column) {
        TaskTagPicker* tags = nullptr;
        TaskAssigneePicker* people = nullptr;
        pickers(host, column, &tags, &people);
        tags->searchField()->lineEdit()->setFocus();
        QTest::keyClicks(tags->searchField()->lineEdit(), QStringLiteral("Cliente nuevo"));
      });
      shot(QStringLiteral("assignees_open"), [&](QWidget* host, QVBoxLayout* column) {
        TaskTagPicker* tags = nullptr;
        TaskAssigneePicker* people = nullptr;
        pickers(host, column, &tags, &people);
        people->togglePanel();
      });
      shot(QStringLiteral("manager"),
           [&](QWidget* host, QVBoxLayout*) { startCaught(showTagManagerDialog(host, controller), "shot"); });
      // The panel's suggestions, and the row that offers an address no contact has.
      for (const auto& [name, typed] :
           {std::pair{"contact", "b"}, std::pair{"contact_use", "nueva@example.com"}}) {
        shot(QString::fromLatin1(name), [&, typed = typed](QWidget*, QVBoxLayout* column) {
          auto* text = new ContactTextController;
          ContactAutocompleteOptions options;
          options.fetch = contacts;
          options.label = QStringLiteral("Correo de la persona");
          options.hint = QStringLiteral("persona@empresa.com");
          options.debounceMs = 0;
          auto* field = new ContactAutocompleteField(text, options);
          text->setParent(field);
          field->setMaximumWidth(420);
          column->addWidget(field);
          test::settleForShot(8);
          field->textField()->lineEdit()->setFocus();
          QTest::keyClicks(field->textField()->lineEdit(), QString::fromLatin1(typed));
          test::settleForShot(8);
          QTest::keyClick(field->textField()->lineEdit(), Qt::Key_Down);
        });
      }
    }
  }
  return shoot.exitCode();
}
