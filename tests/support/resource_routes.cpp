// Reading tasks and documents back one at a time, and the conditional write of
// a document's content, over the collections "tasks" and "documents" (id ->
// row with "userId"; a document row also holds its integer "contentRevision").
// A document write answers 409 unless its "expectedContentRevision" is the
// stored revision, and then raises the revision by one.
#include <QDateTime>

#include "app/models/json.h"
#include "tests/support/local_workspace_routes.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

namespace {

const auto kTasks = QStringLiteral("tasks");
const auto kDocuments = QStringLiteral("documents");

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
  if (auto refused =
          ownRow(server, request, params, kDocuments, QStringLiteral("Documento no encontrado."), &row)) {
    return *refused;
  }
  return HttpAnswer::ok(*row);
}

HttpAnswer writeDocument(LocalWorkspaceServer& server, const RecordedRequest& request,
                         const RouteParams& params) {
  Json* row = nullptr;
  if (auto refused =
          ownRow(server, request, params, kDocuments, QStringLiteral("Documento no encontrado."), &row)) {
    return *refused;
  }
  const Json body = request.json().value_or(Json());
  const Json* content = json::find(body, "content");
  const Json* expected = json::find(body, "expectedContentRevision");
  if (content == nullptr || !content->is_string() || expected == nullptr || !json::isInteger(*expected)) {
    return HttpAnswer::error(400, QStringLiteral("Cuerpo inválido."));
  }
  const auto stored = json::integerOnly(row->value("contentRevision", Json(0))).value_or(0);
  if (json::integerOnly(*expected) != stored) {
    return HttpAnswer::error(409, QStringLiteral("El documento cambió en el servidor."));
  }
  (*row)["content"] = *content;
  (*row)["contentRevision"] = stored + 1;
  (*row)["updatedAt"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
  return HttpAnswer::ok(*row);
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
