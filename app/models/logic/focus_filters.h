// The narrowing the focus board's controls choose for the tasks of a group:
// the three scope choice lists and the filter value built from them.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace dravel {

enum class FocusTaskScope { all, mine, unassigned, assigned };
enum class FocusDateScope { all, dated, undated };
enum class FocusWorkflowScope { all, included, excluded };

// The values of each enumeration in their defined order.
inline constexpr std::array kFocusTaskScopes{FocusTaskScope::all, FocusTaskScope::mine,
                                             FocusTaskScope::unassigned, FocusTaskScope::assigned};
inline constexpr std::array kFocusDateScopes{FocusDateScope::all, FocusDateScope::dated,
                                             FocusDateScope::undated};
inline constexpr std::array kFocusWorkflowScopes{FocusWorkflowScope::all, FocusWorkflowScope::included,
                                                 FocusWorkflowScope::excluded};

// The value's name ("mine"), the form saved in the device preferences.
[[nodiscard]] QString scopeName(FocusTaskScope scope);
[[nodiscard]] QString scopeName(FocusDateScope scope);
[[nodiscard]] QString scopeName(FocusWorkflowScope scope);

// The text form for logs: "FocusTaskScope.mine".
[[nodiscard]] QString toString(FocusTaskScope scope);
[[nodiscard]] QString toString(FocusDateScope scope);
[[nodiscard]] QString toString(FocusWorkflowScope scope);

// The value with that exact name; a name that matches none reads as `all`.
[[nodiscard]] FocusTaskScope focusTaskScopeFromName(const QString& name);
[[nodiscard]] FocusDateScope focusDateScopeFromName(const QString& name);
[[nodiscard]] FocusWorkflowScope focusWorkflowScopeFromName(const QString& name);

// Empty lists, no sprint and an empty query test nothing; the query is
// trimmed and lower-cased where the filters are applied.
struct FocusFilters {
  FocusTaskScope taskScope = FocusTaskScope::all;
  FocusDateScope dateScope = FocusDateScope::all;
  FocusWorkflowScope workflowScope = FocusWorkflowScope::all;
  QStringList assigneeIds;
  QStringList tagIds;
  std::optional<QString> sprintId;
  QString query;

  friend bool operator==(const FocusFilters&, const FocusFilters&) = default;
};

}  // namespace dravel
