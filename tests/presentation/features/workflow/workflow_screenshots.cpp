// workflow_screenshots OUT_DIR [glide]: writes the workflow view of the
// sample workspace, the cards at 1280, 900, 700 and 600 wide and the list at
// 1280, 1000, 800 and 700, with a selection, in a light and a dark theme, for
// a person to look at; and a card moved by a live change gliding to the top,
// frame by frame on a stepped kit clock (with `glide`, only those frames).
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <vector>

#include "app/presentation/workspace/workspace_screen.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/screenshot_screen.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/screenshot_workspace.h"
#include "tests/support/test_support.h"
#include "tests/ui/drag/drag_driver.h"

using namespace dravel;

namespace {

constexpr int kHeight = 900;
// Frames of the glide, from the move to its end.
constexpr int kGlideFrames = 5;
constexpr std::size_t kGlideFrom = 3;

// The fourth entry of the flow moved to the top as a live change brings it,
// in the cards and the list layout: one frame as it leaves, then evenly over
// the glide to its end.
void glideShots(test::ShotWriter& shoot, DravelController& controller, const QString& theme) {
  if (controller.workflowItems.size() <= kGlideFrom) return shoot.fail();
  const RowList<WorkflowItem> flow = controller.workflowItems;
  for (const QString layout : {QStringLiteral("cards"), QStringLiteral("list")}) {
    controller.workflowLayout = layout;
    controller.workflowItems = flow;
    ManualClock clock;
    DvMotion::setClock(&clock);
    {
      test::ScreenshotScreen shown(controller, theme, 1280, kHeight);
      WorkspaceScreen& screen = shown.screen;
      screen.onTopLink(1);
      test::settleForShot();
      DvEnvironment::of(&screen).setReducedMotion(false);
      std::vector<WorkflowItem> items = flow.values();
      const WorkflowItem moved = items[kGlideFrom];
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(kGlideFrom));
      items.insert(items.begin(), moved);
      controller.workflowItems = RowList<WorkflowItem>::of(std::move(items));
      screen.sync();
      for (int frame = 0; frame < kGlideFrames; ++frame) {
        if (frame > 0) clock.advance(DvMotion::kBase / (kGlideFrames - 1));
        shoot.file(screen, QStringLiteral("workflow-glide-%1-%2-%3.png").arg(layout).arg(frame).arg(theme));
      }
    }
    DvMotion::setClock(nullptr);
  }
  controller.workflowItems = flow;
}

}  // namespace

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter shoot(test::screenshotFolder(argc, argv));
  test::ScreenshotWorkspace workspace(60);
  workspace.signIn();
  DravelController& controller = *workspace.controller;
  const QString layout = controller.workflowLayout;
  const bool glideOnly = argc > 2 && QByteArray(argv[2]) == "glide";
  for (const QString& theme : test::screenshotThemes()) glideShots(shoot, controller, theme);
  controller.workflowLayout = layout;
  if (glideOnly) return shoot.exitCode();
  struct Pass {
    QString layout;
    std::vector<int> widths;
  };
  const std::vector<Pass> passes = {{QStringLiteral("cards"), {1280, 900, 700, 600}},
                                    {QStringLiteral("list"), {1280, 1000, 800, 700}}};
  for (const QString& theme : test::screenshotThemes()) {
    for (const Pass& pass : passes) {
      controller.workflowLayout = pass.layout;
      for (const int width : pass.widths) {
        test::ScreenshotScreen shown(controller, theme, width, kHeight);
        WorkspaceScreen& screen = shown.screen;
        screen.onTopLink(1);
        test::settleForShot();
        const auto shot =
            [&, write = shoot.of(screen, theme, width, QStringLiteral("workflow-"))](const QString& name) {
              screen.sync();
              write(name);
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
            shoot(screen, QStringLiteral("workflow-menu"), theme, width);
            if (DvRoute* route = DvOverlayStack::of(&screen)->top()) route->dismiss();
            test::settleForShot();
          }
          // Every card's subtask list open under its title.
          if (QWidget* toggle = screen.findChild<QWidget*>(QStringLiteral("workflow-subtasks-toggle"))) {
            QTest::mouseClick(toggle, Qt::LeftButton);
            test::settleForShot();
            shot(QStringLiteral("subtasks"));
            QTest::mouseClick(screen.findChild<QWidget*>(QStringLiteral("workflow-subtasks-toggle")),
                              Qt::LeftButton);
            test::settleForShot();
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
            shoot(screen, QStringLiteral("workflow-drag"), theme, width);
            // Let go without a drop: the flow stays as it is for the next pictures.
            if (DvDragManager* drags = DvDragManager::of(&screen)) drags->cancel();
            pointer.releaseHere();
            test::settleForShot();
          }
        }
        if (WorkflowView* view = screen.workflowView()) {
          view->scrollArea()->verticalScrollBar()->setValue(
              view->scrollArea()->verticalScrollBar()->maximum());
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
  return shoot.exitCode();
}
