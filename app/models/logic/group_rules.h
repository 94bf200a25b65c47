// What one member of a shared group may do: the member's effective rules
// from the group's defaults, roles and overrides, the task scope they give,
// and the one-line Spanish summary shown on the member's card.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/models/json/json.h"
#include "app/models/records/sprint_scope.h"

namespace dravel {

inline constexpr char kScopeOwn[] = "own";
inline constexpr char kScopeAll[] = "all";
inline constexpr char kScopeNone[] = "none";

struct GroupTaskScope {
  // "own" or "all".
  QString view = QString::fromLatin1(kScopeAll);
  // "none", "own" or "all".
  QString edit = QString::fromLatin1(kScopeNone);
  bool create = false;
  // Tasks the member creates are assigned to the member.
  bool assignsSelf = false;
  // "all", "selected" or "none".
  QString sprintMode = QString::fromLatin1(kScopeNone);
  // Empty unless `sprintMode` is "selected".
  QStringList sprintIds;

  friend bool operator==(const GroupTaskScope&, const GroupTaskScope&) = default;
};

// The member's effective rules: for each rule the member's override, else
// the first of the member's roles (in the configuration's role order) that
// sets it, else the default; `states` merged key by key the same way.
[[nodiscard]] Json resolveGroupRules(const Json& config, const QString& userId);

[[nodiscard]] GroupTaskScope groupTaskScope(const Json& rules);

// The states or transitions the member may use, or none when every state
// is allowed (state rules off, or an unrestricted admin).
[[nodiscard]] std::optional<QString> allowedStatesSummary(const Json& rules, const Json& config,
                                                          const Json& statuses);

[[nodiscard]] QString groupScopeSummary(const GroupTaskScope& scope,
                                        const QHash<QString, QString>& sprintNames,
                                        const std::optional<QString>& statesText);

}  // namespace dravel
