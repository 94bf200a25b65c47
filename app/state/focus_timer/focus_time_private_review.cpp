#include "app/state/focus_timer/focus_time_private_review.h"

#include "app/data/queue/durable_queue.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/focus_timer/focus_time_support.h"
#include "app/state/focus_timer/focus_timer_controller.h"

namespace dravel {

FocusTimePrivateReview::FocusTimePrivateReview(DravelController& controller, QString focusGroupId_,
                                               QObject* parent)
    : QObject(parent),
      focusGroupId(std::move(focusGroupId_)),
      sessionKey(controller.sessionKey()),
      _controller(&controller) {
  _listener =
      connect(&controller, &DravelController::changed, this, &FocusTimePrivateReview::_workspaceChanged);
}

FocusTimePrivateReview::~FocusTimePrivateReview() { disconnect(_listener); }

bool FocusTimePrivateReview::_current() const {
  return !disposed && _controller && _controller->user && _controller->sessionKey() == sessionKey;
}

std::optional<PendingOperation> FocusTimePrivateReview::_operation() const {
  if (!_current() || !_controller->queue) return std::nullopt;
  return _controller->queue->focusTimeForGroup(focusGroupId);
}

std::optional<QString> FocusTimePrivateReview::operationId() const {
  const auto op = _operation();
  if (!op) return std::nullopt;
  return op->id;
}

std::optional<std::int64_t> FocusTimePrivateReview::durationMs() const {
  const auto op = _operation();
  if (!op) return std::nullopt;
  return focusDeltaOf(*op);
}

bool FocusTimePrivateReview::reviewReady() const {
  return _current() && reviewed && _operation() && _controller->reviewRefreshDone && !_controller->refreshing;
}

void FocusTimePrivateReview::_notify() {
  if (_current()) emit changed();
}

void FocusTimePrivateReview::_workspaceChanged() {
  if (!_current()) {
    reviewed = false;
    reviewStatus.reset();
    error.reset();
  }
  if (!disposed) emit changed();
}

void FocusTimePrivateReview::dispose() {
  disposed = true;
  disconnect(_listener);
}

QCoro::Task<> FocusTimePrivateReview::load() {
  if (!_current()) co_return;
  loading = true;
  error.reset();
  _notify();
  if (!_controller->queue) error = kPrivateReviewNoQueueText;
  loading = false;
  _notify();
}

QCoro::Task<bool> FocusTimePrivateReview::review() {
  const auto op = _operation();
  if (!_current() || !op || busy || loading || _controller->offline || op->phase == PendingPhase::sending) {
    co_return false;
  }
  QPointer<FocusTimePrivateReview> self(this);
  QPointer<DravelController> owner = _controller;
  const QString opId = op->id;
  loading = true;
  error.reset();
  reviewed = false;
  _notify();
  const auto finish = [this](bool result) {
    loading = false;
    _notify();
    return result;
  };
  const auto sameBooking = [this, opId] {
    const auto now = _operation();
    return now && now->id == opId;
  };
  auto held = owner->queue;
  try {
    auto checking = owner->refreshForFocusReview();
    const bool fresh = co_await std::move(checking);
    if (!self) co_return false;
    if (!fresh || !_current()) co_return finish(false);
    const auto current = _operation();
    if (!current || current->id != opId || current->phase == PendingPhase::sending) co_return finish(false);
    if (current->phase == PendingPhase::queued) {
      reviewStatus = kFocusStatusUnsent;
      reviewed = true;
      co_return finish(true);
    }
    if (focusProtocolOf(*current) != 1 || !owner->focusTimeRegistrationAvailable()) {
      error = kFocusManualReviewText;
      co_return finish(false);
    }
    held = owner->queue;
    auto inspecting = inspectFocusReceiptOrMissing(held, opId);
    const std::optional<Json> receipt = co_await std::move(inspecting);
    if (!self) co_return false;
    if (!_current() || !sameBooking()) co_return finish(false);
    reviewStatus = receipt ? json::stringIfString(*receipt, "status").value_or(QString()) : kFocusStatusMissing;
    if (reviewStatus == kFocusStatusApplied) {
      auto acknowledging = held->acknowledgeFocusReceipt(opId, *receipt);
      co_await std::move(acknowledging);
      if (!self) co_return false;
      if (_current()) owner->_notify();
      co_return finish(true);
    }
    if (_current() && sameBooking() && owner->reviewRefreshDone) {
      reviewed = true;
      co_return finish(true);
    }
    co_return finish(false);
  } catch (const std::exception&) {
    if (!self) co_return false;
    if (_current()) error = kPrivateReviewReceiptFailedText;
    co_return finish(false);
  }
}

QCoro::Task<bool> FocusTimePrivateReview::returnWork() {
  const auto op = _operation();
  if (!reviewReady() || !op || busy || _controller->offline) co_return false;
  if (op->phase != PendingPhase::queued && !_controller->focusTimeRegistrationAvailable()) co_return false;
  QPointer<FocusTimePrivateReview> self(this);
  QPointer<DravelController> owner = _controller;
  busy = true;
  error.reset();
  _notify();
  const auto finish = [this](bool result) {
    busy = false;
    _notify();
    return result;
  };
  auto held = owner->queue;
  try {
    auto cancelling = held->cancelFocusTime(op->id);
    const bool cancelled = co_await std::move(cancelling);
    if (!self) co_return false;
    if (!_current()) co_return finish(false);
    reviewStatus = cancelled ? kFocusStatusCancelled : kFocusStatusApplied;
    reviewed = false;
    if (!cancelled) error = kFocusAlreadyBookedText;
    owner->_notify();
    co_return finish(true);
  } catch (const std::exception&) {
    if (!self) co_return false;
    if (_current()) error = kPrivateReviewCancelFailedText;
    co_return finish(false);
  }
}

}  // namespace dravel
