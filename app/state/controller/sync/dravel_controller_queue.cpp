// The session's durable queue: activation, the callbacks through which it
// reports back, flush passes with their sync texts, the retry timer, the
// notices and guarded actions.
#include <algorithm>

#include "app/data/queue/durable_queue.h"
#include "app/data/queue/queue_owner_hooks.h"
#include "app/platform/diagnostics.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"

namespace dravel {

using namespace controller_detail;

namespace {

const QString kRestoreFailed = QStringLiteral("No se pudieron recuperar los cambios locales.");
const QString kNotConfirmedCreate = QStringLiteral("No se confirmó la creación.");
const QString kDraftClearFailed = QStringLiteral("No se pudo actualizar el borrador local.");
const QString kFlushFailed = QStringLiteral("No se pudieron sincronizar los cambios locales.");
const QString kTagsConflict = QStringLiteral("Revisa las etiquetas disponibles antes de volver a intentar.");
const QString kAssigneesConflict =
    QStringLiteral("Revisa la asignación y el acceso de los responsables antes de volver a intentar.");
const QString kNeedsReview = QStringLiteral("Hay cambios que necesitan revisión.");
const QString kGuardedRefused =
    QStringLiteral("Actualiza y revisa las acciones pendientes antes de continuar.");
const QString kGuardedClientRefused = QStringLiteral("La operación no está habilitada en este cliente.");
constexpr std::int64_t kMinimumRetryDelayMs = 1000;

QString queueSignature(const std::vector<PendingOperation>& operations) {
  QStringList parts;
  for (const auto& op : operations) parts << op.id + QLatin1Char(':') + pendingPhaseName(op.phase);
  return parts.join(QLatin1Char(','));
}

QString operationsLine(const std::vector<PendingOperation>& operations) {
  QStringList parts;
  for (const auto& op : operations) {
    QStringList keys;
    if (op.patch.is_object())
      for (const auto& [key, value] : op.patch.items()) keys << QString::fromStdString(key);
    parts << pendingKindName(op.kind) + QLatin1Char('/') + pendingPhaseName(op.phase) + QLatin1Char('/') +
                 keys.join(QLatin1Char('+'));
  }
  return parts.join(QLatin1Char(','));
}

}  // namespace

// ---- Activation ----

QCoro::Task<> DravelController::_activateQueue(std::uint64_t epoch_) {
  auto api = _sharedApiClient();
  if (api && (!workspaceStore || !workspaceOrigin)) {
    _storeError = kStoreUnavailable;
    syncError = kStoreUnavailable;
    co_return;
  }
  if (!api || !user) co_return;
  const auto alive = aliveToken();
  const auto isCurrent = [this, alive, epoch_] { return !alive.expired() && epoch == epoch_; };
  DurableQueueOptions options;
  options.onAcknowledged = [this, alive, epoch_](const PendingOperation& op, const Json& row) {
    if (!alive.expired()) _onAcknowledged(epoch_, op, row);
  };
  options.onDenied = [this, alive, epoch_](const PendingOperation& op, int status) {
    if (!alive.expired()) _onDenied(epoch_, op, status);
  };
  options.clock = _clock;
  auto built = std::make_shared<DurableQueue>(api, isCurrent, WorkspaceScope{*workspaceOrigin, user->id},
                                              workspaceStore, std::move(options));
  built->blockedByTemp = [this, alive](const PendingOperation& op) {
    return !alive.expired() && _blockedByTemp(op);
  };
  bool restored = false;
  try {
    co_await built->restore();
    restored = true;
  } catch (...) {
  }
  if (alive.expired()) co_return;
  if (!restored) {
    if (epoch == epoch_) {
      _storeError = kRestoreFailed;
      syncError = kRestoreFailed;
    }
    co_return;
  }
  if (epoch != epoch_) co_return;
  queue = built;
  for (const auto& op : queue->operations()) {
    if (op.kind != PendingKind::action) continue;
    if (DurableQueue::isCreateOperation(op)) {
      const auto tmpId = _createOpTmpId(op);
      if (tmpId && op.phase != PendingPhase::queued) createErrors[*tmpId] = kNotConfirmedCreate;
    } else if (json::stringIfString(op.patch, "action") == QStringLiteral("review")) {
      pendingReviewCardIds.insert(op.resourceId);
    }
  }
}

bool DravelController::_blockedByTemp(const PendingOperation& operation) const {
  if (!queue) return false;
  return dependsOnUnconfirmedCreation(queue->operations(), operation);
}

// ---- What the queue reports back ----

void DravelController::_onAcknowledged(std::uint64_t epoch_, const PendingOperation& operation,
                                       const Json& row) {
  if (epoch != epoch_) return;
  _markLocal(operation.resourceId);
  if (operation.kind == PendingKind::task) {
    QStringList keys;
    for (const auto& [key, value] : operation.patch.items()) keys << QString::fromStdString(key);
    _noteAccessMove(keys);
    for (const auto& kind : formDraftsToClear(operation)) {
      std::optional<Json> draft;
      if (operation.formDrafts)
        if (const auto* map = json::find(*operation.formDrafts, kind.toStdString()); map && map->is_object())
          draft = *map;
      _start(
          [](DravelController* self, std::weak_ptr<bool> alive, QString kind, QString id,
             std::optional<Json> draft, std::uint64_t epoch_) -> QCoro::Task<> {
            try {
              co_await self->_clearAcknowledgedEntityDraft(kind, id, draft, epoch_);
            } catch (...) {
              if (!alive.expired() && self->epoch == epoch_) {
                self->entityDraftError = kDraftClearFailed;
                self->_notify();
              }
            }
          }(this, aliveToken(), kind, operation.resourceId, draft, epoch_),
          "clear acknowledged draft");
    }
  }
  if (epoch != epoch_) return;
  ++_locallySettledOps;
  if (operation.kind == PendingKind::task) {
    if (!_mergeAckedTask(operation, row)) _scheduleEventRefresh(epoch_);
    return;
  }
  if (operation.kind != PendingKind::document) return;
  const auto* revisionValue = json::find(row, "contentRevision");
  const auto revision = revisionValue ? json::integerOnly(*revisionValue) : std::nullopt;
  if (!revision) {
    _scheduleEventRefresh(epoch_);
    return;
  }
  const auto updatedAt = json::stringIfString(row, "updatedAt");
  auto rows = documents.rows();
  for (auto& document : rows) {
    if (document->id != operation.resourceId || document->contentRevision > *revision) continue;
    TaskDocument copy = *document;
    copy.contentRevision = *revision;
    if (updatedAt) copy.updatedAt = updatedAt;
    document = std::make_shared<const TaskDocument>(std::move(copy));
  }
  documents = RowList<TaskDocument>(std::move(rows));
  ++localRevision;
  _notify();
}

bool DravelController::_mergeAckedTask(const PendingOperation& operation, const Json& row) {
  if (json::stringIfString(row, "id") != operation.resourceId || !json::stringIfString(row, "updatedAt"))
    return false;
  const auto* task = tasks.find([&](const TaskItem& t) { return t.id == operation.resourceId; });
  if (!task) return true;
  try {
    Json merged = _taskJson(*task);
    for (const auto& [key, value] : operation.patch.items())
      if (row.contains(key)) merged[key] = row[key];
    if (const auto* assignees = json::find(row, "assignees");
        assignees && assignees->is_array() && operation.patch.contains("assigneeUserIds"))
      merged["assignees"] = *assignees;
    merged["updatedAt"] = row["updatedAt"];
    if (queue) merged = queue->overlay(PendingKind::task, operation.resourceId, merged);
    TaskItem updated = TaskItem::fromJson(merged);
    auto rows = tasks.rows();
    const auto shared = std::make_shared<const TaskItem>(updated);
    for (auto& entry : rows)
      if (entry->id == operation.resourceId) entry = shared;
    tasks = RowList<TaskItem>(std::move(rows));
    _patchCalendarFromTask(updated);
    _markLocal(operation.resourceId);
    ++localRevision;
    _notify();
    return true;
  } catch (...) {
    return false;
  }
}

void DravelController::_onDenied(std::uint64_t epoch_, const PendingOperation& operation, int status) {
  if (epoch != epoch_ || operation.kind != PendingKind::task) return;
  const bool gone = status == 404;
  if (operation.patch.contains("tagIds"))
    invalidateTaskTags(operation.resourceId, gone);
  else if (operation.patch.contains("assigneeUserIds"))
    invalidateTaskAssignment(operation.resourceId, gone);
}

// ---- Flush passes ----

QCoro::Task<> DravelController::_flushDurable(std::uint64_t epoch_) {
  if (!queue || offline || epoch != epoch_) co_return;
  auto held = queue;
  if (_flushInFlight == held) {
    _flushAgainQueue = held;
    co_return;
  }
  _start(_drainColumnOps(epoch_), "column drain");
  _start(_drainCreateOps(epoch_), "create drain");
  _start(_drainLifecycleOps(epoch_), "lifecycle drain");
  _start(_sendKeptActions(epoch_), "kept guarded actions");
  _flushInFlight = held;
  const auto alive = aliveToken();
  const auto before = held->operations();
  const QString signatureBefore = queueSignature(before);
  const auto syncErrorBefore = syncError;
  const auto countBefore = before.size();
  const auto settledBefore = _locallySettledOps;

  std::exception_ptr failure;
  try {
    co_await held->flush();
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired()) co_return;
  std::optional<DravelException> unauthorized;
  if (!failure && epoch == epoch_) unauthorized = held->flushUnauthorized();
  if (!failure && epoch == epoch_ && !unauthorized) {
    try {
      const auto after = held->operations();
      const auto conflictWith = [&](const char* key) {
        return std::any_of(after.begin(), after.end(), [&](const PendingOperation& op) {
          return op.kind == PendingKind::task && op.phase == PendingPhase::conflict && op.patch.contains(key);
        });
      };
      if (conflictWith("tagIds")) {
        syncError = kTagsConflict;
      } else if (conflictWith("assigneeUserIds")) {
        syncError = kAssigneesConflict;
      } else if (std::any_of(after.begin(), after.end(), [](const PendingOperation& op) {
                   return op.phase == PendingPhase::conflict || op.phase == PendingPhase::parked;
                 })) {
        syncError = kNeedsReview;
      } else if (!after.empty()) {
        syncError = kPendingSync;
      } else if (_storeError) {
        syncError = _storeError;
      } else if (const auto* health = dynamic_cast<SessionPersistenceHealth*>(repository.get())) {
        syncError = health->persistenceWarning();
      } else {
        syncError.reset();
      }
      syncDiag(QStringLiteral("flush ops=%1 creates=%2 error=%3")
                   .arg(operationsLine(after))
                   .arg(createErrors.size())
                   .arg(syncError.value_or(QStringLiteral("-"))));
      _flushFailed = false;
      const auto settled = _locallySettledOps - settledBefore;
      const auto left = countBefore > after.size() ? countBefore - after.size() : 0;
      if (settled < left) _scheduleEventRefresh(epoch_);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) {
    syncDiag(QStringLiteral("flush failed type=") + errorTypeName(failure));
    if (epoch == epoch_) {
      _flushFailed = true;
      syncError = kFlushFailed;
    }
  }

  if (_flushInFlight == held) _flushInFlight.reset();
  if (unauthorized) {
    if (_flushAgainQueue == held) _flushAgainQueue.reset();
    // The server ended the session: nothing more of this pass may run.
    co_await _writeFailure(std::make_exception_ptr(*unauthorized));
    co_return;
  }
  if (_flushAgainQueue == held) {
    _flushAgainQueue.reset();
    if (epoch == epoch_ && !offline) _start(_flushDurable(epoch_), "flush again");
  }
  _scheduleQueueRetry(held, epoch_);
  if (epoch != epoch_) co_return;
  if (syncError != syncErrorBefore || queueSignature(held->operations()) != signatureBefore) _notify();
}

void DravelController::_scheduleQueueRetry(std::shared_ptr<DurableQueue> target, std::uint64_t epoch_) {
  _queueRetryTimer.cancel();
  _queueRetryTimer = ClockTimer();
  if (!target) return;
  const auto next = target->nextRetryAt();
  if (!next) return;
  if (epoch != epoch_ || offline) return;
  const auto delay = std::max<std::int64_t>(next->toMSecsSinceEpoch() - _clock.nowMs(), kMinimumRetryDelayMs);
  _queueRetryTimer = _clock.callAfter(delay, [this, epoch_, alive = aliveToken()] {
    if (alive.expired()) return;
    _start(_flushDurable(epoch_), "queue retry");
  });
}

// ---- Notices ----

void DravelController::_pushSyncNotice(const QString& text) {
  if (!_syncNotices.contains(text)) _syncNotices << text;
}

std::optional<QString> DravelController::takeSyncNotice() {
  if (_syncNotices.isEmpty()) return std::nullopt;
  const auto text = _syncNotices.join(QLatin1Char('\n'));
  _syncNotices.clear();
  return text;
}

// ---- Guarded actions ----

QCoro::Task<Json> DravelController::performGuardedAction(QString key, QString path, Json body, QString method,
                                                         std::optional<Json> receipt) {
  const auto epoch_ = epoch;
  if (!queue || offline || refreshing || !guardedResourcesInFlight.isEmpty() || guardedActionInFlight ||
      !uncertainActions().empty())
    throw DravelException(kGuardedRefused, 409, false, false);
  auto held = queue;
  const auto alive = aliveToken();
  _beginGuarded();

  const Json sent = body;
  std::exception_ptr failure;
  Json data;
  try {
    ActionOptions options;
    options.method = method;
    options.receipt = receipt;
    auto enqueueing = held->enqueueAction(key, path, body, std::move(options));
    const QString opId = co_await std::move(enqueueing);
    auto sending = held->sendAction(opId);
    data = co_await std::move(sending);
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired()) throw DravelException(kSessionChangedMessage, kSessionChangedStatus, true);
  if (epoch != epoch_) throw DravelException(kSessionChangedMessage, kSessionChangedStatus, true);
  if (!failure) {
    _endGuarded(epoch_);
    co_return data;
  }
  auto failing = _guardedFailed(failure, sent);
  co_await std::move(failing);
  if (!alive.expired() && epoch == epoch_) _endGuarded(epoch_);
  std::rethrow_exception(failure);
}

void DravelController::_beginGuarded() {
  guardedActionInFlight = true;
  reviewRefreshDone = false;
  _reviewedNotesKeys.clear();
  workflowReviewReady = false;
  _notify();
}

QCoro::Task<> DravelController::_guardedFailed(std::exception_ptr failure, Json sent) {
  const auto refusal = dravelError(failure);
  if (!refusal) co_return;
  if (refusal->unconfirmed()) {
    syncError = kActionUnconfirmed;
  } else if (refusal->statusCode() == 401) {
    co_await _writeFailure(failure);
  } else if (refusal->statusCode() == 403) {
    std::optional<QString> groupId = json::stringIfString(sent, "groupId");
    if (!groupId)
      if (const auto cardId = json::stringIfString(sent, "cardId"))
        if (const auto* card = cards.find([&](const FlashcardItem& c) { return c.id == *cardId; }))
          groupId = card->groupId;
    if (!groupId)
      if (const auto deckId = json::stringIfString(sent, "deckId"))
        if (const auto* deck = decks.find([&](const FlashcardDeck& d) { return d.id == *deckId; }))
          groupId = deck->groupId;
    if (groupId) invalidateGroupCapability(*groupId);
  }
}

void DravelController::_endGuarded(std::uint64_t epoch_) {
  guardedActionInFlight = false;
  _notify();
  _runDeferredRefresh(epoch_);
}

std::optional<GuardedApiClient> DravelController::guardedApiClient() {
  auto api = _sharedApiClient();
  if (!api) return std::nullopt;
  return GuardedApiClient(*this, std::move(api));
}

QCoro::Task<Json> GuardedApiClient::request(QString method, QString path, std::optional<Json> body) {
  if (method == QLatin1String("GET")) {
    auto forwarded = _inner->request(method, path, body);
    co_return co_await std::move(forwarded);
  }
  if (method == QLatin1String("POST") && path == QLatin1String("/api/flashcards") && body) {
    const auto action = json::stringIfString(*body, "action").value_or(QString());
    QString target = QStringLiteral("unknown");
    for (const char* key : {"cardId", "deckId", "groupId"}) {
      if (const auto* value = json::find(*body, key)) {
        if (value->is_string()) target = QString::fromStdString(value->get<std::string>());
        break;
      }
    }
    const QString key =
        action == QLatin1String("review") ? target : QStringLiteral("flashcards:%1:%2").arg(action, target);
    auto guardedCall = _owner->performGuardedAction(key, path, *body);
    co_return co_await std::move(guardedCall);
  }
  throw DravelException(kGuardedClientRefused, 403, false, false);
}

RequestFunction GuardedApiClient::asFunction() const {
  GuardedApiClient client = *this;
  return [client](QString method, QString path, std::optional<Json> body) mutable -> QCoro::Task<Json> {
    GuardedApiClient local = client;
    auto call = local.request(std::move(method), std::move(path), std::move(body));
    co_return co_await std::move(call);
  };
}

// ---- Review questions the queue answers ----

std::vector<PendingOperation> DravelController::uncertainActions() const {
  std::vector<PendingOperation> result;
  if (!queue) return result;
  for (auto& op : queue->operations()) {
    if (op.kind != PendingKind::action || op.phase == PendingPhase::sending) continue;
    const bool drained = DurableQueue::isColumnOperation(op) || DurableQueue::isCreateOperation(op) ||
                         DurableQueue::isLifecycleOperation(op);
    if (drained && op.phase == PendingPhase::queued) continue;
    if (guardedResourcesInFlight.contains(op.resourceId)) continue;
    result.push_back(std::move(op));
  }
  return result;
}

bool DravelController::_hasReviewOperations() const {
  if (!queue) return false;
  for (const auto& op : queue->operations()) {
    if (op.phase == PendingPhase::conflict || op.phase == PendingPhase::parked) return true;
    if (op.phase == PendingPhase::denied && op.kind == PendingKind::action) return true;
  }
  return false;
}

}  // namespace dravel
