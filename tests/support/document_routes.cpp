// A document's viewed mark over the collection "documents" (id -> row with
// "userId"): the server notes when its owner last opened it in "viewedAt".
#include <QDateTime>

#include "app/models/json/json.h"
#include "tests/support/local_workspace_routes.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

namespace {

const auto kDocumentMissing = QStringLiteral("Documento no encontrado.");

HttpAnswer markViewed(LocalWorkspaceServer& server, const RecordedRequest& request,
                      const RouteParams& params) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  Json& rows = server.collection(QStringLiteral("documents"));
  const std::string id = params.value(QStringLiteral("id")).toStdString();
  if (!rows.contains(id) || json::stringIfString(rows[id], "userId") != userId) {
    return HttpAnswer::error(404, kDocumentMissing);
  }
  rows[id]["viewedAt"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
  return HttpAnswer::ok(Json::object());
}

}  // namespace

void installDocumentRoutes(LocalWorkspaceServer& server) {
  server.route("POST", QStringLiteral("/api/documents/:id/viewed"),
               [&server](const RecordedRequest& request, const RouteParams& params) {
                 return markViewed(server, request, params);
               });
}

}  // namespace dravel::test
