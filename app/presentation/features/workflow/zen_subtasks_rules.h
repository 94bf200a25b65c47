// What the zen subtask lists and the workflow toolbar decide without a
// widget: which subtasks show and in what order, whether a list is open or
// editable, the limit the zen strip shows and where the group filter
// popup stands.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

#include "app/models/records/task_item.h"

namespace dravel {

class DravelController;

inline constexpr auto kZenSubtasksViewZen = "zen";
inline constexpr auto kZenSubtasksViewCards = "cards";
inline constexpr auto kZenSubtasksViewList = "list";

// The subtasks a task shows, in lists and in its progress: trashed ones
// left out, ordered by `order`, or by position among the kept ones where
// there is none; ties keep position. None without a task.
[[nodiscard]] std::vector<const Subtask*> zenVisibleSubtaskRefs(const TaskItem* task);
// The same as copies, for a list that outlives the task's row.
[[nodiscard]] std::vector<Subtask> zenVisibleSubtasks(const TaskItem& task);

// "zen" while the zen flag is set, else "cards" or "list" by the layout.
[[nodiscard]] QString zenSubtasksView(bool zen, const QString& workflowLayout);

// A list is open when the view's switch is on, inverted for flipped tasks.
[[nodiscard]] bool zenSubtasksOpen(bool switchOn, const QSet<QString>& flipped, const QString& taskId);

// Whether the statuses of `task`'s subtasks may be changed from a list:
// the user may edit the task, every subtask (trashed ones too) names its
// parent, no write of the task is pending or uncertain, and the entry is
// not leaving the flow (`leaving` holds "task:<id>" keys).
[[nodiscard]] bool zenSubtasksEditable(const DravelController& controller, const TaskItem& task,
                                       const QSet<QString>& leaving);

// The limit the zen strip shows and steps from: the stored one, but never
// more than there are focus entries.
[[nodiscard]] int zenShownLimit(int storedLimit, int focusEntries);

// The top-left corner of the group filter popup in a W by H window for an
// anchor box in window coordinates; none when the window is too narrow and
// the popup is centred instead.
[[nodiscard]] std::optional<QPoint> workflowGroupFilterTopLeft(double width, double height,
                                                               const QRectF& anchor);

// The group filter button's label.
[[nodiscard]] QString workflowGroupFilterLabel(int count, bool excludes);

}  // namespace dravel
