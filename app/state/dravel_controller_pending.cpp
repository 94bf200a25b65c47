// Stand-ins for operations that are built elsewhere, so the controller links
// and runs until they land. Each entry goes once its real definition exists.
#include "app/state/dravel_controller.h"

namespace dravel {

// ---- Live link ----
void DravelController::_connectEvents(std::uint64_t) {}
void DravelController::_scheduleReconnect(std::uint64_t) {}

// ---- Entity form drafts ----
QCoro::Task<> DravelController::_clearAcknowledgedEntityDraft(QString, QString, std::optional<Json>,
                                                              std::uint64_t) {
  co_return;
}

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

// ---- AI signals ----
void DravelController::_notifyAiSignal(const TaskSignal&) {}

// ---- Operations a task window's controller replaces ----
bool DravelController::canMutateWorkflow() const { return false; }
bool DravelController::canEditTask(const TaskItem&) const { return false; }
bool DravelController::canAssignTask(const TaskItem&) const { return false; }
bool DravelController::canEditTaskTags(const TaskItem&) const { return false; }
// Until the permission rules land: the owner may trash and create in their
// own places; nothing is assigned on create.
bool DravelController::canTrashTask(const TaskItem& task) const { return user && task.userId == user->id; }
bool DravelController::canCreateTaskIn(const std::optional<QString>& groupId,
                                       const std::optional<QString>&) const {
  if (!user) return false;
  if (!groupId) return true;
  const auto* group = groups.find([&](const TaskGroup& g) { return g.id == *groupId; });
  return group && group->userId == user->id;
}
bool DravelController::canAssignOnCreate(const std::optional<QString>&, const std::optional<QString>&) const {
  return false;
}
bool DravelController::canEditGroup(const QString&) const { return false; }
bool DravelController::scheduleTaskBlocked(const QString& taskId) const {
  return _scheduleSavesInFlight.contains(taskId);
}
QCoro::Task<std::optional<Json>> DravelController::getEntityFormDraftOrThrow(QString, QString) {
  co_return std::nullopt;
}
QCoro::Task<bool> DravelController::saveEntityFormDraft(QString, QString, Json, std::optional<Json>) {
  co_return false;
}
QCoro::Task<bool> DravelController::compareAndSaveEntityFormDraft(QString, Json, std::optional<Json>, Json) {
  co_return false;
}
QCoro::Task<bool> DravelController::discardEntityFormDraft(QString, QString) { co_return false; }
QCoro::Task<> DravelController::clearScheduleDraftReceipt(QString, std::optional<Json>) { co_return; }
QCoro::Task<> DravelController::clearRecurrenceDraftReceipt(QString, std::optional<Json>) { co_return; }
QCoro::Task<bool> DravelController::updateTask(TaskItem, TaskPatch) { co_return false; }
QCoro::Task<> DravelController::updateStatus(TaskItem, QString, std::optional<QString>) { co_return; }
QCoro::Task<bool> DravelController::updateSubtaskStatus(TaskItem, Subtask, QString) { co_return false; }
QCoro::Task<bool> DravelController::updateTaskText(QString, Json) { co_return false; }
QCoro::Task<bool> DravelController::createSprint(SprintDraft, std::optional<QString>) { co_return false; }

}  // namespace dravel
