// Work the event loop hands to the thread pool and waits for.
#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace dravel {

// Work still running on the pool when the program ends would run on past
// the exit handlers of the libraries it uses: once called, the application
// waits for the pool's workers before it goes.
void holdExitForWorkers();

// Runs `work` on the global pool and resumes the caller on its own thread
// with the result, or with what `work` threw. The caller checks, after the
// wait, whatever may have gone meanwhile.
template <typename Work>
QCoro::Task<std::invoke_result_t<Work>> inBackground(Work work) {
  using Result = std::invoke_result_t<Work>;
  holdExitForWorkers();
  struct Outcome {
    std::optional<Result> value;
    std::exception_ptr error;
  };
  // Handed back through a shared outcome rather than as the future's result,
  // which the wait would copy.
  const auto outcome = std::make_shared<Outcome>();
  QFuture<void> running = QtConcurrent::run([work = std::move(work), outcome]() mutable {
    try {
      outcome->value.emplace(work());
    } catch (...) {
      outcome->error = std::current_exception();
    }
  });
  co_await running;
  if (outcome->error) std::rethrow_exception(outcome->error);
  co_return std::move(*outcome->value);
}

}  // namespace dravel
