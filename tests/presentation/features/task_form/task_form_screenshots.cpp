// task_form_screenshots OUT_DIR: writes, in a light and a dark theme, the
// task form in create and edit mode at 1280 and 500 wide, the date dialog,
// the schedule dialog at 1280 and 560 and the gallery sections of the
// recurrence picker and the subtasks editor, for a person to look at.
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/platform/clock.h"
#include "app/presentation/features/task_form/task_date_dialog.h"
#include "app/presentation/features/task_form/task_form.h"
#include "app/presentation/features/task_form/task_schedule_dialog.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/gallery/gallery.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

constexpr int kHeight = 800;

}  // namespace

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter shoot(test::screenshotFolder(argc, argv), 8);
  for (const QString& theme : test::screenshotThemes()) {
    DravelController controller(std::make_shared<FixtureDravelRepository>());
    test::await(controller.login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
    // A task of the user's own with a due date, so the fields show values.
    TaskItem task = controller.tasks[0];
    for (const auto& listed : controller.tasks)
      if (listed.dueDate && listed.userId == controller.user->id) {
        task = listed;
        break;
      }
    const auto shot = [&](int width, const QString& name, std::function<void(QWidget*)> open) {
      test::ShotBackdrop host;
      test::themeForShot(host, theme, false);
      host.resize(width, kHeight);
      host.show();
      static_cast<void>(QTest::qWaitForWindowExposed(&host));
      open(&host);
      shoot.file(host, QStringLiteral("%1_%2_%3.png").arg(name, theme).arg(width));
      dvCloseRoutesAboveFirst(&host);
      test::settleForShot(8);
    };
    for (const int width : {1280, 500}) {
      shot(width, QStringLiteral("form_create"), [&](QWidget* host) {
        startCaught(showTaskForm(host, controller, TaskFormOptions{.groupId = QStringLiteral("group-1")}),
                    "shot");
      });
      shot(width, QStringLiteral("form_edit"), [&](QWidget* host) {
        startCaught(showTaskForm(host, controller, TaskFormOptions{.task = task}), "shot");
      });
      shot(width, QStringLiteral("date"), [&](QWidget* host) {
        startCaught(
            [](QWidget* h) -> QCoro::Task<> {
              static_cast<void>(
                  co_await showTaskDatePicker(h, QStringLiteral("2026-03-09"), SystemClock::instance()));
            }(host),
            "shot");
      });
    }
    for (const int width : {1280, 560}) {
      shot(width, QStringLiteral("schedule"), [&](QWidget* host) {
        startCaught(showTaskScheduleDialog(host, controller, task.id, task.title), "shot");
      });
    }
    // The gallery's sections of the task detail's pieces.
    test::ShotBackdrop page;
    test::themeForShot(page, theme, false);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(24, 24, 24, 24);
    for (const auto& section : gallery::gallerySections())
      if (section.order >= 420 && section.order < 430) {
        column->addWidget(new DvLabel(section.title, DvTextRole::title));
        column->addWidget(section.build());
      }
    column->addStretch(1);
    page.resize(900, 1000);
    page.show();
    static_cast<void>(QTest::qWaitForWindowExposed(&page));
    shoot.file(page, QStringLiteral("gallery_%1.png").arg(theme));
  }
  return shoot.exitCode();
}
