// The structural writes that the client queues as actions: creating, changing
// and deleting groups, sprints and documents, state changes, canvas columns,
// column and task order, task lifecycle and schedules.
// Collections: "groups", "sprints", "documents", "tasks" (id -> row with
// "userId" and "updatedAt") and "columns" (id -> row with "userId" and "index").
// A write that carries an expected timestamp other than the
// stored one is answered 409; a row of another user is answered 403.
#include <QDateTime>
#include <QUrl>

#include "app/models/json/json.h"
#include "tests/support/local_workspace_routes.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

namespace {

constexpr char kExpectedUpdatedAt[] = "expectedUpdatedAt";
const auto kNotFound = QStringLiteral("Elemento no encontrado.");
const auto kForbidden = QStringLiteral("Sin permiso.");
const auto kStale = QStringLiteral("El elemento cambió en el servidor.");
const auto kBadBody = QStringLiteral("Cuerpo inválido.");

std::string nowIso() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString(); }
std::string toStd(const QString& text) { return text.toStdString(); }

// The row `id` of `collection` when the user owns it; otherwise the answer.
std::optional<HttpAnswer> ownedRow(LocalWorkspaceServer& server, const RecordedRequest& request,
                                   const QString& collection, const QString& id, Json** row,
                                   QString* userId = nullptr) {
  QString user;
  if (auto refused = server.requireUser(request, &user)) return refused;
  if (userId != nullptr) *userId = user;
  Json& rows = server.collection(collection);
  if (!rows.contains(toStd(id))) return HttpAnswer::error(404, kNotFound);
  if (json::stringIfString(rows[toStd(id)], "userId") != user) return HttpAnswer::error(403, kForbidden);
  *row = &rows[toStd(id)];
  return std::nullopt;
}

std::optional<Json> bodyObject(const RecordedRequest& request) {
  const auto body = request.json();
  if (!body || !body->is_object()) return std::nullopt;
  return body;
}

// The expected edit time, when given, must be the row's.
bool stale(const Json& row, const Json& expected) {
  return !expected.is_null() && row.value("updatedAt", Json()) != expected;
}

Json expectedFromQuery(const RecordedRequest& request) {
  if (!request.query.hasQueryItem(QString::fromLatin1(kExpectedUpdatedAt))) return Json();
  return Json(
      toStd(request.query.queryItemValue(QString::fromLatin1(kExpectedUpdatedAt), QUrl::FullyDecoded)));
}

// Status, custom status and (for groups) the completion they imply.
void applyState(Json& row, const Json& body, bool group) {
  row["status"] = body["status"];
  row["customStatusId"] = body.value("customStatusId", Json());
  const bool completed = body["status"] == "completed";
  if (group) row["completed"] = completed;
  row["completedAt"] = completed ? Json(nowIso()) : Json();
}

HttpAnswer createEntity(LocalWorkspaceServer& server, const RecordedRequest& request,
                        const QString& collection, const QString& prefix) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const auto body = bodyObject(request);
  if (!body || body->empty()) return HttpAnswer::error(400, kBadBody);
  const auto clientId = json::stringIfString(*body, "id");
  const QString id = clientId && !clientId->isEmpty() ? *clientId : server.nextId(prefix);
  Json row = Json::object();
  row["id"] = toStd(id);
  row["userId"] = toStd(userId);
  if (collection == u"groups") {
    row["status"] = "pending";
    row["completed"] = false;
    row["columnIndex"] = 0;
    row["positionInColumn"] = 0;
  } else if (collection == u"documents") {
    row["content"] = "";
    row["contentRevision"] = 0;
  }
  for (const auto& [key, value] : body->items()) {
    if (key != kExpectedUpdatedAt && key != "id") row[key] = value;
  }
  row["updatedAt"] = nowIso();
  server.collection(collection)[toStd(id)] = row;
  return HttpAnswer::ok(row);
}

HttpAnswer updateEntity(LocalWorkspaceServer& server, const RecordedRequest& request,
                        const QString& collection, const QString& id) {
  Json* row = nullptr;
  if (auto refused = ownedRow(server, request, collection, id, &row)) return *refused;
  const auto body = bodyObject(request);
  if (!body) return HttpAnswer::error(400, kBadBody);
  if (stale(*row, body->value(kExpectedUpdatedAt, Json()))) return HttpAnswer::error(409, kStale);
  const bool group = collection == u"groups";
  if (body->contains("status")) applyState(*row, *body, group);
  for (const auto& [key, value] : body->items()) {
    if (key != kExpectedUpdatedAt && key != "id" && key != "status" && key != "customStatusId") {
      (*row)[key] = value;
    }
  }
  (*row)["updatedAt"] = nowIso();
  return HttpAnswer::ok(*row);
}

HttpAnswer deleteEntity(LocalWorkspaceServer& server, const RecordedRequest& request,
                        const QString& collection, const QString& id) {
  Json* row = nullptr;
  if (auto refused = ownedRow(server, request, collection, id, &row)) return *refused;
  if (stale(*row, expectedFromQuery(request))) return HttpAnswer::error(409, kStale);
  server.collection(collection).erase(toStd(id));
  Json answer = Json::object();
  answer["id"] = toStd(id);
  answer["deleted"] = true;
  return HttpAnswer::ok(answer);
}

HttpAnswer changeState(LocalWorkspaceServer& server, const RecordedRequest& request,
                       const QString& collection, const QString& id) {
  Json* row = nullptr;
  if (auto refused = ownedRow(server, request, collection, id, &row)) return *refused;
  const auto body = bodyObject(request);
  if (!body || !json::stringIfString(*body, "status")) return HttpAnswer::error(400, kBadBody);
  if (stale(*row, body->value(kExpectedUpdatedAt, Json()))) return HttpAnswer::error(409, kStale);
  applyState(*row, *body, collection == u"groups");
  (*row)["updatedAt"] = nowIso();
  return HttpAnswer::ok(*row);
}

// The column number as the path writes it in decimal digits, or none.
std::optional<qint64> columnNumber(const QString& segment) {
  bool ok = false;
  const qint64 number = segment.toLongLong(&ok);
  if (!ok || number < 0) return std::nullopt;
  return number;
}

// The user's row of column `number`, whatever key it is stored under; a new
// null entry under the user's own key when there is none.
Json& columnRow(LocalWorkspaceServer& server, const QString& userId, qint64 number) {
  Json& columns = server.collection(QStringLiteral("columns"));
  for (auto& [key, row] : columns.items()) {
    if (json::stringIfString(row, "userId") == userId && row.value("index", Json()) == number) return row;
  }
  return columns[toStd(QStringLiteral("%1-column-%2").arg(userId).arg(number))];
}

HttpAnswer updateColumn(LocalWorkspaceServer& server, const RecordedRequest& request,
                        const RouteParams& params) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const auto number = columnNumber(params.value(QStringLiteral("index")));
  const auto body = bodyObject(request);
  if (!number || !body) return HttpAnswer::error(400, kBadBody);
  Json& row = columnRow(server, userId, *number);
  if (!row.is_object()) {
    row = Json::object();
    row["id"] = toStd(QStringLiteral("%1-column-%2").arg(userId).arg(*number));
    row["index"] = *number;
    row["userId"] = toStd(userId);
    row["title"] = Json();
    row["description"] = Json();
  }
  for (const auto& [key, value] : body->items()) {
    // The server keeps a cleared text as null.
    row[key] = value.is_string() && value.get_ref<const std::string&>().empty() ? Json() : value;
  }
  return HttpAnswer::ok(row);
}

HttpAnswer deleteColumn(LocalWorkspaceServer& server, const RecordedRequest& request,
                        const RouteParams& params) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const auto number = columnNumber(params.value(QStringLiteral("index")));
  const auto moveTo = columnNumber(request.query.queryItemValue(QStringLiteral("moveTo")));
  if (!number || !moveTo || *number == *moveTo) return HttpAnswer::error(400, kBadBody);
  for (auto& [id, group] : server.collection(QStringLiteral("groups")).items()) {
    if (json::stringIfString(group, "userId") == userId && group.value("columnIndex", Json()) == *number) {
      group["columnIndex"] = *moveTo;
    }
  }
  Json& columns = server.collection(QStringLiteral("columns"));
  for (auto it = columns.begin(); it != columns.end(); ++it) {
    if (json::stringIfString(*it, "userId") == userId && it->value("index", Json()) == *number) {
      columns.erase(it);
      break;
    }
  }
  Json answer = Json::object();
  answer["index"] = *number;
  answer["moveTo"] = *moveTo;
  answer["deleted"] = true;
  return HttpAnswer::ok(answer);
}

HttpAnswer reorderColumns(LocalWorkspaceServer& server, const RecordedRequest& request, const RouteParams&) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const auto body = bodyObject(request);
  if (!body || !body->value("groups", Json()).is_array()) return HttpAnswer::error(400, kBadBody);
  Json& groups = server.collection(QStringLiteral("groups"));
  for (const Json& placed : (*body)["groups"]) {
    const auto id = json::stringIfString(placed, "id");
    if (!id || !groups.contains(toStd(*id))) return HttpAnswer::error(404, kNotFound);
    Json& row = groups[toStd(*id)];
    if (json::stringIfString(row, "userId") != userId) return HttpAnswer::error(403, kForbidden);
    row["columnIndex"] = placed.value("columnIndex", Json());
    row["positionInColumn"] = placed.value("positionInColumn", Json());
    row["updatedAt"] = nowIso();
  }
  // Every group of the user, moved or not.
  Json answer = Json::array();
  for (const auto& [id, row] : groups.items()) {
    if (json::stringIfString(row, "userId") != userId) continue;
    Json item = Json::object();
    item["id"] = row["id"];
    item["userId"] = row["userId"];
    item["columnIndex"] = row.value("columnIndex", Json());
    item["positionInColumn"] = row.value("positionInColumn", Json());
    answer.push_back(item);
  }
  return HttpAnswer::ok(answer);
}

HttpAnswer reorderTasks(LocalWorkspaceServer& server, const RecordedRequest& request,
                        const RouteParams& params) {
  Json* group = nullptr;
  const QString id = params.value(QStringLiteral("id"));
  if (auto refused = ownedRow(server, request, QStringLiteral("groups"), id, &group)) return *refused;
  const auto body = bodyObject(request);
  if (!body || !body->value("taskIds", Json()).is_array()) return HttpAnswer::error(400, kBadBody);
  (*group)["taskOrder"] = (*body)["taskIds"];
  Json answer = Json::object();
  answer["id"] = toStd(id);
  answer["taskIds"] = (*body)["taskIds"];
  return HttpAnswer::ok(answer);
}

HttpAnswer taskLifecycle(LocalWorkspaceServer& server, const RecordedRequest& request,
                         const RouteParams& params) {
  Json* task = nullptr;
  const QString id = params.value(QStringLiteral("id"));
  if (auto refused = ownedRow(server, request, QStringLiteral("tasks"), id, &task)) return *refused;
  const auto body = bodyObject(request);
  const auto action = body ? json::stringIfString(*body, "action") : std::nullopt;
  if (!action) return HttpAnswer::error(400, kBadBody);
  if (stale(*task, body->value(kExpectedUpdatedAt, Json()))) return HttpAnswer::error(409, kStale);
  const bool trashed = task->value("status", Json()) == "trash";
  if (*action == u"delete") {
    if (!trashed || !json::onlyTrue(*body, "confirmed")) return HttpAnswer::error(409, kStale);
    server.collection(QStringLiteral("tasks")).erase(toStd(id));
    Json answer = Json::object();
    answer["id"] = toStd(id);
    answer["deleted"] = true;
    return HttpAnswer::ok(answer);
  }
  if (*action == u"trash") {
    (*task)["previousStatus"] = task->value("status", Json());
    (*task)["status"] = "trash";
  } else if (*action == u"restore") {
    (*task)["status"] = "pending";
  } else {
    return HttpAnswer::error(400, kBadBody);
  }
  (*task)["updatedAt"] = nowIso();
  Json answer = Json::object();
  answer["task"] = *task;
  return HttpAnswer::ok(answer);
}

HttpAnswer taskSchedule(LocalWorkspaceServer& server, const RecordedRequest& request,
                        const RouteParams& params) {
  Json* task = nullptr;
  if (auto refused =
          ownedRow(server, request, QStringLiteral("tasks"), params.value(QStringLiteral("id")), &task)) {
    return *refused;
  }
  const auto body = bodyObject(request);
  if (!body) return HttpAnswer::error(400, kBadBody);
  if (stale(*task, body->value(kExpectedUpdatedAt, Json()))) return HttpAnswer::error(409, kStale);
  for (const char* key : {"dueDate", "dueTime", "dueTimeZone", "calendarDurationMinutes"}) {
    (*task)[key] = body->value(key, Json());
  }
  (*task)["updatedAt"] = nowIso();
  return HttpAnswer::ok(*task);
}

}  // namespace

void installStructureActionRoutes(LocalWorkspaceServer& server) {
  using Fn = HttpAnswer (*)(LocalWorkspaceServer&, const RecordedRequest&, const RouteParams&);
  auto on = [&server](const char* method, const char* path, Fn handler) {
    server.route(method, QString::fromLatin1(path),
                 [&server, handler](const RecordedRequest& request, const RouteParams& params) {
                   return handler(server, request, params);
                 });
  };
  // Before "/api/groups/:id", which would take the same path.
  on("PUT", "/api/groups/reorder-columns", reorderColumns);
  for (const char* name : {"groups", "sprints", "documents"}) {
    const QString collection = QString::fromLatin1(name);
    const QString prefix = collection.chopped(1);
    const QString entity = QStringLiteral("/api/%1/:id").arg(collection);
    server.route("POST", QStringLiteral("/api/%1").arg(collection),
                 [&server, collection, prefix](const RecordedRequest& request, const RouteParams&) {
                   return createEntity(server, request, collection, prefix);
                 });
    server.route("DELETE", entity,
                 [&server, collection](const RecordedRequest& request, const RouteParams& params) {
                   return deleteEntity(server, request, collection, params.value(QStringLiteral("id")));
                 });
    // A document's content write has its own route; its other fields are not served here.
    if (collection == u"documents") continue;
    server.route("PUT", entity,
                 [&server, collection](const RecordedRequest& request, const RouteParams& params) {
                   return updateEntity(server, request, collection, params.value(QStringLiteral("id")));
                 });
    server.route("POST", entity + QStringLiteral("/state"),
                 [&server, collection](const RecordedRequest& request, const RouteParams& params) {
                   return changeState(server, request, collection, params.value(QStringLiteral("id")));
                 });
  }
  on("PUT", "/api/columns/:index", updateColumn);
  on("DELETE", "/api/columns/:index", deleteColumn);
  on("PUT", "/api/groups/:id/reorder", reorderTasks);
  on("POST", "/api/tasks/:id/lifecycle", taskLifecycle);
  on("PUT", "/api/tasks/:id/schedule", taskSchedule);
}

}  // namespace dravel::test
