#include "app/models/logic/group_rules.h"

#include <QSet>
#include <vector>

namespace dravel {

namespace {

constexpr char kRoleAdmin[] = "admin";
constexpr char kRoleEditor[] = "editor";
constexpr char kStatesKey[] = "states";
constexpr char kTransitionsMode[] = "transitions";
constexpr char kNewTaskState[] = "$new";
constexpr char kNewTaskLabel[] = "Nueva";
constexpr char kTransitionSeparator = '>';
constexpr char kArrow[] = "→";
constexpr char kListSeparator[] = ", ";
constexpr char kPartSeparator[] = " · ";

// The rules resolved one by one, in the order they are written.
constexpr const char* kResolvedRules[] = {"role",
                                          "viewOwnTasksOnly",
                                          "editOwnTasksOnly",
                                          "manageWorkflowSuggestions",
                                          "manageTaskTrash",
                                          "permanentlyDeleteTasks",
                                          "createTasks",
                                          "sprintScope"};

const Json& emptyObject() {
  static const Json empty = Json::object();
  return empty;
}

// The value under `key` when it is an object; anything else counts as an empty map.
const Json& objectAt(const Json& map, std::string_view key) {
  const Json* value = json::find(map, key);
  return value != nullptr && value->is_object() ? *value : emptyObject();
}

const Json& asObject(const Json& value) { return value.is_object() ? value : emptyObject(); }

// The elements of a list; anything else counts as empty.
std::vector<const Json*> elementsOf(const Json& value) {
  std::vector<const Json*> elements;
  if (!value.is_array()) return elements;
  for (const Json& element : value) elements.push_back(&element);
  return elements;
}

std::vector<const Json*> listAt(const Json& map, std::string_view key) {
  const Json* value = json::find(map, key);
  return value == nullptr ? std::vector<const Json*>{} : elementsOf(*value);
}

QString asText(const Json& value) {
  if (value.is_string()) return json::toQString(value.get_ref<const std::string&>());
  return json::toQString(json::compact(value));
}

bool isTrue(const Json& map, std::string_view key) { return json::onlyTrue(map, key); }

bool textEquals(const Json& map, std::string_view key, const char* expected) {
  const Json* value = json::find(map, key);
  return value != nullptr && value->is_string() && value->get_ref<const std::string&>() == expected;
}

// A status's name as text, or its id when it has none.
QString nameOf(const Json& status, const QString& id) {
  const Json* name = json::find(status, "name");
  return name == nullptr || name->is_null() ? id : asText(*name);
}

// The name of the first status with `id`, or the id itself when none is known.
QString statusName(const Json& statuses, const QString& id) {
  for (const Json* status : elementsOf(statuses)) {
    const Json& entry = asObject(*status);
    if (json::stringIfString(entry, "id") == id) return nameOf(entry, id);
  }
  return id;
}

}  // namespace

Json resolveGroupRules(const Json& config, const QString& userId) {
  const Json* member = nullptr;
  for (const Json* entry : listAt(config, "members")) {
    if (json::stringIfString(asObject(*entry), "userId") == userId) {
      member = &asObject(*entry);
      break;
    }
  }
  QSet<QString> roleIds;
  if (member != nullptr) {
    for (const Json* roleId : listAt(*member, "roleIds")) roleIds.insert(asText(*roleId));
  }

  std::vector<const Json*> layers;
  if (member != nullptr) layers.push_back(&objectAt(*member, "overrides"));
  for (const Json* role : listAt(config, "roles")) {
    const Json& entry = asObject(*role);
    const auto id = json::stringIfString(entry, "id");
    if (id && roleIds.contains(*id)) layers.push_back(&objectAt(entry, "rules"));
  }
  layers.push_back(&objectAt(config, "defaults"));

  Json rules = Json::object();
  for (const char* key : kResolvedRules) {
    for (const Json* layer : layers) {
      const Json* value = json::find(*layer, key);
      if (value != nullptr && !value->is_null()) {
        rules[key] = *value;
        break;
      }
    }
  }
  Json states = Json::object();
  for (const Json* layer : layers) {
    for (const auto& [key, value] : objectAt(*layer, kStatesKey).items()) {
      if (!states.contains(key)) states[key] = value;
    }
  }
  rules[kStatesKey] = std::move(states);
  return rules;
}

GroupTaskScope groupTaskScope(const Json& rules) {
  const bool works = textEquals(rules, "role", kRoleEditor) || textEquals(rules, "role", kRoleAdmin);
  const bool restricted = isTrue(rules, "viewOwnTasksOnly") || isTrue(rules, "editOwnTasksOnly");

  GroupTaskScope scope;
  scope.view = QString::fromLatin1(isTrue(rules, "viewOwnTasksOnly") ? kScopeOwn : kScopeAll);
  scope.edit = QString::fromLatin1(!works ? kScopeNone : restricted ? kScopeOwn : kScopeAll);
  const Json* createTasks = json::find(rules, "createTasks");
  const bool createRefused = createTasks != nullptr && createTasks->is_boolean() && !createTasks->get<bool>();
  scope.create = works && !(restricted && createRefused);
  scope.assignsSelf = restricted;
  if (!works) {
    scope.sprintMode = QString::fromLatin1(kScopeNone);
  } else if (!restricted) {
    scope.sprintMode = QString::fromLatin1(kScopeAll);
  } else {
    const Json& sprintScope = objectAt(rules, "sprintScope");
    const bool known =
        textEquals(sprintScope, "mode", kScopeAll) || textEquals(sprintScope, "mode", kSprintScopeSelected);
    scope.sprintMode = known ? *json::stringIfString(sprintScope, "mode") : QString::fromLatin1(kScopeNone);
  }
  if (scope.sprintMode == QLatin1String(kSprintScopeSelected)) {
    scope.sprintIds = json::stringItems(objectAt(rules, "sprintScope"), "sprintIds");
  }
  return scope;
}

std::optional<QString> allowedStatesSummary(const Json& rules, const Json& config, const Json& statuses) {
  const bool restricted = isTrue(rules, "viewOwnTasksOnly") || isTrue(rules, "editOwnTasksOnly");
  if (!isTrue(config, "statusEnabled")) return std::nullopt;
  if (textEquals(rules, "role", kRoleAdmin) && !restricted) return std::nullopt;

  QStringList allowed;
  for (const auto& [key, value] : objectAt(rules, kStatesKey).items()) {
    if (value.is_boolean() && value.get<bool>()) allowed.append(json::toQString(key));
  }

  if (textEquals(config, "statusMode", kTransitionsMode)) {
    QStringList transitions;
    for (const QString& key : allowed) {
      QStringList parts;
      for (const QString& part : key.split(QLatin1Char(kTransitionSeparator))) {
        parts.append(part == QLatin1String(kNewTaskState) ? QString::fromLatin1(kNewTaskLabel)
                                                          : statusName(statuses, part));
      }
      transitions.append(parts.join(QString::fromUtf8(kArrow)));
    }
    return transitions.join(QLatin1String(kListSeparator));
  }

  const QSet<QString> allowedSet(allowed.begin(), allowed.end());
  QStringList names;
  for (const Json* status : elementsOf(statuses)) {
    const Json& entry = asObject(*status);
    const auto id = json::stringIfString(entry, "id");
    if (id && allowedSet.contains(*id)) names.append(nameOf(entry, *id));
  }
  return names.join(QString::fromUtf8(kArrow));
}

QString groupScopeSummary(const GroupTaskScope& scope, const QHash<QString, QString>& sprintNames,
                          const std::optional<QString>& statesText) {
  QStringList parts;
  const bool viewOwn = scope.view == QLatin1String(kScopeOwn);
  parts.append(viewOwn ? QStringLiteral("ve solo sus tareas") : QStringLiteral("ve todas las tareas"));
  if (scope.create) {
    parts.append(scope.assignsSelf ? QStringLiteral("puede crear (se asigna)")
                                   : QStringLiteral("puede crear"));
  } else {
    parts.append(QStringLiteral("no crea tareas"));
  }
  if (scope.edit == QLatin1String(kScopeNone)) {
    parts.append(QStringLiteral("no edita"));
  } else {
    parts.append(scope.edit == QLatin1String(kScopeOwn) ? QStringLiteral("edita solo las suyas")
                                                        : QStringLiteral("edita todas"));
    const QString states = !statesText             ? QStringLiteral("todos")
                           : statesText->isEmpty() ? QStringLiteral("ninguno")
                                                   : *statesText;
    parts.append(QStringLiteral("estados: ") + states);
  }
  if (scope.sprintMode == QLatin1String(kScopeAll)) {
    parts.append(QStringLiteral("sprints: todos"));
  } else if (scope.sprintMode == QLatin1String(kScopeNone)) {
    parts.append(viewOwn ? QStringLiteral("sprints: solo donde tenga tareas")
                         : QStringLiteral("sprints: ve todos, sin trabajar en ellos"));
  } else if (scope.sprintIds.isEmpty()) {
    parts.append(QStringLiteral("sprints: ninguno"));
  } else {
    QStringList names;
    for (const QString& id : scope.sprintIds) names.append(sprintNames.value(id, id));
    parts.append(QStringLiteral("sprints: ") + names.join(QLatin1String(kListSeparator)));
  }
  return parts.join(QString::fromUtf8(kPartSeparator));
}

}  // namespace dravel
