// The trash list: the signed-in user's tasks in status "trash", each with the
// lifecycle rights the owner has on it.
#include "app/models/json/json.h"
#include "tests/support/local_workspace_routes.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

namespace {

HttpAnswer listTrash(LocalWorkspaceServer& server, const RecordedRequest& request) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  Json items = Json::array();
  for (const auto& [id, row] : server.collection(QStringLiteral("tasks")).items()) {
    if (json::stringIfString(row, "userId") != userId || row.value("status", Json()) != "trash") continue;
    Json listed = row;
    listed["lifecycleCapabilities"] = Json{{"canRestore", true}, {"canPermanentlyDelete", true}};
    items.push_back(std::move(listed));
  }
  return HttpAnswer::ok(Json{{"items", items}});
}

}  // namespace

void installTrashRoutes(LocalWorkspaceServer& server) {
  server.route(
      "GET", QStringLiteral("/api/tasks/trash"),
      [&server](const RecordedRequest& request, const RouteParams&) { return listTrash(server, request); });
}

}  // namespace dravel::test
