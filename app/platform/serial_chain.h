// Runs asynchronous steps one at a time in call order. A failing step
// reports only to its own caller; the chain goes on with the next one.
#pragma once

#include <QCoro/QCoroTask>
#include <coroutine>
#include <deque>
#include <memory>
#include <type_traits>

namespace dravel {

class SerialChain {
  struct State {
    bool busy = false;
    std::deque<std::coroutine_handle<>> waiters;
  };

public:
  // Held while a step runs; releasing it starts the next waiter.
  class Turn {
  public:
    explicit Turn(std::shared_ptr<State> state) : _state(std::move(state)) {}
    Turn(Turn&& other) noexcept = default;
    Turn& operator=(Turn&&) = delete;
    Turn(const Turn&) = delete;
    ~Turn();

  private:
    std::shared_ptr<State> _state;
  };

  struct Awaiter {
    std::shared_ptr<State> state;
    bool await_ready() const noexcept {
      if (state->busy) return false;
      state->busy = true;
      return true;
    }
    void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
    Turn await_resume() noexcept { return Turn(state); }
  };

  // co_await chain.turn() waits for every earlier step to finish.
  [[nodiscard]] Awaiter turn() { return Awaiter{_state}; }

  // Runs `step()` (a callable returning a QCoro::Task) after every earlier step.
  template <typename F>
  auto run(F step) -> std::invoke_result_t<F> {
    auto held = co_await turn();
    co_return co_await step();
  }

  [[nodiscard]] bool busy() const { return _state->busy; }

private:
  std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace dravel
