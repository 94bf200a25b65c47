// The canvas's rules as plain functions over the workspace lists: which
// groups stand in which column and in what order, the maps the cards read,
// the page dots, the drop slot of a dragged group, and the texts of cards
// and rows.
#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "app/models/records/share.h"
#include "app/models/records/task_document.h"
#include "app/models/records/task_group.h"
#include "app/models/records/task_item.h"
#include "app/models/records/workflow_item.h"
#include "app/state/controller/row_list.h"

namespace dravel {

// The canvas's page breakpoint: side-by-side columns from here up.
inline constexpr double kCanvasWideMinWidth = 768;

// Brought up to date by every canvas build; read by the cards. The tasks are
// the controller's own shared rows, not copies.
struct CanvasMaps {
  std::map<QString, RowList<TaskItem>> tasksByGroup;
  std::map<QString, std::vector<TaskDocument>> documentsByGroup;
  QSet<QString> workflowGroupIds;
};

// Tasks by group in each group's own order (trashed tasks left out),
// documents under every group they link to, and the groups on the workflow list.
[[nodiscard]] CanvasMaps canvasMaps(const std::vector<TaskItem>& tasks, const std::vector<TaskGroup>& groups,
                                    const std::vector<TaskDocument>& documents,
                                    const std::vector<WorkflowItem>& workflowItems);

// The maps above kept between builds: a build after a change of a few rows
// regroups only the groups those rows left or joined and the groups whose
// own row changed, telling rows apart by identity. The lists it read are
// kept, so that the rows it points at stay alive.
class CanvasMapsCache {
 public:
  // Brings `maps` up to date with the lists; the first call builds it whole.
  // `maps` is meant to be written by this cache alone.
  void update(CanvasMaps& maps, const RowList<TaskItem>& tasks, const RowList<TaskGroup>& groups,
              const RowList<TaskDocument>& documents, const RowList<WorkflowItem>& workflowItems);

 private:
  void regroupAll(CanvasMaps& maps);
  void regroup(CanvasMaps& maps, const QString& groupId);

  bool _built = false;
  RowList<TaskItem> _tasks;
  RowList<TaskGroup> _groups;
  RowList<TaskDocument> _documents;
  RowList<WorkflowItem> _workflowItems;
  // Each group's tasks as ascending positions in `_tasks`, trashed ones left out.
  std::map<QString, std::vector<std::size_t>> _positions;
};

// Not archived, not shared with the user, in the controller's order.
[[nodiscard]] std::vector<TaskGroup> canvasOwnGroups(const std::vector<TaskGroup>& groups);
// Not archived and shared with the user.
[[nodiscard]] std::vector<TaskGroup> canvasSharedGroups(const std::vector<TaskGroup>& groups);
// Every column's index and every own group's column, ascending; 0 alone when none.
[[nodiscard]] std::vector<int> canvasColumnIndices(const std::vector<CanvasColumn>& columns,
                                                   const std::vector<TaskGroup>& ownGroups);
// The own groups of a column by position (stable: equal positions keep their order).
[[nodiscard]] std::vector<TaskGroup> groupsOf(const std::vector<TaskGroup>& ownGroups, int columnIndex);
[[nodiscard]] int columnOf(const TaskGroup& group);
[[nodiscard]] std::int64_t positionOf(const TaskGroup& group);

// The keys of the canvas's reorder animation: each group of each column
// followed by its tasks, then the shared groups.
[[nodiscard]] QStringList canvasReorderKeys(const std::vector<int>& columns,
                                            const std::vector<TaskGroup>& ownGroups,
                                            const std::vector<TaskGroup>& sharedGroups,
                                            const CanvasMaps& maps);

// The dots of a pager of `pages` pages showing `current`: at most seven.
struct CanvasDotsWindow {
  int first = 0;
  int count = 0;
};
[[nodiscard]] CanvasDotsWindow canvasDotsWindow(int pages, int current);
// Where tapping dot `i` goes: the edge dots of a clipped window jump to the ends.
[[nodiscard]] int canvasDotTarget(int pages, int current, int i);
// 12 for the current dot, 8 beside it, 6 farther.
[[nodiscard]] int canvasDotSize(int i, int current);
// The opacity of a dot that is not current.
[[nodiscard]] double canvasDotOpacity(int i, int current);

// The slot a group dropped at `pointerY` takes: the first card whose centre
// lies below the pointer, else the end. Cards not laid out are none.
[[nodiscard]] int canvasSlotFor(const std::vector<std::optional<int>>& centres, int pointerY);
// Whether the drop bar stands at slot `i`: not at the dragged group's own
// slot or the one below it (`draggedIndex`: its index in this column).
[[nodiscard]] bool canvasShowsBar(std::optional<int> hoverSlot, int i, std::optional<int> draggedIndex);
// Columns made for quick open's "Nueva columna al inicio" lie below 0 and take no group.
[[nodiscard]] bool canvasColumnTakesGroups(int columnIndex);

// The position after the last group of `column` among all groups, or 0.
[[nodiscard]] std::int64_t nextGroupPosition(const std::vector<TaskGroup>& groups, int column);

// "5 mar 2025" for a text starting with a real date in "yyyy-mm-dd" form
// (the separators play no part); none otherwise.
[[nodiscard]] std::optional<QString> _dayLabel(const std::optional<QString>& text);
// The owner's trimmed name, else email, else "otro usuario".
[[nodiscard]] QString _ownerLabel(const std::optional<ShareOwner>& owner);

struct CanvasCounts {
  int total = 0;
  int completed = 0;
  int active = 0;
  int blocked = 0;
};
[[nodiscard]] CanvasCounts canvasCounts(const std::vector<TaskItem>& tasks);
[[nodiscard]] CanvasCounts canvasCountsOf(const RowList<TaskItem>& tasks);
// "1 activa", "0 activas".
[[nodiscard]] QString canvasStat(int count, const QString& singular, const QString& plural);
// The card's counts line.
[[nodiscard]] QString canvasCountsText(const CanvasCounts& counts);

enum class TaskMark { completed, inProgress, pending };
[[nodiscard]] TaskMark taskMarkOf(const QString& status);
// "Estado: Completada" and the like.
[[nodiscard]] QString taskStatusLabel(const QString& status);
// Not done and due before `today` (the dates compared as text).
[[nodiscard]] bool taskOverdue(const TaskItem& task, const QDate& today);
// The first character of the assignee's name, else email, upper-cased; "?" without either.
[[nodiscard]] QString assigneeInitial(const FocusAssignee& assignee);

}  // namespace dravel
