// workflow_operations_screenshots OUT_DIR: writes a task entry's status menu
// open over the workflow view and the confirmation of "Limpiar flujo", at
// 1280 and 600 in a light and a dark theme, for a person to look at.
#include <QHBoxLayout>
#include <QTest>

#include "app/presentation/features/workflow/workflow_view.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/screenshot_screen.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/screenshot_workspace.h"

using namespace dravel;

namespace {

constexpr int kHeight = 800;

// The first task entry of the view, given its status control in the card's action row.
QWidget* placeStatusControl(WorkspaceScreen& screen, DravelController& controller) {
  WorkflowView* view = screen.workflowView();
  if (!view) return nullptr;
  for (const WorkflowItem& entry : controller.workflowItems) {
    if (entry.workflowType != QLatin1String(kWorkflowTypeTask) || !controller.tasks.byId(entry.id)) continue;
    auto* actions = screen.findChild<QWidget*>(QStringLiteral("workflow-actions-") + entry.id);
    if (!actions || !actions->isVisibleTo(&screen)) continue;
    QWidget* status = view->operations().entryStatus(entry, nullptr);
    if (!status) continue;
    static_cast<QHBoxLayout*>(actions->layout())->insertWidget(0, status);
    return status->findChild<QWidget*>(QStringLiteral("workflow-status-") + entry.id);
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter shot(test::screenshotFolder(argc, argv));
  test::ScreenshotWorkspace workspace(12);
  workspace.signIn();
  DravelController& controller = *workspace.controller;
  for (const QString& theme : test::screenshotThemes()) {
    for (const int width : test::screenshotWidths()) {
      test::ScreenshotScreen shown(controller, theme, width, kHeight);
      WorkspaceScreen& screen = shown.screen;
      screen.session().fields().view = 1;
      screen.sync();
      test::settleForShot();

      QWidget* status = placeStatusControl(screen, controller);
      test::settleForShot();
      if (status) {
        const QPoint middle(status->width() / 2, status->height() / 2);
        QTest::mousePress(status, Qt::RightButton, {}, middle);
        QTest::mouseRelease(status, Qt::RightButton, {}, middle);
        shot(screen, QStringLiteral("workflow-status-menu"), theme, width);
        dvCloseRoutesAboveFirst(&screen);
        test::settleForShot();
      } else {
        shot.fail();
      }

      if (auto* clear = screen.findChild<DvButton*>(QStringLiteral("workflow-clear"))) {
        clear->activate();
        shot(screen, QStringLiteral("workflow-clear-confirm"), theme, width);
        dvCloseRoutesAboveFirst(&screen);
        test::settleForShot();
      } else {
        shot.fail();
      }
    }
  }
  return shot.exitCode();
}
