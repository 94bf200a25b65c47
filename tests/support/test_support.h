// Small helpers for tests: running coroutines to completion, waiting for a
// condition on the event loop, and pinning the local time zone.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>

// Readable QString values in assertion messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << '[';
  for (qsizetype i = 0; i < list.size(); ++i) *os << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
  *os << ']';
}

namespace dravel::test {

// Runs the event loop until the task finishes and returns its value or
// rethrows its exception (QCoro::waitFor never returns when a task throws).
template <typename T>
T await(QCoro::Task<T>&& task) {
  QEventLoop loop;
  bool done = false;
  std::exception_ptr error;
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
  // Named, not a temporary: the coroutine reads its captures through the
  // lambda object, which must outlive every suspension.
  auto body = [&]() -> QCoro::Task<> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        result = true;
      } else {
        result.emplace(co_await std::move(task));
      }
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
    loop.quit();
  };
  auto runner = body();
  if (!done) loop.exec();
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// Runs the event loop until `done` holds or `patienceMs` of real time pass;
// answers whether it holds. The patience is generous: it bounds a wait for
// something that should happen, it is never what a test measures.
bool waitUntil(const std::function<bool()>& done, int patienceMs = 10'000);

// JSON text nested `depth` levels deep ({"a":[{"a":[...]}]}), far past what
// a recursive walk of the value could take on the stack when depth is large.
[[nodiscard]] std::string deeplyNestedJson(int depth = 10'000);

// Sets TZ for the lifetime of the object, restoring the previous zone after.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  QByteArray _previous;
  bool _hadPrevious;
};

}  // namespace dravel::test
