// focus_screenshots OUT_DIR: writes the focus board of the sample
// workspace's first group at 1280 (beside the sidebar), 900 (the strip with
// its chips, and the drawer), 600 (one column with its chips, and the
// drawer), in the list layout, with a selection and with the people picker,
// in a light and a dark theme, for a person to look at.
#include <QApplication>
#include <QTest>

#include "app/presentation/workspace/workspace_screen.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/state/controller/dravel_controller.h"
#include "tests/support/screenshot_screen.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/screenshot_workspace.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

constexpr int kHeight = 800;

}  // namespace

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter shoot(test::screenshotFolder(argc, argv));
  test::ScreenshotWorkspace workspace(60);
  workspace.signIn();
  DravelController& controller = *workspace.controller;
  const QString user = workspace.userId;
  for (const QString& theme : test::screenshotThemes()) {
    for (const int width : {1280, 900, 600}) {
      test::ScreenshotScreen shown(controller, theme, width, kHeight);
      WorkspaceScreen& screen = shown.screen;
      screen.openFocus(user + QStringLiteral("-group-0"));
      test::settleForShot();
      (void)test::waitUntil([&] { return controller.latestNotesReady(); });
      const auto shot =
          [&, write = shoot.of(screen, theme, width, QStringLiteral("focus-"))](const QString& name) {
            screen.sync();
            write(name);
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
      test::settleForShot();
      if (auto* people = screen.findChild<QWidget*>(QStringLiteral("focus-filter-people"))) {
        QTest::mouseClick(people, Qt::LeftButton, {}, QPoint(people->width() / 2, people->height() / 2));
        shoot(screen, QStringLiteral("focus-people-picker"), theme, width);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &screen, Qt::Key_Escape);
        test::settleForShot();
      }
      fields.focusPeople.clear();
    }
  }
  return shoot.exitCode();
}
