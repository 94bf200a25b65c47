// The collaboration writes that the client queues as actions: share
// invitations, notes on tasks and other resources, tags created from a task's
// picker (the native workflow list has routes of its own). Collections:
// "shares" (id -> share row with "ownerUserId"), "notes" (id -> note row) and
// "tags" (id -> tag row).
#include <QDateTime>
#include <QUrl>

#include "app/models/json/json.h"
#include "tests/support/local_workspace_routes.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

namespace {

const auto kNotFound = QStringLiteral("Elemento no encontrado.");
const auto kForbidden = QStringLiteral("Sin permiso.");
const auto kStale = QStringLiteral("El elemento cambió en el servidor.");
const auto kBadBody = QStringLiteral("Cuerpo inválido.");

std::string nowIso() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString(); }
std::string toStd(const QString& text) { return text.toStdString(); }

std::optional<Json> bodyObject(const RecordedRequest& request) {
  const auto body = request.json();
  if (!body || !body->is_object()) return std::nullopt;
  return body;
}

// The collection that holds a resource type's rows ("task" -> "tasks").
QString collectionOf(const QString& resourceType) { return resourceType + u's'; }

HttpAnswer createShare(LocalWorkspaceServer& server, const RecordedRequest& request, const RouteParams&) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const auto body = bodyObject(request);
  const auto email = body ? json::stringIfString(*body, "granteeEmail") : std::nullopt;
  if (!email) return HttpAnswer::error(400, kBadBody);
  const QString id = server.nextId(QStringLiteral("share"));
  Json row = Json::object();
  row["id"] = toStd(id);
  row["ownerUserId"] = toStd(userId);
  row["granteeEmail"] = toStd(email->trimmed().toLower());
  for (const char* key : {"resourceType", "resourceId", "role", "viewOwnTasksOnly", "editOwnTasksOnly"}) {
    if (body->contains(key)) row[key] = (*body)[key];
  }
  row["status"] = "pending";
  server.collection(QStringLiteral("shares"))[toStd(id)] = row;
  return HttpAnswer::ok(row);
}

HttpAnswer respondToShare(LocalWorkspaceServer& server, const RecordedRequest& request,
                          const RouteParams& params) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  Json& shares = server.collection(QStringLiteral("shares"));
  const std::string id = toStd(params.value(QStringLiteral("id")));
  const auto account = server.account(userId);
  if (!shares.contains(id) || !account ||
      json::stringIfString(shares[id], "granteeEmail") != account->email.toLower()) {
    return HttpAnswer::error(404, kNotFound);
  }
  const auto body = bodyObject(request);
  const auto decision = body ? json::stringIfString(*body, "decision") : std::nullopt;
  if (decision != u"accept" && decision != u"decline") return HttpAnswer::error(400, kBadBody);
  shares[id]["status"] = *decision == u"accept" ? "active" : "declined";
  return HttpAnswer::ok(shares[id]);
}

// The share `id` when the user owns it; otherwise the answer.
std::optional<HttpAnswer> ownedShare(LocalWorkspaceServer& server, const RecordedRequest& request,
                                     const RouteParams& params, Json** row) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return refused;
  Json& shares = server.collection(QStringLiteral("shares"));
  const std::string id = toStd(params.value(QStringLiteral("id")));
  if (!shares.contains(id)) return HttpAnswer::error(404, kNotFound);
  if (json::stringIfString(shares[id], "ownerUserId") != userId) return HttpAnswer::error(403, kForbidden);
  *row = &shares[id];
  return std::nullopt;
}

HttpAnswer changeShare(LocalWorkspaceServer& server, const RecordedRequest& request,
                       const RouteParams& params) {
  Json* row = nullptr;
  if (auto refused = ownedShare(server, request, params, &row)) return *refused;
  const auto body = bodyObject(request);
  if (!body) return HttpAnswer::error(400, kBadBody);
  for (const auto& [key, value] : body->items()) (*row)[key] = value;
  return HttpAnswer::ok(*row);
}

HttpAnswer revokeShare(LocalWorkspaceServer& server, const RecordedRequest& request,
                       const RouteParams& params) {
  Json* row = nullptr;
  if (auto refused = ownedShare(server, request, params, &row)) return *refused;
  (*row)["status"] = "revoked";
  Json answer = Json::object();
  answer["id"] = (*row)["id"];
  answer["revoked"] = true;
  return HttpAnswer::ok(answer);
}

HttpAnswer createNote(LocalWorkspaceServer& server, const RecordedRequest& request, const RouteParams&) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const auto body = bodyObject(request);
  const auto type = body ? json::stringIfString(*body, "resourceType") : std::nullopt;
  const auto resource = body ? json::stringIfString(*body, "resourceId") : std::nullopt;
  const auto content = body ? json::stringIfString(*body, "content") : std::nullopt;
  if (!type || !resource || !content) return HttpAnswer::error(400, kBadBody);
  // The note belongs to the resource's owner; its author is whoever wrote it.
  const Json& rows = server.collection(collectionOf(*type));
  const auto owner = rows.contains(toStd(*resource)) ? json::stringIfString(rows[toStd(*resource)], "userId")
                                                     : std::optional<QString>(userId);
  const QString id = server.nextId(QStringLiteral("note"));
  Json origin = Json::object();
  origin["kind"] = "human";
  Json row = Json::object();
  row["id"] = toStd(id);
  row["ownerId"] = toStd(owner.value_or(userId));
  row["authorUserId"] = toStd(userId);
  row["resourceType"] = toStd(*type);
  row["resourceId"] = toStd(*resource);
  row["content"] = toStd(*content);
  row["creationOrigin"] = origin;
  row["createdAt"] = nowIso();
  row["updatedAt"] = row["createdAt"];
  server.collection(QStringLiteral("notes"))[toStd(id)] = row;
  return HttpAnswer::ok(row);
}

HttpAnswer deleteNote(LocalWorkspaceServer& server, const RecordedRequest& request,
                      const RouteParams& params) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  Json& notes = server.collection(QStringLiteral("notes"));
  const std::string id = toStd(params.value(QStringLiteral("id")));
  if (!notes.contains(id)) return HttpAnswer::error(404, kNotFound);
  if (json::stringIfString(notes[id], "authorUserId") != userId) return HttpAnswer::error(403, kForbidden);
  const QString expected =
      request.query.queryItemValue(QStringLiteral("expectedUpdatedAt"), QUrl::FullyDecoded);
  if (json::stringIfString(notes[id], "updatedAt") != expected) return HttpAnswer::error(409, kStale);
  notes.erase(id);
  Json answer = Json::object();
  answer["id"] = id;
  answer["deleted"] = true;
  return HttpAnswer::ok(answer);
}

HttpAnswer createTag(LocalWorkspaceServer& server, const RecordedRequest& request, const RouteParams&) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const auto body = bodyObject(request);
  const auto name = body ? json::stringIfString(*body, "name") : std::nullopt;
  const auto color = body ? json::stringIfString(*body, "color") : std::nullopt;
  if (!name || name->trimmed().isEmpty() || !color || color->isEmpty())
    return HttpAnswer::error(400, kBadBody);
  const QString id = server.nextId(QStringLiteral("tag"));
  Json row = Json::object();
  row["id"] = toStd(id);
  row["userId"] = toStd(userId);
  row["name"] = toStd(name->trimmed());
  row["color"] = toStd(*color);
  row["groupId"] = Json();
  server.collection(QStringLiteral("tags"))[toStd(id)] = row;
  return HttpAnswer::ok(row);
}

}  // namespace

void installCollaborationActionRoutes(LocalWorkspaceServer& server) {
  using Fn = HttpAnswer (*)(LocalWorkspaceServer&, const RecordedRequest&, const RouteParams&);
  auto on = [&server](const char* method, const char* path, Fn handler) {
    server.route(method, QString::fromLatin1(path),
                 [&server, handler](const RecordedRequest& request, const RouteParams& params) {
                   return handler(server, request, params);
                 });
  };
  on("POST", "/api/shares", createShare);
  on("POST", "/api/shares/:id/respond", respondToShare);
  on("PUT", "/api/shares/:id", changeShare);
  on("DELETE", "/api/shares/:id", revokeShare);
  on("POST", "/api/notes", createNote);
  on("DELETE", "/api/notes/:id", deleteNote);
  on("POST", "/api/tags", createTag);
}

}  // namespace dravel::test
