// Stand-ins for operations that are built elsewhere, so the controller links
// and runs until they land. Each entry goes once its real definition exists.
#include "app/models/iso8601.h"
#include "app/state/dravel_controller.h"

namespace dravel {

// ---- Stand-in until Workflow list lands ----
std::optional<WorkflowItem> DravelController::workflowEntry(const QString& workflowType,
                                                            const QString& id) const {
  const auto* entry = workflowItems.find(
      [&](const WorkflowItem& item) { return item.workflowType == workflowType && item.id == id; });
  return entry ? std::optional<WorkflowItem>(*entry) : std::nullopt;
}
void DravelController::_replaceWorkflowEntry(const WorkflowItem& item) {
  auto rows = workflowItems.rows();
  for (auto& row : rows)
    if (row->workflowType == item.workflowType && row->id == item.id)
      row = std::make_shared<const WorkflowItem>(item);
  workflowItems = RowList<WorkflowItem>(std::move(rows));
  _notify();
}

// ---- Stand-in until shares lands ----
bool DravelController::_shareMutationReady() const {
  return user && !offline && !refreshing && !guardedActionInFlight && uncertainActions().empty();
}

// ---- AI signals ----
void DravelController::_notifyAiSignal(const TaskSignal&) {}

// ---- Stand-in until the workflow list lands ----
QCoro::Task<bool> DravelController::_workflowAction(QString, bool, std::optional<WorkflowRef>,
                                                    std::vector<WorkflowRef>, int, std::optional<QString>,
                                                    std::optional<WorkflowRef>) {
  co_return false;
}

}  // namespace dravel
