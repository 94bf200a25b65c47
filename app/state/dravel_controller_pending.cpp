// Stand-ins for operations that are built elsewhere, so the controller links
// and runs until they land. Each entry goes once its real definition exists.
#include "app/state/dravel_controller.h"

namespace dravel {

// ---- Live link ----
void DravelController::_connectEvents(std::uint64_t) {}
void DravelController::_scheduleReconnect(std::uint64_t) {}

// ---- Documents ----
QCoro::Task<bool> DravelController::updateDocumentFields(QString, DocumentPatch) { co_return false; }

// ---- AI signals ----
void DravelController::_notifyAiSignal(const TaskSignal&) {}

// ---- Operations a task window's controller replaces ----
QCoro::Task<bool> DravelController::createSprint(SprintDraft, std::optional<QString>) { co_return false; }

}  // namespace dravel
