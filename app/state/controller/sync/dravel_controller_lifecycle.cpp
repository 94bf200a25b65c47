// Trash, restore and delete for good: applied to the lists at once, made
// durable as queued actions chained per task, and the trash list itself.
#include <QUrl>
#include <coroutine>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/data/queue/durable_queue.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"
#include "app/state/controller/dravel_controller_waits.h"

namespace dravel {

using namespace controller_detail;

namespace {

const QString kNoTrashRight =
    QStringLiteral("No hay permiso confirmado para enviar esta tarea a la papelera.");
const QString kDemoFailed = QStringLiteral("No se pudo completar.");
const QString kTrashLoadFailed = QStringLiteral("No se pudo cargar la papelera.");
const QString kTrash = QStringLiteral("trash");
const QString kRestore = QStringLiteral("restore");

}  // namespace

// Completed once; every coroutine that awaits it resumes with the result.
struct DravelController::LifecycleOutcome : controller_detail::Completion<std::optional<Json>> {
  QString opId;
  QString action;
  // Set by the drain when the server refused the action.
  std::optional<QString> refusal;
};

void DravelController::_noteLifecycleRefusal(const QString& taskId, const QString& opId,
                                             const QString& message) {
  const auto entry = _lifecycleOutcomes.find(taskId);
  if (entry != _lifecycleOutcomes.end() && entry->second->opId == opId) entry->second->refusal = message;
}

QCoro::Task<std::optional<QString>> DravelController::lifecycleRefusal(QString taskId) {
  const auto entry = _lifecycleOutcomes.find(taskId);
  if (entry == _lifecycleOutcomes.end()) co_return std::nullopt;
  // Held here: the drain lets go of it once it completes.
  const std::shared_ptr<LifecycleOutcome> outcome = entry->second;
  LifecycleOutcome::Awaiter waiting{outcome.get()};
  co_await waiting;
  co_return outcome->refusal;
}

void DravelController::_completeLifecycle(const QString& opId, std::optional<Json> result) {
  const auto completer = _lifecycleCompleters.find(opId);
  if (completer == _lifecycleCompleters.end()) return;
  auto complete = std::move(completer->second);
  _lifecycleCompleters.erase(completer);
  complete(std::move(result));
}

void DravelController::_clearLifecycle() {
  _withdrawnLifecycleOps.clear();
  _lifecycleEnded.clear();
  _lifecycleTasks.clear();
  _lifecycleRequests.clear();
  auto outcomes = std::move(_lifecycleOutcomes);
  _lifecycleOutcomes.clear();
  auto completers = std::move(_lifecycleCompleters);
  _lifecycleCompleters.clear();
  // Waiting calls end now with no result instead of waiting forever; an
  // action with a follow-up is no longer its task's latest, so only its
  // completer reaches it.
  for (auto& [opId, complete] : completers) complete(std::nullopt);
  for (auto& [taskId, outcome] : outcomes) outcome->complete(std::nullopt);
}

QCoro::Task<bool> DravelController::trashTask(TaskItem task) {
  if (!canTrashTask(task)) {
    error = kNoTrashRight;
    _notify();
    co_return false;
  }
  auto trashing = _lifecycle(kTrash, task);
  co_return co_await std::move(trashing);
}

QCoro::Task<bool> DravelController::restoreTask(TaskItem task) {
  auto restoring = _lifecycle(kRestore, task);
  co_return co_await std::move(restoring);
}

QCoro::Task<bool> DravelController::deleteTaskForever(TaskItem task) {
  auto deleting = _lifecycle(QStringLiteral("delete"), task);
  co_return co_await std::move(deleting);
}

QCoro::Task<bool> DravelController::_lifecycle(QString action, TaskItem task) {
  const auto epoch_ = epoch;
  if (!user) co_return false;
  const auto alive = aliveToken();
  if (auto* demo = dynamic_cast<FixtureDravelRepository*>(repository.get()); demo && !_apiClient()) {
    try {
      const auto result = demo->fixtureLifecycle(action, task.id);
      if (action == kTrash) _lifecycleTasks[task.id] = task;
      _lifecycleApply(action, task, action == kRestore ? result : std::nullopt);
      error.reset();
      _notify();
      co_return true;
    } catch (const DravelException& refused) {
      error = refused.message();
    } catch (...) {
      error = kDemoFailed;
    }
    _notify();
    co_return false;
  }
  if (!queue || !_apiClient()) {
    error = kSecureStoreMissing;
    _notify();
    co_return false;
  }
  auto held = queue;
  std::shared_ptr<LifecycleOutcome> running;
  if (const auto it = _lifecycleOutcomes.find(task.id); it != _lifecycleOutcomes.end() && action != kTrash)
    running = it->second;
  if (action == kTrash) _lifecycleTasks[task.id] = task;

  if (running && action == kRestore && running->action == kTrash) {
    // A trash that has not left yet is taken back from the journal, so that
    // neither a restart nor a sign-out can send it after this restore.
    const auto ops = held->operations();
    const bool unsent = std::any_of(ops.begin(), ops.end(), [&](const PendingOperation& op) {
      return op.id == running->opId && op.phase == PendingPhase::queued;
    });
    if (unsent) {
      _withdrawnLifecycleOps.insert(running->opId);
      bool withdrawn = false;
      try {
        auto resolving = held->resolveAction(running->opId);
        co_await std::move(resolving);
        withdrawn = true;
      } catch (...) {
        // It is being sent: this restore waits for its answer instead.
        _withdrawnLifecycleOps.remove(running->opId);
      }
      if (alive.expired() || epoch != epoch_) co_return false;
      if (withdrawn) {
        const auto outcome = running;
        if (_lifecycleOutcomes[task.id] == outcome) _lifecycleOutcomes.erase(task.id);
        _completeLifecycle(outcome->opId, std::nullopt);
        _lifecycleApply(action, task);
        error.reset();
        _notify();
        co_return true;
      }
    }
  }

  // Behind a running action the follow-up is journaled at once, marked with
  // the action it follows; the drain sends it only after that one succeeded,
  // with the edit time the server answered.
  if (!task.updatedAt && !running) {
    error = kReviewTaskFirst;
    _notify();
    co_return false;
  }

  auto outcome = std::make_shared<LifecycleOutcome>();
  outcome->action = action;
  Json body = Json::object();
  body["action"] = json::toStd(action);
  body["expectedUpdatedAt"] = json::toStd(task.updatedAt.value_or(QString()));
  if (action == QLatin1String("delete")) body["confirmed"] = true;
  Json receipt = Json::object();
  receipt["ownerId"] = json::toStd(user->id);
  receipt["taskId"] = json::toStd(task.id);
  const QString path =
      QStringLiteral("/api/tasks/%1/lifecycle").arg(QString::fromLatin1(QUrl::toPercentEncoding(task.id)));
  QString opId;
  bool stored = false;
  try {
    ActionOptions options;
    options.receipt = std::move(receipt);
    if (running) {
      Json meta = Json::object();
      meta[kFollowsKey] = json::toStd(running->opId);
      options.meta = std::move(meta);
    }
    auto enqueueing =
        held->enqueueAction(QStringLiteral("lifecycle:") + task.id, path, body, std::move(options));
    opId = co_await std::move(enqueueing);
    stored = true;
  } catch (...) {
  }
  if (alive.expired() || epoch != epoch_) co_return false;
  if (!stored) {
    error = kNotStoredOnDevice;
    _notify();
    co_return false;
  }
  outcome->opId = opId;
  _lifecycleCompleters[opId] = [this, outcome, taskId = task.id](std::optional<Json> result) {
    const auto entry = _lifecycleOutcomes.find(taskId);
    if (entry != _lifecycleOutcomes.end() && entry->second == outcome) _lifecycleOutcomes.erase(entry);
    outcome->complete(std::move(result));
  };
  _lifecycleOutcomes[task.id] = outcome;
  _lifecycleApply(action, task);
  error.reset();
  _notify();
  _start(_drainLifecycleOps(epoch_), "lifecycle drain");
  if (running) {
    // The answer is the earlier action's: when it fails the drain drops
    // this follow-up from the journal.
    // `running` keeps the outcome alive while this call waits on it.
    LifecycleOutcome::Awaiter waiting{running.get()};
    const std::optional<Json> earlier = co_await waiting;
    if (alive.expired() || epoch != epoch_ || !earlier) co_return false;
  }
  co_return true;
}

void DravelController::_lifecycleApply(const QString& action, const TaskItem& task,
                                       const std::optional<TaskItem>& result) {
  const auto sameTask = [&](const TaskItem& t) { return t.id == task.id; };
  if (action == kTrash) {
    tasks = tasks.without(sameTask);
    calendarItems = calendarItems.without([&](const CalendarItem& item) { return item.id == task.id; });
    Json json = _taskJson(task);
    json["status"] = json::toStd(kTrash);
    RowList<TaskItem>::Rows rows{std::make_shared<const TaskItem>(TaskItem::fromJson(json))};
    for (const auto& row : trash.rows())
      if (row->id != task.id) rows.push_back(row);
    trash = RowList<TaskItem>(std::move(rows));
  } else if (action == kRestore) {
    trash = trash.without(sameTask);
    TaskItem restored;
    if (result) {
      restored = *result;
    } else {
      Json json = _taskJson(task);
      const auto copy = _lifecycleTasks.find(task.id);
      json["status"] =
          json::toStd(copy != _lifecycleTasks.end() ? copy->second.status : QStringLiteral("pending"));
      restored = TaskItem::fromJson(json);
    }
    tasks = tasks.without(sameTask).appended(restored);
    _patchCalendarFromTask(restored);
  } else {
    trash = trash.without(sameTask);
  }
  ++localRevision;
  _markLocal(task.id);
}

QCoro::Task<> DravelController::loadTrash() {
  if (!user || trashLoading) co_return;
  const auto epoch_ = epoch;
  const auto alive = aliveToken();
  trashLoading = true;
  trashError.reset();
  _notify();
  auto* demo = dynamic_cast<FixtureDravelRepository*>(repository.get());
  if (demo && !_apiClient()) {
    trash = RowList<TaskItem>::of(demo->fixtureTrashed());
  } else if (auto client = guardedApiClient()) {
    std::optional<Json> answer;
    try {
      auto reading = client->request(QStringLiteral("GET"), QStringLiteral("/api/tasks/trash"));
      answer = co_await std::move(reading);
    } catch (...) {
      if (alive.expired() || epoch != epoch_) co_return;
      const auto refusal = dravelError(std::current_exception());
      trashError = refusal ? refusal->message() : kTrashLoadFailed;
    }
    if (alive.expired() || epoch != epoch_) co_return;
    if (answer) {
      try {
        Json list = *answer;
        if (list.is_object()) list = list.value("items", Json());
        if (!list.is_array()) throw FormatError("Papelera inválida");
        QSet<QString> restoring;
        for (const auto& op : queue ? queue->operations() : std::vector<PendingOperation>{})
          if (op.kind == PendingKind::action && DurableQueue::isLifecycleOperation(op) &&
              json::stringIfString(op.patch, "action") == kRestore)
            if (const auto* receipt = json::find(op.base, "receipt"))
              if (auto id = json::stringIfString(*receipt, "taskId")) restoring.insert(*id);
        std::vector<TaskItem> kept;
        QSet<QString> keptIds;
        for (const auto& row : list) {
          if (!row.is_object()) continue;
          TaskItem task = TaskItem::fromJson(row);
          if (restoring.contains(task.id)) continue;
          if (const auto* rights = json::find(row, "lifecycleCapabilities"); rights && rights->is_object())
            _trashCapabilities.insert(task.id, *rights);
          keptIds.insert(task.id);
          kept.push_back(std::move(task));
        }
        const auto hidden = _lifecycleHiddenIds();
        for (const auto& task : trash)
          if (!keptIds.contains(task.id) && hidden.contains(task.id)) kept.push_back(task);
        trash = RowList<TaskItem>::of(std::move(kept));
      } catch (...) {
        trashError = kTrashLoadFailed;
      }
    }
  }
  if (alive.expired() || epoch != epoch_) co_return;
  trashLoading = false;
  _notify();
}

}  // namespace dravel
