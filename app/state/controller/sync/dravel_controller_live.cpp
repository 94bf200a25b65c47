// The echo window of local writes, the coalesced event refresh and the
// offline refresh timer.
#include <algorithm>

#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"

namespace dravel {

namespace {
constexpr std::int64_t kEchoWindowMs = 3000;
constexpr std::int64_t kOfflineRetryBaseMs = 3000;
constexpr std::int64_t kOfflineRetryMaxMs = 30'000;
constexpr int kOfflineRetryMaxExponent = 4;
}  // namespace

void DravelController::_markLocal(const QString& key) {
  if (key.isEmpty()) return;
  const auto now = _clock.nowMs();
  for (auto it = _localWrites.begin(); it != _localWrites.end();) {
    if (it.value() <= now)
      it = _localWrites.erase(it);
    else
      ++it;
  }
  _localWrites.insert(key, now + kEchoWindowMs);
}

bool DravelController::_isRecentLocal(const QString& key) {
  auto it = _localWrites.find(key);
  if (it == _localWrites.end()) return false;
  if (it.value() > _clock.nowMs()) return true;
  _localWrites.erase(it);
  return false;
}

void DravelController::_scheduleEventRefresh(std::uint64_t epoch_) {
  if (epoch_ != epoch) return;
  if (refreshing) {
    _deferredRefresh = true;
    return;
  }
  const auto now = _clock.nowMs();
  if (!_eventRefreshWindowStart) _eventRefreshWindowStart = now;
  const auto wait = std::clamp(_eventRefreshWindowMs - (now - *_eventRefreshWindowStart), std::int64_t{0},
                               _eventRefreshDelayMs);
  _eventRefreshTimer.cancel();
  _eventRefreshTimer = _clock.callAfter(wait, [this, epoch_, alive = aliveToken()] {
    if (alive.expired()) return;
    _eventRefreshWindowStart.reset();
    if (epoch_ == epoch) _start(refresh(), "event refresh");
  });
}

void DravelController::_syncOfflineRetry() {
  if (!offline || phase != DravelPhase::ready) {
    _offlineRetryTimer.cancel();
    if (!offline) _offlineRetryAttempt = 0;
    return;
  }
  if (_offlineRetryTimer.active()) return;
  const int n = std::clamp(_offlineRetryAttempt, 0, kOfflineRetryMaxExponent);
  const auto delay = std::min(kOfflineRetryBaseMs << n, kOfflineRetryMaxMs);
  ++_offlineRetryAttempt;
  _offlineRetryTimer = _clock.callAfter(delay, [this, alive = aliveToken()] {
    if (alive.expired()) return;
    // The handle fired; let it go without cancelling anything.
    _offlineRetryTimer = ClockTimer();
    if (!offline || phase != DravelPhase::ready) return;
    _start(
        [](DravelController* self, std::weak_ptr<bool> alive) -> QCoro::Task<> {
          co_await self->refresh();
          if (!alive.expired()) self->_syncOfflineRetry();
        }(this, alive),
        "offline refresh");
  });
}

}  // namespace dravel
