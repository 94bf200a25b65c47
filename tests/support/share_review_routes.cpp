// The reads behind sharing and conflict review: the people the user shares
// with ("/api/shares/contacts") and who may be assigned to a task
// ("/api/shares/assignees?taskId="). Both read the "shares" collection that
// the share writes keep (owner as "ownerUserId") and the server's accounts.
#include "app/models/json/json.h"
#include "tests/support/local_workspace_routes.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

namespace {

const auto kNotFound = QStringLiteral("Elemento no encontrado.");
const auto kForbidden = QStringLiteral("Sin permiso.");
const auto kActive = QStringLiteral("active");

Json personOf(const Account& account) {
  Json row = Json::object();
  row["id"] = account.id.toStdString();
  row["name"] = account.name.toStdString();
  row["email"] = account.email.toStdString();
  return row;
}

HttpAnswer contacts(LocalWorkspaceServer& server, const RecordedRequest& request, const RouteParams&) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  Json list = Json::array();
  QSet<QString> seen;
  for (const auto& [id, share] : server.collection(QStringLiteral("shares")).items()) {
    if (json::stringIfString(share, "ownerUserId") != userId) continue;
    const QString email = json::stringIfString(share, "granteeEmail").value_or(QString()).toLower();
    if (email.isEmpty() || seen.contains(email)) continue;
    seen.insert(email);
    if (const auto account = server.accountByEmail(email)) {
      list.push_back(personOf(*account));
    } else {
      Json row = Json::object();
      row["email"] = email.toStdString();
      list.push_back(row);
    }
  }
  return HttpAnswer::ok(list);
}

// The task's owner and every account an active share of the owner on the
// task, its group or its sprint reaches.
HttpAnswer assignees(LocalWorkspaceServer& server, const RecordedRequest& request, const RouteParams&) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const QString taskId = request.queryValue(QStringLiteral("taskId")).value_or(QString());
  const Json& tasks = server.collection(QStringLiteral("tasks"));
  if (!tasks.contains(taskId.toStdString())) return HttpAnswer::error(404, kNotFound);
  const Json& task = tasks[taskId.toStdString()];
  const QString ownerId = json::stringIfString(task, "userId").value_or(QString());
  const QSet<QString> reached = {
      QStringLiteral("task:") + taskId,
      QStringLiteral("group:") + json::stringIfString(task, "groupId").value_or(QString()),
      QStringLiteral("sprint:") + json::stringIfString(task, "sprintId").value_or(QString())};
  Json list = Json::array();
  if (const auto owner = server.account(ownerId)) list.push_back(personOf(*owner));
  bool allowed = userId == ownerId;
  for (const auto& [id, share] : server.collection(QStringLiteral("shares")).items()) {
    const QString resource = json::stringIfString(share, "resourceType").value_or(QString()) + u':' +
                             json::stringIfString(share, "resourceId").value_or(QString());
    if (json::stringIfString(share, "ownerUserId") != ownerId ||
        json::stringIfString(share, "status") != kActive || !reached.contains(resource))
      continue;
    const auto grantee =
        server.accountByEmail(json::stringIfString(share, "granteeEmail").value_or(QString()));
    if (!grantee) continue;
    allowed = allowed || grantee->id == userId;
    list.push_back(personOf(*grantee));
  }
  if (!allowed) return HttpAnswer::error(403, kForbidden);
  return HttpAnswer::ok(list);
}

}  // namespace

void installShareReviewRoutes(LocalWorkspaceServer& server) {
  server.route("GET", QStringLiteral("/api/shares/contacts"),
               [&server](const RecordedRequest& request, const RouteParams& params) {
                 return contacts(server, request, params);
               });
  server.route("GET", QStringLiteral("/api/shares/assignees"),
               [&server](const RecordedRequest& request, const RouteParams& params) {
                 return assignees(server, request, params);
               });
}

}  // namespace dravel::test
