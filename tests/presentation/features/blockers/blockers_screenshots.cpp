// blockers_screenshots OUT_DIR: writes the workspace's blockers view (view 4)
// of the sample workspace, with one section folded, at 1280 and 600 in a
// light and a dark theme, for a person to look at.
#include <QScrollArea>
#include <QScrollBar>

#include "app/presentation/workspace/workspace_screen.h"
#include "app/state/controller/dravel_controller.h"
#include "tests/support/screenshot_screen.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/screenshot_workspace.h"
#include "tests/support/test_support.h"

using namespace dravel;

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  const QString out = test::screenshotFolder(argc, argv);
  test::ScreenshotWorkspace workspace(40);
  const QString user = workspace.userId;
  Json& tasks = workspace.server.collection(QStringLiteral("tasks"));
  const std::pair<int, const char*> blocked[] = {
      {3, "Falta la aprobación del presupuesto por parte de dirección"},
      {9, nullptr},
      {11, "Esperando al proveedor"},
      {12, "Pendiente de la revisión legal del contrato"},
      {25, "Sin acceso al entorno de pruebas"},
  };
  for (const auto& [n, reason] : blocked) {
    Json& row = tasks[(user + QStringLiteral("-task-%1").arg(n)).toStdString()];
    row["isBlocked"] = true;
    row["blockingReason"] = reason ? Json(reason) : Json();
  }
  tasks[(user + QStringLiteral("-task-25")).toStdString()]["groupId"] = nullptr;
  workspace.signIn();
  DravelController& controller = *workspace.controller;
  controller.setBlockerSectionCollapsed(user + QStringLiteral("-group-2"), true);
  test::ShotWriter shot(out);
  for (const QString& theme : test::screenshotThemes()) {
    for (const int width : test::screenshotWidths()) {
      test::ScreenshotScreen shown(controller, theme, width, 900);
      WorkspaceScreen& screen = shown.screen;
      screen.onTopLink(WorkspaceScreen::kBlockersView);
      shot(screen, QStringLiteral("blockers"), theme, width);
      // The end of the list: the folded section, "Sin grupo" and the tip.
      if (auto* scroll = screen.findChild<QScrollArea*>(QStringLiteral("blockers-scroll")))
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
      shot(screen, QStringLiteral("blockers-end"), theme, width);
    }
  }
  return shot.failures() == 0 ? 0 : 1;
}
