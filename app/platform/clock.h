// Time as the application sees it: the current instant and one-shot timers,
// behind an interface so tests can move time by hand instead of waiting.
#pragma once

#include <QCoro/QCoroTask>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace dravel {

// Cancels its timer when destroyed or reset.
class ClockTimer {
public:
  ClockTimer() = default;
  explicit ClockTimer(std::function<void()> cancel) : _cancel(std::move(cancel)) {}
  ClockTimer(ClockTimer&& other) noexcept : _cancel(std::exchange(other._cancel, {})) {}
  ClockTimer& operator=(ClockTimer&& other) noexcept {
    if (this != &other) {
      cancel();
      _cancel = std::exchange(other._cancel, {});
    }
    return *this;
  }
  ClockTimer(const ClockTimer&) = delete;
  ClockTimer& operator=(const ClockTimer&) = delete;
  ~ClockTimer() { cancel(); }

  void cancel() {
    if (_cancel) std::exchange(_cancel, {})();
  }
  [[nodiscard]] bool active() const { return static_cast<bool>(_cancel); }

private:
  std::function<void()> _cancel;
};

class Clock {
public:
  virtual ~Clock() = default;
  // Milliseconds since the Unix epoch.
  [[nodiscard]] virtual std::int64_t nowMs() const = 0;
  // Calls `fn` once on the event loop after `delayMs`; the handle cancels.
  [[nodiscard]] virtual ClockTimer callAfter(std::int64_t delayMs, std::function<void()> fn) = 0;

  // Completes after `delayMs` of this clock's time.
  QCoro::Task<> sleep(std::int64_t delayMs);
};

// Wall time and Qt timers.
class SystemClock final : public Clock {
public:
  [[nodiscard]] std::int64_t nowMs() const override;
  [[nodiscard]] ClockTimer callAfter(std::int64_t delayMs, std::function<void()> fn) override;

  // The process-wide instance.
  static SystemClock& instance();
};

// A clock that moves only when told; due timers fire in order of their
// deadlines, each with the clock set to its deadline.
class ManualClock final : public Clock {
public:
  explicit ManualClock(std::int64_t startMs = 1'700'000'000'000) : _now(startMs) {}
  [[nodiscard]] std::int64_t nowMs() const override { return _now; }
  [[nodiscard]] ClockTimer callAfter(std::int64_t delayMs, std::function<void()> fn) override;

  void advance(std::int64_t deltaMs);
  void setNow(std::int64_t ms) { advance(ms - _now); }
  [[nodiscard]] std::size_t pendingTimers() const { return _timers.size(); }
  // Deadline of the earliest pending timer, or -1.
  [[nodiscard]] std::int64_t nextDeadline() const;

private:
  std::int64_t _now;
  std::uint64_t _nextId = 0;
  // (deadline, id) keeps timers of one deadline in the order they were set.
  std::map<std::pair<std::int64_t, std::uint64_t>, std::function<void()>> _timers;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace dravel
