#include "tests/support/local_workspace_routes.h"

#include "tests/support/workspace_load_routes.h"

namespace dravel::test {

void installWorkspaceRoutes(LocalWorkspaceServer& server) {
  installAccountRoutes(server);
  installDirectWriteRoutes(server);
  installTrashRoutes(server);
  installResourceRoutes(server);
  installWorkspaceLoadRoutes(server);
  installStructureActionRoutes(server);
  installStructureReadRoutes(server);
  installCollaborationActionRoutes(server);
  installFocusTimeRoutes(server);
  installCapabilityRoutes(server);
  installStatusNoteRoutes(server);
  installShareReviewRoutes(server);
  installWorkflowRoutes(server);
  installDocumentRoutes(server);
  installReminderRoutes(server);
  installTimerRoutes(server);
  installTaskSignalRoutes(server);
  installConnectionRoutes(server);
}

}  // namespace dravel::test
