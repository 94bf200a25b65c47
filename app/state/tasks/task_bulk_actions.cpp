#include "app/state/tasks/task_bulk_actions.h"

#include <QSet>
#include <map>

#include "app/data/write_drafts.h"
#include "app/models/logic/task_ordering.h"
#include "app/state/controller/dravel_controller.h"

namespace dravel {

namespace {

constexpr auto kCopySuffix = " (Copia)";
constexpr auto kLowUrgency = "low";

enum class Outcome { changed, unchanged, failed };

// One changed task's way back; it answers what happened to it.
struct UndoStep {
  QString title;
  std::function<QCoro::Task<Outcome>()> run;
};

bool isTemporary(const QString& id) { return id.startsWith(QLatin1String(kTemporaryIdPrefix)); }

std::optional<TaskItem> liveTask(const DravelController& controller, const QString& id) {
  const QString resolved = controller.resolveTaskId(id);
  if (const TaskItem* found = controller.tasks.find([&](const TaskItem& t) { return t.id == resolved; }))
    return *found;
  return std::nullopt;
}

void count(TaskBulkResult& result, Outcome outcome, const QString& title) {
  switch (outcome) {
    case Outcome::changed:
      ++result.changed;
      break;
    case Outcome::unchanged:
      ++result.unchanged;
      break;
    case Outcome::failed:
      result.failedTitles << title;
      break;
  }
}

QCoro::Task<TaskBulkResult> runUndo(std::vector<UndoStep> steps, std::weak_ptr<bool> alive) {
  TaskBulkResult result;
  for (const UndoStep& step : steps) {
    if (alive.expired()) {
      result.failedTitles << step.title;
      continue;
    }
    Outcome outcome = Outcome::failed;
    try {
      auto running = step.run();
      outcome = co_await std::move(running);
    } catch (...) {
      outcome = Outcome::failed;
    }
    count(result, outcome, step.title);
  }
  co_return result;
}

void attachUndo(TaskBulkResult& result, std::vector<UndoStep> steps, std::weak_ptr<bool> alive) {
  if (steps.empty()) return;
  result.undo = [steps = std::move(steps), alive = std::move(alive)] { return runUndo(steps, alive); };
}

// A status change answers nothing: it took when the live task carries the
// status afterwards and the controller kept no new error.
QCoro::Task<Outcome> applyStatus(DravelController& controller, TaskItem task, QString status,
                                 std::optional<QString> customStatusId) {
  const std::optional<QString> errorBefore = controller.error;
  const auto alive = controller.aliveToken();
  const QString id = task.id;
  auto updating = controller.updateStatus(std::move(task), status, customStatusId);
  co_await std::move(updating);
  if (alive.expired()) co_return Outcome::failed;
  if (controller.error && controller.error != errorBefore) co_return Outcome::failed;
  const std::optional<TaskItem> after = liveTask(controller, id);
  if (!after || after->status != status || after->customStatusId != customStatusId) co_return Outcome::failed;
  co_return Outcome::changed;
}

QCoro::Task<Outcome> revertStatus(DravelController& controller, QString id, QString setStatus,
                                  std::optional<QString> setCustom, QString oldStatus,
                                  std::optional<QString> oldCustom) {
  const std::optional<TaskItem> live = liveTask(controller, id);
  if (!live || live->status != setStatus || live->customStatusId != setCustom) co_return Outcome::unchanged;
  auto applying = applyStatus(controller, *live, std::move(oldStatus), std::move(oldCustom));
  co_return co_await std::move(applying);
}

std::optional<QString> fieldOf(const TaskItem& task, const char* key) {
  if (qstrcmp(key, "urgency") == 0) return task.urgency;
  return task.dueDate;
}

Json orNull(const std::optional<QString>& value) { return value ? Json(value->toStdString()) : Json(); }

QCoro::Task<Outcome> writeField(DravelController& controller, TaskItem task, const char* key,
                                std::optional<QString> value) {
  TaskPatch patch;
  patch.fields[key] = orNull(value);
  auto updating = controller.updateTask(std::move(task), std::move(patch));
  const bool ok = co_await std::move(updating);
  co_return ok ? Outcome::changed : Outcome::failed;
}

QCoro::Task<Outcome> revertField(DravelController& controller, QString id, const char* key,
                                 std::optional<QString> setValue, std::optional<QString> oldValue) {
  const std::optional<TaskItem> live = liveTask(controller, id);
  if (!live || fieldOf(*live, key) != setValue) co_return Outcome::unchanged;
  auto writing = writeField(controller, *live, key, std::move(oldValue));
  co_return co_await std::move(writing);
}

QCoro::Task<Outcome> removeCopy(DravelController& controller, QString copyId) {
  const std::optional<TaskItem> live = liveTask(controller, copyId);
  if (!live) co_return Outcome::unchanged;
  auto trashing = controller.trashTask(*live);
  const bool ok = co_await std::move(trashing);
  co_return ok ? Outcome::changed : Outcome::failed;
}

QCoro::Task<Outcome> restoreTrashed(DravelController& controller, TaskItem task) {
  // Back already (restored elsewhere): nothing to do.
  if (liveTask(controller, task.id)) co_return Outcome::unchanged;
  auto restoring = controller.restoreTask(std::move(task));
  const bool ok = co_await std::move(restoring);
  co_return ok ? Outcome::changed : Outcome::failed;
}

// The group's order without temporary ids, the ids the server knows.
QStringList groupOrder(const DravelController& controller, const QString& groupId) {
  QStringList ids;
  for (const TaskItem& task : controller.orderedTasksOf(groupId))
    if (!isTemporary(task.id)) ids << task.id;
  return ids;
}

QCoro::Task<TaskBulkResult> revertOrder(DravelController& controller, QString groupId, QStringList made,
                                        QStringList before, QStringList titles) {
  TaskBulkResult result;
  if (groupOrder(controller, groupId) != made) {
    result.unchanged = static_cast<int>(titles.size());
    co_return result;
  }
  auto reordering = controller.reorderGroupTasks(groupId, before);
  const bool ok = co_await std::move(reordering);
  if (ok)
    result.changed = static_cast<int>(titles.size());
  else
    result.failedTitles = titles;
  co_return result;
}

QCoro::Task<TaskBulkResult> runOrderUndo(
    DravelController& controller, std::weak_ptr<bool> alive,
    std::vector<std::tuple<QString, QStringList, QStringList, QStringList>> groups) {
  TaskBulkResult total;
  for (auto& [groupId, made, before, titles] : groups) {
    if (alive.expired()) {
      total.failedTitles << titles;
      continue;
    }
    TaskBulkResult one;
    try {
      auto reverting = revertOrder(controller, groupId, made, before, titles);
      one = co_await std::move(reverting);
    } catch (...) {
      one.failedTitles = titles;
    }
    total.changed += one.changed;
    total.unchanged += one.unchanged;
    total.failedTitles << one.failedTitles;
  }
  co_return total;
}

}  // namespace

QString taskBulkMessage(const TaskBulkVerbs& verbs, const TaskBulkResult& result, int others,
                        const QString& unchangedLabel) {
  QStringList parts;
  const int failed = static_cast<int>(result.failedTitles.size());
  if (result.changed > 0 || (failed == 0 && result.unchanged == 0)) {
    const int c = result.changed;
    parts << QStringLiteral("%1 %2 %3")
                 .arg(c)
                 .arg(c == 1 ? QStringLiteral("tarea") : QStringLiteral("tareas"))
                 .arg(c == 1 ? verbs.first : verbs.second);
  }
  if (result.unchanged > 0) parts << QStringLiteral("%1 %2").arg(result.unchanged).arg(unchangedLabel);
  if (result.skipped > 0)
    parts << QStringLiteral("%1 %2 (sin permiso o no disponible)")
                 .arg(result.skipped)
                 .arg(result.skipped == 1 ? QStringLiteral("omitida") : QStringLiteral("omitidas"));
  if (failed > 0) {
    QString part = QStringLiteral("%1 con error: ").arg(failed) +
                   result.failedTitles.mid(0, 3).join(QStringLiteral(", "));
    if (failed >= 4) part += QStringLiteral("…");
    parts << part;
  }
  if (others > 0)
    parts << QStringLiteral("%1 %2 sin cambios")
                 .arg(others)
                 .arg(others == 1 ? QStringLiteral("elemento que no es tarea")
                                  : QStringLiteral("elementos que no son tareas"));
  return parts.join(QStringLiteral(" · "));
}

TaskDraft taskCopyDraft(const TaskItem& task) {
  TaskDraft draft;
  draft.title = task.title + QString::fromUtf8(kCopySuffix);
  draft.description = task.description.value_or(QString());
  draft.urgency = task.urgency.value_or(QString::fromLatin1(kLowUrgency));
  draft.status = QString::fromLatin1(kStatusPending);
  draft.dueDate = task.dueDate;
  draft.groupId = task.groupId;
  draft.sprintId = task.sprintId;
  return draft;
}

TaskBulkActions::TaskBulkActions(DravelController& controller)
    : _controller(controller), _alive(controller.aliveToken()) {}

std::optional<TaskItem> TaskBulkActions::_live(const TaskItem& task) const {
  return liveTask(_controller, task.id);
}

bool TaskBulkActions::canEdit(const TaskItem& task) const {
  return _controller.canEditTask(task) && !_controller.scheduleTaskBlocked(task.id) &&
         !_controller.pendingTaskWrites.contains(task.id) &&
         !_controller.uncertainTaskWrites.contains(task.id) && !isTemporary(task.id);
}

bool TaskBulkActions::canSetStatus(const TaskItem& task, const QString& status,
                                   const std::optional<QString>& customStatusId) const {
  if (!canEdit(task) || !task.allows(status, customStatusId)) return false;
  if (!customStatusId) return true;
  QString owner = task.userId;
  if (task.groupId) {
    if (const TaskGroup* group =
            _controller.groups.find([&](const TaskGroup& g) { return g.id == *task.groupId; });
        group && !group->userId.isEmpty())
      owner = group->userId;
  }
  return _controller.statuses.find([&](const CustomStatus& s) {
    return s.id == *customStatusId && s.userId == owner && s.category == status;
  }) != nullptr;
}

bool TaskBulkActions::canDuplicate(const TaskItem& task) const {
  return _controller.canCreateTaskIn(task.groupId, task.sprintId);
}

bool TaskBulkActions::canPosition(const TaskItem& task) const {
  return task.groupId && !isTemporary(task.id) && _controller.canPlaceTask(task, *task.groupId);
}

bool TaskBulkActions::canTrash(const TaskItem& task) const {
  return !isTemporary(task.id) && _controller.canTrashTask(task);
}

QCoro::Task<TaskBulkResult> TaskBulkActions::setStatus(std::vector<TaskItem> tasks, QString status,
                                                       std::optional<QString> customStatusId,
                                                       bool sameCategoryIsDone) {
  DravelController& controller = _controller;
  const auto alive = _alive;
  TaskBulkResult result;
  std::vector<UndoStep> steps;
  for (const TaskItem& given : tasks) {
    if (alive.expired()) break;
    const std::optional<TaskItem> live = liveTask(controller, given.id);
    if (!live) {
      ++result.skipped;
      continue;
    }
    if (live->status == status && (sameCategoryIsDone || live->customStatusId == customStatusId)) {
      ++result.unchanged;
      continue;
    }
    if (!canSetStatus(*live, status, customStatusId)) {
      ++result.skipped;
      continue;
    }
    Outcome outcome = Outcome::failed;
    try {
      auto applying = applyStatus(controller, *live, status, customStatusId);
      outcome = co_await std::move(applying);
    } catch (...) {
      outcome = Outcome::failed;
    }
    count(result, outcome, live->title);
    if (outcome == Outcome::changed) {
      const QString id = live->id;
      const QString oldStatus = live->status;
      const std::optional<QString> oldCustom = live->customStatusId;
      steps.push_back({live->title, [&controller, id, status, customStatusId, oldStatus, oldCustom] {
                         return revertStatus(controller, id, status, customStatusId, oldStatus, oldCustom);
                       }});
    }
  }
  attachUndo(result, std::move(steps), alive);
  co_return result;
}

QCoro::Task<TaskBulkResult> TaskBulkActions::_setField(std::vector<TaskItem> tasks, const char* key,
                                                       std::optional<QString> value) {
  DravelController& controller = _controller;
  const auto alive = _alive;
  TaskBulkResult result;
  std::vector<UndoStep> steps;
  for (const TaskItem& given : tasks) {
    if (alive.expired()) break;
    const std::optional<TaskItem> live = liveTask(controller, given.id);
    if (!live || !canEdit(*live)) {
      ++result.skipped;
      continue;
    }
    const std::optional<QString> old = fieldOf(*live, key);
    if (old == value) {
      ++result.unchanged;
      continue;
    }
    Outcome outcome = Outcome::failed;
    try {
      auto writing = writeField(controller, *live, key, value);
      outcome = co_await std::move(writing);
    } catch (...) {
      outcome = Outcome::failed;
    }
    count(result, outcome, live->title);
    if (outcome == Outcome::changed) {
      const QString id = live->id;
      steps.push_back({live->title, [&controller, id, key, value, old] {
                         return revertField(controller, id, key, value, old);
                       }});
    }
  }
  attachUndo(result, std::move(steps), alive);
  co_return result;
}

QCoro::Task<TaskBulkResult> TaskBulkActions::setUrgency(std::vector<TaskItem> tasks, QString urgency) {
  return _setField(std::move(tasks), "urgency", std::move(urgency));
}

QCoro::Task<TaskBulkResult> TaskBulkActions::setDueDate(std::vector<TaskItem> tasks, QString day) {
  return _setField(std::move(tasks), "dueDate", std::move(day));
}

QCoro::Task<TaskBulkResult> TaskBulkActions::duplicate(std::vector<TaskItem> tasks) {
  DravelController& controller = _controller;
  const auto alive = _alive;
  TaskBulkResult result;
  std::vector<UndoStep> steps;
  for (const TaskItem& given : tasks) {
    if (alive.expired()) break;
    const std::optional<TaskItem> live = liveTask(controller, given.id);
    if (!live || !canDuplicate(*live)) {
      ++result.skipped;
      continue;
    }
    std::optional<TaskItem> copy;
    try {
      auto creating = controller.createTaskNow(taskCopyDraft(*live));
      copy = co_await std::move(creating);
    } catch (...) {
      copy.reset();
    }
    if (!copy) {
      result.failedTitles << live->title;
      continue;
    }
    ++result.changed;
    const QString copyId = copy->id;
    steps.push_back({copy->title, [&controller, copyId] { return removeCopy(controller, copyId); }});
  }
  attachUndo(result, std::move(steps), alive);
  co_return result;
}

QCoro::Task<TaskBulkResult> TaskBulkActions::moveInGroups(std::vector<TaskItem> tasks, bool toTop) {
  DravelController& controller = _controller;
  const auto alive = _alive;
  TaskBulkResult result;
  // The movable tasks per group, groups in order of first appearance.
  std::vector<QString> groupIds;
  std::map<QString, QSet<QString>> chosen;
  std::map<QString, QStringList> titles;
  for (const TaskItem& given : tasks) {
    const std::optional<TaskItem> live = liveTask(controller, given.id);
    if (!live || !canPosition(*live)) {
      ++result.skipped;
      continue;
    }
    const QString groupId = *live->groupId;
    if (!chosen.count(groupId)) groupIds.push_back(groupId);
    chosen[groupId].insert(live->id);
    titles[groupId] << live->title;
  }
  std::vector<std::tuple<QString, QStringList, QStringList, QStringList>> undone;
  for (const QString& groupId : groupIds) {
    if (alive.expired()) break;
    const QStringList before = groupOrder(controller, groupId);
    QStringList picked, rest;
    for (const QString& id : before) (chosen[groupId].contains(id) ? picked : rest) << id;
    const QStringList made = toTop ? picked + rest : rest + picked;
    const QStringList& groupTitles = titles[groupId];
    if (made == before) {
      result.unchanged += static_cast<int>(groupTitles.size());
      continue;
    }
    bool ok = false;
    try {
      auto reordering = controller.reorderGroupTasks(groupId, made);
      ok = co_await std::move(reordering);
    } catch (...) {
      ok = false;
    }
    if (!ok) {
      result.failedTitles << groupTitles;
      continue;
    }
    result.changed += static_cast<int>(groupTitles.size());
    undone.emplace_back(groupId, made, before, groupTitles);
  }
  if (!undone.empty())
    result.undo = [&controller, alive, undone] { return runOrderUndo(controller, alive, undone); };
  co_return result;
}

QCoro::Task<TaskBulkResult> TaskBulkActions::trash(std::vector<TaskItem> tasks) {
  DravelController& controller = _controller;
  const auto alive = _alive;
  TaskBulkResult result;
  std::vector<UndoStep> steps;
  for (const TaskItem& given : tasks) {
    if (alive.expired()) break;
    const std::optional<TaskItem> live = liveTask(controller, given.id);
    if (!live || !canTrash(*live)) {
      ++result.skipped;
      continue;
    }
    bool ok = false;
    try {
      auto trashing = controller.trashTask(*live);
      ok = co_await std::move(trashing);
    } catch (...) {
      ok = false;
    }
    if (!ok) {
      result.failedTitles << live->title;
      continue;
    }
    ++result.changed;
    const TaskItem trashed = *live;
    steps.push_back({trashed.title, [&controller, trashed] { return restoreTrashed(controller, trashed); }});
  }
  attachUndo(result, std::move(steps), alive);
  co_return result;
}

}  // namespace dravel
