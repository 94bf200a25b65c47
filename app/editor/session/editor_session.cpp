#include "app/editor/session/editor_session.h"

#include <QCoreApplication>
#include <exception>

#include "app/platform/time_limit.h"
#include "app/state/controller/dravel_controller_waits.h"

namespace dravel {

namespace {

const QString kSessionChanged = QStringLiteral("La sesión cambió.");
const QString kDraftPending = QStringLiteral("El borrador sigue pendiente en memoria.");
const QString kQuarantineNotSaved = QStringLiteral("No se guardó el borrador privado.");

QString failureText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromStdString(e.what());
  } catch (...) {
    return kQuarantineNotSaved;
  }
}

}  // namespace

EditorSession::EditorSession(QString resourceId, std::int64_t epoch, std::int64_t contentRevision,
                             const QString& html, Hooks hooks, Clock& clock, QObject* parent)
    : QObject(parent), _state(std::make_shared<State>()) {
  _state->resourceId = std::move(resourceId);
  _state->epoch = epoch;
  _state->contentRevision = contentRevision;
  _state->hooks = std::move(hooks);
  _state->clock = &clock;
  _state->initialHtml = html;
  _state->html = html;
  _state->owner = this;
  // The persist step holds copies of what it needs, so a drain that runs on
  // after the session is gone still writes under the same rules.
  _state->journal = std::make_unique<EditorDraftJournal>(
      [resourceId = _state->resourceId, epoch, contentRevision, hooks = _state->hooks](QString text) {
        return persistStep(resourceId, epoch, contentRevision, hooks, std::move(text));
      });
  connect(_state->journal.get(), &EditorDraftJournal::changed, this, &EditorSession::onJournalChanged);
}

EditorSession::~EditorSession() {
  if (!_state->disposed) dispose();
}

bool EditorSession::State::hasUnpersisted() const {
  return hostDirty || journal->hasPending() || pendingQuarantineWrites > 0 || (incompatible && !quarantined);
}

bool EditorSession::State::compatibleSettled() const {
  return !incompatible && !journal->hasPending() && !journal->error();
}

void EditorSession::State::notify() {
  if (disposed) return;
  if (owner) emit owner->changed();
  // A watcher may remove itself (and others) while it runs.
  const auto snapshot = watchers;
  for (const auto& [id, watcher] : snapshot) watcher(false);
}

bool EditorSession::hasUnpersisted() const { return _state->hasUnpersisted(); }

std::optional<QString> EditorSession::localError() const {
  if (_state->journal->error()) return _state->journal->error();
  if (_state->incompatible) return _state->quarantineError;
  return std::nullopt;
}

QCoro::Task<> EditorSession::persistStep(QString resourceId, std::int64_t epoch, std::int64_t revision,
                                         Hooks hooks, QString html) {
  if (!hooks.isCurrent(epoch)) throw EditorStateError(kSessionChanged);
  const bool accepted = co_await hooks.persist(resourceId, html, revision);
  if (!accepted) throw EditorStateError(kDraftPending);
  if (!hooks.isCurrent(epoch)) throw EditorStateError(kSessionChanged);
}

void EditorSession::capture(const QString& html) {
  if (_state->disposed || !_state->current()) return;
  _state->html = html;
  _state->incompatible = false;
  _state->quarantined = false;
  ++_state->captures;
  _state->journal->capture(html);
  _state->notify();
}

void EditorSession::captureIncompatible(const QString& html) {
  if (_state->disposed || !_state->current()) return;
  _state->html = html;
  _state->incompatible = true;
  _state->quarantined = false;
  ++_state->captures;
  queueQuarantineWrite(_state, html, _state->captures);
  _state->notify();
}

void EditorSession::queueQuarantineWrite(const std::shared_ptr<State>& state, const QString& html, int capture) {
  ++state->pendingQuarantineWrites;
  (void)quarantineWrite(state, html, capture);
}

QCoro::Task<> EditorSession::quarantineWrite(std::shared_ptr<State> state, QString html, int capture) {
  auto turn = co_await state->chain.turn();
  std::exception_ptr failure;
  try {
    if (!state->current()) throw EditorStateError(kSessionChanged);
    const auto version = co_await state->hooks.saveQuarantine(html);
    if (!version || !state->current()) throw EditorStateError(kQuarantineNotSaved);
    state->quarantineVersion = *version;
    // A slow write of older content never marks newer content.
    if (state->captures == capture && state->incompatible) {
      state->quarantined = true;
      state->quarantineError.reset();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && state->captures == capture && state->incompatible) state->quarantineError = failureText(failure);
  --state->pendingQuarantineWrites;
  state->notify();
  if (state->compatibleSettled()) attemptRemoval(state);
}

void EditorSession::onJournalChanged() {
  _state->notify();
  if (_state->compatibleSettled()) attemptRemoval(_state);
}

void EditorSession::attemptRemoval(const std::shared_ptr<State>& state) {
  if (state->discarding || !state->quarantineVersion) return;
  state->discarding = true;
  (void)removal(state);
}

QCoro::Task<> EditorSession::removal(std::shared_ptr<State> state) {
  auto turn = co_await state->chain.turn();
  try {
    const auto version = state->quarantineVersion;
    if (version && state->compatibleSettled() && state->current()) {
      const bool removed = co_await state->hooks.discardQuarantine(*version);
      if (removed && state->quarantineVersion == version) state->quarantineVersion.reset();
    }
  } catch (...) {
    // The draft stays on the device; the next settled persist tries again.
  }
  state->discarding = false;
  state->notify();
}

void EditorSession::restoreQuarantine(const QString& html, std::int64_t version) {
  if (_state->disposed || !_state->current()) return;
  _state->html = html;
  _state->incompatible = true;
  _state->quarantined = true;
  _state->quarantineVersion = version;
  ++_state->captures;
  _state->notify();
}

void EditorSession::markHostDirty(bool dirty) {
  if (_state->disposed || dirty == _state->hostDirty) return;
  _state->hostDirty = dirty;
  _state->notify();
}

void EditorSession::attachHostFlush(HostFlush flush) { _state->hostFlush = std::move(flush); }

QCoro::Task<bool> EditorSession::flush() { return flushState(_state); }

QCoro::Task<bool> EditorSession::flushState(std::shared_ptr<State> state) {
  if (state->disposed) co_return !state->hasUnpersisted();
  if (state->hostFlush) {
    auto hostFlush = state->hostFlush;
    auto asBool = [](HostFlush run) -> QCoro::Task<bool> {
      co_await run();
      co_return true;
    };
    try {
      (void)co_await timeLimited(*state->clock, kHostFlushLimitMs, asBool(std::move(hostFlush)));
    } catch (...) {
      // A failed page flush is no reason to stop waiting for the writes.
    }
  }
  if (!state->hasUnpersisted()) co_return true;

  auto settled = std::make_shared<controller_detail::Completion<bool>>();
  const auto id = state->nextWatcher++;
  std::weak_ptr<State> weak = state;
  state->watchers.emplace_back(id, [weak, settled](bool disposed) {
    auto s = weak.lock();
    if (disposed) settled->complete(s && !s->hasUnpersisted());
    else if (s && !s->hasUnpersisted()) settled->complete(true);
  });
  ClockTimer timer = state->clock->callAfter(kPersistLimitMs, [weak, settled] {
    auto s = weak.lock();
    settled->complete(s && !s->hasUnpersisted());
  });
  const bool result = co_await controller_detail::Completion<bool>::Awaiter{settled.get()};
  timer.cancel();
  std::erase_if(state->watchers, [id](const auto& entry) { return entry.first == id; });
  co_return result;
}

QCoro::Task<> EditorSession::retry() {
  auto state = _state;
  if (state->journal->hasPending()) co_await state->journal->drain();
  if (state->incompatible && !state->quarantined && state->pendingQuarantineWrites == 0) {
    queueQuarantineWrite(state, state->html, state->captures);
    // Waits for the whole chain, the write just queued included.
    auto turn = co_await state->chain.turn();
  }
}

QCoro::Task<bool> EditorSession::discardRecoveredQuarantine() {
  auto state = _state;
  const int capture = state->captures;
  if (!state->quarantineVersion || state->hasUnpersisted() || !state->current()) co_return false;
  bool removed = false;
  try {
    removed = co_await state->hooks.discardQuarantine(*state->quarantineVersion);
  } catch (...) {
    co_return false;
  }
  if (!removed || state->captures != capture || !state->current()) co_return false;
  state->quarantineVersion.reset();
  state->incompatible = false;
  state->quarantined = false;
  state->html = state->initialHtml;
  state->notify();
  co_return true;
}

void EditorSession::dispose() {
  if (_state->disposed) return;
  _state->disposed = true;
  disconnect(_state->journal.get(), nullptr, this, nullptr);
  _state->journal->dispose();
  // Nothing notifies a waiting flush any more: it is answered on the next
  // turn, once whatever is tearing the session down has finished.
  auto watchers = std::exchange(_state->watchers, {});
  if (watchers.empty()) return;
  auto answer = [watchers = std::move(watchers)] {
    for (const auto& [id, watcher] : watchers) watcher(true);
  };
  if (auto* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, std::move(answer), Qt::QueuedConnection);
  else
    answer();
}

}  // namespace dravel
