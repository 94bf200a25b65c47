// The account's durable operation queue: every write applied locally that the
// server has not confirmed yet, kept whole in the encrypted record "journal".
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "app/data/dravel_repository.h"
#include "app/data/pending_operation.h"
#include "app/data/workspace_store.h"
#include "app/models/errors.h"
#include "app/models/json.h"
#include "app/models/workspace.h"
#include "app/platform/clock.h"
#include "app/platform/serial_chain.h"

namespace dravel {

inline constexpr auto kJournalRecord = "journal";
inline constexpr int kJournalVersion = 1;
inline constexpr auto kInvalidJournalMessage = "Cola local inválida";
inline constexpr auto kInvalidFocusSessionsMessage = "Sesiones inválidas";
inline constexpr auto kRestoreFirstMessage = "Restaura la cola primero";

// A queue operation refused in the queue's present state.
class QueueStateError : public StoreError {
 public:
  using StoreError::StoreError;
};

// The named arguments of the constructor.
struct DurableQueueOptions {
  // Told of every confirmed task or document patch after its commit.
  std::function<void(const PendingOperation& op, const Json& row)> onAcknowledged{};
  // Told of a patch the server refused with 403 or 404, before it is retired.
  std::function<void(const PendingOperation& op, int status)> onDenied{};
  // The demo queue of the focus timer.
  bool synthetic = false;
  std::reference_wrapper<Clock> clock = SystemClock::instance();
};

// The journal's parts besides the operations that a commit replaces; an
// empty member keeps the queue's current part.
struct JournalParts {
  std::optional<std::vector<Json>> receipts{};
  // Document id -> the highest content revision the server confirmed.
  std::optional<Json> confirmedDocumentRevisions{};
  // Key -> a focus session's JSON object.
  std::optional<Json> focusSessions{};
  std::optional<std::vector<Json>> syncLog{};
};

// Every change of the queue runs as one step of its serial chain and ends in
// `_commit`, which writes the whole journal and only then adopts the new
// state, so what is in memory is always what is on disk. Readers see the last
// committed state without waiting. Hold the queue in a std::shared_ptr: a
// running step then keeps it alive until the step ends.
class DurableQueue : public std::enable_shared_from_this<DurableQueue> {
 public:
  DurableQueue(std::shared_ptr<DravelApiClient> api, std::function<bool()> isCurrent, WorkspaceScope scope,
               std::shared_ptr<WorkspaceStore> store, DurableQueueOptions options = {});
  DurableQueue(const DurableQueue&) = delete;
  DurableQueue& operator=(const DurableQueue&) = delete;

  // Reads and checks the journal, moves interrupted and review-bound patches
  // back to uncertain, and rewrites the record once only when that changed
  // it. A malformed journal fails with FormatError and stays as it was.
  QCoro::Task<> restore();

  // Independent copies, in queue order.
  [[nodiscard]] std::vector<PendingOperation> operations() const { return _operations; }
  // Oldest first.
  [[nodiscard]] std::vector<Json> syncLog() const { return _syncLog; }
  [[nodiscard]] bool restored() const { return _restored; }
  [[nodiscard]] bool flushing() const { return _flushing; }
  [[nodiscard]] bool synthetic() const { return _synthetic; }
  [[nodiscard]] const WorkspaceScope& scope() const { return _scope; }

  [[nodiscard]] static bool isTempId(const QString& id);
  // "create-task", "create-group", "create-document" or "create-sprint".
  [[nodiscard]] static bool isCreateOperation(const PendingOperation& op);
  // "groups:reorder", or a "column:", "group-order:" or "sprint-order:" key.
  [[nodiscard]] static bool isColumnOperation(const PendingOperation& op);
  // A "lifecycle:" key.
  [[nodiscard]] static bool isLifecycleOperation(const PendingOperation& op);

  // Set by the owner. True while the session that owns the queue is current.
  std::function<bool()> isCurrent;
  std::function<void(const PendingOperation& op, const Json& row)> onAcknowledged;
  std::function<void(const PendingOperation& op, int status)> onDenied;
  // True while `op` depends on a creation the server has not confirmed.
  std::function<bool(const PendingOperation& op)> blockedByTemp;

  // The steps the queue's parts are built from.

  // Runs `action` (returning a QCoro::Task) after every step queued before
  // it; its result or error goes to this caller only.
  template <typename F>
  auto _serial(F action) -> std::invoke_result_t<F&> {
    return _serialTail.run(
        [keepAlive = weak_from_this().lock(), action = std::move(action)]() mutable { return action(); });
  }
  // Throws DravelException "La sesión cambió." (409) unless isCurrent().
  void _guard() const;
  // Throws QueueStateError "Restaura la cola primero" before restore succeeded.
  void _requireRestored() const;
  // Only inside a serial step. Writes the journal with `operations` and the
  // given parts (the others as they are), then adopts them. The session is
  // checked before and after the write; a failure leaves memory unchanged.
  QCoro::Task<> _commit(std::vector<PendingOperation> operations, JournalParts parts = {});
  // Serialised: puts `op` in place of the operation with its id and commits;
  // writes nothing when the queue no longer holds that id.
  QCoro::Task<> _replace(PendingOperation op);
  // "/api/tasks/<id>" for a task, "/api/documents/<id>" otherwise, the id
  // encoded as a URI component.
  [[nodiscard]] static QString _path(const PendingOperation& op);

 private:
  [[nodiscard]] Json _journal(const std::vector<PendingOperation>& operations,
                              const JournalParts& parts) const;

  std::shared_ptr<WorkspaceStore> _store;
  WorkspaceScope _scope;
  std::shared_ptr<DravelApiClient> _api;
  bool _synthetic;
  Clock& _clock;
  std::vector<PendingOperation> _operations;
  std::vector<Json> _syncLog;
  std::vector<Json> _receipts;
  Json _confirmedDocumentRevisions = Json::object();
  Json _focusSessions = Json::object();
  SerialChain _serialTail;
  bool _restored = false;
  bool _flushing = false;
};

}  // namespace dravel
