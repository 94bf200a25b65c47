// Stand-ins for operations that are built elsewhere, so the controller links
// and runs until they land. Each entry goes once its real definition exists.
#include "app/state/dravel_controller.h"

namespace dravel {

// ---- Stand-in until remote event application lands ----
DravelController::Remote DravelController::_applyRemoteEvent(const ApiEvent&) { return Remote::ignored; }
QCoro::Task<bool> DravelController::_applyEntityEvent(ApiEvent, std::uint64_t) { co_return true; }
void DravelController::_pruneWorkflowToVisible() {}

// ---- Documents ----
QCoro::Task<bool> DravelController::updateDocumentFields(QString, DocumentPatch) { co_return false; }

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

// ---- Stand-in until Structure actions lands ----
QCoro::Task<bool> DravelController::_structureDenied() {
  error = QStringLiteral("No hay permiso o datos confirmados para esta acción.");
  _notify();
  co_return false;
}

// ---- AI signals ----
void DravelController::_notifyAiSignal(const TaskSignal&) {}

// ---- Operations a task window's controller replaces ----
QCoro::Task<bool> DravelController::createSprint(SprintDraft, std::optional<QString>) { co_return false; }

}  // namespace dravel
