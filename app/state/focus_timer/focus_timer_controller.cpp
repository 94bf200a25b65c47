#include "app/state/focus_timer/focus_timer_controller.h"

#include <cmath>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/data/demo/fixture_focus_api.h"
#include "app/data/store/memory_workspace_store.h"
#include "app/data/write_drafts.h"
#include "app/models/base/errors.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/focus_timer/focus_time_support.h"

namespace dravel {

namespace {

// The demo's focus queue of one main controller, made for one session key
// and gone with the controller it belongs to.
class DemoFocusQueue final : public QObject {
 public:
  using QObject::QObject;

  [[nodiscard]] static DemoFocusQueue& of(DravelController& controller) {
    auto* found = controller.findChild<DemoFocusQueue*>(QString(), Qt::FindDirectChildrenOnly);
    return found ? *found : *new DemoFocusQueue(&controller);
  }

  QString sessionKey;
  std::shared_ptr<DurableQueue> queue;
  bool restored = false;
  // Used when the controller has no store of its own; kept across sessions.
  std::shared_ptr<MemoryWorkspaceStore> memoryStore;
  SerialChain restoring;
};

}  // namespace

FocusSession defaultFocusSession() {
  FocusSession session;
  session.remainingMs = kFocusWorkMs;
  return session;
}

FocusTimerController::FocusTimerController(DravelController& controller, QString groupId_, QObject* parent)
    : QObject(parent), groupId(std::move(groupId_)), sessionKey(controller.sessionKey()), _controller(&controller) {
  _listener = connect(&controller, &DravelController::changed, this, &FocusTimerController::_workspaceChanged);
}

FocusTimerController::~FocusTimerController() { disconnect(_listener); }

std::int64_t FocusTimerController::clock() const {
  return _controller ? _controller->_clock.nowMs() : SystemClock::instance().nowMs();
}

bool FocusTimerController::_current() const {
  return !disposed && _controller && _controller->user && _controller->sessionKey() == sessionKey;
}

bool FocusTimerController::_visible() const {
  return _current() && _controller->groups.find([&](const TaskGroup& g) { return g.id == groupId; });
}

bool FocusTimerController::_demo() const { return _controller && _controller->_demoMode(); }

void FocusTimerController::_notify() {
  if (_visible()) emit changed();
}

std::optional<TaskItem> FocusTimerController::_groupTask(const QString& taskId) const {
  if (!_visible() || taskId.isEmpty()) return std::nullopt;
  const auto* task =
      _controller->tasks.find([&](const TaskItem& t) { return t.id == taskId && t.groupId == groupId; });
  if (!task) return std::nullopt;
  return *task;
}

bool FocusTimerController::_canEdit(const TaskItem& task) const {
  return _controller && _controller->canEditTask(task);
}

FocusSession FocusTimerController::_advanced(std::int64_t nowMs) const {
  return advanceFocusSession(session, nowMs).value_or(session);
}

FocusSession FocusTimerController::_storedOrDefault() const {
  if (!queue) return defaultFocusSession();
  try {
    return queue->focusSession(groupId).value_or(defaultFocusSession());
  } catch (const std::exception&) {
    return defaultFocusSession();
  }
}

std::optional<TaskItem> FocusTimerController::selectedTask() const { return _groupTask(session.taskId); }

bool FocusTimerController::_validBase(const std::optional<Json>& value) {
  if (!value || value->is_null()) return true;
  if (!value->is_number()) return false;
  const double number = value->get<double>();
  return std::isfinite(number) && number >= 0;
}

bool FocusTimerController::invalidTaskTotal() const {
  const auto task = selectedTask();
  return task && !_validBase(task->timerElapsed);
}

// ---- Session ----

QCoro::Task<> FocusTimerController::load() {
  if (!_visible() || loading) co_return;
  QPointer<FocusTimerController> self(this);
  _reloadOnReturn = false;
  loading = true;
  error.reset();
  _notify();
  try {
    auto resolving = _resolveQueue();
    std::shared_ptr<DurableQueue> found = co_await std::move(resolving);
    if (!self) co_return;
    if (_visible()) {
      if (!found) {
        error = kFocusNoStorageText;
      } else {
        queue = found;
        const FocusSession stored = queue->focusSession(groupId).value_or(defaultFocusSession());
        session = advanceFocusSession(stored, clock()).value_or(stored);
        dirty = false;
      }
    }
  } catch (const std::exception&) {
    if (!self) co_return;
    if (_visible()) error = kFocusRestoreFailedText;
  }
  loading = false;
  if (!_visible()) co_return;
  _notify();
  const auto pending = _pendingOperation();
  if (pending && pending->phase == PendingPhase::queued && _controller->focusTimeRegistrationAvailable() &&
      !_controller->offline) {
    startFocusTask(_dispatchQueued(), "focus time dispatch");
  }
}

void FocusTimerController::tick() {
  if (!_visible() || loading || saving || _pendingOperation()) return;
  const auto next = advanceFocusSession(session, clock());
  if (!next || *next == session) return;
  const bool edge = next->phase != session.phase || next->running != session.running;
  session = *next;
  dirty = true;
  _notify();
  if (edge) startFocusTask(discardResult(flush()), "focus session flush");
}

QCoro::Task<bool> FocusTimerController::flush() { return _save(_advanced(clock())); }

QCoro::Task<bool> FocusTimerController::toggle() {
  const std::int64_t now = clock();
  const bool wasRunning = session.running;
  const FocusSession candidate = _advanced(now).copy({.lastTickMs = now, .running = !wasRunning});
  return _save(candidate);
}

QCoro::Task<bool> FocusTimerController::reset(bool force) {
  if (session.workMs >= 1 && !force) return falseTask();
  FocusSession fresh = defaultFocusSession();
  fresh.mode = session.mode;
  fresh.taskId = session.taskId;
  fresh.version = session.version;
  return _save(fresh);
}

QCoro::Task<bool> FocusTimerController::setMode(QString mode) {
  const bool known = mode == QLatin1String(kFocusModeFree) || mode == QLatin1String(kFocusModePomodoro);
  if (!known || session.running || session.workMs >= 1) return falseTask();
  FocusSession fresh = defaultFocusSession();
  fresh.mode = mode;
  fresh.taskId = session.taskId;
  fresh.version = session.version;
  return _save(fresh);
}

QCoro::Task<bool> FocusTimerController::setTask(QString taskId) {
  if (session.running) return falseTask();
  const auto current = selectedTask();
  const bool usable = current && _canEdit(*current);
  if (session.workMs >= 1 && usable) return falseTask();
  if (taskId.isEmpty()) return _save(session.copy({.taskId = QString()}));
  const auto task = _groupTask(taskId);
  if (!task || !_canEdit(*task)) return falseTask();
  return _save(session.copy({.taskId = taskId}));
}

QCoro::Task<bool> FocusTimerController::_save(FocusSession candidate) {
  if (!_visible() || loading || saving || _pendingOperation() || !queue) co_return false;
  QPointer<FocusTimerController> self(this);
  const std::int64_t expected = session.version;
  session = candidate.copy({.version = expected});
  dirty = true;
  saving = true;
  error.reset();
  _notify();
  auto held = queue;
  std::optional<FocusSession> stored;
  try {
    auto saving_ = held->saveFocusSession(groupId, session, expected);
    stored = co_await std::move(saving_);
  } catch (const std::exception&) {
    stored.reset();
  }
  if (!self) co_return false;
  if (!_visible()) {
    saving = false;
    co_return false;
  }
  saving = false;
  if (stored) {
    session = *stored;
    dirty = false;
    saveFailed = false;
    _notify();
    co_return true;
  }
  saveFailed = true;
  error = kFocusSaveFailedText;
  _notify();
  co_return false;
}

void FocusTimerController::_workspaceChanged() {
  if (_visible()) {
    // The group came back after it had left the list: the session in memory
    // is the default one, so the stored session is read again.
    if (_reloadOnReturn && !loading) startFocusTask(load(), "focus session reload");
    return;
  }
  if (_current()) _reloadOnReturn = true;
  session = defaultFocusSession();
  reviewed = false;
  reviewedElapsed.reset();
  if (!disposed) emit changed();
}

void FocusTimerController::dispose() {
  disposed = true;
  disconnect(_listener);
}

// ---- Booking ----

std::optional<PendingOperation> FocusTimerController::_pendingOperation() const {
  if (!_visible() || !queue) return std::nullopt;
  return queue->focusTimeForGroup(groupId);
}

std::optional<PendingOperation> FocusTimerController::pendingOperation() const {
  auto op = _pendingOperation();
  if (!op) return std::nullopt;
  const auto task = _groupTask(focusTaskIdOf(*op));
  if (!task || !_canEdit(*task)) return std::nullopt;
  return op;
}

bool FocusTimerController::canRegister() const {
  if (!_visible() || loading || saving || saveFailed || _controller->offline) return false;
  if (!_demo() && !_controller->focusTimeRegistrationAvailable()) return false;
  if (_pendingOperation() || session.workMs <= 0) return false;
  const auto task = selectedTask();
  if (!task || !_canEdit(*task) || !_validBase(task->timerElapsed) || !queue) return false;
  for (const auto& row : *queue->operationList()) {
    if (row->resourceId == task->id || focusTaskIdOf(*row) == task->id) return false;
  }
  return true;
}

QCoro::Task<bool> FocusTimerController::registerTime() {
  if (!_visible()) co_return false;
  QPointer<FocusTimerController> self(this);
  if (dirty) {
    auto flushing = flush();
    const bool flushed = co_await std::move(flushing);
    if (!self || !flushed) co_return false;
  }
  if (!canRegister()) {
    error = invalidTaskTotal() ? kFocusInvalidTotalText : kFocusCannotRegisterText;
    _notify();
    co_return false;
  }
  const TaskItem task = *selectedTask();
  const FocusSession advanced = _advanced(clock());
  const std::int64_t delta = advanced.workMs;
  if (delta <= 0) co_return false;
  saving = true;
  error.reset();
  reviewed = false;
  _notify();
  auto held = queue;
  QPointer<DravelController> owner = _controller;
  try {
    const Json observed = task.timerElapsed.value_or(Json());
    auto enqueueing =
        held->enqueueFocusTime(groupId, task.id, task.userId, observed, advanced, owner->usesWebFocusTime());
    const QString opId = co_await std::move(enqueueing);
    if (!self) co_return false;
    if (!_visible()) {
      saving = false;
      co_return false;
    }
    session = _storedOrDefault();
    dirty = false;
    saveFailed = false;
    owner->markFocusActionPending();
    if (_demo()) {
      auto demo = _registerDemo(opId, task, delta);
      const bool booked = co_await std::move(demo);
      co_return booked;
    }
    auto dispatching = _dispatchQueued();
    co_await std::move(dispatching);
    if (!self) co_return false;
    saving = false;
    _notify();
    co_return _visible();
  } catch (const std::exception&) {
    if (!self) co_return false;
    if (_visible()) error = kFocusRegisterFailedText;
    saving = false;
    _notify();
    co_return false;
  }
}

QCoro::Task<bool> FocusTimerController::_registerDemo(QString opId, TaskItem task, std::int64_t delta) {
  QPointer<FocusTimerController> self(this);
  QPointer<DravelController> owner = _controller;
  auto fixture = std::dynamic_pointer_cast<FixtureDravelRepository>(owner->repository);
  if (!fixture) throw std::runtime_error(kFocusInvalidAnswerText.toStdString());
  auto api = std::make_shared<FixtureFocusApi>(fixture);
  const Json present = task.timerElapsed.value_or(Json());
  const Json total = focusTotal(present, delta);
  Json body = Json::object();
  body["timerElapsed"] = total;
  body["expectedFields"] = Json{{"timerElapsed", present}};
  auto sending = api->request(QStringLiteral("PUT"), QStringLiteral("/api/tasks/") + encodePathComponent(task.id),
                              std::move(body));
  const Json answer = co_await std::move(sending);
  if (!self) co_return false;
  const bool valid = answer.is_object() && json::stringIfString(answer, "id") == task.id &&
                     json::stringIfString(answer, "userId") == task.userId &&
                     sameNumber(answer.value("timerElapsed", Json()), total);
  if (!valid) throw std::runtime_error(kFocusInvalidAnswerText.toStdString());
  auto held = queue;
  auto confirming = held->confirmDemoFocusTime(opId);
  co_await std::move(confirming);
  if (!self) co_return false;
  if (!_visible()) {
    saving = false;
    co_return false;
  }
  auto refreshing = owner->refresh();
  co_await std::move(refreshing);
  if (!self) co_return false;
  saving = false;
  _notify();
  co_return _visible();
}

QCoro::Task<> FocusTimerController::_dispatchQueued() {
  const auto op = _pendingOperation();
  if (!_visible() || !op || op->phase != PendingPhase::queued || _controller->offline ||
      !_controller->focusTimeRegistrationAvailable()) {
    co_return;
  }
  const QString taskId = focusTaskIdOf(*op);
  const auto editable = [this, taskId] {
    const auto task = _groupTask(taskId);
    return task && _canEdit(*task);
  };
  if (!editable()) co_return;
  QPointer<FocusTimerController> self(this);
  QPointer<DravelController> owner = _controller;
  const bool ownSaving = !saving;
  if (ownSaving) {
    saving = true;
    _notify();
  }
  auto held = queue;
  std::exception_ptr failure;
  try {
    auto upgrading = held->upgradeQueuedFocusTime(op->id, owner->usesWebFocusTime());
    co_await std::move(upgrading);
    if (!self) co_return;
    if (_visible() && owner->focusTimeRegistrationAvailable() && !owner->offline && editable()) {
      auto sending = held->sendAction(op->id);
      co_await std::move(sending);
      if (!self) co_return;
      if (_visible()) {
        error.reset();
        auto refreshing = owner->refresh();
        co_await std::move(refreshing);
        if (!self) co_return;
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure && _visible()) {
    const auto status = focusFailureStatus(failure);
    _withdrawAccess(failure, taskId);
    error = status == 409 ? kFocusNeedsReviewText : kFocusPendingReviewText;
  }
  if (ownSaving) {
    saving = false;
    _notify();
  } else if (failure) {
    _notify();
  }
}

void FocusTimerController::_withdrawAccess(const std::exception_ptr& failure, const QString& taskId) {
  const auto status = focusFailureStatus(failure);
  if (_controller && (status == 403 || status == 404)) _controller->invalidateFocusTaskAccess(taskId, status == 404);
}

// ---- Review and return ----

bool FocusTimerController::reviewReady() const {
  return reviewed && _controller && reviewEventCount == _controller->taskEventCount &&
         reviewRevision == _controller->localRevision && !_controller->refreshing;
}

QCoro::Task<bool> FocusTimerController::review() {
  const auto op = pendingOperation();
  if (!op || !_visible() || saving || _controller->offline) co_return false;
  QPointer<FocusTimerController> self(this);
  QPointer<DravelController> owner = _controller;
  const QString opId = op->id;
  const QString taskId = focusTaskIdOf(*op);
  auto checking = owner->refreshForFocusReview();
  const bool fresh = co_await std::move(checking);
  if (!self || !fresh) co_return false;
  const auto sameBooking = [this, opId] {
    const auto now = pendingOperation();
    return now && now->id == opId;
  };
  if (!_visible() || !sameBooking() || owner->offline) co_return false;
  const auto task = _groupTask(taskId);
  if (!task || !_canEdit(*task)) co_return false;
  const std::uint64_t events = owner->taskEventCount;
  const std::uint64_t revision = owner->localRevision;
  const auto unchanged = [&] {
    return _visible() && sameBooking() && owner->taskEventCount == events && owner->localRevision == revision;
  };
  auto held = queue;
  try {
    Json row;
    if (auto api = owner->guardedApiClient()) {
      auto reading = api->request(QStringLiteral("GET"), QStringLiteral("/api/tasks/") + encodePathComponent(taskId));
      row = co_await std::move(reading);
      if (!self) co_return false;
    } else {
      row = Json{{"id", task->id.toStdString()},
                 {"userId", task->userId.toStdString()},
                 {"timerElapsed", task->timerElapsed.value_or(Json())}};
    }
    if (!unchanged() || !row.is_object() || json::stringIfString(row, "id") != task->id ||
        json::stringIfString(row, "userId") != task->userId) {
      co_return false;
    }
    const std::optional<Json> elapsed = row.contains("timerElapsed") ? std::optional<Json>(row["timerElapsed"])
                                                                     : std::nullopt;
    if (!_validBase(elapsed)) co_return false;
    const auto current = _pendingOperation();
    QString status;
    if (current->phase == PendingPhase::queued) {
      status = kFocusStatusUnsent;
    } else if (focusProtocolOf(*current) == 1 && owner->focusTimeRegistrationAvailable()) {
      auto inspected = inspectFocusReceiptOrMissing(held, opId);
      const std::optional<Json> receipt = co_await std::move(inspected);
      if (!self) co_return false;
      status = receipt ? json::stringIfString(*receipt, "status").value_or(QString()) : kFocusStatusMissing;
      if (status == kFocusStatusApplied) {
        if (!unchanged()) co_return false;
        auto acknowledging = held->acknowledgeFocusReceipt(opId, *receipt);
        co_await std::move(acknowledging);
        if (!self || !_visible()) co_return false;
        session = _storedOrDefault();
        reviewStatus = kFocusStatusApplied;
        reviewed = false;
        auto refreshing = owner->refresh();
        co_await std::move(refreshing);
        if (!self) co_return false;
        _notify();
        co_return true;
      }
    } else {
      error = kFocusManualReviewText;
      _notify();
      co_return false;
    }
    const bool known = status == kFocusStatusUnsent || status == kFocusStatusPrepared || status == kFocusStatusCancelled || status == kFocusStatusMissing;
    if (!known || !unchanged()) co_return false;
    reviewedElapsed = elapsed && elapsed->is_number() ? std::optional<double>(elapsed->get<double>()) : std::nullopt;
    reviewStatus = status;
    reviewEventCount = events;
    reviewRevision = revision;
    reviewed = true;
    _notify();
    co_return true;
  } catch (...) {
    const auto failure = std::current_exception();
    if (!self) co_return false;
    if (_visible()) {
      _withdrawAccess(failure, taskId);
      error = kFocusReviewFailedText;
      _notify();
    }
    co_return false;
  }
}

QCoro::Task<bool> FocusTimerController::resolve() {
  const auto op = pendingOperation();
  if (!_visible() || !reviewReady() || !op || saving) co_return false;
  const auto task = selectedTask();
  if (!task || !_canEdit(*task)) co_return false;
  QPointer<FocusTimerController> self(this);
  QPointer<DravelController> owner = _controller;
  saving = true;
  _notify();
  if (op->phase != PendingPhase::queued && !owner->focusTimeRegistrationAvailable()) {
    saving = false;
    _notify();
    co_return false;
  }
  auto held = queue;
  try {
    auto cancelling = held->cancelFocusTime(op->id);
    const bool cancelled = co_await std::move(cancelling);
    if (!self) co_return false;
    if (!_visible()) {
      saving = false;
      co_return false;
    }
    session = _storedOrDefault();
    reviewed = false;
    reviewedElapsed.reset();
    reviewStatus = cancelled ? kFocusStatusCancelled : kFocusStatusApplied;
    if (!cancelled) {
      error = kFocusAlreadyBookedText;
      auto refreshing = owner->refresh();
      co_await std::move(refreshing);
      if (!self) co_return false;
    }
    saving = false;
    _notify();
    co_return true;
  } catch (...) {
    const auto failure = std::current_exception();
    if (!self) co_return false;
    if (_visible()) {
      _withdrawAccess(failure, focusTaskIdOf(*op));
      error = kFocusDecisionFailedText;
    }
    saving = false;
    _notify();
    co_return false;
  }
}

// ---- The queue ----

QCoro::Task<std::shared_ptr<DurableQueue>> FocusTimerController::_resolveQueue() {
  QPointer<DravelController> owner = _controller;
  if (!owner) co_return std::shared_ptr<DurableQueue>();
  if (owner->queue) {
    // A copy: co_return moves from what it is given.
    std::shared_ptr<DurableQueue> shared = owner->queue;
    co_return shared;
  }
  if (!_demo() || !owner->user) co_return std::shared_ptr<DurableQueue>();
  DemoFocusQueue& demo = DemoFocusQueue::of(*owner);
  if (demo.sessionKey != sessionKey || !demo.queue) {
    std::shared_ptr<WorkspaceStore> store = owner->workspaceStore;
    if (!store) {
      if (!demo.memoryStore) demo.memoryStore = std::make_shared<MemoryWorkspaceStore>();
      store = demo.memoryStore;
    }
    const WorkspaceScope scope{owner->workspaceOrigin.value_or(QUrl(QString::fromLatin1(kFocusDemoOrigin))),
                               owner->user->id};
    auto api = std::make_shared<FixtureFocusApi>(std::dynamic_pointer_cast<FixtureDravelRepository>(owner->repository));
    const QString key = sessionKey;
    auto isCurrent = [owner, key] { return owner && owner->user && owner->sessionKey() == key; };
    DurableQueueOptions options;
    options.synthetic = true;
    options.clock = owner->_clock;
    demo.queue = std::make_shared<DurableQueue>(std::move(api), std::move(isCurrent), scope, std::move(store),
                                                std::move(options));
    demo.sessionKey = key;
    demo.restored = false;
  }
  QPointer<DemoFocusQueue> holder(&demo);
  auto made = demo.queue;
  auto turn = co_await demo.restoring.turn();
  if (!holder) co_return std::shared_ptr<DurableQueue>();
  if (holder->queue == made && !holder->restored) {
    auto restoring = made->restore();
    co_await std::move(restoring);
    if (holder && holder->queue == made) holder->restored = true;
  }
  co_return made;
}

}  // namespace dravel
