#include "app/presentation/features/workflow/workflow_entry_controls.h"

namespace dravel {

QWidget* workflowHandle(const WorkflowEntryContext&, int, const WorkflowItem&, const std::vector<const WorkflowItem*>&,
                        WorkflowHandleSize) {
  return new QWidget;
}

QWidget* workflowRemoveButton(const WorkflowEntryContext&, const WorkflowItem&) { return new QWidget; }

QWidget* workflowMenu(const WorkflowEntryContext&, const WorkflowItem&, const std::vector<const WorkflowItem*>&, int) {
  return new QWidget;
}

QWidget* workflowMobileMenu(const WorkflowEntryContext&, const WorkflowItem&, const std::vector<const WorkflowItem*>&,
                            int) {
  return new QWidget;
}

QWidget* workflowTaskMenu(const WorkflowEntryContext&, const WorkflowItem&, const TaskItem*, QWidget* child) {
  return child;
}

std::vector<TaskMenuExtra> workflowSectionExtras(const WorkflowEntryContext&, const WorkflowItem&) { return {}; }

std::optional<TaskBulkSelection> workflowBulkSelection(const WorkflowEntryContext&, const WorkflowItem&) {
  return std::nullopt;
}

void workflowLongPress(const WorkflowEntryContext&, const WorkflowItem&, const TaskItem*, QWidget*) {}

QWidget* workflowAiHost(const WorkflowEntryContext&, const WorkflowItem&, QWidget* child, QPointF, double) {
  return child;
}

}  // namespace dravel
