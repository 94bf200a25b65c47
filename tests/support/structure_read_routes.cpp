// A group's governance and its performance figures. The configuration is kept
// in "group-configs" (group id -> the seven saved keys with "groupId" and an
// integer "revision"); the group's people are its owner and the accounts an
// active share of the group reaches ("shares", as the share writes keep them).
// The performance figures are counted from the group's completed tasks.
// A test may set what is answered: "group-config-extras" (group id -> keys
// written over the configuration answer) and "group-performance" (group id ->
// the whole performance answer).
#include <QDate>
#include <QSet>
#include <QUrlQuery>
#include <algorithm>
#include <map>

#include "app/models/json/json.h"
#include "tests/support/live_event_server.h"
#include "tests/support/local_workspace_routes.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

namespace {

const auto kNotFound = QStringLiteral("Elemento no encontrado.");
const auto kForbidden = QStringLiteral("Sin permiso.");
const auto kBadQuery = QStringLiteral("Consulta inválida.");
const auto kBadBody = QStringLiteral("Cuerpo inválido.");
const auto kStale = QStringLiteral("El elemento cambió en el servidor.");
const auto kConfigs = QStringLiteral("group-configs");
const auto kConfigExtras = QStringLiteral("group-config-extras");
const auto kPerformance = QStringLiteral("group-performance");
constexpr const char* kGovernanceKeys[] = {"credits", "defaults",      "roles",
                                           "members", "statusEnabled", "statusMode"};

std::string toStd(const QString& text) { return text.toStdString(); }

Json personOf(const Account& account) {
  return Json{{"id", toStd(account.id)}, {"name", toStd(account.name)}, {"email", toStd(account.email)}};
}

// A user's place in a group: the owner, a member through an active share
// (with that share's role), or neither.
struct Membership {
  bool owner = false;
  bool member = false;
  QString role;
};

Membership membershipOf(LocalWorkspaceServer& server, const Json& group, const QString& userId) {
  Membership found;
  const QString ownerId = json::stringIfString(group, "userId").value_or(QString());
  if (userId == ownerId) {
    found.owner = true;
    return found;
  }
  const auto account = server.account(userId);
  if (!account) return found;
  const QString groupId = json::stringIfString(group, "id").value_or(QString());
  for (const auto& [id, share] : server.collection(QStringLiteral("shares")).items()) {
    if (json::stringIfString(share, "resourceType") == u"group" &&
        json::stringIfString(share, "resourceId") == groupId &&
        json::stringIfString(share, "ownerUserId") == ownerId &&
        json::stringIfString(share, "status") == u"active" &&
        json::stringIfString(share, "granteeEmail") == account->email.toLower()) {
      found.member = true;
      found.role = json::stringIfString(share, "role").value_or(QStringLiteral("viewer"));
    }
  }
  return found;
}

// The owner first, then every member, each once.
Json peopleOf(LocalWorkspaceServer& server, const Json& group) {
  Json people = Json::array();
  QSet<QString> seen;
  const QString ownerId = json::stringIfString(group, "userId").value_or(QString());
  if (const auto owner = server.account(ownerId)) {
    people.push_back(personOf(*owner));
    seen.insert(ownerId);
  }
  for (const Account& account : server.accounts()) {
    if (seen.contains(account.id) || !membershipOf(server, group, account.id).member) continue;
    people.push_back(personOf(account));
    seen.insert(account.id);
  }
  return people;
}

// The group and the user's place in it, or the refusal to answer.
std::optional<HttpAnswer> groupFor(LocalWorkspaceServer& server, const RecordedRequest& request,
                                   const QString& id, Json* group, Membership* membership,
                                   QString* userId = nullptr) {
  QString user;
  if (auto refused = server.requireUser(request, &user)) return refused;
  const Json& groups = server.collection(QStringLiteral("groups"));
  if (!groups.contains(toStd(id))) return HttpAnswer::error(404, kNotFound);
  *group = groups[toStd(id)];
  *membership = membershipOf(server, *group, user);
  if (!membership->owner && !membership->member) return HttpAnswer::error(403, kForbidden);
  if (userId) *userId = user;
  return std::nullopt;
}

// The stored governance, or the one of a group that never saved any.
Json governanceOf(LocalWorkspaceServer& server, const QString& id) {
  Json config = {{"credits", {{"enabled", false}, {"defaultValue", 0}, {"timeZone", "America/Bogota"}}},
                 {"defaults", Json::object()},
                 {"roles", Json::array()},
                 {"members", Json::array()},
                 {"statusEnabled", false},
                 {"statusMode", "targets"}};
  const Json& stored = server.collection(kConfigs).value(toStd(id), Json());
  if (stored.is_object())
    for (const char* key : kGovernanceKeys)
      if (stored.contains(key)) config[key] = stored[key];
  return config;
}

std::int64_t revisionOf(LocalWorkspaceServer& server, const QString& id) {
  const Json& stored = server.collection(kConfigs).value(toStd(id), Json());
  return stored.is_object() ? json::integerOnly(stored.value("revision", Json())).value_or(0) : 0;
}

Json groupSprints(LocalWorkspaceServer& server, const QString& id) {
  std::vector<Json> rows;
  for (const auto& [key, sprint] : server.collection(QStringLiteral("sprints")).items())
    if (json::stringIfString(sprint, "groupId") == id) rows.push_back(sprint);
  std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
    return json::integerOnly(a.value("order", Json())).value_or(0) <
           json::integerOnly(b.value("order", Json())).value_or(0);
  });
  Json list = Json::array();
  for (const Json& sprint : rows)
    list.push_back({{"id", sprint["id"]}, {"name", sprint.value("name", Json())}});
  return list;
}

HttpAnswer configuration(LocalWorkspaceServer& server, const RecordedRequest& request,
                         const RouteParams& params) {
  const QString id = params.value(QStringLiteral("id"));
  Json group;
  Membership membership;
  if (auto refused = groupFor(server, request, id, &group, &membership)) return *refused;
  const QString ownerId = json::stringIfString(group, "userId").value_or(QString());
  Json statuses = Json::array();
  for (const auto& [key, status] : server.collection(QStringLiteral("custom-statuses")).items()) {
    if (json::stringIfString(status, "userId") != ownerId) continue;
    statuses.push_back({{"id", status["id"]},
                        {"name", status.value("name", Json())},
                        {"category", status.value("category", Json())}});
  }
  const Json config = governanceOf(server, id);
  Json answer = Json::object();
  answer["groupId"] = group["id"];
  answer["groupTitle"] = group.value("title", Json());
  answer["canManage"] = membership.owner || membership.role == u"admin";
  answer["canDelegateLifecycle"] = membership.owner;
  answer["ownerId"] = group["userId"];
  answer["revision"] = revisionOf(server, id);
  answer["credits"] = config["credits"];
  answer["config"] = config;
  answer["users"] = peopleOf(server, group);
  answer["statuses"] = statuses;
  answer["sprints"] = groupSprints(server, id);
  answer["scopes"] = Json::array();
  const Json& extras = server.collection(kConfigExtras).value(toStd(id), Json());
  if (extras.is_object())
    for (const auto& [key, value] : extras.items()) answer[key] = value;
  return HttpAnswer::ok(answer);
}

// Saves the seven keys against the stored revision and tells every person of
// the group that its policy changed.
HttpAnswer configure(LocalWorkspaceServer& server, const RecordedRequest& request,
                     const RouteParams& params) {
  const QString id = params.value(QStringLiteral("id"));
  Json group;
  Membership membership;
  if (auto refused = groupFor(server, request, id, &group, &membership)) return *refused;
  if (!membership.owner && membership.role != u"admin") return HttpAnswer::error(403, kForbidden);
  const auto body = request.json();
  if (!body || !body->is_object() || !json::isInteger(body->value("expectedRevision", Json())))
    return HttpAnswer::error(400, kBadBody);
  const std::int64_t revision = revisionOf(server, id);
  if ((*body)["expectedRevision"] != revision) return HttpAnswer::error(409, kStale);
  Json& config = server.collection(kConfigs)[toStd(id)];
  config = Json::object();
  config["groupId"] = toStd(id);
  config["revision"] = revision + 1;
  for (const auto& [key, value] : body->items()) {
    if (key != "expectedRevision") config[key] = value;
  }
  for (const auto& person : peopleOf(server, group))
    server.liveEvents().publish(json::toQString(person["id"].get<std::string>()),
                                QStringLiteral("group-policy:updated"), Json{{"groupId", toStd(id)}});
  return HttpAnswer::ok(config);
}

// A number as it is, for sums that keep whole numbers whole.
Json addNumbers(const Json& a, const Json& b) {
  if (json::isInteger(a) && json::isInteger(b)) return a.get<std::int64_t>() + b.get<std::int64_t>();
  return a.get<double>() + b.get<double>();
}

HttpAnswer performance(LocalWorkspaceServer& server, const RecordedRequest& request,
                       const RouteParams& params) {
  const QString id = params.value(QStringLiteral("id"));
  Json group;
  Membership membership;
  if (auto refused = groupFor(server, request, id, &group, &membership)) return *refused;
  const QString start = request.query.queryItemValue(QStringLiteral("start"));
  const QString end = request.query.queryItemValue(QStringLiteral("end"));
  const QDate first = QDate::fromString(start, Qt::ISODate);
  const QDate last = QDate::fromString(end, Qt::ISODate);
  if (!first.isValid() || !last.isValid() || last < first) return HttpAnswer::error(400, kBadQuery);
  const Json& set = server.collection(kPerformance).value(toStd(id), Json());
  if (set.is_object()) return HttpAnswer::ok(set);

  const QString named = request.query.queryItemValue(QStringLiteral("people"), QUrl::FullyDecoded);
  const QStringList chosen = named.split(QLatin1Char(','), Qt::SkipEmptyParts);
  const std::optional<QString> sprintId =
      request.query.hasQueryItem(QStringLiteral("sprintId"))
          ? std::optional(request.query.queryItemValue(QStringLiteral("sprintId"), QUrl::FullyDecoded))
          : std::nullopt;
  const Json credits = governanceOf(server, id)["credits"];
  const Json value = json::onlyTrue(credits, "enabled") && credits.value("defaultValue", Json()).is_number()
                         ? credits["defaultValue"]
                         : Json(0);

  const Json people = peopleOf(server, group);
  std::map<QString, std::pair<std::int64_t, Json>> byPerson;  // id -> closings, credits
  for (const QString& person : chosen) byPerson[person] = {0, 0};
  std::map<QString, std::pair<Json, Json>> byDay;  // day -> person credits, task credits
  Json unassigned = Json::array();
  std::int64_t completed = 0;
  Json taskCredits = 0, personCredits = 0;
  for (const auto& [key, task] : server.collection(QStringLiteral("tasks")).items()) {
    if (json::stringIfString(task, "groupId") != id || task.value("status", Json()) != "completed") continue;
    if (sprintId && json::stringIfString(task, "sprintId") != *sprintId) continue;
    const QString closed = json::stringIfString(task, "completedAt")
                               .value_or(json::stringIfString(task, "updatedAt").value_or(QString()))
                               .left(10);
    const QDate day = QDate::fromString(closed, Qt::ISODate);
    if (!day.isValid() || day < first || day > last) continue;
    QStringList assignees = json::stringItems(task, "assigneeUserIds");
    if (!chosen.isEmpty()) {
      assignees.erase(std::remove_if(assignees.begin(), assignees.end(),
                                     [&](const QString& a) { return !chosen.contains(a); }),
                      assignees.end());
      if (assignees.isEmpty()) continue;
    }
    ++completed;
    taskCredits = addNumbers(taskCredits, value);
    auto& daily = byDay[closed];
    if (daily.first.is_null()) daily = {0, 0};
    daily.second = addNumbers(daily.second, value);
    if (assignees.isEmpty()) unassigned.push_back({{"taskId", task["id"]}});
    for (const QString& assignee : assignees) {
      auto& [count, earned] = byPerson[assignee];
      if (earned.is_null()) earned = 0;
      ++count;
      earned = addNumbers(earned, value);
      personCredits = addNumbers(personCredits, value);
      daily.first = addNumbers(daily.first, value);
    }
  }

  Json comparison = Json::array();
  for (const auto& [person, figures] : byPerson) {
    Json row = {{"id", toStd(person)}, {"count", figures.first}, {"credits", figures.second}};
    if (const auto account = server.account(person)) {
      row["name"] = toStd(account->name);
      row["email"] = toStd(account->email);
    }
    comparison.push_back(row);
  }
  Json daily = Json::array();
  if (completed > 0) {
    for (QDate day = first; day <= last; day = day.addDays(1)) {
      const auto found = byDay.find(day.toString(Qt::ISODate));
      const bool any = found != byDay.end();
      daily.push_back({{"day", toStd(day.toString(Qt::ISODate))},
                       {"personCredits", any ? found->second.first : Json(0)},
                       {"taskCredits", any ? found->second.second : Json(0)}});
    }
  }
  Json answer = Json::object();
  answer["groupId"] = group["id"];
  answer["start"] = toStd(start);
  answer["end"] = toStd(end);
  if (sprintId) answer["sprintId"] = toStd(*sprintId);
  answer["summary"] = {
      {"completedTasks", completed}, {"taskCredits", taskCredits}, {"personCredits", personCredits}};
  answer["people"] = comparison;
  answer["unassigned"] = unassigned;
  answer["daily"] = daily;
  answer["team"] = people.size() > 1;
  answer["filters"] = {{"people", people}, {"sprints", groupSprints(server, id)}};
  return HttpAnswer::ok(answer);
}

}  // namespace

void installStructureReadRoutes(LocalWorkspaceServer& server) {
  using Fn = HttpAnswer (*)(LocalWorkspaceServer&, const RecordedRequest&, const RouteParams&);
  const auto on = [&server](const char* method, const char* path, Fn handler) {
    server.route(method, QString::fromLatin1(path),
                 [&server, handler](const RecordedRequest& request, const RouteParams& params) {
                   return handler(server, request, params);
                 });
  };
  on("GET", "/api/groups/:id/configuration", configuration);
  on("PUT", "/api/groups/:id/configuration", configure);
  on("GET", "/api/groups/:id/performance", performance);
}

}  // namespace dravel::test
