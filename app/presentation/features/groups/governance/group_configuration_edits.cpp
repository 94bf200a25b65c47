#include "app/presentation/features/groups/governance/group_configuration_edits.h"

#include <QHash>
#include <QRegularExpression>

#include "app/models/logic/group_rules.h"

namespace dravel::group_config {

namespace {

constexpr std::int64_t kMaxDefaultValue = 1'000'000;
constexpr char kStates[] = "states";
constexpr char kRules[] = "rules";
constexpr char kOverrides[] = "overrides";
constexpr char kRoleIds[] = "roleIds";
constexpr char kSprintScope[] = "sprintScope";
constexpr char kSprintIds[] = "sprintIds";
constexpr char kMode[] = "mode";
constexpr char kSelected[] = "selected";
constexpr char kAll[] = "all";
constexpr char kTrash[] = "trash";

const Json& valueAt(const Json& map, const char* key) {
  static const Json none;
  const Json* found = map.is_object() ? json::find(map, key) : nullptr;
  return found ? *found : none;
}

// The text items of a list, each turned into text.
QStringList textItems(const Json& value) {
  QStringList out;
  if (!value.is_array()) return out;
  for (const Json& item : value) out << textOf(item);
  return out;
}

Json withStatesEmptied(const Json& rules) {
  Json copy = deepMap(rules);
  copy[kStates] = Json::object();
  return copy;
}

Json choiceValue(const QString& choice) { return choice == u"true" ? Json(true) : Json(false); }

}  // namespace

Json deepMap(const Json& value) { return value.is_object() ? value : Json::object(); }

Json mapList(const Json& value) {
  Json out = Json::array();
  if (!value.is_array()) return out;
  for (const Json& item : value)
    if (item.is_object()) out.push_back(item);
  return out;
}

Json mapListAt(const Json& map, const char* key) { return mapList(valueAt(map, key)); }

QString textOf(const Json& value) {
  if (value.is_string()) return json::toQString(value.get_ref<const std::string&>());
  if (value.is_null()) return {};
  return json::toQString(json::compact(value));
}

QString textAt(const Json& map, const char* key) { return textOf(valueAt(map, key)); }

Json statusesOf(const Json& response) {
  Json out = Json::array();
  for (const Json& status : mapListAt(response, "statuses")) {
    if (valueAt(status, "id") == kTrash || valueAt(status, "category") == kTrash) continue;
    out.push_back(status);
  }
  return out;
}

Json creditsOf(const Json& config, const Json& response) {
  const Json& own = valueAt(config, "credits");
  return own.is_object() ? own : deepMap(valueAt(response, "credits"));
}

QString statusModeOf(const Json& config) {
  return QString::fromLatin1(valueAt(config, "statusMode") == kTransitions ? kTransitions : kTargets);
}

std::optional<Json> memberOf(const Json& config, const QString& userId) {
  for (const Json& member : mapListAt(config, "members"))
    if (valueAt(member, "userId") == json::toStd(userId)) return member;
  return std::nullopt;
}

QStringList roleIdsOf(const Json& config, const QString& userId) {
  const auto member = memberOf(config, userId);
  return member ? textItems(valueAt(*member, kRoleIds)) : QStringList();
}

QString personName(const Json& person) {
  for (const char* key : {"name", "email"}) {
    const QString text = textAt(person, key);
    if (!text.isEmpty()) return text;
  }
  return QStringLiteral("Miembro");
}

Json withRoles(const Json& config, Json roles) {
  Json copy = config;
  copy["roles"] = std::move(roles);
  return copy;
}

Json withMember(const Json& config, const QString& userId, const Json& patch) {
  Json entry =
      memberOf(config, userId)
          .value_or(
              Json{{"userId", json::toStd(userId)}, {kRoleIds, Json::array()}, {kOverrides, Json::object()}});
  for (const auto& [key, value] : patch.items()) entry[key] = value;
  Json members = Json::array();
  for (const Json& member : mapListAt(config, "members"))
    if (valueAt(member, "userId") != json::toStd(userId)) members.push_back(member);
  members.push_back(std::move(entry));
  Json copy = config;
  copy["members"] = std::move(members);
  return copy;
}

Json withStatusMode(const Json& config, const QString& mode) {
  Json copy = config;
  copy["statusMode"] = json::toStd(mode);
  copy["defaults"] = withStatesEmptied(valueAt(config, "defaults"));
  Json roles = mapListAt(config, "roles");
  for (Json& role : roles) role[kRules] = withStatesEmptied(valueAt(role, kRules));
  copy["roles"] = std::move(roles);
  Json members = mapListAt(config, "members");
  for (Json& member : members) member[kOverrides] = withStatesEmptied(valueAt(member, kOverrides));
  copy["members"] = std::move(members);
  return copy;
}

Json withoutRole(const Json& config, const QString& roleId) {
  const std::string id = json::toStd(roleId);
  Json roles = Json::array();
  for (const Json& role : mapListAt(config, "roles"))
    if (valueAt(role, "id") != id) roles.push_back(role);
  Json members = mapListAt(config, "members");
  for (Json& member : members) {
    Json kept = Json::array();
    const Json& held = valueAt(member, kRoleIds);
    if (held.is_array())
      for (const Json& item : held)
        if (textOf(item) != roleId) kept.push_back(item);
    member[kRoleIds] = std::move(kept);
  }
  Json copy = config;
  copy["roles"] = std::move(roles);
  copy["members"] = std::move(members);
  return copy;
}

std::optional<Json> movedRoles(const Json& roles, int from, int to) {
  Json list = mapList(roles);
  const int count = static_cast<int>(list.size());
  if (to < 0 || to >= count || from < 0 || from >= count) return std::nullopt;
  Json role = list[from];
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, std::move(role));
  return list;
}

QString newRoleId(const Json& roles, std::int64_t nowMicros) {
  QSet<QString> taken;
  for (const Json& role : mapList(roles)) taken.insert(textAt(role, "id"));
  QString id;
  do {
    id = QStringLiteral("role-") + QString::number(nowMicros++);
  } while (taken.contains(id));
  return id;
}

Json withNewRole(const Json& roles, std::int64_t nowMicros) {
  Json list = mapList(roles);
  list.push_back(
      {{"id", json::toStd(newRoleId(list, nowMicros))}, {"name", "Nuevo rol"}, {kRules, Json::object()}});
  return list;
}

Json setRule(const Json& rules, const char* key, const std::optional<Json>& value) {
  Json copy = deepMap(rules);
  if (value)
    copy[key] = *value;
  else
    copy.erase(key);
  return copy;
}

QString accessChoice(const Json& rules) {
  const Json& role = valueAt(rules, "role");
  return role.is_string() ? textOf(role) : QString();
}

QString flagChoice(const Json& rules, const char* key) {
  const Json& flag = valueAt(rules, key);
  if (!flag.is_boolean()) return {};
  return flag.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
}

QString sprintChoice(const Json& rules) {
  const Json& mode = valueAt(valueAt(rules, kSprintScope), kMode);
  return mode.is_null() ? QString() : textOf(mode);
}

QStringList chosenSprints(const Json& rules) {
  return textItems(valueAt(valueAt(rules, kSprintScope), kSprintIds));
}

Json chooseAccess(const Json& rules, const QString& choice) {
  return setRule(rules, "role", choice.isEmpty() ? std::nullopt : std::optional(Json(json::toStd(choice))));
}

Json chooseFlag(const Json& rules, const char* key, const QString& choice) {
  return setRule(rules, key, choice.isEmpty() ? std::nullopt : std::optional(choiceValue(choice)));
}

Json chooseSprintMode(const Json& rules, const QString& choice) {
  if (choice.isEmpty()) return setRule(rules, kSprintScope, std::nullopt);
  if (choice == QLatin1String(kAll)) return setRule(rules, kSprintScope, Json{{kMode, kAll}});
  const Json& held = valueAt(valueAt(rules, kSprintScope), kSprintIds);
  return setRule(rules, kSprintScope,
                 Json{{kMode, kSelected}, {kSprintIds, held.is_array() ? held : Json::array()}});
}

Json toggleSprint(const Json& rules, const QString& sprintId) {
  QStringList ids = chosenSprints(rules);
  if (!ids.removeAll(sprintId)) ids << sprintId;
  return setRule(rules, kSprintScope, Json{{kMode, kSelected}, {kSprintIds, json::stringList(ids)}});
}

std::vector<RuleScope> ruleScopes(const Json& config, const Json& users, const QString& ownerId) {
  std::vector<RuleScope> scopes = {
      {QString::fromLatin1(kDefaultsScope), QStringLiteral("Predeterminado del grupo")}};
  for (const Json& role : mapListAt(config, "roles"))
    scopes.push_back({QString::fromLatin1(kRoleScopePrefix) + textAt(role, "id"),
                      QStringLiteral("Rol: ") + textAt(role, "name")});
  for (const Json& person : mapList(users)) {
    const QString id = textAt(person, "id");
    if (id == ownerId) continue;
    scopes.push_back(
        {QString::fromLatin1(kUserScopePrefix) + id, QStringLiteral("Persona: ") + personName(person)});
  }
  return scopes;
}

QString effectiveScope(const std::vector<RuleScope>& scopes, const QString& scope) {
  for (const RuleScope& s : scopes)
    if (s.id == scope) return scope;
  return QString::fromLatin1(kDefaultsScope);
}

namespace {
// The index of the role a "role:" scope names, or -1.
int roleIndex(const Json& roles, const QString& scope) {
  if (!scope.startsWith(QLatin1String(kRoleScopePrefix))) return -1;
  const QString id = scope.mid(int(std::char_traits<char>::length(kRoleScopePrefix)));
  for (std::size_t i = 0; i < roles.size(); ++i)
    if (textAt(roles[i], "id") == id) return static_cast<int>(i);
  return -1;
}
QString userOfScope(const QString& scope) {
  return scope.startsWith(QLatin1String(kUserScopePrefix))
             ? scope.mid(int(std::char_traits<char>::length(kUserScopePrefix)))
             : QString();
}
}  // namespace

Json rulesOfScope(const Json& config, const QString& scope) {
  const Json roles = mapListAt(config, "roles");
  if (const int i = roleIndex(roles, scope); i >= 0) return deepMap(valueAt(roles[i], kRules));
  if (const QString user = userOfScope(scope); !user.isEmpty()) {
    const auto member = memberOf(config, user);
    return member ? deepMap(valueAt(*member, kOverrides)) : Json::object();
  }
  return deepMap(valueAt(config, "defaults"));
}

Json withScopeRules(const Json& config, const QString& scope, const Json& rules) {
  Json roles = mapListAt(config, "roles");
  if (const int i = roleIndex(roles, scope); i >= 0) {
    roles[i][kRules] = rules;
    return withRoles(config, std::move(roles));
  }
  if (const QString user = userOfScope(scope); !user.isEmpty())
    return withMember(config, user, Json{{kOverrides, rules}});
  Json copy = config;
  copy["defaults"] = rules;
  return copy;
}

QString stateChoice(const Json& rules, const QString& stateKey) {
  const Json& value = valueAt(valueAt(rules, kStates), json::toStd(stateKey).c_str());
  if (!value.is_boolean()) return {};
  return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
}

Json chooseState(const Json& rules, const QString& stateKey, const QString& choice) {
  Json states = deepMap(valueAt(rules, kStates));
  const std::string key = json::toStd(stateKey);
  if (choice.isEmpty())
    states.erase(key);
  else
    states[key] = choiceValue(choice);
  Json copy = deepMap(rules);
  copy[kStates] = std::move(states);
  return copy;
}

QString accessLabel(const Json& config, const QString& userId) {
  const auto member = memberOf(config, userId);
  Json role = member ? valueAt(valueAt(*member, kOverrides), "role") : Json();
  if (role.is_null() && member) {
    const QStringList held = roleIdsOf(config, userId);
    for (const Json& entry : mapListAt(config, "roles")) {
      if (!held.contains(textAt(entry, "id"))) continue;
      role = valueAt(valueAt(entry, kRules), "role");
      if (!role.is_null()) break;
    }
  }
  if (role.is_null()) role = valueAt(valueAt(config, "defaults"), "role");
  if (role == "commenter") return QStringLiteral("Comentar");
  if (role == "editor") return QStringLiteral("Editar");
  if (role == "admin") return QStringLiteral("Administrar");
  return QStringLiteral("Ver");
}

QString scopeSummary(const Json& response, const Json& config, const QString& userId, const Json& statuses,
                     const Json& sprints) {
  for (const Json& scope : mapListAt(response, "scopes")) {
    if (valueAt(scope, "userId") == json::toStd(userId) && valueAt(scope, "groupMember") == false)
      return textAt(scope, "summary");
  }
  const Json rules = resolveGroupRules(config, userId);
  QHash<QString, QString> names;
  for (const Json& sprint : mapList(sprints)) names.insert(textAt(sprint, "id"), textAt(sprint, "name"));
  return groupScopeSummary(groupTaskScope(rules), names, allowedStatesSummary(rules, config, statuses));
}

SaveBody saveBody(const Json& response, const Json& config, const QString& defaultValueText,
                  const QString& timeZoneText) {
  bool ok = false;
  const std::int64_t value = defaultValueText.trimmed().toLongLong(&ok);
  if (!ok || value < 0 || value > kMaxDefaultValue)
    return {std::nullopt, QString::fromUtf8(kBadDefaultValue)};
  const Json credits = creditsOf(config, response);
  QString zone = timeZoneText.trimmed();
  if (zone.isEmpty()) {
    const Json& stored = valueAt(credits, "timeZone");
    zone = stored.is_string() ? textOf(stored) : QString::fromLatin1(kDefaultTimeZone);
  }
  static const QRegularExpression kZone(QStringLiteral("^[A-Za-z_]+(?:/[A-Za-z0-9_+\\-]+)*$"));
  if (!kZone.match(zone).hasMatch()) return {std::nullopt, QString::fromUtf8(kBadTimeZone)};
  const auto present = [&config](const char* key, Json fallback) {
    const Json& held = valueAt(config, key);
    return held.is_null() ? fallback : held;
  };
  Json body = Json::object();
  body["expectedRevision"] = valueAt(response, "revision");
  body["credits"] = {{"enabled", json::onlyTrue(credits, "enabled")},
                     {"defaultValue", value},
                     {"timeZone", json::toStd(zone)}};
  body["defaults"] = present("defaults", Json::object());
  body["roles"] = present("roles", Json::array());
  body["members"] = present("members", Json::array());
  body["statusEnabled"] = json::onlyTrue(config, "statusEnabled");
  body["statusMode"] = json::toStd(statusModeOf(config));
  return {std::move(body), QString()};
}

std::optional<std::pair<QString, QString>> creditFieldTexts(const Json& config, const Json& response) {
  const Json& own = valueAt(config, "credits");
  const Json& source = own.is_object() ? own : valueAt(response, "credits");
  if (!source.is_object()) return std::nullopt;
  const Json& value = valueAt(source, "defaultValue");
  const Json& zone = valueAt(source, "timeZone");
  return std::pair{value.is_null() ? QStringLiteral("0") : textOf(value),
                   zone.is_null() ? QString::fromLatin1(kDefaultTimeZone) : textOf(zone)};
}

}  // namespace dravel::group_config
