// The reads beside the structural writes: a group's configuration (from the
// collection "group-configs" that the configuration write keeps, over the
// defaults of a new group) and its performance figures for a period.
#include <QUrlQuery>

#include "app/models/json/json.h"
#include "tests/support/local_workspace_routes.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

namespace {

const auto kNotFound = QStringLiteral("Elemento no encontrado.");
const auto kForbidden = QStringLiteral("Sin permiso.");
const auto kBadQuery = QStringLiteral("Consulta inválida.");

// The group when the user may read it (its owner); otherwise the answer.
std::optional<HttpAnswer> readableGroup(LocalWorkspaceServer& server, const RecordedRequest& request,
                                        const QString& id, Json* group) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return refused;
  const Json& groups = server.collection(QStringLiteral("groups"));
  if (!groups.contains(id.toStdString())) return HttpAnswer::error(404, kNotFound);
  *group = groups[id.toStdString()];
  if (json::stringIfString(*group, "userId") != userId) return HttpAnswer::error(403, kForbidden);
  return std::nullopt;
}

HttpAnswer configuration(LocalWorkspaceServer& server, const RecordedRequest& request,
                         const RouteParams& params) {
  const QString id = params.value(QStringLiteral("id"));
  Json group;
  if (auto refused = readableGroup(server, request, id, &group)) return *refused;
  Json answer = Json::object();
  answer["groupId"] = group["id"];
  answer["groupTitle"] = group.value("title", Json());
  answer["canManage"] = true;
  answer["canDelegateLifecycle"] = true;
  answer["ownerId"] = group["userId"];
  answer["revision"] = 0;
  answer["credits"] = {{"enabled", false}, {"defaultValue", 0}, {"timeZone", "America/Bogota"}};
  const Json& stored = server.collection(QStringLiteral("group-configs")).value(id.toStdString(), Json());
  if (stored.is_object())
    for (const auto& [key, value] : stored.items()) answer[key] = value;
  return HttpAnswer::ok(answer);
}

HttpAnswer performance(LocalWorkspaceServer& server, const RecordedRequest& request,
                       const RouteParams& params) {
  const QString id = params.value(QStringLiteral("id"));
  Json group;
  if (auto refused = readableGroup(server, request, id, &group)) return *refused;
  const QString start = request.query.queryItemValue(QStringLiteral("start"));
  const QString end = request.query.queryItemValue(QStringLiteral("end"));
  if (start.size() != 10 || end.size() != 10 || end < start) return HttpAnswer::error(400, kBadQuery);
  Json people = Json::array();
  const QString named = request.query.queryItemValue(QStringLiteral("people"), QUrl::FullyDecoded);
  for (const auto& person : named.split(QLatin1Char(','), Qt::SkipEmptyParts))
    people.push_back({{"userId", person.toStdString()}, {"completedTasks", 0}, {"focusMinutes", 0}});
  Json answer = Json::object();
  answer["groupId"] = group["id"];
  answer["start"] = start.toStdString();
  answer["end"] = end.toStdString();
  answer["people"] = people;
  if (request.query.hasQueryItem(QStringLiteral("sprintId")))
    answer["sprintId"] =
        request.query.queryItemValue(QStringLiteral("sprintId"), QUrl::FullyDecoded).toStdString();
  return HttpAnswer::ok(answer);
}

}  // namespace

void installStructureReadRoutes(LocalWorkspaceServer& server) {
  server.route("GET", QStringLiteral("/api/groups/:id/configuration"),
               [&server](const RecordedRequest& request, const RouteParams& params) {
                 return configuration(server, request, params);
               });
  server.route("GET", QStringLiteral("/api/groups/:id/performance"),
               [&server](const RecordedRequest& request, const RouteParams& params) {
                 return performance(server, request, params);
               });
}

}  // namespace dravel::test
