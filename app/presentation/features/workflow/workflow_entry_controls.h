// The parts a workflow row shares with the cards: the drag handle, the row
// and narrow menus, the remove button, the section extra, the task menu
// around an entry with a loaded task, the long press with the hand-over of
// a selection to the bulk menu, and the AI-effect host.
#pragma once

#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/models/records/task_item.h"
#include "app/models/records/workflow_item.h"
#include "app/presentation/features/task_menu/task_menu_types.h"
#include "app/ui/overlays/dv_menu_item.h"

namespace dravel {

class WorkflowOperations;
class WorkflowViewHost;

// What the controls read and call; `view` bounds every callback's life.
struct WorkflowEntryContext {
  WorkflowViewHost& host;
  WorkflowOperations& operations;
  QPointer<QWidget> view;
};

// The handle's sizes: rows 52 x 44 with the number, narrow rows 24 wide and
// vertical, cards 28 x 28 without the number or 40 x 28.
struct WorkflowHandleSize {
  double height = 44;
  bool showNumber = true;
  bool vertical = false;
  double width = 52;
};

[[nodiscard]] QWidget* workflowHandle(const WorkflowEntryContext& c, int index, const WorkflowItem& entry,
                                      const std::vector<const WorkflowItem*>& list, WorkflowHandleSize size = {});
// A built card or row shows the entry's new title, and its controls name it: its
// title alone changed, so nothing else of it is made again.
void workflowRetitle(QWidget* built, const WorkflowItem& entry, const TaskItem* task);
[[nodiscard]] QWidget* workflowRemoveButton(const WorkflowEntryContext& c, const WorkflowItem& entry);
[[nodiscard]] QWidget* workflowMenu(const WorkflowEntryContext& c, const WorkflowItem& entry,
                                    const std::vector<const WorkflowItem*>& list, int index);
[[nodiscard]] QWidget* workflowMobileMenu(const WorkflowEntryContext& c, const WorkflowItem& entry,
                                          const std::vector<const WorkflowItem*>& list, int index);
// The child inside the task context menu region, or the child itself without a loaded task.
[[nodiscard]] QWidget* workflowTaskMenu(const WorkflowEntryContext& c, const WorkflowItem& entry,
                                        const TaskItem* task, QWidget* child);
[[nodiscard]] std::vector<TaskMenuExtra> workflowSectionExtras(const WorkflowEntryContext& c,
                                                               const WorkflowItem& entry);
[[nodiscard]] std::optional<TaskBulkSelection> workflowBulkSelection(const WorkflowEntryContext& c,
                                                                     const WorkflowItem& entry);
// The long press of a row or card; `anchor` places a menu it opens.
void workflowLongPress(const WorkflowEntryContext& c, const WorkflowItem& entry, const TaskItem* task,
                       QWidget* anchor);
// The row menu's entries ("notes", a divider, "section", "up", "down",
// "remove") and the narrow menu's ("notes", a divider, "up", "down"), as
// they are when the menu opens.
[[nodiscard]] std::vector<DvMenuItem> workflowMenuItems(const WorkflowEntryContext& c, const WorkflowItem& entry,
                                                        int index, int count);
[[nodiscard]] std::vector<DvMenuItem> workflowMobileMenuItems(const WorkflowEntryContext& c, int index, int count);
// The raised card with the entry's title that the pointer carries in a drag.
[[nodiscard]] QPixmap workflowDragFeedback(const QWidget* context, const QString& title);
[[nodiscard]] QWidget* workflowAiHost(const WorkflowEntryContext& c, const WorkflowItem& entry, QWidget* child,
                                      QPointF sparkleAlignment, double radius = 0);

}  // namespace dravel
