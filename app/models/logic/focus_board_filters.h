// What the focus board of one group shows: the tasks that pass its filters,
// and the tags and people its filter menus offer. Pure functions of their
// arguments, called on every rebuild of the board.
#pragma once

#include <QSet>
#include <QString>
#include <optional>
#include <vector>

#include "app/models/logic/focus_filters.h"
#include "app/models/records/task_item.h"
#include "app/models/records/workflow_item.h"

namespace dravel {

// The signed-in person as the people filter shows them.
struct FocusBoardUser {
  QString id;
  QString name;
  QString email;
};

// The board's filters made ready to test one task at a time.
class FocusTaskFilter {
 public:
  FocusTaskFilter() = default;
  FocusTaskFilter(const FocusFilters& filters, const std::optional<QString>& groupId, const QString& userId,
                  bool workflowAvailable, const std::vector<WorkflowItem>& workflowItems);
  [[nodiscard]] bool passes(const TaskItem& task) const;

 private:
  FocusFilters _filters;
  std::optional<QString> _groupId;
  QString _userId;
  bool _none = true;
  QSet<QString> _workflowTaskIds;
  QSet<QString> _people;
  QSet<QString> _tagIds;
  QString _needle;
};

// The group's tasks, in input order, that pass every filter; none at all
// while the workflow list is unavailable and the workflow scope needs it.
[[nodiscard]] std::vector<TaskItem> filterFocusTasks(const FocusFilters& filters,
                                                     const std::optional<QString>& groupId,
                                                     const std::vector<TaskItem>& tasks,
                                                     const QString& userId, bool workflowAvailable,
                                                     const std::vector<WorkflowItem>& workflowItems);

// The catalogue's tags, in catalogue order, used by a task of the group
// that is not in the trash.
[[nodiscard]] std::vector<FocusTag> focusTagOptions(const std::optional<QString>& groupId,
                                                    const std::vector<FocusTag>& tags,
                                                    const std::vector<TaskItem>& tasks);

// The people assigned to the group's tasks outside the trash whose profile is
// known, the user first, then by lower-case name (or e-mail), then by id.
[[nodiscard]] std::vector<FocusAssignee> focusAssigneeOptions(const std::optional<FocusBoardUser>& user,
                                                              const std::optional<QString>& groupId,
                                                              const std::vector<TaskItem>& tasks);

}  // namespace dravel
