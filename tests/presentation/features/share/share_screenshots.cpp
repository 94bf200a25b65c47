// share_screenshots OUT_DIR: writes the share dialog of a group with its
// accesses and of a document, light and dark, at 1280 and 600 wide, against
// the local workspace server, for a person to look at.

#include "app/presentation/features/share/group_share_dialog.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/screenshot_workspace.h"
#include "tests/support/test_support.h"

using namespace dravel;

int main(int argc, char** argv) {
  test::ScreenshotApplication application(argc, argv);
  test::ShotWriter write(test::screenshotFolder(argc, argv));
  test::ScreenshotWorkspace workspace(6);
  test::LocalWorkspaceServer& server = workspace.server;
  const QString ana = workspace.userId;
  const QString group = ana + QStringLiteral("-group-0");
  int n = 0;
  for (const auto& [who, status, role] :
       {std::tuple{"vera@example.com", "active", "viewer"},
        std::tuple{"eduardo.largo.apellido@example.com", "pending", "editor"},
        std::tuple{"dani@example.com", "declined", "commenter"}}) {
    const std::string id = "share-" + std::to_string(++n);
    server.collection(QStringLiteral("shares"))[id] = {{"id", id},
                                                       {"ownerUserId", ana.toStdString()},
                                                       {"granteeEmail", who},
                                                       {"resourceType", "group"},
                                                       {"resourceId", group.toStdString()},
                                                       {"status", status},
                                                       {"role", role},
                                                       {"viewOwnTasksOnly", n == 1},
                                                       {"editOwnTasksOnly", false}};
  }
  workspace.signIn();
  DravelController& controller = *workspace.controller;
  test::await(controller.loadShares());

  for (const QString& theme : test::screenshotThemes()) {
    for (const int width : test::screenshotWidths()) {
      const auto window = test::screenshotWindow(theme, width, 900);
      startCaught(showGroupShareDialog(window.get(), controller, QStringLiteral("group"), group,
                                       QStringLiteral("Proyecto 1")),
                  "share in screenshots");
      write(*window, QStringLiteral("share-group"), theme, width);
      DvOverlayStack::of(window.get())->closeRoutesAboveFirst();
      test::settleForShot();
      TaskDocument document;
      document.id = QStringLiteral("doc-1");
      startCaught(showDocumentShareDialog(window.get(), controller, document), "share in screenshots");
      write(*window, QStringLiteral("share-document"), theme, width);
      DvOverlayStack::of(window.get())->closeRoutesAboveFirst();
      test::settleForShot();
    }
  }
  return write.failures() == 0 ? 0 : 1;
}
