// The focus board's view state kept for each workspace tab while another
// tab is shown, and the rewriting of temporary ids in what the screen keeps.
#pragma once

#include <QSet>
#include <QString>
#include <map>
#include <optional>

#include "app/models/logic/focus_filters.h"
#include "app/presentation/workspace/workspace_tabs.h"

namespace dravel {

struct ViewSnapshot {
  std::optional<QString> groupId;
  // None: every task of the group.
  std::optional<QString> sprintId;
  QString query;
  // Assignee user ids.
  QSet<QString> people;
  QSet<QString> tags;
  FocusDateScope dateScope = FocusDateScope::all;
  FocusWorkflowScope workflowScope = FocusWorkflowScope::all;
  // 0 board, 1 list, 2 calendar.
  int layout = 0;

  // A tab's view as first shown: its own group's board, unfiltered.
  [[nodiscard]] static ViewSnapshot freshFor(const WorkspaceTab& tab);
  // The snapshot with server ids for its group and sprint; none when both
  // are already final.
  [[nodiscard]] std::optional<ViewSnapshot> remapped(const IdResolver& resolve) const;

  friend bool operator==(const ViewSnapshot&, const ViewSnapshot&) = default;
};

// Tab uid -> the view state saved for it.
using ViewSnapshots = std::map<int, ViewSnapshot>;

// Each answers whether anything changed.
// Every snapshot's group and sprint, so a tab shown again keeps a group
// whose create was confirmed meanwhile.
bool remapViewSnapshots(ViewSnapshots& snapshots, const IdResolver& resolve);
bool remapId(std::optional<QString>& id, const IdResolver& resolve);
// Members whose resolved id differs are replaced by it.
bool remapIdSet(QSet<QString>& ids, const IdResolver& resolve);

}  // namespace dravel
