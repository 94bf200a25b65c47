#include "app/presentation/features/workflow/workflow_operations.h"

#include "app/presentation/features/workflow/workflow_view.h"

namespace dravel {

WorkflowOperations::WorkflowOperations(WorkflowViewHost& host, QWidget* view) : _host(host), _view(view) {}

QCoro::Task<> WorkflowOperations::moveWorkflow(WorkflowRef, WorkflowRef, bool) { co_return; }

void WorkflowOperations::moveWorkflowStep(const WorkflowItem&, const std::vector<const WorkflowItem*>&, int, int) {}

QCoro::Task<> WorkflowOperations::moveWorkflowToSection(std::vector<WorkflowRef>, QString) { co_return; }

QCoro::Task<> WorkflowOperations::removeWorkflow(std::vector<WorkflowRef>) { co_return; }

QWidget* WorkflowOperations::entryStatus(const WorkflowItem&, QWidget*) { return nullptr; }

QWidget* WorkflowOperations::leave(const WorkflowItem&, QWidget* child) { return child; }

}  // namespace dravel
