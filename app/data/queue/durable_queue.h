// The account's durable operation queue: every write applied locally that the
// server has not confirmed yet, kept whole in the encrypted record "journal".
#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/data/dravel_repository.h"
#include "app/data/queue/pending_operation.h"
#include "app/data/queue/queue_receipt.h"
#include "app/data/workspace_store.h"
#include "app/models/base/errors.h"
#include "app/models/json/json.h"
#include "app/models/logic/focus_session.h"
#include "app/models/records/workspace.h"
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

// A write the queue refuses as malformed ("Operación CAS inválida",
// "Revisión inválida", "Acción no admitida"); nothing was queued.
class QueueArgumentError : public StoreError {
 public:
  using StoreError::StoreError;
};

// The named arguments of DurableQueue::enqueueAction.
struct ActionOptions {
  std::optional<Json> meta{};
  QString method = QStringLiteral("POST");
  std::optional<Json> receipt{};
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

// One queued operation as the queue holds it: never changed, shared by every
// queue state that still has it.
using SharedPendingOperation = std::shared_ptr<const PendingOperation>;
using PendingOperationRows = std::vector<SharedPendingOperation>;
// A committed queue state, in queue order. A change builds new rows, reusing
// the unchanged ones, so a reader that kept a list still sees it whole.
using PendingOperationList = std::shared_ptr<const PendingOperationRows>;

// The journal's parts besides the operations that a commit replaces; an
// empty member keeps the queue's current part.
struct JournalParts {
  std::optional<QueueReceipts> receipts{};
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
  [[nodiscard]] std::vector<PendingOperation> operations() const;
  // The committed state itself, shared rather than copied.
  [[nodiscard]] PendingOperationList operationList() const { return _operations; }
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
  // GCC 12 destroys a braced aggregate temporary (JournalParts{...},
  // op.copy({...})) in a full-expression holding co_await at a wrong address:
  // name such values before the co_await.
  QCoro::Task<> _commit(PendingOperationList operations, JournalParts parts);
  QCoro::Task<> _commit(PendingOperationRows operations, JournalParts parts);
  QCoro::Task<> _commit(PendingOperationRows operations);
  // Fresh rows for every operation given.
  QCoro::Task<> _commit(std::vector<PendingOperation> operations, JournalParts parts);
  QCoro::Task<> _commit(std::vector<PendingOperation> operations);
  // Serialised: puts `op` in place of the operation with its id and commits;
  // writes nothing when the queue no longer holds that id.
  QCoro::Task<> _replace(PendingOperation op);
  // "/api/tasks/<id>" for a task, "/api/documents/<id>" otherwise, the id
  // encoded as a URI component.
  [[nodiscard]] static QString _path(const PendingOperation& op);

  // ---- Enqueueing patches and actions, and the flush of patches ----
  // (durable_queue_enqueue.cpp, durable_queue_actions.cpp, durable_queue_flush.cpp)

  // `base` holds the server's value of every patched key (and optionally the
  // owner's "userId"); answers the id of the operation now carrying the patch.
  QCoro::Task<QString> enqueueTask(QString taskId, Json patch, Json base,
                                   std::optional<Json> formDrafts = std::nullopt);
  QCoro::Task<QString> enqueueDocument(QString documentId, QString html, std::int64_t contentRevision);
  // Refuses at once, with QueueArgumentError "Acción no admitida", a request
  // that matches none of the accepted forms (a FormatError for a path that is
  // no URI reference); the rest runs in the chain.
  QCoro::Task<QString> enqueueAction(QString resourceId, QString path, Json body, ActionOptions options = {});
  // `map` with the patches of the matching operations that are not denied.
  [[nodiscard]] Json overlay(PendingKind kind, const QString& resourceId, const Json& map) const;
  // overlay() would lay a patch over a map of this resource.
  [[nodiscard]] bool overlays(PendingKind kind, const QString& resourceId) const;
  // Adds `fields` to a creation that is still queued; false when there is none.
  QCoro::Task<bool> updateQueuedCreate(QString tmpId, Json fields);
  // Puts `body` in place of a queued action's request body, checked like a
  // new action; false when the action is not queued (any more).
  QCoro::Task<bool> updateQueuedActionBody(QString opId, Json body);
  // Some action, in any phase, books focus time on this task.
  [[nodiscard]] bool hasFocusTimeForTask(const QString& taskId) const;

  // Sends the due patches; returns at once while another flush runs.
  QCoro::Task<> flush();
  // The 401 answer that stopped the last flush, so its owner can end the
  // session; none when that flush ended otherwise.
  [[nodiscard]] const std::optional<DravelException>& flushUnauthorized() const { return _flushUnauthorized; }
  // The local time of the earliest next attempt of a queued or uncertain operation.
  [[nodiscard]] std::optional<QDateTime> nextRetryAt() const;
  // A live event's row acknowledges the first uncertain patch it confirms.
  QCoro::Task<> observeRemote(PendingKind kind, QString id, Json remote);

  QCoro::Task<QString> _enqueue(PendingKind kind, QString resourceId, Json patch, Json base,
                                std::optional<Json> formDrafts = std::nullopt);
  // SHA-256 of the compact JSON text, standard base64.
  [[nodiscard]] static QString payloadHash(const Json& patch);
  [[nodiscard]] static bool isAcceptedAction(const QString& resourceId, const QString& path, const Json& body,
                                             const QString& method, const std::optional<Json>& receipt,
                                             const QString& ownUserId);
  [[nodiscard]] static bool _autoMergeable(const PendingOperation& op);
  [[nodiscard]] static bool _newerDocument(const PendingOperation& op, const Json& remote);
  [[nodiscard]] static bool _validTaskOwner(const PendingOperation& op, const Json& remote);
  [[nodiscard]] PendingOperation _current(const PendingOperation& op) const;
  [[nodiscard]] static bool _matches(const Json& remote, const Json& patch);
  QCoro::Task<> _setPhase(QString opId, PendingPhase phase);
  QCoro::Task<> _ack(PendingOperation op, Json row);
  QCoro::Task<> _failed(PendingOperation op, QString code, bool immediate = false);
  QCoro::Task<> _park(PendingOperation op, QString code);
  QCoro::Task<> _reconcile(PendingOperation op);
  QCoro::Task<> _retire(PendingOperation op, int status);

 private:
  [[nodiscard]] bool _due(const PendingOperation& op, std::int64_t nowMs) const;
  [[nodiscard]] std::optional<PendingOperation> _nextDue() const;
  QCoro::Task<> _send(PendingOperation op);
  // Turns a failure of a send or read-back into its phase change; false
  // when the flush stops.
  QCoro::Task<bool> _dispatch(PendingOperation op, std::exception_ptr error);
  // ---- end of enqueueing and flush ----

  // ---- Sending actions, review, and the focus-time ledger ----
  // (durable_queue_send.cpp, durable_queue_review.cpp, durable_queue_focus_time.cpp,
  // durable_queue_focus_receipts.cpp)
 public:
  // Sends a queued action and answers the server's answer once its receipt
  // proves the write (a list for the column reorder); otherwise throws a
  // DravelException whose `unconfirmed` says whether it may have landed.
  QCoro::Task<Json> sendAction(QString opId);
  // After a confirmed creation: the temporary id becomes the server's id in
  // every queued operation, also where a path or an action key names it.
  QCoro::Task<> remapResourceId(QString tmpId, QString id);
  // The user's decision on an action: it leaves with a "reviewed" receipt.
  QCoro::Task<> resolveAction(QString opId, bool scheduleReviewed = false);
  // A column, create or lifecycle request known not to have left the client.
  [[nodiscard]] static bool _unsentRetriable(const PendingOperation& op, const DravelException& error);

  // The merged patches of the conflicting operation's resource, a deep copy.
  [[nodiscard]] Json conflictDraft(const QString& opId) const;
  // `decision` "reload" or "reapply"; `draft` is the one the user saw (or none).
  QCoro::Task<> resolveConflict(QString opId, std::optional<Json> draft, QString decision, Json remote,
                                std::function<bool()> accessCheck);
  QCoro::Task<> discardDenied(QString opId);
  QCoro::Task<> retryDenied(QString opId);
  QCoro::Task<> requeueCreate(QString opId);
  QCoro::Task<> discardTemp(QString tmpId);
  // `documentIds` none while the document list is not loaded.
  QCoro::Task<> quarantineUnavailable(QSet<QString> taskIds, std::optional<QSet<QString>> documentIds);
  QCoro::Task<> archiveScheduleAction(QString opId, QString taskId);
  [[nodiscard]] std::vector<Json> createdTagReceipts(const QString& taskId) const;
  QCoro::Task<> consumeCreatedTagReceipt(QString opId);
  [[nodiscard]] std::vector<Json> scheduleReceipts(const QString& taskId) const;
  QCoro::Task<> consumeScheduleReceipt(QString opId);

  // The focus session of a focus group, saved with the version last read;
  // answers it as stored (version plus one).
  QCoro::Task<FocusSession> saveFocusSession(QString groupId, FocusSession session,
                                             std::int64_t expectedVersion);
  [[nodiscard]] std::optional<FocusSession> focusSession(const QString& groupId) const;
  [[nodiscard]] std::optional<PendingOperation> focusTimeForGroup(const QString& groupId) const;
  // Moves the session's work into a new booking; `observed` is the task's
  // total as the client knew it (a number, or null).
  QCoro::Task<QString> enqueueFocusTime(QString groupId, QString taskId, QString ownerId, Json observed,
                                        FocusSession session, bool web);
  QCoro::Task<> upgradeQueuedFocusTime(QString opId, bool web);
  // Gives the work of a booking that was never sent back to its session.
  QCoro::Task<> resolveFocusTime(QString opId);
  QCoro::Task<> confirmDemoFocusTime(QString opId);
  // The server's receipt of a booking that may have been sent.
  QCoro::Task<Json> inspectFocusReceipt(QString opId);
  QCoro::Task<> acknowledgeFocusReceipt(QString opId, Json answer);
  // True when the work went back to the session, false when it proved booked.
  QCoro::Task<bool> cancelFocusTime(QString opId);
  // The web form's receipt, read from the task's total: applied when it is
  // the observed base plus the booking, cancelled when it is the base alone;
  // any other total leaves the booking to the user (QueueStateError).
  QCoro::Task<Json> _inspectWebFocusReceipt(PendingOperation op);
  QCoro::Task<> _restoreCancelledFocusTime(QString opId, Json answer);

 private:
  QCoro::Task<> _consumeReceipts(const char* resourceId, QString opId);
  // The booking's group session with its work given back, checked against
  // the version and task stored with the booking.
  [[nodiscard]] FocusSession _returnedWork(const PendingOperation& op) const;
  // ---- end of sending, review and focus time ----

 private:
  // The journal's compact JSON text, from each operation's kept text.
  [[nodiscard]] std::string _journalText(const PendingOperationRows& operations,
                                         const JournalParts& parts) const;
  // The receipts as they are, with `receipt` after them, for a commit.
  [[nodiscard]] QueueReceipts _withReceipt(Json receipt) const;

  std::shared_ptr<WorkspaceStore> _store;
  WorkspaceScope _scope;
  std::shared_ptr<DravelApiClient> _api;
  bool _synthetic;
  Clock& _clock;
  PendingOperationList _operations = std::make_shared<const PendingOperationRows>();
  std::vector<Json> _syncLog;
  QueueReceipts _receipts;
  Json _confirmedDocumentRevisions = Json::object();
  Json _focusSessions = Json::object();
  SerialChain _serialTail;
  bool _restored = false;
  bool _flushing = false;
  std::optional<DravelException> _flushUnauthorized;
};

}  // namespace dravel
