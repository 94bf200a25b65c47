// The state of one open notes thread (a task, group, sprint or document): its
// loaded notes merged with the ones being sent, the composer's draft kept in
// the encrypted record "note-drafts", and the writes (publish, retry, discard,
// the undoable delete) sent through the main controller's guarded queue.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/models/json/json.h"
#include "app/models/records/workflow_item.h"
#include "app/platform/clock.h"
#include "app/platform/serial_chain.h"

namespace dravel {

class DravelController;

enum class NoteSendState { sending, sent, failed };

class NotesController final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxNoteLength = 500;
  static constexpr std::int64_t kUndoDeleteMs = 6000;
  static constexpr auto kDraftsRecord = "note-drafts";

  // One note created here and not yet reconciled with a load.
  struct Pending {
    WorkflowNote note;
    QString draftText;
    QSet<QString> knownIds;
    std::optional<WorkflowNote> previousGroupNote;
    std::optional<WorkflowItem> workflowEntry;
    std::optional<WorkflowNote> previousLatest;
    NoteSendState state = NoteSendState::sending;
    std::optional<QString> error;
    std::optional<WorkflowNote> serverNote;
    bool acknowledged = false;
  };

  // One delete waiting for its undo window or in flight.
  struct PendingDelete {
    WorkflowNote note;
    std::optional<WorkflowItem> workflowEntry;
    std::optional<WorkflowNote> groupNote;
    ClockTimer timer;
    bool committed = false;
    bool wasLatest = false;
  };

  NotesController(DravelController& mainController, QString resourceType, QString resourceId,
                  QObject* parent = nullptr);
  ~NotesController() override;

  DravelController& mainController;
  const QString resourceType;
  const QString resourceId;
  const QString sessionKey;

  std::vector<WorkflowNote> serverNotes;
  std::vector<std::shared_ptr<Pending>> pendings;
  // Server note id -> the local id of the note that became it.
  mutable std::map<QString, QString> aliases;
  int localCounter = 0;
  int sendsInFlight = 0;
  std::map<QString, std::shared_ptr<PendingDelete>> pendingDeletes;
  QString draft;
  std::optional<QString> error;
  std::optional<QString> draftError;
  bool loading = false;
  bool loaded = false;
  bool sending = false;
  bool disposed = false;
  std::uint64_t draftGeneration = 0;
  std::uint64_t seenNoteEvents = 0;
  bool commentForbidden = false;
  bool reloadAfterRefresh = false;
  QSet<QString> deleteForbidden;

  // "<type>:<id>": the key of the previews and of the drafts record.
  [[nodiscard]] QString threadKey() const;
  // "notes:<type>:<id>": the resource id of this thread's queued actions.
  [[nodiscard]] QString queueKey() const;

  QCoro::Task<> load();
  // The thread as shown: loaded notes (without those being deleted), then the
  // notes sent from here that no loaded note stands for yet.
  [[nodiscard]] std::vector<WorkflowNote> notes() const;
  [[nodiscard]] bool canComment() const;
  [[nodiscard]] bool canDelete(const WorkflowNote& note) const;
  [[nodiscard]] bool needsReview() const;
  [[nodiscard]] bool reviewReady() const;
  [[nodiscard]] NoteSendState sendState(const WorkflowNote& note) const;
  [[nodiscard]] std::optional<QString> sendError(const WorkflowNote& note) const;
  // The row identity: a note keeps it while it turns from local to server note.
  [[nodiscard]] QString noteKey(const WorkflowNote& note) const;
  QCoro::Task<bool> saveDraft(QString text);

  QCoro::Task<bool> create();
  QCoro::Task<bool> retry(WorkflowNote note);
  void discard(const WorkflowNote& note);
  bool deleteLater(const WorkflowNote& note);
  bool undoDelete(const WorkflowNote& note);
  QCoro::Task<bool> resolveAction();

  // Final: stops following the main controller and sends the waiting deletes at once.
  void dispose();
  // Completes once every write asked for so far has ended (the deletes a close sent among them).
  QCoro::Task<> whenIdle();

  // Whether the session, the sign-in and this thread are still the ones it started with.
  [[nodiscard]] bool current() const;
  [[nodiscard]] bool resourceVisible() const;
  [[nodiscard]] bool demo() const;

 signals:
  void changed();

 private:
  QCoro::Task<> _loadImpl(bool silent);
  void _notifyIfCurrent();
  void _clearNotes();
  void _workspaceChanged();
  [[nodiscard]] bool _ownerFallback() const;
  [[nodiscard]] bool _notesReadable() const;
  [[nodiscard]] std::optional<WorkflowNote> _matchServer(const Pending& pending,
                                                         const QSet<QString>& claimed) const;
  [[nodiscard]] std::shared_ptr<Pending> _pendingFor(const WorkflowNote& note) const;

  // The drafts record, read and written whole on the chain of its store.
  QCoro::Task<Json> _drafts();
  QCoro::Task<> _writeDrafts(Json drafts);
  [[nodiscard]] std::shared_ptr<SerialChain> _draftsChain() const;
  [[nodiscard]] Json* _demoDraftMap() const;

  QCoro::Task<bool> _enqueueSend(std::shared_ptr<Pending> pending, std::uint64_t generation, bool checkDraft);
  QCoro::Task<bool> _send(std::shared_ptr<Pending> pending, std::uint64_t generation, bool checkDraft);
  bool _sendFailed(const std::shared_ptr<Pending>& pending, std::exception_ptr failure);
  QCoro::Task<bool> _clearStoredDraft(QString draftText, std::uint64_t generation);
  void _finishSend();
  [[nodiscard]] std::optional<WorkflowNote> _parseCreated(const Json& answer) const;
  void _dropPending(const std::shared_ptr<Pending>& pending, bool restoreDraft = false);
  void _revertGroupNote(const Pending& pending);
  [[nodiscard]] bool _showLatestAfterRemoval(const WorkflowNote& note);
  QCoro::Task<bool> _commitDelete(std::shared_ptr<PendingDelete> entry);
  QCoro::Task<bool> _sendDelete(std::shared_ptr<PendingDelete> entry);
  void _forget(const QString& noteId);
  void _restoreLatest(const PendingDelete& entry);
  void _startWrite(QCoro::Task<bool> write, const char* what);

  SerialChain _writeChain;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  QMetaObject::Connection _following;
};

// The message a refused delete shows.
[[nodiscard]] QString noteDeleteErrorMessage(std::exception_ptr failure, const WorkflowNote& note);

}  // namespace dravel
