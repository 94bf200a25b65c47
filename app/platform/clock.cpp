#include "app/platform/clock.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <climits>

namespace dravel {

namespace {

struct SleepAwaiter {
  Clock& clock;
  std::int64_t delayMs;
  ClockTimer timer;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    timer = clock.callAfter(delayMs, [handle] { handle.resume(); });
  }
  void await_resume() noexcept {}
};

}  // namespace

QCoro::Task<> Clock::sleep(std::int64_t delayMs) {
  // Named: GCC 12 may destroy a braced temporary inside a co_await twice.
  SleepAwaiter awaiter{*this, delayMs, {}};
  co_await std::move(awaiter);
}

std::int64_t SystemClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

ClockTimer SystemClock::callAfter(std::int64_t delayMs, std::function<void()> fn) {
  auto* timer = new QTimer();
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, fn = std::move(fn)] {
    timer->deleteLater();
    fn();
  });
  timer->start(static_cast<int>(std::clamp<std::int64_t>(delayMs, 0, INT32_MAX)));
  QPointer<QTimer> guard(timer);
  return ClockTimer([guard] {
    if (guard && guard->isActive()) {
      guard->stop();
      guard->deleteLater();
    }
  });
}

SystemClock& SystemClock::instance() {
  static SystemClock clock;
  return clock;
}

ClockTimer ManualClock::callAfter(std::int64_t delayMs, std::function<void()> fn) {
  const auto key = std::make_pair(_now + std::max<std::int64_t>(delayMs, 0), _nextId++);
  _timers.emplace(key, std::move(fn));
  std::weak_ptr<bool> alive = _alive;
  return ClockTimer([this, alive, key] {
    if (!alive.expired()) _timers.erase(key);
  });
}

void ManualClock::advance(std::int64_t deltaMs) {
  const std::int64_t target = _now + std::max<std::int64_t>(deltaMs, 0);
  while (!_timers.empty() && _timers.begin()->first.first <= target) {
    auto node = _timers.extract(_timers.begin());
    _now = std::max(_now, node.key().first);
    node.mapped()();
  }
  _now = target;
}

std::int64_t ManualClock::nextDeadline() const {
  return _timers.empty() ? -1 : _timers.begin()->first.first;
}

}  // namespace dravel
