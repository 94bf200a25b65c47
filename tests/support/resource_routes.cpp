// Reading tasks and documents back one at a time, and the conditional writes
// of a document, over the collections "tasks" and "documents" (id -> row with
// "userId"; a document row also holds its integer "contentRevision").
// A body with "expectedContentRevision" writes the content: 409 unless that is
// the stored revision, which then moves on by one. Any other body writes the
// document's fields: 409 unless its "expectedUpdatedAt" is the row's edit time.
#include <QDateTime>
#include <algorithm>
#include <array>

#include "app/models/json/json.h"
#include "tests/support/local_workspace_routes.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

namespace {

const auto kTasks = QStringLiteral("tasks");
const auto kDocuments = QStringLiteral("documents");
const auto kDocumentMissing = QStringLiteral("Documento no encontrado.");
const auto kDocumentChanged = QStringLiteral("El documento cambió en el servidor.");
const auto kBadBody = QStringLiteral("Cuerpo inválido.");
constexpr char kExpectedUpdatedAt[] = "expectedUpdatedAt";
constexpr char kExpectedContentRevision[] = "expectedContentRevision";
// The fields of a document other than its content that a write may change.
constexpr std::array kDocumentFields = {
    "title",     "status",         "customStatusId", "urgency",       "isFavorite",    "skipWorkflowCheck",
    "isBlocked", "blockingReason", "tagIds",         "linkedTaskIds", "linkedGroupIds"};

std::string nowIso() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString(); }

// The signed-in user's row of a collection, or the answer to send instead:
// a row of someone else counts as missing, as on the real server.
std::optional<HttpAnswer> ownRow(LocalWorkspaceServer& server, const RecordedRequest& request,
                                 const RouteParams& params, const QString& collection, const QString& missing,
                                 Json** row) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return refused;
  Json& rows = server.collection(collection);
  const std::string id = params.value(QStringLiteral("id")).toStdString();
  if (!rows.contains(id) || json::stringIfString(rows[id], "userId") != userId) {
    return HttpAnswer::error(404, missing);
  }
  *row = &rows[id];
  return std::nullopt;
}

HttpAnswer readTask(LocalWorkspaceServer& server, const RecordedRequest& request, const RouteParams& params) {
  Json* row = nullptr;
  if (auto refused = ownRow(server, request, params, kTasks, QStringLiteral("Tarea no encontrada."), &row)) {
    return *refused;
  }
  return HttpAnswer::ok(*row);
}

HttpAnswer readDocument(LocalWorkspaceServer& server, const RecordedRequest& request,
                        const RouteParams& params) {
  Json* row = nullptr;
  if (auto refused = ownRow(server, request, params, kDocuments, kDocumentMissing, &row)) return *refused;
  return HttpAnswer::ok(*row);
}

HttpAnswer writeContent(Json& row, const Json& body) {
  const Json* content = json::find(body, "content");
  const Json* expected = json::find(body, kExpectedContentRevision);
  if (content == nullptr || !content->is_string() || expected == nullptr || !json::isInteger(*expected)) {
    return HttpAnswer::error(400, kBadBody);
  }
  const auto stored = json::integerOnly(row.value("contentRevision", Json(0))).value_or(0);
  if (json::integerOnly(*expected) != stored) return HttpAnswer::error(409, kDocumentChanged);
  row["content"] = *content;
  row["contentRevision"] = stored + 1;
  row["updatedAt"] = nowIso();
  return HttpAnswer::ok(row);
}

bool isDocumentField(const std::string& key) {
  return std::find(kDocumentFields.begin(), kDocumentFields.end(), key) != kDocumentFields.end();
}

// The content and its revision are left as they are.
HttpAnswer writeFields(Json& row, const Json& body) {
  const Json* expected = json::find(body, kExpectedUpdatedAt);
  if (expected == nullptr || !expected->is_string()) return HttpAnswer::error(400, kBadBody);
  for (const auto& [key, value] : body.items()) {
    if (key != kExpectedUpdatedAt && !isDocumentField(key)) return HttpAnswer::error(400, kBadBody);
  }
  if (row.value("updatedAt", Json()) != *expected) return HttpAnswer::error(409, kDocumentChanged);
  for (const auto& [key, value] : body.items()) {
    if (key != kExpectedUpdatedAt) row[key] = value;
  }
  row["updatedAt"] = nowIso();
  return HttpAnswer::ok(row);
}

HttpAnswer writeDocument(LocalWorkspaceServer& server, const RecordedRequest& request,
                         const RouteParams& params) {
  Json* row = nullptr;
  if (auto refused = ownRow(server, request, params, kDocuments, kDocumentMissing, &row)) return *refused;
  const Json body = request.json().value_or(Json());
  if (!body.is_object()) return HttpAnswer::error(400, kBadBody);
  return body.contains(kExpectedContentRevision) ? writeContent(*row, body) : writeFields(*row, body);
}

}  // namespace

void installResourceRoutes(LocalWorkspaceServer& server) {
  using Fn = HttpAnswer (*)(LocalWorkspaceServer&, const RecordedRequest&, const RouteParams&);
  auto on = [&server](const char* method, const char* path, Fn handler) {
    server.route(method, QString::fromLatin1(path),
                 [&server, handler](const RecordedRequest& request, const RouteParams& params) {
                   return handler(server, request, params);
                 });
  };
  on("GET", "/api/tasks/:id", readTask);
  on("GET", "/api/documents/:id", readDocument);
  on("PUT", "/api/documents/:id", writeDocument);
}

}  // namespace dravel::test
