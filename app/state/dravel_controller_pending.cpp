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

// ---- AI signals ----
void DravelController::_notifyAiSignal(const TaskSignal&) {}

// ---- Operations a task window's controller replaces ----
QCoro::Task<bool> DravelController::createSprint(SprintDraft, std::optional<QString>) { co_return false; }

}  // namespace dravel
