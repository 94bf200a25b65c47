// Switches of the local workspace server's workflow list.
#pragma once

namespace dravel::test {

class LocalWorkspaceServer;

// Whether the list keeps the section of each entry (a newer server) or puts
// every entry in "focus", as a server without sections does.
void setWorkflowKeepsSections(LocalWorkspaceServer& server, bool keeps);

}  // namespace dravel::test
