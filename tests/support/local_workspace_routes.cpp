#include "tests/support/local_workspace_routes.h"

namespace dravel::test {

void installWorkspaceRoutes(LocalWorkspaceServer& server) {
  installAccountRoutes(server);
  installDirectWriteRoutes(server);
  installResourceRoutes(server);
}

}  // namespace dravel::test
