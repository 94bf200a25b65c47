// task_form_screenshots OUT_DIR: writes, in a light and a dark theme, the
// task form in create and edit mode at 1280 and 500 wide, the date dialog,
// the schedule dialog at 1280 and 560 and the gallery sections of the
// recurrence picker and the subtasks editor, for a person to look at.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/platform/clock.h"
#include "app/presentation/features/task_form/task_date_dialog.h"
#include "app/presentation/features/task_form/task_form.h"
#include "app/presentation/features/task_form/task_schedule_dialog.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/gallery/gallery.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

constexpr int kHeight = 800;

void settle() {
  for (int i = 0; i < 6; ++i) {
    QApplication::processEvents();
    QTest::qWait(40);
  }
}

// The window's background, so the dialogs show over something.
class Backdrop final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), DravelPalette::of(this).bg);
  }
};

bool save(QWidget* host, const QString& path) {
  const bool ok = host->grab().save(path);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QString out = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral(".");
  QDir().mkpath(out);
  int failures = 0;
  for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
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
      Backdrop host;
      DvEnvironment::attach(&host).setTheme(theme);
      DvEnvironment::of(&host).setReducedMotion(true);
      host.resize(width, kHeight);
      host.show();
      static_cast<void>(QTest::qWaitForWindowExposed(&host));
      open(&host);
      settle();
      if (!save(&host, QStringLiteral("%1/%2_%3_%4.png").arg(out, name, theme).arg(width))) ++failures;
      dvCloseRoutesAboveFirst(&host);
      settle();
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
    Backdrop page;
    DvEnvironment::attach(&page).setTheme(theme);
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
    settle();
    if (!save(&page, QStringLiteral("%1/gallery_%2.png").arg(out, theme))) ++failures;
  }
  return failures == 0 ? 0 : 1;
}
