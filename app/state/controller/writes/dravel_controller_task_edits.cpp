// Edits of existing tasks: queued as compare-and-set writes when the server
// is reached through the durable queue, written straight to the repository
// in demo mode.
#include <algorithm>

#include "app/data/queue/durable_queue.h"
#include "app/platform/diagnostics.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"
#include "app/state/controller/dravel_controller_waits.h"

namespace dravel {

using namespace controller_detail;

namespace {

const QString kScheduleFirst = QStringLiteral("Revisa el horario pendiente antes de editar esta tarea.");
const QString kNoTagRight =
    QStringLiteral("No hay permiso confirmado o catálogo disponible para editar etiquetas.");
const QString kFocusTimeFirst = QStringLiteral("Revisa el tiempo pendiente antes de modificarlo.");
const QString kNoEditRight = QStringLiteral("No hay permiso confirmado para editar esta tarea.");
const QString kPatchUnprepared = QStringLiteral("No se pudo preparar el cambio.");
const QString kWaitForRefresh = QStringLiteral("Espera a que termine la actualización.");
const QString kStatusUncertain =
    QStringLiteral("Actualiza la lista y revisa el estado antes de volver a intentarlo.");
const QString kStatusNotAllowed = QStringLiteral("Este cambio de estado no está permitido.");
const QString kBadSubtask = QStringLiteral("Subtarea o estado inválido.");
const QString kNoDurableQueue =
    QStringLiteral("El almacenamiento seguro no está disponible; conserva el cambio e inténtalo de nuevo.");
const QString kNotStored = QStringLiteral("No se pudo guardar el cambio en el dispositivo.");
const QString kSavedOnDevice =
    QStringLiteral("Cambio guardado en este dispositivo; pendiente de sincronización.");

constexpr std::int64_t kAccessMoveWindowMs = 8000;
// Patches that reach the server's owner check carry the owner's id in their base.
constexpr const char* kOwnerCheckedKeys[] = {"assigneeUserIds", "tagIds", "dueDate", "recurrence"};
// A repository edit of these can move the task or change what others see of it.
constexpr const char* kRefreshingKeys[] = {"dueDate", "recurrence", "assigneeUserIds",
                                           "tagIds",  "status",     "customStatusId",
                                           "groupId", "sprintId",   "userId"};
const QStringList kSubtaskStatuses = {"pending", "in_progress", "completed", "trash"};

QStringList keysOf(const Json& patch) {
  QStringList keys;
  if (patch.is_object())
    for (const auto& [key, value] : patch.items()) keys << QString::fromStdString(key);
  return keys;
}

template <std::size_t N>
bool hasAnyKey(const Json& patch, const char* const (&keys)[N]) {
  return std::any_of(std::begin(keys), std::end(keys), [&](const char* key) { return hasKey(patch, key); });
}

// A new list in which every row with the row's id is that row.
template <typename T>
RowList<T> withRow(const RowList<T>& list, std::shared_ptr<const T> row) {
  auto rows = list.rows();
  for (auto& entry : rows)
    if (entry->id == row->id) entry = row;
  return RowList<T>(std::move(rows));
}

Json orNull(const std::optional<QString>& text) { return text ? Json(json::toStd(*text)) : Json(); }

}  // namespace

// ---- Shared routines ----

void DravelController::_noteAccessMove(const QStringList& patchKeys) {
  static const QStringList kAccessKeys = {"groupId", "sprintId", "assigneeUserId", "assigneeUserIds",
                                          "userId"};
  const bool moves = std::any_of(patchKeys.begin(), patchKeys.end(),
                                 [](const QString& key) { return kAccessKeys.contains(key); });
  if (moves) _accessMoveUntil = _clock.nowMs() + kAccessMoveWindowMs;
}

bool DravelController::scheduleTaskBlocked(const QString& taskId) const {
  if (_scheduleSavesInFlight.contains(taskId)) return true;
  if (!queue) return false;
  if (!queue->scheduleReceipts(taskId).empty()) return true;
  const QString key = QStringLiteral("schedule:") + taskId;
  const auto list = queue->operationList();
  return std::any_of(list->begin(), list->end(), [&](const SharedPendingOperation& op) {
    return op->kind == PendingKind::action && op->resourceId == key;
  });
}

QCoro::Task<> DravelController::clearScheduleDraftReceipt(QString taskId, std::optional<Json> formDraft) {
  auto clearing =
      _clearAcknowledgedEntityDraft(QStringLiteral("task-schedule"), taskId, std::move(formDraft), epoch);
  co_await std::move(clearing);
}

QCoro::Task<> DravelController::clearRecurrenceDraftReceipt(QString taskId, std::optional<Json> formDraft) {
  auto clearing =
      _clearAcknowledgedEntityDraft(QStringLiteral("task-recurrence"), taskId, std::move(formDraft), epoch);
  co_await std::move(clearing);
}

// ---- The queue's path ----

QCoro::Task<bool> DravelController::_enqueueTask(TaskItem task, Json patch, Json base,
                                                 std::optional<Json> formDrafts) {
  if (const QString resolved = resolveTaskId(task.id); resolved != task.id)
    if (const auto* rebound = tasks.find([&](const TaskItem& t) { return t.id == resolved; }))
      task = *rebound;
  // In a task window this answers the window's own "scheduleBlocked".
  if (scheduleTaskBlocked(task.id)) {
    error = kScheduleFirst;
    _notify();
    co_return false;
  }
  if (!queue) {
    error = kNoDurableQueue;
    _notify();
    co_return false;
  }
  const auto alive = aliveToken();
  const auto epoch_ = epoch;
  const QString id = task.id;
  perf(QStringLiteral("sync tap id=") + id);
  _markLocal(id);
  _noteAccessMove(keysOf(patch));
  auto held = queue;
  try {
    Json expected = base;
    if (hasAnyKey(patch, kOwnerCheckedKeys)) expected["userId"] = json::toStd(task.userId);
    auto enqueueing = held->enqueueTask(id, std::move(patch), std::move(expected), std::move(formDrafts));
    co_await std::move(enqueueing);
    if (alive.expired() || epoch != epoch_) co_return false;
    const auto updated = std::make_shared<const TaskItem>(
        TaskItem::fromJson(held->overlay(PendingKind::task, id, _taskJson(task))));
    tasks = withRow(tasks, updated);
    _patchCalendarFromTask(*updated);
    ++localRevision;
    syncError = kSavedOnDevice;
    _notify();
  } catch (...) {
    if (alive.expired() || epoch != epoch_) co_return false;
    error = kNotStored;
    _notify();
    co_return false;
  }
  _start(_flushDurable(epoch_), "task edit flush");
  co_return true;
}

// ---- Front doors ----

QCoro::Task<bool> DravelController::updateTask(TaskItem task, TaskPatch patch) {
  const auto refuse = [this](const QString& text) {
    error = text;
    _notify();
    return false;
  };
  const Json& fields = patch.fields;
  if (scheduleTaskBlocked(task.id)) co_return refuse(kScheduleFirst);
  if (hasKey(fields, "tagIds") && !canWriteTaskTags(task)) co_return refuse(kNoTagRight);
  if (hasKey(fields, "assigneeUserIds") && !canAssignTask(task)) co_return refuse(kNoAssignRight);
  if (hasKey(fields, "timerElapsed") && queue && queue->hasFocusTimeForTask(task.id))
    co_return refuse(kFocusTimeFirst);
  // The same busy rule that holds the text writer back.
  if (_taskTextBlocked(task.id)) co_return refuse(kReviewTaskFirst);
  if (!canEditTask(task)) co_return refuse(kNoEditRight);

  if (_apiClient()) {
    Json expected;
    try {
      expected = taskPatchBody(task, patch).at("expectedFields");
    } catch (const DravelException& refused) {
      co_return refuse(refused.message());
    } catch (...) {
      co_return refuse(kPatchUnprepared);
    }
    auto enqueueing = _enqueueTask(std::move(task), fields, std::move(expected));
    co_return co_await std::move(enqueueing);
  }

  // Demo mode: the repository answers with the written task.
  const auto alive = aliveToken();
  const auto epoch_ = epoch;
  if (_repositoryCreates.contains(task.id)) {
    const QString tmpId = task.id;
    std::function<bool()> creating = [this, tmpId] {
      return _repositoryCreates.contains(tmpId) && !reboundIds.contains(tmpId) &&
             !createErrors.contains(tmpId);
    };
    auto waiting = waitWhileBlocked(*this, std::move(creating), std::nullopt);
    co_await std::move(waiting);
    if (alive.expired() || epoch != epoch_) co_return false;
    const QString resolved = resolveTaskId(tmpId);
    if (const auto* created = tasks.find([&](const TaskItem& t) { return t.id == resolved; }))
      task = *created;
  }
  const QString id = task.id;
  const auto patchKeys = keysOf(fields);
  const bool refreshAfter = hasAnyKey(fields, kRefreshingKeys);
  pendingTaskWrites.insert(id);
  error.reset();
  _notify();
  _markLocal(id);
  _noteAccessMove(patchKeys);
  std::exception_ptr failure;
  std::optional<TaskItem> written;
  try {
    auto writing = repository->updateTask(task, std::move(patch));
    written = co_await std::move(writing);
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired()) co_return false;
  bool saved = false;
  if (epoch == epoch_ && failure) {
    const auto refusal = dravelError(failure);
    if (refusal && refusal->statusCode() == 403) _revokeTaskEdit(id);
    if (refusal && refusal->unconfirmed()) uncertainTaskWrites.insert(id);
    auto reporting = _writeFailure(failure);
    co_await std::move(reporting);
    if (alive.expired()) co_return false;
  } else if (epoch == epoch_) {
    _markLocal(id);
    ++localRevision;
    const auto shared = std::make_shared<const TaskItem>(*written);
    tasks = withRow(tasks, shared);
    _patchCalendarFromTask(*shared);
    pendingTaskWrites.remove(id);
    _notify();
    if (refreshAfter) {
      auto refreshing_ = refresh();
      co_await std::move(refreshing_);
      if (alive.expired()) co_return false;
    }
    saved = epoch == epoch_;
  }
  if (epoch == epoch_) {
    pendingTaskWrites.remove(id);
    _notify();
    _runDeferredRefresh(epoch_);
  }
  co_return saved;
}

QCoro::Task<> DravelController::updateStatus(TaskItem task, QString status,
                                             std::optional<QString> customStatusId) {
  const auto refuse = [this](const QString& text) {
    error = text;
    _notify();
  };
  if (scheduleTaskBlocked(task.id)) co_return refuse(kScheduleFirst);
  if (!canEditTask(task)) co_return refuse(kNoEditRight);
  if ((!_apiClient() && refreshing) || guardedActionInFlight || !guardedResourcesInFlight.isEmpty())
    co_return refuse(kWaitForRefresh);
  // A write of the task is running: this change is dropped without a word.
  if (pendingTaskWrites.contains(task.id)) co_return;
  if (uncertainTaskWrites.contains(task.id)) co_return refuse(kStatusUncertain);
  if (!task.allows(status, customStatusId)) co_return refuse(kStatusNotAllowed);

  if (_apiClient()) {
    Json patch = Json::object();
    patch["status"] = json::toStd(status);
    patch["customStatusId"] = orNull(customStatusId);
    Json base = Json::object();
    base["status"] = json::toStd(task.status);
    base["customStatusId"] = orNull(task.customStatusId);
    auto enqueueing = _enqueueTask(std::move(task), std::move(patch), std::move(base));
    co_await std::move(enqueueing);
    co_return;
  }

  const auto alive = aliveToken();
  const auto epoch_ = epoch;
  const QString id = task.id;
  pendingTaskWrites.insert(id);
  error.reset();
  _notify();
  std::exception_ptr failure;
  std::optional<TaskItem> written;
  try {
    auto writing = repository->updateStatus(task, status, customStatusId);
    written = co_await std::move(writing);
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired() || epoch != epoch_) co_return;
  if (failure) {
    const auto refusal = dravelError(failure);
    if (refusal && refusal->statusCode() == 401) {
      auto signingOut = _writeFailure(failure);
      co_await std::move(signingOut);
      co_return;
    }
    if (refusal && refusal->statusCode() == 403) _revokeTaskEdit(id);
    if (refusal && refusal->unconfirmed()) uncertainTaskWrites.insert(id);
    _failure(failure);
  } else {
    ++localRevision;
    const auto shared = std::make_shared<const TaskItem>(*written);
    tasks = withRow(tasks, shared);
    if (const auto* old =
            calendarItems.find([&](const CalendarItem& item) { return item.id == shared->id; })) {
      // Owner, due time, time zone and the edit right stay the calendar's own.
      CalendarItem item = *old;
      item.title = shared->title;
      item.status = shared->status;
      item.dueDate = shared->dueDate;
      item.groupId = shared->groupId;
      item.sprintId = shared->sprintId;
      item.assigneeUserIds = shared->assigneeUserIds;
      item.assignees = shared->assignees;
      item.tagIds = shared->tagIds;
      if (shared->updatedAt) item.updatedAt = shared->updatedAt;
      if (shared->calendarDurationMinutes) item.calendarDurationMinutes = shared->calendarDurationMinutes;
      item.customStatusId = shared->customStatusId;
      if (item.customStatus && item.customStatus->id != shared->customStatusId) item.customStatus.reset();
      calendarItems = withRow(calendarItems, std::make_shared<const CalendarItem>(std::move(item)));
    }
    auto workflowRows = workflowItems.rows();
    for (auto& row : workflowRows)
      if (row->workflowType == QLatin1String("task") && row->id == shared->id) {
        WorkflowItem item = *row;
        item.status = shared->status;
        row = std::make_shared<const WorkflowItem>(std::move(item));
      }
    workflowItems = RowList<WorkflowItem>(std::move(workflowRows));
  }
  pendingTaskWrites.remove(id);
  _notify();
  _runDeferredRefresh(epoch_);
}

QCoro::Task<bool> DravelController::updateSubtaskStatus(TaskItem task, Subtask subtask, QString status) {
  if (!canEditTask(task)) {
    error = kNoEditRight;
    _notify();
    co_return false;
  }
  const bool known = kSubtaskStatuses.contains(status) && task.subtasks &&
                     std::any_of(task.subtasks->begin(), task.subtasks->end(),
                                 [&](const Subtask& s) { return s.id == subtask.id; });
  if (!known) {
    error = kBadSubtask;
    _notify();
    co_return false;
  }
  Json subtasks = Json::array();
  for (const Subtask& entry : *task.subtasks) {
    Json row = entry.toJson();
    if (entry.id == subtask.id) row["status"] = json::toStd(status);
    subtasks.push_back(std::move(row));
  }
  TaskPatch patch;
  patch.fields["subtasks"] = std::move(subtasks);
  auto updating = updateTask(std::move(task), std::move(patch));
  co_return co_await std::move(updating);
}

QCoro::Task<bool> DravelController::enqueueRecurrenceInput(QString taskId, Json rule,
                                                           std::optional<Json> formDraft) {
  const auto* listed = tasks.find([&](const TaskItem& t) { return t.id == taskId; });
  if (!listed || !listed->recurrenceKnown) co_return false;
  TaskItem task = *listed;
  // In a task window both answer from the window's own task and capabilities.
  if (!canEditTask(task) || scheduleTaskBlocked(task.id)) co_return false;
  TaskPatch patch;
  patch.fields["recurrence"] = std::move(rule);
  Json expected;
  try {
    expected = taskPatchBody(task, patch).at("expectedFields");
  } catch (...) {
    co_return false;
  }
  if (!_apiClient()) {
    auto updating = updateTask(std::move(task), std::move(patch));
    co_return co_await std::move(updating);
  }
  std::optional<Json> formDrafts;
  if (formDraft) {
    formDrafts = Json::object();
    (*formDrafts)["task-recurrence"] = std::move(*formDraft);
  }
  auto enqueueing =
      _enqueueTask(std::move(task), std::move(patch.fields), std::move(expected), std::move(formDrafts));
  co_return co_await std::move(enqueueing);
}

QCoro::Task<bool> DravelController::enqueueTaskContent(QString taskId, QString content, QString oldContent) {
  const auto sameId = [&](const TaskItem& t) { return t.id == taskId; };
  const auto count = std::count_if(tasks.begin(), tasks.end(), sameId);
  const auto* task = tasks.find(sameId);
  if (count != 1 || !canEditTask(*task)) {
    error = kNoEditRight;
    _notify();
    co_return false;
  }
  Json patch = Json::object();
  patch["content"] = json::toStd(content);
  Json base = Json::object();
  base["content"] = json::toStd(oldContent);
  auto enqueueing = _enqueueTask(*task, std::move(patch), std::move(base));
  co_return co_await std::move(enqueueing);
}

}  // namespace dravel
