// The workflow's group filter: its value and the changes the popup makes to
// it, and the popup itself (a dialog of the overlay stack with its own
// search, the allow or exclude mode and a check box per group).
#pragma once

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "app/presentation/features/workflow/workflow_view_rules.h"

class QWidget;

namespace dravel {

class DravelController;

// A tap on a mode chip empties the set and the sprint, even on the chosen mode.
[[nodiscard]] WorkflowGroupFilter workflowFilterWithMode(const WorkflowGroupFilter& filter, bool exclude);
// Marking or unmarking a group also clears the sprint.
[[nodiscard]] WorkflowGroupFilter workflowFilterWithGroup(const WorkflowGroupFilter& filter, const QString& groupId,
                                                          bool marked);
// Empties the set and the sprint; the mode stays.
[[nodiscard]] WorkflowGroupFilter workflowFilterCleared(const WorkflowGroupFilter& filter);

struct WorkflowGroupFilterAccess {
  std::function<WorkflowGroupFilter()> read;
  // Every change is written at once (the view rebuilds).
  std::function<void(WorkflowGroupFilter)> write;
};

inline constexpr int kWorkflowGroupFilterWidth = 388;
inline constexpr int kWorkflowGroupFilterHeight = 530;

// Opens the popup by `anchor` (from 800 wide, over a clear barrier) or
// centred over a dimmed one; completes when it closes.
QCoro::Task<> showWorkflowGroupFilter(QWidget* anchor, DravelController& controller,
                                      WorkflowGroupFilterAccess access);

// The popup's card, for previews and tests; `done` closes it.
[[nodiscard]] QWidget* workflowGroupFilterCard(DravelController& controller, WorkflowGroupFilterAccess access,
                                               std::function<void()> done);

}  // namespace dravel
