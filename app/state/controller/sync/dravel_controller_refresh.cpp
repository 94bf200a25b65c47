// Workspace refresh and the encrypted snapshot of each load.
#include <algorithm>

#include "app/data/queue/durable_queue.h"
#include "app/data/store/workspace_snapshot_codec.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"
#include "app/state/groups/group_document_tags_controller.h"

namespace dravel {

using namespace controller_detail;

// ---- Refresh ----

QCoro::Task<> DravelController::refresh() {
  if (refreshing) co_return;
  if (!pendingTaskWrites.isEmpty() || guardedActionInFlight || !guardedResourcesInFlight.isEmpty()) {
    _deferredRefresh = true;
    co_return;
  }
  const auto alive = aliveToken();
  const auto epoch_ = epoch;
  const auto revision = localRevision;
  const auto settingsRevision = _settingsRevision;
  const auto ackSequence = _ackSequence;
  const auto current = [&] { return !alive.expired() && epoch == epoch_; };
  refreshing = true;
  _confirmedTagCatalogs.clear();
  error.reset();
  if (!user) phase = DravelPhase::loading;
  _notify();

  bool signedOut = false;
  std::exception_ptr failure;
  bool fromMe = true;
  try {
    auto asking = repository->me();
    auto signedIn = co_await std::move(asking);
    if (!current()) goto end;
    fromMe = false;
    auto loading = repository->loadWorkspace();
    auto workspace = std::make_shared<const Workspace>(co_await std::move(loading));
    if (!current()) goto end;
    user = std::move(signedIn);
    // A local change landed while the load ran: its lists would undo it.
    // The follow-up refresh applies a fresh load and only then treats
    // access as reloaded.
    const bool overtaken = localRevision != revision;
    if (overtaken) {
      _deferredRefresh = true;
    } else {
      std::erase_if(_ackedColumnOps,
                    [&](const AckedColumnOp& acked) { return acked.sequence <= ackSequence; });
      const auto encoded = _apply(workspace, _settingsRevision == settingsRevision);
      _scheduleSnapshot(workspace, epoch_, encoded);
      auto capabilities = _loadCapabilities(epoch_);
      co_await std::move(capabilities);
      if (!current()) goto end;
      auto quarantine = _quarantineUnavailable();
      co_await std::move(quarantine);
      if (!current()) goto end;
      uncertainTaskWrites.clear();
      const auto operations = pendingOperations();
      const bool reviewQueued =
          std::any_of(operations.begin(), operations.end(), [](const PendingOperation& op) {
            return op.kind == PendingKind::action &&
                   json::stringIfString(op.patch, "action") == QStringLiteral("review");
          });
      if (!workspace->flashcardsError && !reviewQueued) pendingReviewCardIds.clear();
      reviewRefreshDone = true;
    }
    offline = false;
    if (!overtaken) {
      _accessChanged = false;
      if (_groupDocumentTags) {
        if (_lastWorkspace) _groupDocumentTags->updateProjection(*_lastWorkspace);
        _groupDocumentTags->reloadAll();
      }
    }
    phase = DravelPhase::ready;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && current()) {
    const auto refusal = dravelError(failure);
    const auto status = refusal ? refusal->statusCode() : std::nullopt;
    if (status == 401 || (status == 403 && fromMe)) {
      ++epoch;
      _clear();
      phase = DravelPhase::signedOut;
      error = refusal->message();
      signedOut = true;
      co_await repository->logout();
      if (alive.expired()) co_return;
    } else {
      if (refusal && !status) offline = true;
      _failure(failure);
    }
  }
end:
  if (alive.expired()) co_return;
  if (epoch == epoch_) refreshing = false;
  if (epoch == epoch_ || signedOut) _notify();
  if (epoch != epoch_) co_return;
  if (!offline) {
    _start(_flushDurable(epoch_), "refresh flush");
    _connectEvents(epoch_);
    if (phase == DravelPhase::ready) _start(loadShares(), "refresh shares");
  }
  if (_deferredRefresh) {
    _deferredRefresh = false;
    _scheduleEventRefresh(epoch_);
  }
}

void DravelController::_runDeferredRefresh(std::uint64_t epoch_) {
  if (!_deferredRefresh || epoch != epoch_ || guardedActionInFlight || !pendingTaskWrites.isEmpty() ||
      !guardedResourcesInFlight.isEmpty())
    return;
  _deferredRefresh = false;
  _scheduleEventRefresh(epoch_);
}

QCoro::Task<bool> DravelController::refreshForFocusReview() {
  const auto alive = aliveToken();
  const auto epoch_ = epoch;
  reviewRefreshDone = false;
  auto refreshing_ = refresh();
  co_await std::move(refreshing_);
  if (alive.expired()) co_return false;
  co_return epoch == epoch_&& reviewRefreshDone && !offline;
}

// ---- Snapshot ----

void DravelController::_scheduleSnapshot(std::shared_ptr<const Workspace> workspace, std::uint64_t epoch_,
                                         std::optional<Json> encoded) {
  const auto scope = _scope();
  if (!workspaceStore || !scope || epoch != epoch_ || !workspace) return;
  if (!workspace->documentsError) _snapshotDocuments = RowList<TaskDocument>::of(workspace->documents);
  const auto sequence = ++_snapshotSequence;
  _pendingSnapshot = PendingSnapshot{
      sequence, epoch_, localRevision, user->id, *scope, std::move(workspace), std::move(encoded)};
  _snapshotTimer.cancel();
  _snapshotTimer = _clock.callAfter(_snapshotDelayMs, [this, alive = aliveToken()] {
    if (alive.expired()) return;
    _snapshotTimer = ClockTimer();
    if (_pendingSnapshot) _start(_writeSnapshot(*_pendingSnapshot), "snapshot write");
  });
}

bool DravelController::_snapshotStale(const PendingSnapshot& snapshot) const {
  return epoch != snapshot.epoch || !user || user->id != snapshot.userId ||
         _snapshotSequence != snapshot.sequence;
}

QCoro::Task<> DravelController::_writeSnapshotStep(PendingSnapshot snapshot, bool& overtaken) {
  const auto alive = aliveToken();
  // A flush that finds the timer's write already on the chain writes nothing twice.
  const bool stillPending = _pendingSnapshot && _pendingSnapshot->sequence == snapshot.sequence;
  if (_snapshotStale(snapshot) || !stillPending) co_return;
  if (localRevision != snapshot.localRevision) {
    overtaken = true;
    co_return;
  }
  Json record = snapshot.encoded ? *snapshot.encoded : encodeWorkspace(*snapshot.workspace);
  if (snapshot.workspace->documentsError) {
    // A failed document load never replaces documents that loaded before.
    if (_snapshotDocuments) {
      Workspace documentsOnly;
      documentsOnly.documents = _snapshotDocuments->values();
      record["documents"] = encodeWorkspace(documentsOnly)["documents"];
      record["documentsError"] = nullptr;
    } else {
      auto reading = workspaceStore->read(snapshot.scope, QString::fromLatin1(kSnapshotRecord));
      const auto stored = co_await std::move(reading);
      if (alive.expired() || _snapshotStale(snapshot)) co_return;
      if (stored) {
        const auto* storedDocuments = json::find(*stored, "documents");
        const auto* storedError = json::find(*stored, "documentsError");
        if (storedDocuments && storedDocuments->is_array() && (!storedError || storedError->is_null())) {
          record["documents"] = *storedDocuments;
          record["documentsError"] = nullptr;
        }
      }
    }
  }
  auto store = workspaceStore;
  auto writing = store->writeAtomic(snapshot.scope, QString::fromLatin1(kSnapshotRecord), std::move(record));
  co_await std::move(writing);
  if (alive.expired()) co_return;
  if (_pendingSnapshot && _pendingSnapshot->sequence == snapshot.sequence) _pendingSnapshot.reset();
}

QCoro::Task<> DravelController::_writeSnapshot(PendingSnapshot snapshot) {
  if (!workspaceStore) co_return;
  const auto alive = aliveToken();
  bool overtaken = false;
  std::exception_ptr failure;
  try {
    auto step = [this, snapshot, &overtaken] { return _writeSnapshotStep(snapshot, overtaken); };
    auto running = _snapshotChain.run(std::move(step));
    co_await std::move(running);
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired()) co_return;
  const bool current = epoch == snapshot.epoch;
  if (overtaken) {
    if (_pendingSnapshot && _pendingSnapshot->sequence == snapshot.sequence) _pendingSnapshot.reset();
    if (current) _scheduleEventRefresh(snapshot.epoch);
    co_return;
  }
  if (!failure) {
    if (current && _storeError == kSnapshotWriteFailed) _storeError.reset();
    co_return;
  }
  if (current) {
    _storeError = kSnapshotWriteFailed;
    syncError = kSnapshotWriteFailed;
    _notify();
  }
}

QCoro::Task<> DravelController::flushSnapshot() {
  _snapshotTimer.cancel();
  _snapshotTimer = ClockTimer();
  if (_pendingSnapshot) {
    auto writing = _writeSnapshot(*_pendingSnapshot);
    co_await std::move(writing);
  }
  auto waiting = _snapshotChain.run([]() -> QCoro::Task<> { co_return; });
  co_await std::move(waiting);
}

// ---- Quarantine ----

QCoro::Task<> DravelController::_quarantineUnavailable() {
  if (!queue) co_return;
  auto held = queue;
  QSet<QString> taskIds;
  for (const auto& task : tasks)
    if (!_capabilitiesLoaded || _taskCapabilities.contains(task.id)) taskIds.insert(task.id);
  std::optional<QSet<QString>> documentIds;
  if (!documentsError) {
    documentIds.emplace();
    for (const auto& document : documents)
      if (!_capabilitiesLoaded || _documentCapabilities.contains(document.id))
        documentIds->insert(document.id);
  }
  auto quarantining = held->quarantineUnavailable(std::move(taskIds), std::move(documentIds));
  co_await std::move(quarantining);
}

}  // namespace dravel
