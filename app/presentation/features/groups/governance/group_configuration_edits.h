// The edits of a group's governance configuration as the configuration dialog
// makes them: pure functions over the server's answer and the edited copy,
// each returning a new value and never changing what it was given.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/models/json/json.h"

namespace dravel::group_config {

inline constexpr char kDefaultTimeZone[] = "America/Bogota";
inline constexpr char kTargets[] = "targets";
inline constexpr char kTransitions[] = "transitions";
inline constexpr char kDefaultsScope[] = "defaults";
inline constexpr char kRoleScopePrefix[] = "role:";
inline constexpr char kUserScopePrefix[] = "user:";
inline constexpr char kNewTaskState[] = "$new";
inline constexpr int kRoleNameMax = 60;

// ---- Reading the answer and the edited copy ----

// A copy of a map; anything else gives an empty map.
[[nodiscard]] Json deepMap(const Json& value);
// The maps of a list, copied, in order; other items and non-lists give an empty list.
[[nodiscard]] Json mapList(const Json& value);
// `mapList` of `map[key]`.
[[nodiscard]] Json mapListAt(const Json& map, const char* key);
// A value shown as text: a text as it is, anything else as its JSON.
[[nodiscard]] QString textOf(const Json& value);
// The id-like text of `map[key]`, empty when absent.
[[nodiscard]] QString textAt(const Json& map, const char* key);
// The answer's statuses without the trash.
[[nodiscard]] Json statusesOf(const Json& response);
// The edited credits when the copy holds them, else the answer's.
[[nodiscard]] Json creditsOf(const Json& config, const Json& response);
// "transitions" or "targets".
[[nodiscard]] QString statusModeOf(const Json& config);
// The first member entry of the person, or none.
[[nodiscard]] std::optional<Json> memberOf(const Json& config, const QString& userId);
// The role ids of the person's entry, each as text; empty without one.
[[nodiscard]] QStringList roleIdsOf(const Json& config, const QString& userId);
// The person's name, else e-mail, else "Miembro".
[[nodiscard]] QString personName(const Json& person);

// ---- Edits ----

[[nodiscard]] Json withRoles(const Json& config, Json roles);
// The person's entry (a new one without roles or overrides when missing) with
// `patch` written over it, moved after every other member.
[[nodiscard]] Json withMember(const Json& config, const QString& userId, const Json& patch);
// The new mode, with every status rule of the defaults, roles and members emptied.
[[nodiscard]] Json withStatusMode(const Json& config, const QString& mode);
// Without the role, and without its id in any member's roles.
[[nodiscard]] Json withoutRole(const Json& config, const QString& roleId);
// The roles with the one at `from` moved to `to`; none when `to` is out of range.
[[nodiscard]] std::optional<Json> movedRoles(const Json& roles, int from, int to);
// "role-" and the clock in microseconds, stepped up while another role has it.
[[nodiscard]] QString newRoleId(const Json& roles, std::int64_t nowMicros);
// The roles with a new "Nuevo rol" at the end.
[[nodiscard]] Json withNewRole(const Json& roles, std::int64_t nowMicros);

// ---- The rule editor ----

// The rules with `key` set, or removed when `value` is none.
[[nodiscard]] Json setRule(const Json& rules, const char* key, const std::optional<Json>& value);
// The choices the selects show: "" for inherit (or a value they cannot show).
[[nodiscard]] QString accessChoice(const Json& rules);
[[nodiscard]] QString flagChoice(const Json& rules, const char* key);
[[nodiscard]] QString sprintChoice(const Json& rules);
[[nodiscard]] QStringList chosenSprints(const Json& rules);
// The rules after a choice in the access, flag and sprint selects.
[[nodiscard]] Json chooseAccess(const Json& rules, const QString& choice);
[[nodiscard]] Json chooseFlag(const Json& rules, const char* key, const QString& choice);
[[nodiscard]] Json chooseSprintMode(const Json& rules, const QString& choice);
// The selected sprints with `sprintId` added at the end or taken out.
[[nodiscard]] Json toggleSprint(const Json& rules, const QString& sprintId);

// ---- Status rules ----

struct RuleScope {
  QString id;
  QString label;
};
// The defaults, every role and every person but the owner.
[[nodiscard]] std::vector<RuleScope> ruleScopes(const Json& config, const Json& users,
                                                const QString& ownerId);
// `scope` when the list holds it, else the defaults.
[[nodiscard]] QString effectiveScope(const std::vector<RuleScope>& scopes, const QString& scope);
// The rule map a scope edits, and the configuration with that map replaced.
[[nodiscard]] Json rulesOfScope(const Json& config, const QString& scope);
[[nodiscard]] Json withScopeRules(const Json& config, const QString& scope, const Json& rules);
[[nodiscard]] QString stateChoice(const Json& rules, const QString& stateKey);
[[nodiscard]] Json chooseState(const Json& rules, const QString& stateKey, const QString& choice);

// ---- People ----

// "Ver", "Comentar", "Editar" or "Administrar" for the person's base access.
[[nodiscard]] QString accessLabel(const Json& config, const QString& userId);
// The server's summary for a person outside the group, else the one the
// edited configuration gives.
[[nodiscard]] QString scopeSummary(const Json& response, const Json& config, const QString& userId,
                                   const Json& statuses, const Json& sprints);

// ---- Saving ----

inline constexpr char kBadDefaultValue[] = "El valor por defecto debe ser un entero entre 0 y 1.000.000";
inline constexpr char kBadTimeZone[] = "Escribe una zona horaria válida, por ejemplo America/Bogota";

struct SaveBody {
  // The seven keys in order; none when a check failed.
  std::optional<Json> body;
  QString error;
};
[[nodiscard]] SaveBody saveBody(const Json& response, const Json& config, const QString& defaultValueText,
                                const QString& timeZoneText);
// The texts the credits fields start with; none without a credits map.
[[nodiscard]] std::optional<std::pair<QString, QString>> creditFieldTexts(const Json& config,
                                                                          const Json& response);

}  // namespace dravel::group_config
