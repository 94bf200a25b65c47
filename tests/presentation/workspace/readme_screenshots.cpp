// readme_screenshots OUT_DIR: writes the README's images of the signed-in
// client on the sample workspace at 1280 x 800, light and dark: the canvas,
// a task's detail over it, the workflow list and the focus board of the
// first group (canvas-light.png, task-detail-dark.png, ...), compressed as
// far as the encoder goes, since they are kept in the repository.
#include <QApplication>
#include <QTest>
#include <optional>

#include "app/platform/external_actions.h"
#include "app/presentation/features/task_detail/task_detail_hosts.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/presentation/workspace/workspace_device_files.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/screenshot_workspace.h"

using namespace dravel;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

// The task with the most subtasks, so the detail shows them.
std::optional<TaskItem> richestTask(const DravelController& controller) {
  std::optional<TaskItem> best;
  const auto subtasks = [](const TaskItem& task) { return task.subtasks ? task.subtasks->size() : 0; };
  for (const TaskItem& task : controller.tasks)
    if (!best || subtasks(task) > subtasks(*best)) best = task;
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  test::ShotWriter shoot(test::screenshotFolder(argc, argv));
  test::ScreenshotWorkspace workspace(24);
  workspace.signIn();
  DravelController& controller = *workspace.controller;
  WorkspacePresenters presenters;
  installTaskDetailPresenters(presenters, controller);
  for (const QString& theme : test::screenshotThemes()) {
    const auto shot = [&](WorkspaceScreen& screen, const QString& name) {
      screen.sync();
      shoot.file(screen, QStringLiteral("%1-%2.png").arg(name, theme), true);
    };
    ExternalActions externalActions;
    test::WorkspaceDeviceFiles deviceFiles;
    WorkspaceScreen screen(controller, false, externalActions, presenters, deviceFiles.services());
    DvEnvironment::of(&screen).setTheme(theme);
    DvEnvironment::of(&screen).setReducedMotion(true);
    screen.resize(kWidth, kHeight);
    screen.show();
    QTest::qWaitForWindowExposed(&screen);
    test::settleForShot();
    shot(screen, QStringLiteral("canvas"));
    if (const std::optional<TaskItem> task = richestTask(controller)) {
      screen.openTask(*task);
      shot(screen, QStringLiteral("task-detail"));
      DvOverlayStack::of(&screen)->closeRoutesAboveFirst();
      test::settleForShot();
    }
    screen.onTopLink(1);
    shot(screen, QStringLiteral("workflow"));
    if (!controller.groups.empty()) {
      screen.openFocus(controller.groups.front().id);
      shot(screen, QStringLiteral("focus-board"));
    }
  }
  return shoot.failures() == 0 ? 0 : 1;
}
