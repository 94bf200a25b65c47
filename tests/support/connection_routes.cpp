// The account's connections, read only: the external calendar's state
// (GET "/api/integrations/google-calendar/status") and the assistants'
// tokens (GET "/api/mcp-tokens"). A test sets the answers in the collection
// "connections" ("calendar": any JSON, configured and not connected while
// unset; "tokens": any JSON, no tokens while unset) and fails a route with
// the server's faults.
#include "app/models/json/json.h"
#include "tests/support/local_workspace_routes.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

namespace {

HttpAnswer answerOf(LocalWorkspaceServer& server, const RecordedRequest& request, const char* key,
                    const Json& unset) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const Json& set = server.collection(QStringLiteral("connections"));
  return HttpAnswer::ok(set.contains(key) ? set[key] : unset);
}

}  // namespace

void installConnectionRoutes(LocalWorkspaceServer& server) {
  server.route(
      "GET", QStringLiteral("/api/integrations/google-calendar/status"),
      [&server](const RecordedRequest& request, const RouteParams&) {
        return answerOf(server, request, "calendar", Json{{"configured", true}, {"connected", false}});
      });
  server.route("GET", QStringLiteral("/api/mcp-tokens"),
               [&server](const RecordedRequest& request, const RouteParams&) {
                 return answerOf(server, request, "tokens", Json::array());
               });
}

}  // namespace dravel::test
