// Custom statuses, the writes of the tag catalogue and the note lists, over
// the collections "custom-statuses" (id -> row with "userId"), "tags" (id ->
// row, "userId" absent or null for a tag without owner) and "notes" (id ->
// row with "ownerId" and "authorUserId"). Ids in paths arrive decoded as one
// segment each, so an id holding "/" names its own row, never another route.
#include <algorithm>
#include <vector>

#include "app/models/json/json.h"
#include "tests/support/local_workspace_routes.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

namespace {

const auto kStatuses = QStringLiteral("custom-statuses");
const auto kTags = QStringLiteral("tags");
const auto kNotes = QStringLiteral("notes");
const auto kBadBody = QStringLiteral("Cuerpo inválido.");
const auto kStatusMissing = QStringLiteral("Estado no encontrado.");
const auto kTagMissing = QStringLiteral("Etiqueta no encontrada.");
const auto kNotYours = QStringLiteral("No tienes permiso.");
const QStringList kCategories = {"pending", "in_progress", "completed"};

std::string toStd(const QString& text) { return text.toStdString(); }

bool ownedBy(const Json& row, const char* key, const QString& userId) {
  const auto owner = json::stringIfString(row, key);
  return !owner || owner->isEmpty() || *owner == userId;
}

using Handler = HttpAnswer (*)(LocalWorkspaceServer&, const QString& userId, const Json& body,
                               const RecordedRequest&, const RouteParams&);

// The user's status of the path, or none.
Json* ownStatus(LocalWorkspaceServer& server, const QString& userId, const RouteParams& params) {
  Json& rows = server.collection(kStatuses);
  const std::string id = toStd(params.value(QStringLiteral("id")));
  if (!rows.contains(id) || !ownedBy(rows[id], "userId", userId)) return nullptr;
  return &rows[id];
}

// A create, or with "ids" the new order of the listed statuses.
HttpAnswer postStatuses(LocalWorkspaceServer& server, const QString& userId, const Json& body,
                        const RecordedRequest&, const RouteParams&) {
  Json& rows = server.collection(kStatuses);
  if (const Json* ids = json::find(body, "ids")) {
    if (!ids->is_array()) return HttpAnswer::error(400, kBadBody);
    Json listed = Json::array();
    for (std::size_t i = 0; i < ids->size(); ++i) {
      const Json& id = (*ids)[i];
      if (!id.is_string() || !rows.contains(id.get<std::string>())) return HttpAnswer::error(400, kBadBody);
      Json& row = rows[id.get<std::string>()];
      if (!ownedBy(row, "userId", userId)) return HttpAnswer::error(403, kNotYours);
      row["order"] = i;
      listed.push_back(row);
    }
    return HttpAnswer::ok(listed);
  }
  const auto name = json::stringIfString(body, "name");
  const auto category = json::stringIfString(body, "category");
  if (!name || name->trimmed().isEmpty() || !category || !kCategories.contains(*category))
    return HttpAnswer::error(400, kBadBody);
  const QString id = server.nextId(QStringLiteral("status"));
  Json row = Json::object();
  row["id"] = toStd(id);
  row["userId"] = toStd(userId);
  row["name"] = toStd(name->trimmed());
  row["category"] = toStd(*category);
  row["isDefault"] = false;
  row["color"] = body.value("color", Json());
  row["icon"] = body.value("icon", Json());
  row["order"] = body.value("order", Json(0));
  rows[toStd(id)] = row;
  return HttpAnswer::ok(row);
}

HttpAnswer putStatus(LocalWorkspaceServer& server, const QString& userId, const Json& body,
                     const RecordedRequest&, const RouteParams& params) {
  Json* row = ownStatus(server, userId, params);
  if (!row) return HttpAnswer::error(404, kStatusMissing);
  for (const char* key : {"name", "color", "icon"})
    if (body.contains(key)) (*row)[key] = body[key];
  return HttpAnswer::ok(*row);
}

HttpAnswer deleteStatus(LocalWorkspaceServer& server, const QString& userId, const Json&,
                        const RecordedRequest&, const RouteParams& params) {
  if (!ownStatus(server, userId, params)) return HttpAnswer::error(404, kStatusMissing);
  const std::string id = toStd(params.value(QStringLiteral("id")));
  server.collection(kStatuses).erase(id);
  Json answer = Json::object();
  answer["id"] = id;
  answer["deleted"] = true;
  return HttpAnswer::ok(answer);
}

// The tag of the path when the user may change it, or the answer to send.
std::optional<HttpAnswer> refuseTag(LocalWorkspaceServer& server, const QString& userId,
                                    const RouteParams& params) {
  Json& rows = server.collection(kTags);
  const std::string id = toStd(params.value(QStringLiteral("id")));
  if (!rows.contains(id)) return HttpAnswer::error(404, kTagMissing);
  if (!ownedBy(rows[id], "userId", userId)) return HttpAnswer::error(403, kNotYours);
  return std::nullopt;
}

HttpAnswer putTag(LocalWorkspaceServer& server, const QString& userId, const Json& body,
                  const RecordedRequest&, const RouteParams& params) {
  if (auto refused = refuseTag(server, userId, params)) return *refused;
  const auto name = json::stringIfString(body, "name");
  const auto color = json::stringIfString(body, "color");
  if (!name || name->trimmed().isEmpty() || !color || color->isEmpty())
    return HttpAnswer::error(400, kBadBody);
  Json& row = server.collection(kTags)[toStd(params.value(QStringLiteral("id")))];
  row["name"] = toStd(name->trimmed());
  row["color"] = toStd(*color);
  return HttpAnswer::ok(row);
}

// Drops the tag and takes it off every task that carried it.
HttpAnswer deleteTag(LocalWorkspaceServer& server, const QString& userId, const Json&, const RecordedRequest&,
                     const RouteParams& params) {
  if (auto refused = refuseTag(server, userId, params)) return *refused;
  const std::string id = toStd(params.value(QStringLiteral("id")));
  server.collection(kTags).erase(id);
  for (auto& [taskId, task] : server.collection(QStringLiteral("tasks")).items()) {
    if (!task.contains("tagIds") || !task["tagIds"].is_array()) continue;
    Json kept = Json::array();
    for (const auto& tagId : task["tagIds"])
      if (tagId != Json(id)) kept.push_back(tagId);
    task["tagIds"] = kept;
  }
  Json answer = Json::object();
  answer["id"] = id;
  answer["deleted"] = true;
  return HttpAnswer::ok(answer);
}

// The catalogue in the listed order; unlisted tags follow in their old order.
HttpAnswer reorderTags(LocalWorkspaceServer& server, const QString&, const Json& body, const RecordedRequest&,
                       const RouteParams&) {
  const Json* ids = json::find(body, "tagIds");
  if (ids == nullptr || !ids->is_array()) return HttpAnswer::error(400, kBadBody);
  Json& rows = server.collection(kTags);
  Json ordered = Json::object();
  for (const auto& id : *ids)
    if (id.is_string() && rows.contains(id.get<std::string>()))
      ordered[id.get<std::string>()] = rows[id.get<std::string>()];
  for (const auto& [id, row] : rows.items())
    if (!ordered.contains(id)) ordered[id] = row;
  rows = ordered;
  Json list = Json::array();
  for (const auto& [id, row] : rows.items()) list.push_back(row);
  return HttpAnswer::ok(list);
}

// The notes the user owns or wrote, of one resource when the query names it.
HttpAnswer listNotes(LocalWorkspaceServer& server, const QString& userId, const Json&,
                     const RecordedRequest& request, const RouteParams&) {
  const auto type = request.queryValue(QStringLiteral("resourceType"));
  const auto resource = request.queryValue(QStringLiteral("resourceId"));
  Json list = Json::array();
  for (const auto& [id, row] : server.collection(kNotes).items()) {
    if (!ownedBy(row, "ownerId", userId) && json::stringIfString(row, "authorUserId") != userId) continue;
    if (type && json::stringIfString(row, "resourceType") != *type) continue;
    if (resource && json::stringIfString(row, "resourceId") != *resource) continue;
    list.push_back(row);
  }
  return HttpAnswer::ok(list);
}

}  // namespace

void installStatusNoteRoutes(LocalWorkspaceServer& server) {
  auto on = [&server](const char* method, const char* path, Handler handler, bool needsBody) {
    server.route(method, QString::fromLatin1(path),
                 [&server, handler, needsBody](const RecordedRequest& request, const RouteParams& params) {
                   QString userId;
                   if (auto refused = server.requireUser(request, &userId)) return *refused;
                   const Json body = request.json().value_or(Json::object());
                   if (needsBody && !body.is_object()) return HttpAnswer::error(400, kBadBody);
                   return handler(server, userId, body, request, params);
                 });
  };
  on("POST", "/api/custom-statuses", postStatuses, true);
  on("PUT", "/api/custom-statuses/:id", putStatus, true);
  on("DELETE", "/api/custom-statuses/:id", deleteStatus, false);
  // Before "/api/tags/:id", which would take the path.
  on("PUT", "/api/tags/reorder", reorderTags, true);
  on("PUT", "/api/tags/:id", putTag, true);
  on("DELETE", "/api/tags/:id", deleteTag, false);
  on("GET", "/api/notes", listNotes, false);
}

}  // namespace dravel::test
