// Task creation and updates, flashcard reviews, tag lists, contact
// suggestions and settings, over the collections "tasks" (id -> row),
// "flashcards" (id -> card row with "userId"), "tags" (id -> tag row with
// "groupId") and "config" (user id -> saved settings).
#include <QDateTime>

#include "app/models/json.h"
#include "tests/support/local_workspace_routes.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

namespace {

constexpr qint64 kMsPerDay = 24 * 3600 * 1000;
constexpr std::int64_t kMaxGrade = 4;
constexpr std::int64_t kMaxSuggestions = 20;

std::string nowIso() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString(); }

std::string idText(const QString& id) { return id.toStdString(); }

HttpAnswer createTask(LocalWorkspaceServer& server, const RecordedRequest& request, const RouteParams&) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const Json body = request.json().value_or(Json());
  if (!body.is_object()) return HttpAnswer::error(400, QStringLiteral("Cuerpo inválido."));
  const auto title = json::stringIfString(body, "title");
  if (!title || title->trimmed().isEmpty()) {
    return HttpAnswer::error(400, QStringLiteral("La tarea necesita un título."));
  }
  const QString id = server.nextId(QStringLiteral("task"));
  Json row = Json::object();
  row["id"] = idText(id);
  row["userId"] = idText(userId);
  row["title"] = title->toStdString();
  row["description"] = body.value("description", Json());
  row["urgency"] = body.value("urgency", Json());
  row["status"] = body.value("status", Json("pending"));
  row["customStatusId"] = body.value("customStatusId", Json());
  row["dueDate"] = body.value("dueDate", Json());
  row["groupId"] = body.value("groupId", Json());
  row["sprintId"] = body.value("sprintId", Json());
  row["assigneeUserIds"] = body.value("assigneeUserIds", Json::array());
  row["tagIds"] = Json::array();
  row["timerElapsed"] = 0;
  row["isBlocked"] = false;
  row["blockingReason"] = Json();
  row["recurrence"] = Json();
  row["subtasks"] = Json::array();
  row["updatedAt"] = nowIso();
  server.collection(QStringLiteral("tasks"))[idText(id)] = row;
  return HttpAnswer::ok(row);
}

HttpAnswer updateTask(LocalWorkspaceServer& server, const RecordedRequest& request,
                      const RouteParams& params) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  Json& tasks = server.collection(QStringLiteral("tasks"));
  const std::string id = idText(params.value(QStringLiteral("id")));
  if (!tasks.contains(id) || json::stringIfString(tasks[id], "userId") != userId) {
    return HttpAnswer::error(404, QStringLiteral("Tarea no encontrada."));
  }
  const Json body = request.json().value_or(Json());
  if (!body.is_object()) return HttpAnswer::error(400, QStringLiteral("Cuerpo inválido."));
  Json& row = tasks[id];
  if (const Json* expected = json::find(body, "expectedFields");
      expected != nullptr && expected->is_object()) {
    for (const auto& [key, value] : expected->items()) {
      if (row.value(key, Json()) != value) {
        return HttpAnswer::error(409, QStringLiteral("La tarea cambió en el servidor."));
      }
    }
  }
  for (const auto& [key, value] : body.items()) {
    if (key != "expectedFields") row[key] = value;
  }
  row["updatedAt"] = nowIso();
  return HttpAnswer::ok(row);
}

HttpAnswer reviewFlashcard(LocalWorkspaceServer& server, const RecordedRequest& request, const RouteParams&) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const Json body = request.json().value_or(Json());
  if (json::stringIfString(body, "action") != QStringLiteral("review")) {
    return HttpAnswer::error(400, QStringLiteral("Acción inválida."));
  }
  const auto cardId = json::stringIfString(body, "cardId");
  const Json* gradeValue = json::find(body, "grade");
  const auto grade = gradeValue != nullptr ? json::integerOnly(*gradeValue) : std::nullopt;
  if (!cardId || !grade || *grade < 0 || *grade > kMaxGrade) {
    return HttpAnswer::error(400, QStringLiteral("Repaso inválido."));
  }
  Json& cards = server.collection(QStringLiteral("flashcards"));
  const std::string id = idText(*cardId);
  if (!cards.contains(id) || json::stringIfString(cards[id], "userId") != userId) {
    return HttpAnswer::error(404, QStringLiteral("Tarjeta no encontrada."));
  }
  const QDateTime due = QDateTime::currentDateTimeUtc().addMSecs((*grade + 1) * kMsPerDay);
  cards[id]["dueAt"] = due.toString(Qt::ISODateWithMs).toStdString();
  Json data = Json::object();
  data["cardId"] = id;
  data["grade"] = *grade;
  data["dueAt"] = cards[id]["dueAt"];
  return HttpAnswer::ok(data);
}

HttpAnswer listTags(LocalWorkspaceServer& server, const RecordedRequest& request, const RouteParams&) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const QString groupId = request.queryValue(QStringLiteral("groupId")).value_or(QString());
  // Without a group: every tag, the list a workspace load reads.
  const bool allTags = !request.query.hasQueryItem(QStringLiteral("groupId"));
  Json list = Json::array();
  for (const auto& [id, row] : server.collection(QStringLiteral("tags")).items()) {
    if (allTags || json::stringIfString(row, "groupId") == groupId) list.push_back(row);
  }
  return HttpAnswer::ok(list);
}

HttpAnswer contactSuggestions(LocalWorkspaceServer& server, const RecordedRequest& request,
                              const RouteParams&) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const QString query = request.queryValue(QStringLiteral("q")).value_or(QString());
  const std::int64_t limit = std::clamp<std::int64_t>(
      request.query.queryItemValue(QStringLiteral("limit")).toLongLong(), 1, kMaxSuggestions);
  Json list = Json::array();
  for (const Account& account : server.accounts()) {
    if (account.id == userId || static_cast<std::int64_t>(list.size()) >= limit) continue;
    if (!account.name.contains(query, Qt::CaseInsensitive) &&
        !account.email.contains(query, Qt::CaseInsensitive)) {
      continue;
    }
    Json row = Json::object();
    row["id"] = idText(account.id);
    row["name"] = account.name.toStdString();
    row["email"] = account.email.toStdString();
    row["avatarUrl"] = Json();
    list.push_back(row);
  }
  return HttpAnswer::ok(list);
}

HttpAnswer saveConfig(LocalWorkspaceServer& server, const RecordedRequest& request, const RouteParams&) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const Json body = request.json().value_or(Json());
  if (!body.is_object()) return HttpAnswer::error(400, QStringLiteral("Cuerpo inválido."));
  Json& saved = server.collection(QStringLiteral("config"))[idText(userId)];
  if (!saved.is_object()) saved = Json::object();
  for (const char* key : {"theme", "config"}) {
    if (body.contains(key)) saved[key] = body[key];
  }
  return HttpAnswer::ok(saved);
}

}  // namespace

void installDirectWriteRoutes(LocalWorkspaceServer& server) {
  using Fn = HttpAnswer (*)(LocalWorkspaceServer&, const RecordedRequest&, const RouteParams&);
  auto on = [&server](const char* method, const char* path, Fn handler) {
    server.route(method, QString::fromLatin1(path),
                 [&server, handler](const RecordedRequest& request, const RouteParams& params) {
                   return handler(server, request, params);
                 });
  };
  on("POST", "/api/tasks", createTask);
  on("PUT", "/api/tasks/:id", updateTask);
  on("POST", "/api/flashcards", reviewFlashcard);
  on("GET", "/api/tags", listTags);
  on("GET", "/api/contacts/suggestions", contactSuggestions);
  on("PUT", "/api/config", saveConfig);
}

}  // namespace dravel::test
