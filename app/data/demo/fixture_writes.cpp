// The demo repository's task writes and the state change of groups and sprints.
#include <algorithm>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/data/http_status.h"
#include "app/models/base/iso8601.h"
#include "app/models/json/record_keys.h"

namespace dravel {

namespace {

using namespace http_status;

constexpr char kTaskNotFound[] = "Tarea no encontrada.";
constexpr char kTaskUnavailable[] = "Tarea no disponible.";
constexpr char kTaskChanged[] = "La tarea cambió.";
constexpr char kStatusNotAllowed[] = "Este cambio de estado no está permitido.";
constexpr char kTrashFirst[] = "Envía primero a la papelera.";
constexpr char kGroupUnavailable[] = "Grupo no disponible.";
constexpr char kSprintUnavailable[] = "Sprint no disponible.";
constexpr char kInvalidType[] = "Tipo inválido.";

constexpr char kLifecycleTrash[] = "trash";
constexpr char kLifecycleDelete[] = "delete";
constexpr char kEntityGroup[] = "group";
constexpr char kEntitySprint[] = "sprint";
constexpr char kExpectedFields[] = "expectedFields";
constexpr char kExpectedUpdatedAt[] = "expectedUpdatedAt";

[[noreturn]] void fail(const char* message, int status) {
  throw DravelException(QString::fromUtf8(message), status);
}

std::optional<QString> textOrNone(const Json& value) {
  return value.is_string() ? std::optional(json::toQString(value.get<std::string>())) : std::nullopt;
}

// The stored task with the patch's keys applied; keys it does not know are ignored.
TaskItem patchedTask(const TaskItem& stored, const Json& fields) {
  TaskItem task = stored;
  for (const auto& [key, value] : fields.items()) {
    if (key == keys::title) {
      if (value.is_string()) task.title = json::toQString(value.get<std::string>());
    } else if (key == keys::description) {
      task.description = textOrNone(value);
    } else if (key == keys::timerElapsed) {
      task.timerElapsed = value.is_number() ? std::optional(value) : std::nullopt;
    } else if (key == keys::urgency) {
      if (value.is_string()) task.urgency = json::toQString(value.get<std::string>());
    } else if (key == keys::recurrence) {
      task.recurrence = value.is_null() ? std::nullopt : RecurrenceRule::parse(value);
    } else if (key == keys::dueDate) {
      if (value.is_string()) {
        const QString date = json::toQString(value.get<std::string>());
        task.dueDate = date.isEmpty() ? std::nullopt : std::optional(date);
      }
    } else if (key == keys::groupId) {
      task.groupId = textOrNone(value);
    } else if (key == keys::sprintId) {
      task.sprintId = textOrNone(value);
    } else if (key == keys::subtasks) {
      std::vector<Subtask> subtasks;
      if (value.is_array()) {
        for (const Json& row : value) subtasks.push_back(Subtask::fromJson(row));
      }
      task.subtasks = std::move(subtasks);
    } else if (key == keys::isBlocked) {
      task.isBlocked = value.is_boolean() && value.get<bool>();
    } else if (key == keys::blockingReason) {
      task.blockingReason = textOrNone(value);
    } else if (key == keys::assigneeUserIds) {
      task.assigneeUserIds = json::stringItems(value);
      task.assignees = fixture::directoryAssignees(task.assigneeUserIds);
    } else if (key == keys::tagIds) {
      task.tagIds = json::stringItems(value);
    }
  }
  return task;
}

std::optional<QString> completedAtFor(const QString& status, const std::optional<QString>& stored,
                                      const QString& now) {
  if (status != QLatin1String(kStatusCompleted)) return std::nullopt;
  return stored ? stored : std::optional(now);
}

}  // namespace

QCoro::Task<TaskItem> FixtureDravelRepository::createTask(TaskDraft draft) {
  requireSignedIn();
  validateTaskDraft(draft);
  TaskItem task;
  task.id = QStringLiteral("task-") + QString::number(_state.nextTaskNumber++);
  task.userId = QString::fromLatin1(fixture::kDemoUserId);
  task.title = draft.title;
  task.description = draft.description;
  task.status = draft.status;
  task.customStatusId = draft.customStatusId;
  task.urgency = draft.urgency;
  task.dueDate = draft.dueDate;
  task.groupId = draft.groupId;
  task.sprintId = draft.sprintId;
  task.updatedAt = now();
  task.recurrenceKnown = true;
  task.dueDateKnown = true;
  task.tagIdsKnown = true;
  task.subtasks = std::vector<Subtask>{};
  task.isBlocked = false;
  task.assigneeUserIds = draft.assigneeUserIds;
  task.assignees = fixture::directoryAssignees(draft.assigneeUserIds);
  task.sharedWithMe = false;
  _state.tasks.push_back(task);
  co_return task;
}

QCoro::Task<TaskItem> FixtureDravelRepository::updateTask(TaskItem task, TaskPatch patch) {
  requireSignedIn();
  const Json given = taskPatchBody(task, patch);
  TaskItem* stored = findTask(task.id);
  if (!stored) fail(kTaskNotFound, kNotFound);
  const Json current = taskPatchBody(*stored, patch);
  // Each holds the patched fields as that copy knew them, so they differ
  // exactly when the caller's copy is stale in a field it changes.
  if (json::compact(given.at(kExpectedFields)) != json::compact(current.at(kExpectedFields))) {
    fail(kTaskChanged, kConflict);
  }
  TaskItem updated = patchedTask(*stored, patch.fields);
  *stored = updated;
  co_return updated;
}

QCoro::Task<TaskItem> FixtureDravelRepository::updateStatus(TaskItem task, QString status,
                                                            std::optional<QString> customStatusId) {
  requireSignedIn();
  if (!task.allows(status, customStatusId)) fail(kStatusNotAllowed, kForbidden);
  TaskItem* stored = findTask(task.id);
  if (!stored) fail(kTaskNotFound, kNotFound);
  if (stored->status != task.status || stored->customStatusId != task.customStatusId) {
    fail(kTaskChanged, kConflict);
  }
  TaskItem updated = *stored;
  updated.status = status;
  updated.customStatusId = customStatusId;
  *stored = updated;
  // A local: QCoro's return_value moves from whatever lvalue it is given.
  co_return updated;
}

std::optional<TaskItem> FixtureDravelRepository::fixtureLifecycle(const QString& action,
                                                                  const QString& taskId) {
  requireSignedIn();
  auto it = std::find_if(_state.tasks.begin(), _state.tasks.end(),
                         [&](const TaskItem& t) { return t.id == taskId; });
  if (it == _state.tasks.end()) fail(kTaskUnavailable, kNotFound);
  if (action == QLatin1String(kLifecycleDelete)) {
    if (it->status != QLatin1String(kStatusTrash)) fail(kTrashFirst, kBadRequest);
    _state.tasks.erase(it);
    return std::nullopt;
  }
  // A restored task always comes back as pending, whatever it was before.
  it->status = QString::fromLatin1(action == QLatin1String(kLifecycleTrash) ? kStatusTrash : kStatusPending);
  return *it;
}

TaskItem FixtureDravelRepository::updateFixtureSchedule(const QString& taskId, const Json& fields) {
  requireSignedIn();
  TaskItem* stored = findTask(taskId);
  if (!stored) fail(kTaskUnavailable, kNotFound);
  if (json::stringIfString(fields, kExpectedUpdatedAt) != stored->updatedAt) fail(kTaskChanged, kConflict);

  TaskItem updated = *stored;
  updated.dueDate = json::stringIfString(fields, keys::dueDate);
  updated.dueTime = json::stringIfString(fields, keys::dueTime);
  updated.dueTimeZone = json::stringIfString(fields, keys::dueTimeZone);
  const Json* duration = json::find(fields, keys::calendarDurationMinutes);
  updated.calendarDurationMinutes = duration ? json::truncatedInteger(*duration) : std::nullopt;
  updated.dueDateKnown = true;
  // One millisecond past the stored edit time, so the schedule editor sees its own write as the newest.
  const std::optional<std::int64_t> storedMs =
      stored->updatedAt ? parseIso8601Ms(*stored->updatedAt) : std::nullopt;
  updated.updatedAt = formatIso8601UtcMs(storedMs ? *storedMs + 1 : _clock.nowMs());
  *stored = updated;
  return updated;
}

QCoro::Task<> FixtureDravelRepository::mutateFixtureEntityState(QString type, QString id, QString status,
                                                                std::optional<QString> customStatusId) {
  requireSignedIn();
  const QString stamp = now();
  if (type == QLatin1String(kEntityGroup)) {
    auto it = std::find_if(_state.groups.begin(), _state.groups.end(),
                           [&](const TaskGroup& g) { return g.id == id; });
    if (it == _state.groups.end() || it->archived == true) fail(kGroupUnavailable, kForbidden);
    it->status = status;
    it->customStatusId = customStatusId;
    it->completed = status == QLatin1String(kStatusCompleted);
    it->completedAt = completedAtFor(status, it->completedAt, stamp);
    it->updatedAt = stamp;
  } else if (type == QLatin1String(kEntitySprint)) {
    auto it = std::find_if(_state.sprints.begin(), _state.sprints.end(),
                           [&](const Sprint& s) { return s.id == id; });
    if (it == _state.sprints.end()) fail(kSprintUnavailable, kNotFound);
    it->status = status;
    it->customStatusId = customStatusId;
    it->completedAt = completedAtFor(status, it->completedAt, stamp);
    it->updatedAt = stamp;
    it->sharedWithMe = false;
  } else {
    fail(kInvalidType, kBadRequest);
  }
  co_return;
}

}  // namespace dravel
