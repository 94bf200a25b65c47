// workflow_screenshots OUT_DIR: writes the workflow view of the sample
// workspace, the cards at 1280, 900, 700 and 600 wide and the list at 1280,
// 1000, 800 and 700, with a selection, in a light and a dark theme, for a
// person to look at.
#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <vector>

#include "app/platform/external_actions.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/presentation/workspace/workspace_device_files.h"
#include "tests/support/screenshot_workspace.h"
#include "tests/ui/drag/drag_driver.h"
#include "tests/support/test_support.h"

using namespace dravel;

namespace {

constexpr int kHeight = 900;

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
  int failures = 0;
  const QString layout = controller.workflowLayout;
  struct Pass {
    QString layout;
    std::vector<int> widths;
  };
  const std::vector<Pass> passes = {{QStringLiteral("cards"), {1280, 900, 700, 600}},
                                    {QStringLiteral("list"), {1280, 1000, 800, 700}}};
  for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
   for (const Pass& pass : passes) {
    controller.workflowLayout = pass.layout;
    for (const int width : pass.widths) {
      ExternalActions externalActions;
      test::WorkspaceDeviceFiles deviceFiles;
      WorkspaceScreen screen(controller, false, externalActions, {}, deviceFiles.services());
      DvEnvironment::of(&screen).setTheme(theme);
      DvEnvironment::of(&screen).setReducedMotion(true);
      screen.resize(width, kHeight);
      screen.show();
      QTest::qWaitForWindowExposed(&screen);
      settle();
      screen.onTopLink(1);
      settle();
      const auto shot = [&](const QString& name) {
        screen.sync();
        settle();
        const QString path = QStringLiteral("%1/workflow-%2-%3-%4.png").arg(out, name, theme).arg(width);
        const bool ok = screen.grab().save(path);
        failures += ok ? 0 : 1;
        std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
      };
      shot(pass.layout);
      // The first card's row menu (the narrow one below 640), open over the view.
      if (pass.layout == QLatin1String("cards") && !controller.workflowItems.empty() &&
          (width == 1280 || width == 600)) {
        const QString id = controller.workflowItems[0].id;
        QWidget* button = screen.findChild<QWidget*>(QStringLiteral("workflow-menu-") + id);
        if (!button) button = screen.findChild<QWidget*>(QStringLiteral("workflow-mobile-menu-") + id);
        if (button) {
          QTest::mouseClick(button, Qt::LeftButton);
          settle();
          const QString path = QStringLiteral("%1/workflow-menu-%2-%3.png").arg(out, theme).arg(width);
          const bool ok = screen.grab().save(path);
          failures += ok ? 0 : 1;
          std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
          if (DvRoute* route = DvOverlayStack::of(&screen)->top()) route->dismiss();
          settle();
        }
        // Every card's subtask list open under its title.
        if (QWidget* toggle = screen.findChild<QWidget*>(QStringLiteral("workflow-subtasks-toggle"))) {
          QTest::mouseClick(toggle, Qt::LeftButton);
          settle();
          shot(QStringLiteral("subtasks"));
          QTest::mouseClick(screen.findChild<QWidget*>(QStringLiteral("workflow-subtasks-toggle")), Qt::LeftButton);
          settle();
        }
        // The first card dragged over the second: the raised card and the dimmed handle.
        QWidget* handle = screen.findChild<QWidget*>(QStringLiteral("workflow-handle-") + id);
        QWidget* target = controller.workflowItems.size() > 1
                              ? screen.findChild<QWidget*>(workflowEntryKey(controller.workflowItems[1]))
                              : nullptr;
        if (handle && target) {
          test::DragDriver pointer(&screen);
          pointer.press(handle, {14, 14});
          pointer.moveTo(target, {200, target->height() - 20});
          settle();
          const QString path = QStringLiteral("%1/workflow-drag-%2-%3.png").arg(out, theme).arg(width);
          const bool ok = screen.grab().save(path);
          failures += ok ? 0 : 1;
          std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
          // Let go without a drop: the flow stays as it is for the next pictures.
          if (DvDragManager* drags = DvDragManager::of(&screen)) drags->cancel();
          pointer.releaseHere();
          settle();
        }
      }
      if (WorkflowView* view = screen.workflowView()) {
        view->scrollArea()->verticalScrollBar()->setValue(view->scrollArea()->verticalScrollBar()->maximum());
        shot(pass.layout + QStringLiteral("-end"));
        view->scrollArea()->verticalScrollBar()->setValue(0);
      }
      if (!controller.workflowItems.empty()) {
        screen.workflowSelection() = {workflowRef(controller.workflowItems[0])};
        shot(pass.layout + QStringLiteral("-selection"));
        screen.workflowSelection().clear();
      }
      // The list with every subtask list open.
      if (pass.layout == QLatin1String("list")) {
        screen._setSubtasksSwitchOn(true);
        shot(QStringLiteral("list-subtasks"));
        screen._setSubtasksSwitchOn(false);
      }
    }
   }
  }
  controller.workflowLayout = layout;
  return failures == 0 ? 0 : 1;
}
