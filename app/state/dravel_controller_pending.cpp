// Stand-ins for operations that are built elsewhere, so the controller links
// and runs until they land. Each entry goes once its real definition exists.
#include "app/state/dravel_controller.h"

namespace dravel {

// ---- Live link ----
void DravelController::_connectEvents(std::uint64_t) {}
void DravelController::_scheduleReconnect(std::uint64_t) {}

// ---- Task edits ----
void DravelController::_noteAccessMove(const QStringList& patchKeys) {
  static const QStringList kAccessKeys = {"groupId", "sprintId", "assigneeUserId", "assigneeUserIds",
                                          "userId"};
  for (const auto& key : patchKeys)
    if (kAccessKeys.contains(key)) {
      _accessMoveUntil = _clock.nowMs() + 8000;
      return;
    }
}

// ---- Documents ----
QCoro::Task<bool> DravelController::updateDocumentFields(QString, DocumentPatch) { co_return false; }

// ---- Stand-in until structure actions land ----
QCoro::Task<bool> DravelController::_structureDenied() {
  error = QStringLiteral("No hay permiso o datos confirmados para esta acción.");
  _notify();
  co_return false;
}

// ---- Operations a task window's controller replaces ----
bool DravelController::scheduleTaskBlocked(const QString& taskId) const {
  return _scheduleSavesInFlight.contains(taskId);
}
QCoro::Task<> DravelController::clearScheduleDraftReceipt(QString, std::optional<Json>) { co_return; }
QCoro::Task<> DravelController::clearRecurrenceDraftReceipt(QString, std::optional<Json>) { co_return; }
QCoro::Task<bool> DravelController::updateTask(TaskItem, TaskPatch) { co_return false; }
QCoro::Task<> DravelController::updateStatus(TaskItem, QString, std::optional<QString>) { co_return; }
QCoro::Task<bool> DravelController::updateSubtaskStatus(TaskItem, Subtask, QString) { co_return false; }
QCoro::Task<bool> DravelController::updateTaskText(QString, Json) { co_return false; }
QCoro::Task<bool> DravelController::createSprint(SprintDraft, std::optional<QString>) { co_return false; }

}  // namespace dravel
