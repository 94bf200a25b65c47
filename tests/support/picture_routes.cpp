#include "tests/support/picture_routes.h"

#include "tests/support/local_workspace_server.h"

namespace dravel::test {

void installPictureRoutes(LocalWorkspaceServer& server, QHash<QString, QByteArray> pictures, qint64 hugeBytes) {
  server.route("GET", QStringLiteral("/pictures/:name"),
               [pictures](const RecordedRequest&, const RouteParams& params) {
                 const auto found = pictures.constFind(params.value(QStringLiteral("name")));
                 if (found == pictures.constEnd()) return HttpAnswer::raw(404, QByteArray("no"), "text/plain");
                 return HttpAnswer::raw(200, *found, "image/png");
               });
  server.route("GET", QStringLiteral("/pictures-huge"), [hugeBytes](const RecordedRequest&, const RouteParams&) {
    return HttpAnswer::raw(200, QByteArray(hugeBytes, 'x'), "image/png");
  });
  server.route("GET", QStringLiteral("/pictures-moved"), [](const RecordedRequest& request, const RouteParams&) {
    return HttpAnswer::raw(302, QByteArray())
        .withHeader("Location", request.queryValue(QStringLiteral("to")).value_or(QString()).toUtf8());
  });
}

}  // namespace dravel::test
