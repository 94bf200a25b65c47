// focus_screenshots OUT_DIR: writes the focus board of the sample
// workspace's first group at 1280 (beside the sidebar), 900 (the strip with
// its chips, and the drawer), 600 (one column with its chips, and the
// drawer), in the list layout, with a selection and with the people picker,
// with the focus timer bar in its corner, in a light and a dark theme, for a
// person to look at.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <cstdio>

#include "app/platform/external_actions.h"
#include "app/presentation/features/focus_timer/focus_timer_bar.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/foundation/dv_environment.h"
#include "tests/presentation/workspace/workspace_device_files.h"
#include "tests/support/screenshot_workspace.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

constexpr int kHeight = 800;

void settle() {
  for (int i = 0; i < 6; ++i) {
    QApplication::processEvents();
    QTest::qWait(30);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QString out = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral(".");
  QDir().mkpath(out);
  test::ScreenshotWorkspace workspace(60);
  workspace.signIn();
  DravelController& controller = *workspace.controller;
  const QString user = workspace.userId;
  int failures = 0;
  for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
    for (const int width : {1280, 900, 600}) {
      ExternalActions externalActions;
      test::WorkspaceDeviceFiles deviceFiles;
      WorkspacePresenters presenters;
      presenters.focusTimerBar = [&controller](const QString& groupId) -> QWidget* {
        return new FocusTimerBar(controller, groupId);
      };
      WorkspaceScreen screen(controller, false, externalActions, std::move(presenters),
                             deviceFiles.services());
      DvEnvironment::of(&screen).setTheme(theme);
      DvEnvironment::of(&screen).setReducedMotion(true);
      screen.resize(width, kHeight);
      screen.show();
      QTest::qWaitForWindowExposed(&screen);
      settle();
      screen.openFocus(user + QStringLiteral("-group-0"));
      settle();
      (void)test::waitUntil([&] { return controller.latestNotesReady(); });
      const auto shot = [&](const QString& name) {
        screen.sync();
        settle();
        const QString path = QStringLiteral("%1/focus-%2-%3-%4.png").arg(out, name, theme).arg(width);
        const bool ok = screen.grab().save(path);
        failures += ok ? 0 : 1;
        std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
      };
      shot(QStringLiteral("board"));
      WorkspaceViewFields& fields = screen.session().fields();
      for (const TaskItem& task : controller.tasks) {
        if (task.groupId != fields.focusGroupId) continue;
        fields.focusSelection.insert(task.id);
        if (fields.focusSelection.size() == 2) break;
      }
      shot(QStringLiteral("selection"));
      fields.focusSelection.clear();
      fields.focusLayout = 1;
      shot(QStringLiteral("list"));
      fields.focusLayout = 0;
      if (width < 1024) {
        fields.focusDrawerOpen = true;
        shot(QStringLiteral("drawer"));
        fields.focusDrawerOpen = false;
      }
      // The people picker with an id whose person left the group.
      fields.focusPeople.insert(QStringLiteral("someone-gone"));
      screen.sync();
      settle();
      if (auto* people = screen.findChild<QWidget*>(QStringLiteral("focus-filter-people"))) {
        QTest::mouseClick(people, Qt::LeftButton, {}, QPoint(people->width() / 2, people->height() / 2));
        settle();
        const QString path = QStringLiteral("%1/focus-people-picker-%2-%3.png").arg(out, theme).arg(width);
        const bool ok = screen.grab().save(path);
        failures += ok ? 0 : 1;
        std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &screen, Qt::Key_Escape);
        settle();
      }
      fields.focusPeople.clear();
    }
  }
  return failures == 0 ? 0 : 1;
}
