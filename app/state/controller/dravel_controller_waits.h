// Waiting inside the controller: a result handed to one awaiting coroutine,
// and a wait for a condition of the controller to clear after a notification.
#pragma once

#include <QCoro/QCoroTask>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace dravel {

class DravelController;

namespace controller_detail {

// Completed once; every coroutine that awaits it resumes with the value, in
// the order they began waiting.
template <typename T>
struct Completion {
  bool done = false;
  T value{};
  std::vector<std::coroutine_handle<>> waiters;

  void complete(T result) {
    if (done) return;
    done = true;
    value = std::move(result);
    // A resumed waiter may end the completion's life: touch no member after.
    auto resumed = std::move(waiters);
    for (auto handle : resumed) handle.resume();
  }

  // Holds a plain pointer: the awaiting coroutine keeps the completion alive.
  struct Awaiter {
    Completion* completion;
    [[nodiscard]] bool await_ready() const noexcept { return completion->done; }
    void await_suspend(std::coroutine_handle<> handle) { completion->waiters.push_back(handle); }
    [[nodiscard]] T await_resume() const { return completion->value; }
  };
};

// Completes once `blocked` answers false after one of the controller's
// notifications, or when `limitMs` of the controller's clock passed (never
// without a limit). Completes at once when `blocked` is false already.
QCoro::Task<> waitWhileBlocked(DravelController& controller, std::function<bool()> blocked,
                               std::optional<std::int64_t> limitMs);

}  // namespace controller_detail
}  // namespace dravel
