// The queued actions the controller sends itself, because their answers
// change state only it holds: canvas column operations, optimistic creates
// and task lifecycle actions. Each kind is sent one at a time in queue order.
#include <algorithm>

#include "app/data/queue/durable_queue.h"
#include "app/models/logic/column_operations.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"

namespace dravel {

using namespace controller_detail;

namespace {

const QString kColumnFailed = QStringLiteral("No se pudo sincronizar un cambio del canvas.");
const QString kColumnsDropped =
    QStringLiteral("Se descartaron %1 cambios del canvas que dependían de una acción pendiente de revisión.");
const QString kCreateUnconfirmed = QStringLiteral("No se pudo confirmar la creación.");
constexpr std::size_t kMaxAckedColumnOps = 50;

enum class SendFailure { signOut, transport, refusal, unexpected };

SendFailure classify(const std::exception_ptr& failure) {
  const auto refusal = dravelError(failure);
  if (!refusal) return SendFailure::unexpected;
  if (refusal->statusCode() == 401) return SendFailure::signOut;
  if (refusal->retriable() && !refusal->unconfirmed()) return SendFailure::transport;
  return SendFailure::refusal;
}

bool inReview(PendingPhase phase) {
  return phase == PendingPhase::uncertain || phase == PendingPhase::conflict || phase == PendingPhase::denied;
}

std::optional<QString> lifecycleTaskId(const PendingOperation& op) {
  const auto* receipt = json::find(op.base, "receipt");
  return receipt ? json::stringIfString(*receipt, "taskId") : std::nullopt;
}

// Puts the server's edit time of the task into a queued follow-up's body in
// the journal. A failed rewrite leaves it with the time it has: the server
// then refuses it as stale, and the drain reports that refusal.
QCoro::Task<> rewriteExpectedUpdatedAt(std::shared_ptr<DurableQueue> held, PendingOperation op,
                                       QString updatedAt) {
  if (updatedAt.isEmpty() || json::stringIfString(op.patch, "expectedUpdatedAt") == updatedAt) co_return;
  Json body = op.patch;
  body["expectedUpdatedAt"] = json::toStd(updatedAt);
  try {
    auto updating = held->updateQueuedActionBody(op.id, std::move(body));
    co_await std::move(updating);
  } catch (...) {
  }
}

}  // namespace

void DravelController::_recordAck(const PendingOperation& operation, const std::optional<Json>& result) {
  ++_ackSequence;
  std::optional<Json> kept;
  if (result && result->is_object()) kept = *result;
  _ackedColumnOps.push_back(AckedColumnOp{operation, kept, _ackSequence});
  while (_ackedColumnOps.size() > kMaxAckedColumnOps) {
    const AckedColumnOp oldest = _ackedColumnOps.front();
    _ackedColumnOps.erase(_ackedColumnOps.begin());
    if (!user) continue;
    ColumnState state{_serverGroups.values(), _serverColumns.values()};
    if (auto folded = applyColumnOperation(state, ColumnAction{oldest.operation.base, oldest.operation.patch},
                                           user->id, oldest.result)) {
      _serverGroups = RowList<TaskGroup>::of(std::move(folded->groups));
      _serverColumns = RowList<CanvasColumn>::of(std::move(folded->columns));
    }
  }
}

// The failures that end a drain's run: a sign-out, after which the action
// stays queued for the next session, and a lost connection, after which the
// controller is offline and the action waits queued. Answers whether the run ends.
QCoro::Task<bool> DravelController::_drainStopped(std::exception_ptr failure, std::uint64_t epoch_,
                                                  bool& running) {
  const auto kind = classify(failure);
  if (kind == SendFailure::signOut) {
    running = false;
    co_await _writeFailure(failure);
    co_return true;
  }
  if (kind != SendFailure::transport) co_return false;
  offline = true;
  syncError = kOfflineNotice;
  _notify();
  _scheduleReconnect(epoch_);
  co_return true;
}

QCoro::Task<> DravelController::_drainColumnOps(std::uint64_t epoch_) {
  if (_columnDrainRunning) {
    _columnDrainAgain = true;
    co_return;
  }
  if (!queue || offline || epoch != epoch_) co_return;
  _columnDrainRunning = true;
  const auto alive = aliveToken();
  auto held = queue;
  while (epoch == epoch_ && !offline) {
    std::vector<PendingOperation> ops;
    for (auto& op : held->operations())
      if (op.kind == PendingKind::action && DurableQueue::isColumnOperation(op)) ops.push_back(std::move(op));
    const auto review =
        std::find_if(ops.begin(), ops.end(), [](const auto& op) { return inReview(op.phase); });
    if (review != ops.end()) {
      int dropped = 0;
      for (auto it = review + 1; it != ops.end(); ++it) {
        if (it->phase != PendingPhase::queued) continue;
        try {
          auto resolving = held->resolveAction(it->id);
          co_await std::move(resolving);
          ++dropped;
        } catch (...) {
          // Gone already or being sent; the next drain sees it again.
        }
        if (alive.expired()) co_return;
      }
      if (dropped > 0 && epoch == epoch_) {
        _pushSyncNotice(kColumnsDropped.arg(dropped));
        _replayColumns();
        _notify();
      }
      break;
    }
    const auto next =
        std::find_if(ops.begin(), ops.end(), [](const auto& op) { return op.phase == PendingPhase::queued; });
    if (next == ops.end() || _blockedByTemp(*next)) break;
    if (std::any_of(ops.begin(), ops.end(), [](const auto& op) { return op.phase == PendingPhase::sending; }))
      break;
    const PendingOperation op = *next;
    std::exception_ptr failure;
    try {
      auto sending = held->sendAction(op.id);
      const Json result = co_await std::move(sending);
      if (alive.expired()) co_return;
      if (epoch != epoch_) break;
      _recordAck(op, result);
      _replayColumns();
      _notify();
      continue;
    } catch (...) {
      failure = std::current_exception();
    }
    if (alive.expired()) co_return;
    if (epoch != epoch_) break;
    auto stopping = _drainStopped(failure, epoch_, _columnDrainRunning);
    const bool stopped = co_await std::move(stopping);
    if (alive.expired()) co_return;
    if (stopped) break;
    if (classify(failure) == SendFailure::refusal) {
      const auto refusal = dravelError(failure);
      if (refusal->unconfirmed()) {
        syncError = kActionUnconfirmed;
      } else {
        _pushSyncNotice(refusal->message());
        if (op.resourceId.startsWith(QLatin1String("sprint-order:")))
          _start(refresh(), "sprint order refresh");
      }
      _replayColumns();
      _notify();
      continue;
    }
    _pushSyncNotice(kColumnFailed);
    _replayColumns();
    _notify();
    break;
  }
  _columnDrainRunning = false;
  if (alive.expired() || epoch != epoch_) co_return;
  if (held->operations().empty() && syncError == kPendingSync) {
    if (_storeError)
      syncError = _storeError;
    else if (const auto* health = dynamic_cast<SessionPersistenceHealth*>(repository.get()))
      syncError = health->persistenceWarning();
    else
      syncError.reset();
  }
  _notify();
  if (_columnDrainAgain) {
    _columnDrainAgain = false;
    _start(_drainColumnOps(epoch_), "column drain again");
  }
}

QCoro::Task<> DravelController::_drainCreateOps(std::uint64_t epoch_) {
  if (_creatingDrain) {
    _createDrainAgain = true;
    co_return;
  }
  if (!queue || offline || epoch != epoch_) co_return;
  _creatingDrain = true;
  const auto alive = aliveToken();
  auto held = queue;
  while (epoch == epoch_ && !offline) {
    std::optional<PendingOperation> next;
    for (auto& op : held->operations())
      if (op.kind == PendingKind::action && DurableQueue::isCreateOperation(op) &&
          op.phase == PendingPhase::queued && !_blockedByTemp(op)) {
        next = std::move(op);
        break;
      }
    if (!next) break;
    const PendingOperation op = std::move(*next);
    const auto tmpId = _createOpTmpId(op);
    std::exception_ptr failure;
    try {
      auto sending = held->sendAction(op.id);
      const Json result = co_await std::move(sending);
      if (alive.expired()) co_return;
      if (epoch != epoch_) break;
      ++_locallySettledOps;
      if (!tmpId || !result.is_object()) continue;
      const auto* meta = json::find(op.base, "meta");
      const QString kind =
          (meta ? json::stringIfString(*meta, "kind") : std::nullopt).value_or(QStringLiteral("task"));
      const auto serverId = json::stringIfString(result, "id");
      if (!serverId) throw FormatError("Respuesta de creación sin id");
      if (*serverId != *tmpId) {
        reboundIds[*tmpId] = *serverId;
        auto remapping = held->remapResourceId(*tmpId, *serverId);
        co_await std::move(remapping);
        if (alive.expired()) co_return;
        if (epoch != epoch_) break;
      }
      if (kind == QLatin1String("task"))
        _applyCreated(*tmpId, result, epoch_);
      else
        _applyCreatedStructure(kind, *tmpId, result, epoch_);
      continue;
    } catch (...) {
      failure = std::current_exception();
    }
    if (alive.expired()) co_return;
    if (epoch != epoch_) break;
    auto stopping = _drainStopped(failure, epoch_, _creatingDrain);
    const bool stopped = co_await std::move(stopping);
    if (alive.expired()) co_return;
    if (stopped) break;
    if (classify(failure) == SendFailure::refusal) {
      if (tmpId) createErrors[*tmpId] = dravelError(failure)->message();
      _notify();
      continue;
    }
    if (tmpId) createErrors[*tmpId] = kCreateUnconfirmed;
    _notify();
    break;
  }
  if (alive.expired() || epoch != epoch_) co_return;
  _creatingDrain = false;
  if (_createDrainAgain) {
    _createDrainAgain = false;
    _start(_drainCreateOps(epoch_), "create drain again");
  }
}

QCoro::Task<> DravelController::_drainLifecycleOps(std::uint64_t epoch_) {
  if (_lifecycleDrainRunning || !queue || offline || epoch != epoch_) co_return;
  _lifecycleDrainRunning = true;
  const auto alive = aliveToken();
  auto held = queue;
  while (epoch == epoch_ && !offline) {
    std::optional<PendingOperation> next;
    const auto ops = held->operations();
    QSet<QString> journaled;
    for (const auto& op : ops) journaled.insert(op.id);
    for (const auto& op : ops) {
      if (op.kind != PendingKind::action || !DurableQueue::isLifecycleOperation(op) ||
          op.phase != PendingPhase::queued)
        continue;
      // A follow-up waits while the action it follows is still in the journal.
      if (const auto follows = lifecycleFollows(op); follows && journaled.contains(*follows)) continue;
      next = op;
      break;
    }
    if (!next) break;
    const PendingOperation op = std::move(*next);
    if (const auto follows = lifecycleFollows(op)) {
      // The earlier action's end is known for a follow-up journaled while it
      // was being answered. After a restart it is not: the follow-up goes
      // with the edit time it has, and when the earlier action had succeeded
      // before its followers were rewritten, the server refuses that stale
      // time with a 409, which the drain reports like any refusal.
      const auto ended = _lifecycleEnded.find(*follows);
      if (ended != _lifecycleEnded.end() && !ended->second) {
        auto dropping = _dropLifecycleFollowers(held, *follows);
        co_await std::move(dropping);
        if (alive.expired()) co_return;
        if (epoch != epoch_) break;
        continue;
      }
      if (ended != _lifecycleEnded.end()) {
        auto rewriting = rewriteExpectedUpdatedAt(held, op, *ended->second);
        co_await std::move(rewriting);
        if (alive.expired()) co_return;
        if (epoch != epoch_) break;
      }
    }
    const QString taskId = lifecycleTaskId(op).value_or(QString());
    const QString action = json::stringIfString(op.patch, "action").value_or(QString());
    std::exception_ptr failure;
    Json result;
    try {
      auto sending = held->sendAction(op.id);
      result = co_await std::move(sending);
    } catch (...) {
      failure = std::current_exception();
    }
    if (alive.expired()) co_return;
    if (epoch != epoch_) break;
    if (_withdrawnLifecycleOps.remove(op.id)) {
      // A restore took this trash back before it left; nothing to settle.
      _completeLifecycle(op.id, std::nullopt);
      continue;
    }
    if (!failure) {
      ++_locallySettledOps;
      std::optional<Json> answer;
      if (result.is_object()) answer = result;
      const Json* serverTask = answer ? json::find(*answer, "task") : nullptr;
      if (serverTask && !serverTask->is_object()) serverTask = nullptr;
      try {
        if (action == QLatin1String("trash") && serverTask) {
          const auto updatedAt = json::find(*serverTask, "updatedAt");
          auto rows = trash.rows();
          for (auto& entry : rows) {
            if (entry->id != taskId) continue;
            Json json = _taskJson(*entry);
            json["updatedAt"] = updatedAt ? *updatedAt : Json();
            entry = std::make_shared<const TaskItem>(TaskItem::fromJson(json));
          }
          trash = RowList<TaskItem>(std::move(rows));
        } else if (action == QLatin1String("restore") && serverTask) {
          const TaskItem restored = TaskItem::fromJson(*serverTask);
          _lifecycleApply(QStringLiteral("restore"), restored, restored);
        }
      } catch (const std::exception&) {
        // An unreadable task in the answer: the next load brings it.
        _scheduleEventRefresh(epoch_);
      }
      const QString updatedAt =
          (serverTask ? json::stringIfString(*serverTask, "updatedAt") : std::nullopt).value_or(QString());
      _lifecycleEnded[op.id] = updatedAt;
      // The followers carry the server's new edit time in the journal
      // before anything else is sent.
      for (const auto& follower : held->operations()) {
        if (lifecycleFollows(follower) != op.id) continue;
        auto rewriting = rewriteExpectedUpdatedAt(held, follower, updatedAt);
        co_await std::move(rewriting);
        if (alive.expired()) co_return;
      }
      if (epoch != epoch_) break;
      _completeLifecycle(op.id, answer);
      _notify();
      continue;
    }
    auto stopping = _drainStopped(failure, epoch_, _lifecycleDrainRunning);
    const bool stopped = co_await std::move(stopping);
    if (alive.expired()) co_return;
    if (stopped) break;
    // Whatever ends this action without success ends the ones behind it.
    _lifecycleEnded[op.id] = std::nullopt;
    auto dropping = _dropLifecycleFollowers(held, op.id);
    co_await std::move(dropping);
    if (alive.expired()) co_return;
    if (epoch != epoch_) break;
    if (classify(failure) == SendFailure::unexpected) {
      _completeLifecycle(op.id, std::nullopt);
      break;
    }
    const auto left = held->operations();
    if (std::any_of(left.begin(), left.end(), [&](const PendingOperation& o) { return o.id == op.id; })) {
      _completeLifecycle(op.id, std::nullopt);
      break;
    }
    if (action == QLatin1String("trash")) {
      if (const auto copy = _lifecycleTasks.find(taskId); copy != _lifecycleTasks.end()) {
        const TaskItem kept = copy->second;
        _lifecycleApply(QStringLiteral("restore"), kept, kept);
      }
    } else if (action == QLatin1String("restore")) {
      if (const auto* task = tasks.find([&](const TaskItem& t) { return t.id == taskId; })) {
        const TaskItem shown = *task;
        _lifecycleApply(QStringLiteral("trash"), shown);
      }
    }
    const QString prefix =
        action == QLatin1String("trash")     ? QStringLiteral("No se pudo enviar a la papelera: ")
        : action == QLatin1String("restore") ? QStringLiteral("No se pudo restaurar: ")
                                             : QStringLiteral("No se pudo borrar definitivamente: ");
    error = prefix + dravelError(failure)->message();
    _pushSyncNotice(*error);
    _noteLifecycleRefusal(taskId, op.id, *error);
    _completeLifecycle(op.id, std::nullopt);
    _scheduleEventRefresh(epoch_);
    _notify();
  }
  _lifecycleDrainRunning = false;
}

QCoro::Task<> DravelController::_dropLifecycleFollowers(std::shared_ptr<DurableQueue> held, QString opId) {
  const auto alive = aliveToken();
  QSet<QString> dropped{opId};
  for (bool more = true; more;) {
    more = false;
    const auto ops = held->operations();
    for (const auto& op : ops) {
      const auto follows = lifecycleFollows(op);
      if (!follows || !dropped.contains(*follows) || dropped.contains(op.id)) continue;
      dropped.insert(op.id);
      _lifecycleEnded[op.id] = std::nullopt;
      more = true;
      try {
        auto resolving = held->resolveAction(op.id);
        co_await std::move(resolving);
      } catch (...) {
        // Not reviewable any more: it already left the journal.
      }
      if (alive.expired()) co_return;
      _completeLifecycle(op.id, std::nullopt);
    }
  }
}

}  // namespace dravel
