// Awaiting a task for at most a given time on an injectable clock, so that
// time limits of sign-ins and connections can be tested without waiting.
#pragma once

#include <QCoro/QCoroTask>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "app/platform/clock.h"

namespace dravel {

namespace detail {

template <typename T>
struct TimeLimitRace {
  std::optional<T> value;
  std::exception_ptr error;
  bool settled = false;
  std::coroutine_handle<> waiter;

  void settle() {
    settled = true;
    if (waiter) std::exchange(waiter, {}).resume();
  }

  // Holds a plain pointer: GCC 12 mishandles owning temporaries in a
  // co_await expression; the awaiting coroutine keeps the race alive.
  struct Awaiter {
    TimeLimitRace* race;
    bool await_ready() const noexcept { return race->settled; }
    void await_suspend(std::coroutine_handle<> handle) { race->waiter = handle; }
    void await_resume() const noexcept {}
  };
};

template <typename T>
QCoro::Task<> runInRace(std::shared_ptr<TimeLimitRace<T>> race, QCoro::Task<T> task) {
  std::optional<T> value;
  std::exception_ptr error;
  try {
    value.emplace(co_await std::move(task));
  } catch (...) {
    error = std::current_exception();
  }
  if (race->settled) co_return;
  race->value = std::move(value);
  race->error = error;
  race->settle();
}

}  // namespace detail

// The task's value, or none when `limitMs` of the clock's time passed first;
// the task's failure passes on. A task that loses the race keeps running and
// its late outcome is dropped.
template <typename T>
QCoro::Task<std::optional<T>> timeLimited(Clock& clock, std::int64_t limitMs, QCoro::Task<T> task) {
  static_assert(!std::is_void_v<T>, "timeLimited needs a task with a value");
  auto race = std::make_shared<detail::TimeLimitRace<T>>();
  // Dropping the runner's handle lets it run on by itself; it catches everything.
  (void)detail::runInRace<T>(race, std::move(task));
  ClockTimer timer;
  if (!race->settled) {
    timer = clock.callAfter(limitMs, [race] {
      if (!race->settled) race->settle();
    });
  }
  co_await typename detail::TimeLimitRace<T>::Awaiter{race.get()};
  timer.cancel();
  if (race->error) std::rethrow_exception(race->error);
  co_return std::move(race->value);
}

}  // namespace dravel
