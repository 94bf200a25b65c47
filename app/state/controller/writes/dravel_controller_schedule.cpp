// Schedule saves of a task: the bracket around a save that blocks the task's
// other edits, and the confirmed schedule made durable in the stored snapshot
// so that it survives a restart before the next load.
#include <algorithm>

#include "app/data/queue/durable_queue.h"
#include "app/data/store/workspace_snapshot_codec.h"
#include "app/models/base/iso8601.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"

namespace dravel {

using namespace controller_detail;

namespace {

const QString kBadReceipt = QStringLiteral("Recibo de horario inválido.");
const QString kBadVersion = QStringLiteral("Versión de horario inválida.");
const QString kSessionChanged = QStringLiteral("Sesión cambiada.");
const QString kAccessChanged = QStringLiteral("Acceso cambiado.");
const QString kSnapshotMissing = QStringLiteral("Copia local no disponible.");
const QString kTaskNotStored = QStringLiteral("Tarea no disponible en copia local.");
const QString kKeptChanging = QStringLiteral("La copia local cambió durante la confirmación.");
const QString kDefaultTimeZone = QStringLiteral("America/Bogota");
constexpr std::int64_t kDefaultDurationMinutes = 30;
constexpr int kAttempts = 4;
constexpr const char* kScheduleKeys[] = {"dueDate", "dueTime", "dueTimeZone", "calendarDurationMinutes"};
// The task fields a calendar row copies.
constexpr const char* kCalendarKeys[] = {
    "title",     "status",  "dueDate",  "dueTime",         "dueTimeZone", "calendarDurationMinutes",
    "updatedAt", "groupId", "sprintId", "assigneeUserIds", "assignees",   "tagIds"};

std::optional<std::int64_t> editedAt(const Json& row) {
  const auto text = json::stringIfString(row, "updatedAt");
  return text ? parseIso8601Ms(*text) : std::nullopt;
}

// Strictly later than `than`, or the only one that parses.
bool later(std::optional<std::int64_t> candidate, std::optional<std::int64_t> than) {
  return candidate && (!than || *than < *candidate);
}

// A schedule as compared with another: absent parts count as their defaults.
struct Schedule {
  QString date;
  QString time;
  QString zone;
  std::string duration;
  friend bool operator==(const Schedule&, const Schedule&) = default;
};

Schedule scheduleOf(const Json& row) {
  Schedule schedule;
  const QString date = json::stringIfString(row, "dueDate").value_or(QString());
  if (date.size() >= 10) schedule.date = date.left(10);
  schedule.time = json::stringIfString(row, "dueTime").value_or(QString());
  schedule.zone = json::stringIfString(row, "dueTimeZone").value_or(kDefaultTimeZone);
  const Json* duration = json::find(row, "calendarDurationMinutes");
  schedule.duration =
      json::compact(duration && !duration->is_null() ? *duration : Json(kDefaultDurationMinutes));
  return schedule;
}

void takeSchedule(Json& row, const Json& source) {
  for (const char* key : kScheduleKeys) row[key] = source.value(key, Json());
  row["updatedAt"] = source.value("updatedAt", Json());
  row["dueDateKnown"] = true;
}

bool ofTask(const Json& row, const QString& id, const QString& ownerId) {
  return row.is_object() && json::stringIfString(row, "id") == id &&
         json::stringIfString(row, "userId") == ownerId;
}

// The first row of `list` with this id and owner, or none.
Json* rowOf(Json& list, const QString& id, const QString& ownerId) {
  for (auto& row : list)
    if (ofTask(row, id, ownerId)) return &row;
  return nullptr;
}

Json calendarRowFrom(const Json* stored, const Json& taskRow, const QString& taskId, const QString& ownerId,
                     bool canEdit) {
  Json row = stored ? *stored : Json::object();
  row["id"] = json::toStd(taskId);
  row["userId"] = json::toStd(ownerId);
  for (const char* key : kCalendarKeys) row[key] = taskRow.value(key, Json());
  row["canEdit"] = canEdit;
  return row;
}

bool hasLists(const std::optional<Json>& snapshot) {
  return snapshot && snapshot->is_object() && snapshot->value("tasks", Json()).is_array() &&
         snapshot->value("calendarItems", Json()).is_array();
}

// One receipt's rewrite of the stored snapshot and the live lists.
struct ScheduleRewrite {
  DravelController& c;
  std::weak_ptr<bool> alive;
  QString taskId;
  Json serverReceipt;
  Json formDraft;
  std::int64_t receiptAt = 0;
  std::uint64_t epoch = 0;
  QString userId;
  WorkspaceScope scope;
  std::shared_ptr<WorkspaceStore> store;

  enum class Access { kept, lost, readOnly };

  void sessionCheck() const {
    if (alive.expired() || c.epoch != epoch || !c.user || c.user->id != userId)
      throw StoreError(kSessionChanged);
  }

  [[nodiscard]] const TaskItem* liveTask() const {
    return c.tasks.find([&](const TaskItem& t) { return t.id == taskId; });
  }

  [[nodiscard]] Access access() const {
    const TaskItem* live = liveTask();
    if (!live || std::optional<QString>(live->userId) != json::stringIfString(serverReceipt, "userId"))
      return Access::lost;
    return c.canEditTask(*live) ? Access::kept : Access::readOnly;
  }

  // The user lost the task: the stored copy forgets it, or keeps it read-only.
  QCoro::Task<> quarantine(Json snapshot, Access access) const {
    const auto sameId = [&](const Json& row) { return json::stringIfString(row, "id") == taskId; };
    Json& calendar = snapshot["calendarItems"];
    if (access == Access::lost) {
      Json& stored = snapshot["tasks"];
      stored.erase(std::remove_if(stored.begin(), stored.end(), sameId), stored.end());
      calendar.erase(std::remove_if(calendar.begin(), calendar.end(), sameId), calendar.end());
    } else {
      for (auto& row : calendar)
        if (sameId(row)) row["canEdit"] = false;
    }
    auto writing = store->writeAtomic(scope, QString::fromLatin1(kSnapshotRecord), std::move(snapshot));
    co_await std::move(writing);
  }

  // Fails with "Acceso cambiado." after quarantining `snapshot` when the right is gone.
  QCoro::Task<> accessCheck(const Json& snapshot) const {
    const auto now = access();
    if (now == Access::kept) co_return;
    auto quarantining = quarantine(snapshot, now);
    co_await std::move(quarantining);
    throw StoreError(kAccessChanged);
  }
};

QCoro::Task<> rewriteSchedule(std::shared_ptr<ScheduleRewrite> r) {
  DravelController& c = r->c;
  const QString record = QString::fromLatin1(kSnapshotRecord);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    r->sessionCheck();
    if (const auto now = r->access(); now != ScheduleRewrite::Access::kept) {
      auto reading = r->store->read(r->scope, record);
      const auto current = co_await std::move(reading);
      if (hasLists(current)) {
        r->sessionCheck();
        auto quarantining = r->quarantine(*current, now);
        co_await std::move(quarantining);
      }
      throw StoreError(kAccessChanged);
    }

    const auto revision = c.localRevision;
    auto reading = r->store->read(r->scope, record);
    const std::optional<Json> read = co_await std::move(reading);
    if (!hasLists(read)) throw StoreError(kSnapshotMissing);
    r->sessionCheck();
    auto checking = r->accessCheck(*read);
    co_await std::move(checking);
    if (c.localRevision != revision) continue;

    const TaskItem live = *r->liveTask();
    Json snapshot = *read;
    const Json localRow = DravelController::_taskJson(live);
    Json* storedRow = rowOf(snapshot["tasks"], r->taskId, live.userId);
    if (!storedRow) throw StoreError(kTaskNotStored);
    Json* storedCalendar = rowOf(snapshot["calendarItems"], r->taskId, live.userId);

    // Which schedule wins: the newer of the stored and the live row, the
    // receipt when it is newer still, then any newer calendar copy.
    Json base = later(editedAt(*storedRow), editedAt(localRow)) ? *storedRow : localRow;
    const auto baseAt = editedAt(base);
    const Json* draftBase = json::find(r->formDraft, "base");
    const bool draftsMatch =
        draftBase && draftBase->is_object() && scheduleOf(*draftBase) == scheduleOf(base);
    if (!baseAt || *baseAt < r->receiptAt || (*baseAt == r->receiptAt && draftsMatch))
      takeSchedule(base, r->serverReceipt);
    if (storedCalendar && later(editedAt(*storedCalendar), editedAt(base)))
      takeSchedule(base, *storedCalendar);
    const CalendarItem* liveCalendar = c.calendarItems.find(
        [&](const CalendarItem& item) { return item.id == r->taskId && item.userId == live.userId; });
    if (liveCalendar) {
      Workspace only;
      only.calendarItems.push_back(*liveCalendar);
      const Json liveCalendarRow = encodeWorkspace(only)["calendarItems"][0];
      if (later(editedAt(liveCalendarRow), editedAt(base))) takeSchedule(base, liveCalendarRow);
    }

    // The stored row keeps the server's state and takes only the schedule;
    // queued edits stay in the journal and show on the live row alone.
    Json storedTask = *storedRow;
    Json liveTask = localRow;
    for (Json* row : {&storedTask, &liveTask}) {
      takeSchedule(*row, base);
      (*row)["dueDateKnown"] = base.value("dueDateKnown", Json(false));
      (*row)["stateCapabilities"] = localRow.value("stateCapabilities", Json());
    }
    if (c.queue) liveTask = c.queue->overlay(PendingKind::task, r->taskId, liveTask);
    *storedRow = storedTask;

    const bool ownTask = live.userId == r->userId;
    const bool canEdit = liveCalendar
                             ? liveCalendar->canEdit
                             : !storedCalendar && ownTask && !c.calendarError && !c.calendarTruncated;
    const bool calendarComplete = !c.calendarError && !c.calendarTruncated &&
                                  snapshot.value("calendarError", Json()).is_null() &&
                                  !json::onlyTrue(snapshot, "calendarTruncated");
    const bool placed =
        storedCalendar || (json::stringIfString(storedTask, "dueDate") && ownTask && calendarComplete);
    if (storedCalendar)
      *storedCalendar = calendarRowFrom(storedCalendar, storedTask, r->taskId, live.userId, canEdit);
    else if (placed)
      snapshot["calendarItems"].push_back(
          calendarRowFrom(nullptr, storedTask, r->taskId, live.userId, canEdit));
    const Json liveCalendarRow = calendarRowFrom(storedCalendar, liveTask, r->taskId, live.userId, canEdit);

    r->sessionCheck();
    auto rechecking = r->accessCheck(*read);
    co_await std::move(rechecking);
    if (c.localRevision != revision) continue;

    auto writing = r->store->writeAtomic(r->scope, record, snapshot);
    co_await std::move(writing);
    r->sessionCheck();
    auto afterWrite = r->accessCheck(snapshot);
    co_await std::move(afterWrite);
    if (c.localRevision != revision) continue;

    const auto task = std::make_shared<const TaskItem>(TaskItem::fromJson(liveTask));
    auto rows = c.tasks.rows();
    for (auto& row : rows)
      if (row->id == r->taskId) row = task;
    c.tasks = RowList<TaskItem>(std::move(rows));
    if (placed) {
      const auto item = std::make_shared<const CalendarItem>(CalendarItem::fromJson(liveCalendarRow));
      auto calendarRows = c.calendarItems.rows();
      bool replaced = false;
      for (auto& row : calendarRows)
        if (row->id == r->taskId) {
          row = item;
          replaced = true;
        }
      if (!replaced) calendarRows.push_back(item);
      c.calendarItems = RowList<CalendarItem>(std::move(calendarRows));
    }
    ++c.localRevision;
    c._notify();
    co_return;
  }
  throw StoreError(kKeptChanging);
}

}  // namespace

bool DravelController::beginTaskSchedule(const TaskItem& task) {
  // In a task window these answer from the window's own task and capabilities.
  if (!canEditTask(task)) return false;
  if (offline || refreshing || guardedActionInFlight) return false;
  if (pendingTaskWrites.contains(task.id) || scheduleTaskBlocked(task.id)) return false;
  // A queued edit of the task would be overtaken by the schedule.
  const auto operations = pendingOperations();
  if (std::any_of(operations.begin(), operations.end(), [&](const PendingOperation& op) {
        return op.kind == PendingKind::task && op.resourceId == task.id;
      }))
    return false;
  _scheduleSavesInFlight.insert(task.id);
  _notify();
  return true;
}

void DravelController::endTaskSchedule(const QString& taskId, std::uint64_t epoch_) {
  if (epoch_ != epoch) return;
  _scheduleSavesInFlight.remove(taskId);
  _notify();
}

QCoro::Task<> DravelController::applyScheduleReceipt(QString taskId, Json receipt) {
  const Json copy = receipt;
  const Json* serverReceipt = json::find(copy, "serverReceipt");
  const auto scope = _scope();
  if (!workspaceStore || !workspaceOrigin || !user || !scope || !serverReceipt ||
      !serverReceipt->is_object() || json::stringIfString(*serverReceipt, "id") != taskId ||
      !json::stringIfString(*serverReceipt, "updatedAt"))
    throw StoreError(kBadReceipt);
  const auto receiptAt = editedAt(*serverReceipt);
  if (!receiptAt) throw StoreError(kBadVersion);
  auto rewrite = std::make_shared<ScheduleRewrite>(
      ScheduleRewrite{*this, aliveToken(), taskId, *serverReceipt, copy.value("formDraft", Json()),
                      *receiptAt, epoch, user->id, *scope, workspaceStore});

  auto flushing = flushSnapshot();
  co_await std::move(flushing);
  if (rewrite->alive.expired()) co_return;
  auto step = [rewrite] { return rewriteSchedule(rewrite); };
  auto rewriting = _snapshotChain.run(std::move(step));
  co_await std::move(rewriting);
}

}  // namespace dravel
