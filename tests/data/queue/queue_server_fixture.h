// A signed-in durable queue against the local workspace server: the server
// repository as its API client, an in-memory record store, a hand-moved
// clock and a session flag the test can end.
#pragma once

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QUrl>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

#include "app/data/http/http_dravel_repository.h"
#include "app/data/queue/durable_queue.h"
#include "app/data/store/memory_workspace_store.h"
#include "app/models/base/errors.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/test_support.h"

namespace dravel::test {

// Seeded rows carry this edit time, older than anything the server stamps.
inline constexpr char kSeededAt[] = "2024-05-01T10:00:00.000Z";
inline constexpr char kUnconfirmedAction[] = "No se pudo confirmar la acción. Actualiza y revisa.";

namespace detail {

template <typename T>
struct Completion {
  QEventLoop loop;
  bool done = false;
  std::exception_ptr error;
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
};

// A free coroutine: everything it touches lives in `state`, which outlives it.
template <typename T>
QCoro::Task<> drive(Completion<T>* state, QCoro::Task<T> task) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      state->result = true;
    } else {
      state->result.emplace(co_await std::move(task));
    }
  } catch (...) {
    state->error = std::current_exception();
  }
  state->done = true;
  state->loop.quit();
}

}  // namespace detail

// Runs the event loop until the task finishes; its value or its exception.
// Like test::await, but its driving coroutine keeps no lambda captures, which
// would be gone once the expression that started it ends.
template <typename T>
T complete(QCoro::Task<T>&& task) {
  detail::Completion<T> state;
  QCoro::Task<> driver = detail::drive(&state, std::move(task));
  if (!state.done) state.loop.exec();
  if (state.error) std::rethrow_exception(state.error);
  if constexpr (!std::is_void_v<T>) return std::move(*state.result);
}

// How a queue call ended.
struct Outcome {
  bool ok = false;
  Json value;
  QString message;
  std::optional<int> status;
  bool unconfirmed = false;
  bool retriable = false;
  // A failure that was not a DravelException, by its text.
  QString other;
};

template <typename T>
Outcome outcome(QCoro::Task<T>&& task) {
  Outcome result;
  try {
    if constexpr (std::is_void_v<T>) {
      complete(std::move(task));
    } else if constexpr (std::is_constructible_v<Json, T>) {
      result.value = Json(complete(std::move(task)));
    } else {
      static_cast<void>(complete(std::move(task)));
    }
    result.ok = true;
  } catch (const DravelException& error) {
    result.message = error.message();
    result.status = error.statusCode();
    result.unconfirmed = error.unconfirmed();
    result.retriable = error.retriable();
  } catch (const StoreError& error) {
    result.other = error.message();
  } catch (const std::exception& error) {
    result.other = QString::fromUtf8(error.what());
  }
  return result;
}

class QueueServer {
 public:
  // `journalStore` holds the journal; by default one kept in memory.
  explicit QueueServer(std::shared_ptr<WorkspaceStore> journalStore = nullptr) {
    if (journalStore) store = std::move(journalStore);
    server.start();
    userId = server.addAccount(QStringLiteral("ana@example.com"), QStringLiteral("secreto1"),
                               QStringLiteral("Ana"));
    otherUserId = server.addAccount(QStringLiteral("beto@example.com"), QStringLiteral("secreto2"),
                                    QStringLiteral("Beto"));
    repository = std::make_shared<HttpDravelRepository>(nullptr, server.origin());
    static_cast<void>(
        complete(repository->login(QStringLiteral("ana@example.com"), QStringLiteral("secreto1"))));
    scope = WorkspaceScope{QUrl(server.origin()), userId};
    queue = makeQueue();
    complete(queue->restore());
  }

  // Another queue over the same store and session, as after a restart.
  [[nodiscard]] std::shared_ptr<DurableQueue> makeQueue(bool synthetic = false) {
    return std::make_shared<DurableQueue>(
        repository, [this] { return current; }, scope, store,
        DurableQueueOptions{.synthetic = synthetic, .clock = clock});
  }

  // The journal as stored.
  [[nodiscard]] Json journal() {
    return complete(store->read(scope, QStringLiteral("journal"))).value_or(Json());
  }
  [[nodiscard]] Json receipts() { return journal().value("receipts", Json::array()); }

  [[nodiscard]] std::optional<PendingOperation> op(const QString& id) const {
    for (const PendingOperation& queued : queue->operations()) {
      if (queued.id == id) return queued;
    }
    return std::nullopt;
  }

  // A row of the server's own, with the seeded edit time.
  Json& seed(const char* collection, const char* id, Json row = Json::object()) {
    row["id"] = id;
    if (!row.contains("userId")) row["userId"] = userId.toStdString();
    if (!row.contains("updatedAt")) row["updatedAt"] = kSeededAt;
    Json& rows = server.collection(QString::fromLatin1(collection));
    rows[id] = std::move(row);
    return rows[id];
  }

  LocalWorkspaceServer server;
  QString userId;
  QString otherUserId;
  std::shared_ptr<HttpDravelRepository> repository;
  WorkspaceScope scope;
  std::shared_ptr<WorkspaceStore> store = std::make_shared<MemoryWorkspaceStore>();
  ManualClock clock;
  bool current = true;
  std::shared_ptr<DurableQueue> queue;
};

}  // namespace dravel::test
