// The central state object of a window: the signed-in session, every list of
// the loaded workspace, the durable queue's driving and the live link. Screens
// read its fields and call its operations; `changed()` tells them to re-read.
#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/data/dravel_repository.h"
#include "app/data/queue/pending_operation.h"
#include "app/data/workspace_store.h"
#include "app/data/write_drafts.h"
#include "app/models/json/json.h"
#include "app/models/logic/focus_filters.h"
#include "app/models/logic/workflow_order.h"
#include "app/models/records/calendar_item.h"
#include "app/models/records/flashcard.h"
#include "app/models/records/share.h"
#include "app/models/records/task_document.h"
#include "app/models/records/task_group.h"
#include "app/models/records/task_item.h"
#include "app/models/records/task_signal.h"
#include "app/models/records/workflow_item.h"
#include "app/models/records/workspace.h"
#include "app/platform/app_lifecycle.h"
#include "app/platform/clock.h"
#include "app/platform/serial_chain.h"
#include "app/state/controller/row_list.h"

namespace dravel {

class DurableQueue;
class GroupDocumentTagsController;
class TaskSignalsController;
class AiEffectRegistry;
class AiSignalPrefs;
class AiSignalNotifications;
class LocalAccountDataCleaner;
class PlatformAppleAuthorizer;
class EditorQuarantineStore;
struct EditorQuarantine;
struct ConflictView;
class DravelController;

enum class DravelPhase { signedOut, loading, ready, error };
// The order is used by index.
enum class SyncState { saved, syncing, pending, error, offline };
// The order is used by index.
enum class WsLinkState { disconnected, connecting, connected, reconnecting };

// The restricted API client that feature controllers get: reads pass,
// flashcard writes become guarded actions, every other write is refused.
class GuardedApiClient final {
 public:
  GuardedApiClient(DravelController& owner, std::shared_ptr<DravelApiClient> inner)
      : _owner(&owner), _inner(std::move(inner)) {}
  [[nodiscard]] QCoro::Task<Json> request(QString method, QString path,
                                          std::optional<Json> body = std::nullopt);
  // `request` as a function value with the same behaviour.
  [[nodiscard]] RequestFunction asFunction() const;

 private:
  DravelController* _owner;
  std::shared_ptr<DravelApiClient> _inner;
};

// The constructor's named arguments.
struct DravelControllerOptions {
  std::optional<QUrl> workspaceOrigin{};
  std::shared_ptr<WorkspaceStore> workspaceStore{};
  // Time source of every timer; the system clock when none is given.
  Clock* clock = nullptr;
  // The platform cleaner when none is given.
  std::shared_ptr<LocalAccountDataCleaner> accountDataCleaner{};
  // The platform authorizer when none is given.
  const PlatformAppleAuthorizer* appleAuthorizer = nullptr;
};

class DravelController : public QObject {
  Q_OBJECT

 public:
  // Outcome of applying one live event.
  enum class Remote { applied, ignored, refresh };
  // Outcome of merging one server JSON object of a group or sprint.
  enum class Merge { applied, added, failed };

  // One snapshot waiting to be written.
  struct PendingSnapshot {
    std::uint64_t sequence = 0;
    std::uint64_t epoch = 0;
    std::uint64_t localRevision = 0;
    QString userId;
    WorkspaceScope scope;
    std::shared_ptr<const Workspace> workspace;
    // The encoding `_apply` returned: the workspace as loaded; none when the write encodes it.
    std::optional<Json> encoded;
  };

  // The edit pipeline of one document's metadata.
  struct DocumentEdits {
    Json queuedFields = Json::object();
    Json inFlightFields = Json::object();
    Json baseValues = Json::object();
    std::vector<std::function<void(bool)>> waiters;
    bool draining = false;
  };

  // An acknowledged column operation and its place in the acknowledgement order.
  struct AckedColumnOp {
    PendingOperation operation;
    std::optional<Json> result;
    std::uint64_t sequence = 0;
  };

  using RealtimeListener = std::function<void(const ApiEvent&)>;
  // Removes the listener it was returned for.
  using ListenerHandle = std::uint64_t;

  explicit DravelController(std::shared_ptr<DravelRepository> repository,
                            DravelControllerOptions options = {});
  ~DravelController() override;
  DravelController(const DravelController&) = delete;
  DravelController& operator=(const DravelController&) = delete;

  // ---- Collaborators and constants ----
  const std::shared_ptr<DravelRepository> repository;
  const std::shared_ptr<WorkspaceStore> workspaceStore;
  const std::optional<QUrl> workspaceOrigin;
  std::shared_ptr<LocalAccountDataCleaner> _accountDataCleaner;
  const PlatformAppleAuthorizer* _appleAuthorizer;
  Clock& _clock;
  const QString clientId;
  std::unique_ptr<AiEffectRegistry> _aiEffects;
  std::shared_ptr<AiSignalNotifications> aiSignalNotifications;
  std::shared_ptr<AiSignalPrefs> aiSignalPrefs;
  std::vector<std::pair<ListenerHandle, RealtimeListener>> realtimeListeners;
  std::int64_t _eventRefreshDelayMs = 800;
  std::int64_t _eventRefreshWindowMs = 3000;
  std::int64_t _resumeThresholdMs = 5000;
  std::int64_t _snapshotDelayMs = 1500;

  // ---- Session ----
  DravelPhase phase = DravelPhase::signedOut;
  std::optional<DravelUser> user;
  std::uint64_t epoch = 0;
  std::optional<QString> error;
  std::optional<QString> signInNotice;
  bool offline = false;
  bool refreshing = false;
  bool _accessChanged = false;
  bool reviewRefreshDone = false;
  bool _serverOAuthActive = false;
  std::uint64_t _serverOAuthGeneration = 0;
  std::optional<QString> serverOAuthProvider;
  std::optional<QString> retryProvider;
  bool appleInProgress = false;
  bool _accountDeletionRunning = false;

  // ---- Workspace lists and their load errors ----
  RowList<TaskItem> tasks;
  RowList<TaskGroup> groups;
  RowList<Sprint> sprints;
  RowList<CustomStatus> statuses;
  RowList<FocusTag> tags;
  std::optional<QString> tagsError;
  RowList<WorkflowItem> workflowItems;
  std::optional<QString> workflowError;
  RowList<CanvasColumn> columns;
  std::optional<QString> columnsError;
  RowList<TaskDocument> documents;
  std::optional<QString> documentsError;
  RowList<CalendarItem> calendarItems;
  std::optional<QString> calendarError;
  bool calendarTruncated = false;
  RowList<FlashcardDeck> decks;
  RowList<FlashcardItem> cards;
  std::set<QString> hiddenDeckIds;
  bool flashcardsHasMore = false;
  std::optional<QString> flashcardsError;
  RowList<TaskGroup> _serverGroups;
  RowList<CanvasColumn> _serverColumns;
  std::shared_ptr<const Workspace> _lastWorkspace;
  RowList<TaskDocument> _lastDocuments;
  std::uint64_t localRevision = 0;

  // ---- Settings and device preferences ----
  QString theme = QStringLiteral("dark");
  Json sharedConfig = initialSharedConfig();
  std::optional<QString> settingsError;
  bool settingsSaving = false;
  int _settingsSavesInFlight = 0;
  std::shared_ptr<SerialChain> _settingsChain = std::make_shared<SerialChain>();
  std::uint64_t _settingsRevision = 0;
  QString workflowLayout = QStringLiteral("cards");
  QSet<QString> workflowHiddenColumns;
  QSet<QString> _workflowHiddenSections;
  QSet<QString> workflowCollapsedSections;
  QSet<QString> blockerCollapsedSections;
  bool calendarGroupByAssignee = false;
  FocusTaskScope focusScope = FocusTaskScope::all;
  std::optional<QString> _focusScopeError;
  bool _workflowWatchEnabled = true;

  // ---- Snapshot ----
  ClockTimer _snapshotTimer;
  std::optional<PendingSnapshot> _pendingSnapshot;
  std::uint64_t _snapshotSequence = 0;
  std::optional<RowList<TaskDocument>> _snapshotDocuments;
  SerialChain _snapshotChain;

  // ---- Queue driving and guarded actions ----
  std::shared_ptr<DurableQueue> queue;
  std::optional<QString> syncError;
  std::optional<QString> _storeError;
  bool _flushFailed = false;
  std::shared_ptr<DurableQueue> _flushInFlight;
  std::shared_ptr<DurableQueue> _flushAgainQueue;
  ClockTimer _queueRetryTimer;
  QStringList _syncNotices;
  std::uint64_t _locallySettledOps = 0;
  bool _columnDrainRunning = false;
  bool _columnDrainAgain = false;
  bool _creatingDrain = false;
  bool _createDrainAgain = false;
  bool _lifecycleDrainRunning = false;
  bool guardedActionInFlight = false;
  std::vector<AckedColumnOp> _ackedColumnOps;
  std::uint64_t _ackSequence = 0;
  SerialChain _columnChain;

  // ---- Optimistic creates ----
  std::map<QString, TaskDraft> _createDrafts;
  std::map<QString, QString> createErrors;
  std::map<QString, QString> reboundIds;
  std::map<QString, std::shared_ptr<QCoro::Task<>>> _repositoryCreates;
  std::map<QString, QElapsedTimer> _createStopwatches;
  std::map<QString, std::int64_t> _createPaintMs;
  QSet<QString> _documentTitleFocus;
  std::map<QString, QString> _unconfirmedDocumentTitles;

  // ---- Live link ----
  std::unique_ptr<ApiEventStream> _eventSubscription;
  ClockTimer _reconnectTimer;
  ClockTimer _eventRefreshTimer;
  ClockTimer _offlineRetryTimer;
  std::int64_t _reconnectDelayMs = 250;
  WsLinkState linkState = WsLinkState::disconnected;
  std::optional<std::int64_t> lastEventAt;
  std::optional<QString> lastEventName;
  // When the open subscription was started, for its "connected" timing line.
  std::int64_t _eventConnectAt = 0;
  bool _connectedOnce = false;
  bool _refreshOnConnect = false;
  bool _deferredRefresh = false;
  bool _lifecycleObserved = false;
  // Key -> expiry in milliseconds since the epoch.
  QHash<QString, std::int64_t> _localWrites;
  std::optional<std::int64_t> _eventRefreshWindowStart;
  std::optional<std::int64_t> _accessMoveUntil;
  std::optional<std::int64_t> _backgroundedAt;
  QSet<QString> _remotelyDeletedTasks;
  int _offlineRetryAttempt = 0;
  QHash<QString, std::int64_t> _groupPolicyVersions;
  std::uint64_t taskEventCount = 0;
  std::uint64_t noteEventCount = 0;
  std::uint64_t _workflowEventCount = 0;
  std::unordered_set<WorkflowRef> _workflowSeenRefs;

  // ---- Capabilities and access ----
  bool _capabilitiesLoaded = false;
  bool _entityMutationSupported = false;
  bool _entityStateMutationSupported = false;
  bool _focusTimeRegistrationSupported = false;
  bool _workflowMutationSupported = false;
  bool _notesMutationSupported = false;
  // Entity id -> the server's capability map (a JSON object).
  QHash<QString, Json> _groupCapabilities;
  QHash<QString, Json> _taskCapabilities;
  QHash<QString, Json> _sprintCapabilities;
  QHash<QString, Json> _documentCapabilities;
  QSet<QString> _revokedGroupIds;
  QSet<QString> _revokedSprintIds;
  QSet<QString> _revokedDocumentIds;
  std::vector<ShareInvitation> _permissionGrants;
  QSet<QString> _confirmedTagCatalogs;

  // ---- Shares ----
  std::vector<ShareInvitation> _receivedShares;
  std::vector<ShareInvitation> _ownedShares;
  bool _sharesLoading = false;
  std::optional<QString> _sharesError;
  std::optional<std::map<QString, FocusAssignee>> _shareContactsCache;
  std::int64_t _shareContactsEpoch = -1;
  // Held by the share load that runs, so others can wait for its end.
  SerialChain _shareLoadChain;

  // ---- Review and writes in flight ----
  QSet<QString> pendingTaskWrites;
  QSet<QString> uncertainTaskWrites;
  QSet<QString> guardedResourcesInFlight;
  QSet<QString> pendingReviewCardIds;
  QSet<QString> _reviewedNotesKeys;
  bool workflowReviewReady = false;

  // ---- Entity form drafts ----
  std::optional<QString> entityDraftError;
  SerialChain _entityDraftChain;
  std::map<QString, std::map<QString, Json>> _demoEntityDraftsByUser;
  std::map<QString, Json> _entityDraftCache;

  // ---- Task text, schedules, lifecycle and trash ----
  std::map<QString, Json> _pendingTaskText;
  std::map<QString, std::vector<std::function<void(bool)>>> _taskTextWaiters;
  QSet<QString> _taskTextDraining;
  QSet<QString> _scheduleSavesInFlight;
  RowList<TaskItem> trash;
  bool trashLoading = false;
  std::optional<QString> trashError;
  QHash<QString, Json> _trashCapabilities;
  std::map<QString, std::function<void(std::optional<Json>)>> _lifecycleCompleters;
  std::map<QString, std::shared_ptr<QCoro::Task<>>> _lifecycleRequests;
  std::map<QString, TaskItem> _lifecycleTasks;
  // A lifecycle action's result, awaited by the later actions of its task.
  struct LifecycleOutcome;
  std::map<QString, std::shared_ptr<LifecycleOutcome>> _lifecycleOutcomes;
  // Queued trash actions that a restore took back before they were sent.
  QSet<QString> _withdrawnLifecycleOps;
  // Lifecycle actions that ended this session: the server's edit time of the
  // task after a success (empty when it gave none), none after a failure.
  std::map<QString, std::optional<QString>> _lifecycleEnded;

  // ---- Structure, documents, workflow, notes and tags ----
  QHash<QString, Json> _groupConfigurations;
  bool _groupBulkRunning = false;
  std::unique_ptr<GroupDocumentTagsController> _groupDocumentTags;
  std::map<QString, std::shared_ptr<DocumentEdits>> _documentEdits;
  bool workflowBusy = false;
  std::optional<QString> workflowActionError;
  // Ref -> expiry in milliseconds since the epoch.
  std::unordered_map<WorkflowRef, std::int64_t> _workflowTombstones;
  SerialChain _workflowWebChain;
  std::optional<std::int64_t> _workflowEchoUntil;
  // A web workflow action whose server step has not ended yet.
  struct WorkflowWebStep {
    std::uint64_t id = 0;
    QString action;
    bool after = false;
    std::optional<WorkflowRef> item;
    std::vector<WorkflowRef> items;
    int position = 0;
    std::optional<QString> section;
    std::optional<WorkflowRef> target;
  };
  // In call order; laid again over the server's list when an earlier one fails.
  std::vector<WorkflowWebStep> _workflowWebSteps;
  std::uint64_t _workflowWebSeq = 0;
  // The list as the web steps last read or wrote it on the server.
  WorkflowSections _workflowServerList;
  // Status writes still running, in start order, laid over the list as it
  // stands without them; each is a change that can be laid again.
  struct StatusWrite {
    std::uint64_t id = 0;
    std::function<RowList<CustomStatus>(const RowList<CustomStatus>&)> edit;
  };
  std::vector<StatusWrite> _statusWrites;
  RowList<CustomStatus> _statusBase;
  RowList<CustomStatus> _statusShown;
  std::uint64_t _statusWriteSeq = 0;
  std::optional<RowList<TaskItem>> _workflowSyncedTasks;
  std::optional<RowList<TaskDocument>> _workflowSyncedDocuments;
  // What the last walk of the flow's copies read, so a later one walks only changed tasks.
  std::optional<RowList<WorkflowItem>> _workflowSyncedFlow;
  std::optional<RowList<TaskGroup>> _workflowSyncedGroups;
  std::optional<RowList<Sprint>> _workflowSyncedSprints;
  // The flow's positions by id, for the flow list it was read from (kept
  // forward while entries are only replaced in place).
  std::optional<std::pair<RowList<WorkflowItem>, QMultiHash<QString, std::size_t>>> _workflowRowsById;
  [[nodiscard]] QList<std::size_t> _workflowPositions(const QString& id);
  // Notes key ("<resource type>:<resource id>") -> note.
  std::map<QString, WorkflowNote> _latestNotes;
  bool _latestNotesLoaded = false;
  bool _latestNotesLoading = false;
  std::optional<std::int64_t> _latestNotesBackoffUntil;
  std::map<QString, std::optional<WorkflowNote>> _groupLastNotes;
  QSet<QString> _groupLastNoteLoading;
  std::uint64_t _groupNotesEventMark = 0;
  QSet<QString> _expectedNoteDeletions;

  [[nodiscard]] static Json initialSharedConfig();

  // ==== Controller state and workspace application ====
  // Ends every state change: workflow copies, the offline refresh timer, then `changed()`.
  void _notify();
  // Resets the session state; keeps epoch, phase and error; notifies nothing by itself.
  void _clear();
  // Replaces the lists by a loaded workspace with the queue's overlays laid
  // over it; answers the encoding of the workspace as loaded when a queue exists.
  [[nodiscard]] std::optional<Json> _apply(const Workspace& workspace, bool updateSettings = true);
  // The same without copying the workspace; `encode` false skips the
  // encoding where the caller has no use for it (a restore or a sign-in,
  // whose snapshot write encodes the workspace when it runs).
  [[nodiscard]] std::optional<Json> _apply(std::shared_ptr<const Workspace> workspace, bool updateSettings,
                                           bool encode = true);
  // Queued patches that leave their row unreadable wait for review.
  void _holdUnreadableOverlays(const QSet<QString>& resourceIds);
  [[nodiscard]] std::vector<PendingOperation> pendingOperations() const;
  // Built at its first read.
  [[nodiscard]] TaskSignalsController& taskSignals();
  [[nodiscard]] bool _demoMode() const;
  // True in a task window's controller.
  [[nodiscard]] virtual bool inTaskWindow() const { return false; }
  [[nodiscard]] QString sessionKey() const;
  [[nodiscard]] std::optional<WorkspaceScope> _scope() const;
  [[nodiscard]] DravelApiClient* _apiClient() const;
  // The repository is fixed for the controller's life: its kind is asked once
  // (the rights are read on every sync of every control).
  mutable std::optional<DravelApiClient*> _apiClientCache;
  mutable std::optional<bool> _demoModeCache;
  [[nodiscard]] std::shared_ptr<DravelApiClient> _sharedApiClient() const;
  ListenerHandle addRealtimeListener(RealtimeListener listener);
  void removeRealtimeListener(ListenerHandle handle);

  // ==== Sign-in, session restore, sign-out and account ====
  QCoro::Task<> restoreSession();
  QCoro::Task<> login(QString email, QString password);
  QCoro::Task<bool> startGoogleLogin();
  QCoro::Task<> loginWithApple();
  QCoro::Task<> cancelServerLogin();
  QCoro::Task<> retryServerLogin();
  [[nodiscard]] bool supportsGoogleLogin() const;
  [[nodiscard]] bool supportsAppleLogin() const;
  [[nodiscard]] bool googleInProgress() const;
  QCoro::Task<> logout();
  QCoro::Task<RegistrationResult> registerAccount(QString email, QString name, QString password);
  QCoro::Task<AccountDeletionSummary> loadAccountDeletionSummary();
  QCoro::Task<> deleteAccount(QString confirmation, std::optional<QString> password);
  QCoro::Task<std::vector<ContactSuggestion>> contactSuggestions(QString query, int limit = 8);
  // `action` signs in at the repository.
  QCoro::Task<> _signIn(std::function<QCoro::Task<>()> action);
  QCoro::Task<bool> _serverLogin(QString provider);
  void _endServerOAuth();
  [[nodiscard]] bool _googleOutcome(std::exception_ptr error);
  void _failure(std::exception_ptr error);
  QCoro::Task<> _writeFailure(std::exception_ptr error);
  // After an online load was applied at sign-in or restore: capabilities,
  // the document-tag projection and the quarantine; false once the session moved on.
  QCoro::Task<bool> _settleOnlineLoad(std::uint64_t epoch);

  // ==== Workspace refresh and snapshot ====
  virtual QCoro::Task<> refresh();
  QCoro::Task<bool> refreshForFocusReview();
  void _runDeferredRefresh(std::uint64_t epoch);
  void _scheduleSnapshot(std::shared_ptr<const Workspace> workspace, std::uint64_t epoch,
                         std::optional<Json> encoded);
  QCoro::Task<> _writeSnapshot(PendingSnapshot snapshot);
  // One write on the snapshot chain; `overtaken` tells that a local change
  // made the snapshot outdated before it was written.
  QCoro::Task<> _writeSnapshotStep(PendingSnapshot snapshot, bool& overtaken);
  [[nodiscard]] bool _snapshotStale(const PendingSnapshot& snapshot) const;
  QCoro::Task<> flushSnapshot();
  QCoro::Task<> _quarantineUnavailable();

  // ==== Queue activation, flush and guarded actions ====
  QCoro::Task<> _activateQueue(std::uint64_t epoch);
  QCoro::Task<> _flushDurable(std::uint64_t epoch);
  void _scheduleQueueRetry(std::shared_ptr<DurableQueue> queue, std::uint64_t epoch);
  [[nodiscard]] bool _mergeAckedTask(const PendingOperation& operation, const Json& row);
  void _onAcknowledged(std::uint64_t epoch, const PendingOperation& operation, const Json& row);
  void _onDenied(std::uint64_t epoch, const PendingOperation& operation, int status);
  void _pushSyncNotice(const QString& text);
  [[nodiscard]] std::optional<QString> takeSyncNotice();
  virtual QCoro::Task<Json> performGuardedAction(QString key, QString path, Json body,
                                                 QString method = QStringLiteral("POST"),
                                                 std::optional<Json> receipt = std::nullopt);
  [[nodiscard]] std::optional<GuardedApiClient> guardedApiClient();
  // A guarded action's start, its failure's consequences and its end, shared
  // with the sending of guarded actions a 401 kept in the queue.
  void _beginGuarded();
  QCoro::Task<> _guardedFailed(std::exception_ptr failure, Json sent);
  void _endGuarded(std::uint64_t epoch);
  // Sends, one at a time in queue order, the guarded actions that a 401 kept
  // queued: no caller waits for them any more, so a refresh shows their result.
  QCoro::Task<> _sendKeptActions(std::uint64_t epoch);

  // ==== Reconciling optimistic creates ====
  [[nodiscard]] static QString _newTmpId();
  [[nodiscard]] static Json _tmpCapability();
  [[nodiscard]] bool _optimisticStructure() const;
  [[nodiscard]] std::vector<PendingOperation> _structureCreateOps() const;
  [[nodiscard]] bool _isPendingStructure(const QString& id) const;
  [[nodiscard]] bool isCreatePending(const QString& id) const;
  [[nodiscard]] bool isTaskCreatePending(const QString& id) const;
  [[nodiscard]] bool isCreateFailed(const QString& tmpId) const;
  [[nodiscard]] std::optional<QString> createError(const QString& tmpId) const;
  [[nodiscard]] bool uncertainCreate() const;
  [[nodiscard]] std::vector<TaskItem> _pendingCreatedTasks(const std::vector<TaskItem>& loaded) const;
  template <typename T>
  [[nodiscard]] std::vector<T> _pendingStructure(const QString& kind, const QSet<QString>& loadedIds,
                                                 const std::function<T(const Json&)>& parse) const;
  void _applyCreated(QString tmpId, Json row, std::uint64_t epoch);
  void _applyCreatedStructure(QString kind, QString tmpId, Json row, std::uint64_t epoch);
  // What every receipt ends with: echo mark, timing line, notify, the new
  // entity's capabilities and a flush for the edits made meanwhile.
  void _settleCreateReceipt(const QString& tmpId, const QString& serverId, const QString& capabilityKind,
                            const QString& perfLabel, std::uint64_t epoch);
  void _dropLocalCreate(const QString& id);
  void _clearOptimisticCreates();

  // ==== Live event link ====
  void _connectEvents(std::uint64_t epoch);
  void _onEvent(std::uint64_t epoch, const ApiEvent& event);
  void _scheduleReconnect(std::uint64_t epoch);
  void _reconnectEventsNow(std::uint64_t epoch);
  void _observeLifecycle();
  void didChangeAppLifecycleState(AppLifecycleState state);
  void _syncOfflineRetry();
  void _markLocal(const QString& key);
  [[nodiscard]] bool _isRecentLocal(const QString& key);
  [[nodiscard]] bool _isEchoEvent(const ApiEvent& event);
  [[nodiscard]] bool _isOwnAccessEcho(const ApiEvent& event);
  void _scheduleEventRefresh(std::uint64_t epoch);
  [[nodiscard]] std::int64_t groupPolicyVersion(const QString& groupId) const;
  void _perfPainted();
  [[nodiscard]] static bool _workflowEchoKeepsWatch(const Json& answer,
                                                    const std::unordered_set<WorkflowRef>& watched);

  // ==== Remote event application ====
  [[nodiscard]] Remote _applyRemoteEvent(const ApiEvent& event);
  QCoro::Task<bool> _applyEntityEvent(ApiEvent event, std::uint64_t epoch);
  [[nodiscard]] Remote _remoteTaskUpsert(const Json& data);
  [[nodiscard]] Remote _remoteTaskDeleted(const Json& data);
  [[nodiscard]] Remote _remoteDocumentUpsert(const Json& data);
  [[nodiscard]] Remote _remoteDocumentDeleted(const Json& data);
  [[nodiscard]] Remote _remoteTag(const QString& eventName, const Json& data);
  [[nodiscard]] Remote _remoteWorkflow(const Json& data, const std::optional<Json>& actorOrigin);
  [[nodiscard]] Remote _remoteColumn(const Json& data);
  [[nodiscard]] Remote _remoteConfig(const Json& data);
  void applyRemoteNoteCreated(const Json& data);
  [[nodiscard]] static bool _isNewer(const WorkflowNote& a, const std::optional<WorkflowNote>& b);
  [[nodiscard]] static bool _olderThan(const std::optional<QString>& a, const std::optional<QString>& b);

  // ==== Capabilities loading and access invalidation ====
  QCoro::Task<> _loadCapabilities(std::uint64_t epoch);
  QCoro::Task<> _loadPermissionGrants(std::uint64_t epoch);
  void _seedPendingStructureCapabilities();
  QCoro::Task<bool> _loadEntityCapabilities(QString kind, QString id, std::uint64_t epoch);
  static void _moveCapability(QHash<QString, Json>& map, const QString& fromId, const QString& toId);
  // Forgets what the last capability load said: the flags and both maps.
  void _resetCapabilities();
  void invalidateGroupCapability(const QString& groupId);
  void invalidateTaskAssignment(const QString& taskId, bool revoked);
  void invalidateFocusTaskAccess(const QString& taskId, bool remove);
  void invalidateTaskTags(const QString& taskId, bool remove);
  void invalidateTaskTagCatalog(const QString& taskId);
  void _revokeTaskEdit(const QString& taskId);

  // ==== Permission rules ====
  [[nodiscard]] bool canCreateGroup() const;
  [[nodiscard]] bool canCreateDocument() const;
  [[nodiscard]] bool canMutateEntityMetadata() const;
  [[nodiscard]] bool canManageColumns() const;
  [[nodiscard]] bool canManageTags() const;
  [[nodiscard]] virtual bool canMutateWorkflow() const;
  [[nodiscard]] virtual bool canEditTask(const TaskItem& task) const;
  [[nodiscard]] virtual bool canAssignTask(const TaskItem& task) const;
  [[nodiscard]] virtual bool canEditTaskTags(const TaskItem& task) const;
  [[nodiscard]] bool canWriteTaskTags(const TaskItem& task) const;
  [[nodiscard]] virtual bool canTrashTask(const TaskItem& task) const;
  [[nodiscard]] virtual bool canEditGroup(const QString& groupId) const;
  [[nodiscard]] bool canDeleteGroup(const QString& groupId) const;
  [[nodiscard]] bool canEditGroupMenu(const TaskGroup& group) const;
  [[nodiscard]] bool canMoveGroup(const TaskGroup& group) const;
  [[nodiscard]] bool canEditSprint(const QString& sprintId) const;
  [[nodiscard]] bool _canEditSprintAccess(const QString& sprintId) const;
  [[nodiscard]] bool canDeleteSprint(const QString& sprintId) const;
  [[nodiscard]] bool canEditDocument(const QString& documentId) const;
  [[nodiscard]] bool canEditDocumentTitle(const QString& documentId) const;
  [[nodiscard]] bool canDeleteDocument(const QString& documentId) const;
  [[nodiscard]] bool canManageDocumentAccess(const QString& documentId) const;
  [[nodiscard]] bool canChangeEntityState(const QString& kind, const QString& id) const;
  [[nodiscard]] bool canCreateTaskIn(const std::optional<QString>& groupId,
                                     const std::optional<QString>& sprintId = std::nullopt) const;
  [[nodiscard]] bool canAssignOnCreate(const std::optional<QString>& groupId,
                                       const std::optional<QString>& sprintId) const;
  [[nodiscard]] bool canPlaceTask(const TaskItem& task, const QString& targetGroupId) const;
  [[nodiscard]] bool canPlaceTaskInSprint(const TaskItem& task, const QString& sprintId) const;
  [[nodiscard]] bool canDeleteColumn(int columnIndex) const;
  [[nodiscard]] bool canRestoreTrashed(const TaskItem& task) const;
  [[nodiscard]] bool canDeleteTrashed(const TaskItem& task) const;
  [[nodiscard]] bool canReadNotes(const QString& resourceType, const QString& resourceId) const;
  [[nodiscard]] bool canCommentNotes(const QString& resourceType, const QString& resourceId) const;
  [[nodiscard]] bool canCommentNotesLocally(const QString& resourceType, const QString& resourceId) const;
  [[nodiscard]] QString localNotesRole(const QString& resourceType, const QString& resourceId) const;
  [[nodiscard]] std::optional<QString> notesResourceOwner(const QString& resourceType,
                                                          const QString& resourceId) const;
  // Who may see and create only their own tasks in a shared group.
  struct OwnOnlyScope {
    bool createTasks = false;
    QSet<QString> sprintIds;
    // "none", "all" or "selected".
    QString mode = QStringLiteral("none");
  };
  [[nodiscard]] OwnOnlyScope _ownOnlyScope(const std::optional<QString>& groupId,
                                           const std::optional<QString>& ownerId) const;
  [[nodiscard]] static bool _inSprintScope(const OwnOnlyScope& scope, const std::optional<QString>& sprintId);

  // ==== Review of conflicts, uncertain and denied changes ====
  [[nodiscard]] virtual std::vector<PendingOperation> uncertainActions() const;
  [[nodiscard]] std::vector<Json> retiredSyncChanges() const;
  [[nodiscard]] bool hasPendingWrites() const;
  [[nodiscard]] bool _hasReviewOperations() const;
  [[nodiscard]] SyncState syncState() const;
  [[nodiscard]] QString syncLabel() const;
  QCoro::Task<ConflictView> conflictViewFor(QString opId);
  // `version` is the view's: a task's `updatedAt` text or a document's revision number.
  QCoro::Task<bool> resolveConflict(QString opId, Json version, QString choice);
  QCoro::Task<> _validateTaskConflictReapply(QString resourceId, Json remote, Json draft, std::uint64_t epoch,
                                             std::shared_ptr<DurableQueue> queue, QString opId);
  QCoro::Task<bool> resolveUncertainAction(QString opId);
  QCoro::Task<bool> retryDeniedOperation(QString opId);
  QCoro::Task<bool> discardDeniedOperation(QString opId);
  // Retries or drops a denied or parked operation, then flushes.
  QCoro::Task<bool> _settleDenied(QString opId, bool discard);
  QCoro::Task<> retryCreate(QString tmpId);
  QCoro::Task<> retryCreateTask(QString tmpId);
  QCoro::Task<> discardCreate(QString tmpId);
  // Puts a failed create back: with a path, enqueues `keyOrOpId` anew with the
  // body and meta; without, requeues the queued create of that operation id.
  // Then drains the creates, or records why it could not.
  QCoro::Task<> _requeueCreate(QString tmpId, QString keyOrOpId, std::optional<QString> path,
                               std::optional<Json> body, std::optional<Json> meta);

  // ==== Entity form drafts ====
  QCoro::Task<std::optional<Json>> getEntityFormDraft(QString kind, QString context);
  virtual QCoro::Task<std::optional<Json>> getEntityFormDraftOrThrow(QString kind, QString context);
  virtual QCoro::Task<bool> saveEntityFormDraft(QString kind, QString context, Json fields,
                                                std::optional<Json> base);
  virtual QCoro::Task<bool> compareAndSaveEntityFormDraft(QString taskId, Json base,
                                                          std::optional<Json> expected, Json fields);
  virtual QCoro::Task<bool> discardEntityFormDraft(QString kind, QString context);
  QCoro::Task<> _clearAcknowledgedEntityDraft(QString kind, QString id, std::optional<Json> formDraft,
                                              std::uint64_t epoch);
  [[nodiscard]] bool _entityDraftAccess(const QString& kind, const QString& context) const;
  QCoro::Task<Json> _readEntityDraftMap(std::uint64_t epoch);
  QCoro::Task<> _writeEntityDraftMap(Json drafts, std::uint64_t epoch);
  [[nodiscard]] std::map<QString, Json>& _demoEntityDrafts();
  [[nodiscard]] static QString _entityDraftMemoryKey(const QString& userId, const QString& kind,
                                                     const QString& context);
  // The same key under a workspace origin; the three-argument form is the demo's.
  [[nodiscard]] static QString _entityDraftMemoryKey(const std::optional<QUrl>& origin, const QString& userId,
                                                     const QString& kind, const QString& context);

  // ==== Device preferences and settings ====
  QCoro::Task<bool> updateTheme(QString theme);
  QCoro::Task<bool> updateSharedConfig(Json entries);
  QCoro::Task<bool> updateWorkflowLayout(QString layout);
  QCoro::Task<bool> updateWorkflowHiddenColumns(QSet<QString> columnIds);
  QCoro::Task<bool> updateWorkflowHiddenSections(QSet<QString> sectionIds);
  QCoro::Task<bool> setCalendarGroupByAssignee(bool value);
  QCoro::Task<bool> setFocusScope(FocusTaskScope scope);
  void setWorkflowSectionCollapsed(const QString& section, bool collapsed);
  void setBlockerSectionCollapsed(const QString& section, bool collapsed);
  QCoro::Task<bool> _saveSetting(std::function<QCoro::Task<>()> save, std::function<void()> apply);
  QCoro::Task<> _persistDevicePreference(QString key, Json value, std::uint64_t epoch);
  QCoro::Task<> _loadDevicePreferences(std::uint64_t epoch);

  // ==== Shares, invitations and assignee candidates ====
  QCoro::Task<> loadShares();
  [[nodiscard]] static std::vector<ShareInvitation> _parseShares(const Json& value);
  QCoro::Task<bool> createShare(QString email, QString resourceType, QString resourceId, QString role,
                                std::optional<bool> viewOwnTasksOnly = std::nullopt,
                                std::optional<bool> editOwnTasksOnly = std::nullopt);
  QCoro::Task<bool> updateShare(ShareInvitation share, std::optional<QString> role = std::nullopt,
                                std::optional<bool> viewOwnTasksOnly = std::nullopt,
                                std::optional<bool> editOwnTasksOnly = std::nullopt);
  QCoro::Task<bool> revokeShare(ShareInvitation share);
  QCoro::Task<bool> respondToShare(ShareInvitation share, bool accept);
  [[nodiscard]] bool canRespondToShare(const ShareInvitation& share) const;
  [[nodiscard]] std::vector<ShareInvitation> pendingInvitations() const;
  [[nodiscard]] bool _shareMutationReady() const;
  QCoro::Task<bool> _shareAction(QString key, QString method, QString path, Json body);
  [[nodiscard]] const std::vector<ShareInvitation>& _knownReceivedGrants() const;
  QCoro::Task<std::vector<FocusAssignee>> createAssigneeCandidates(
      std::optional<QString> groupId = std::nullopt, std::optional<QString> sprintId = std::nullopt);
  QCoro::Task<std::map<QString, FocusAssignee>> _shareContacts();
  // A share load that sees the latest server state: waits for the one
  // running (it may have read before a write), then loads again.
  QCoro::Task<> _loadSharesAfterRunning();

  // ==== Editor quarantine access ====
  [[nodiscard]] std::shared_ptr<EditorQuarantineStore> _editorQuarantineStore();
  [[nodiscard]] bool canAccessEditorQuarantine(const QString& kind, const QString& id) const;
  QCoro::Task<std::optional<EditorQuarantine>> readEditorQuarantineOrThrow(QString kind, QString id);
  QCoro::Task<std::optional<std::int64_t>> saveEditorQuarantine(QString kind, QString id, QString html);
  QCoro::Task<bool> discardEditorQuarantine(QString kind, QString id, std::int64_t version);

  // ==== Queue drains for canvas columns, creates and task lifecycle ====
  QCoro::Task<> _drainColumnOps(std::uint64_t epoch);
  QCoro::Task<> _drainCreateOps(std::uint64_t epoch);
  QCoro::Task<> _drainLifecycleOps(std::uint64_t epoch);
  // Drops from the journal every lifecycle action queued behind `opId`, at
  // any depth, and ends their waiting calls with no result.
  QCoro::Task<> _dropLifecycleFollowers(std::shared_ptr<DurableQueue> held, QString opId);
  void _recordAck(const PendingOperation& operation, const std::optional<Json>& result);
  [[nodiscard]] bool _blockedByTemp(const PendingOperation& operation) const;
  [[nodiscard]] static std::optional<QString> _createOpTmpId(const PendingOperation& operation);
  QCoro::Task<bool> _drainStopped(std::exception_ptr failure, std::uint64_t epoch, bool& running);
  // Hands a lifecycle action's result to the calls that wait for it.
  void _completeLifecycle(const QString& opId, std::optional<Json> result);
  void _noteLifecycleRefusal(const QString& taskId, const QString& opId, const QString& message);

  // ==== Task edits through the queue ====
  virtual QCoro::Task<bool> updateTask(TaskItem task, TaskPatch patch);
  virtual QCoro::Task<> updateStatus(TaskItem task, QString status,
                                     std::optional<QString> customStatusId = std::nullopt);
  virtual QCoro::Task<bool> updateSubtaskStatus(TaskItem task, Subtask subtask, QString status);
  QCoro::Task<bool> enqueueRecurrenceInput(QString taskId, Json rule, std::optional<Json> formDraft);
  QCoro::Task<bool> enqueueTaskContent(QString taskId, QString content, QString oldContent);
  QCoro::Task<bool> _enqueueTask(TaskItem task, Json patch, Json base,
                                 std::optional<Json> formDrafts = std::nullopt);
  [[nodiscard]] virtual bool scheduleTaskBlocked(const QString& taskId) const;
  virtual QCoro::Task<> clearScheduleDraftReceipt(QString taskId, std::optional<Json> formDraft);
  virtual QCoro::Task<> clearRecurrenceDraftReceipt(QString taskId, std::optional<Json> formDraft);
  [[nodiscard]] static Json _taskJson(const TaskItem& task);
  [[nodiscard]] static Json _taskRaw(const TaskItem& task);
  [[nodiscard]] TaskItem _liveTask(const TaskItem& task) const;
  void _noteAccessMove(const QStringList& patchKeys);

  // ==== Task creation ====
  QCoro::Task<std::optional<TaskItem>> createTaskNow(TaskDraft draft);
  QCoro::Task<> _repositoryCreate(QString tmpId, TaskDraft draft, std::uint64_t epoch);

  // ==== Task text writer ====
  virtual QCoro::Task<bool> updateTaskText(QString taskId, Json fields);
  QCoro::Task<> _drainTaskText(QString taskId);
  [[nodiscard]] bool _taskTextBlocked(const QString& taskId) const;
  QCoro::Task<> _waitTextTurn(std::function<bool()> test);

  // ==== Task schedule saves and receipts ====
  [[nodiscard]] bool beginTaskSchedule(const TaskItem& task);
  void endTaskSchedule(const QString& taskId, std::uint64_t epoch);
  QCoro::Task<> applyScheduleReceipt(QString taskId, Json receipt);

  // ==== Task lifecycle, trash and calendar copies ====
  virtual QCoro::Task<bool> trashTask(TaskItem task);
  QCoro::Task<bool> restoreTask(TaskItem task);
  QCoro::Task<bool> deleteTaskForever(TaskItem task);
  // Waits for the end of the task's queued trash, restore or delete, when
  // one is waiting to be answered: the server's refusal message when it
  // refused it, none otherwise.
  QCoro::Task<std::optional<QString>> lifecycleRefusal(QString taskId);
  QCoro::Task<bool> _lifecycle(QString action, TaskItem task);
  void _lifecycleApply(const QString& action, const TaskItem& task,
                       const std::optional<TaskItem>& result = std::nullopt);
  [[nodiscard]] QSet<QString> _lifecycleHiddenIds() const;
  QCoro::Task<> loadTrash();
  void _patchCalendarFromTask(const TaskItem& task);
  Remote _dropTaskLocal(const QString& taskId);
  // Completes every waiting lifecycle call with no result; the session ended.
  void _clearLifecycle();

  // ==== Structure actions ====
  QCoro::Task<bool> _structureAction(QString key, QString method, QString path, Json body,
                                     std::optional<QString> draftContextId = std::nullopt,
                                     bool mergeDocumentResult = false,
                                     std::function<void(QString)> onCreated = {},
                                     std::optional<QString> updatedAt = std::nullopt);
  QCoro::Task<bool> _structureDenied();
  [[nodiscard]] bool _structureCas() const;
  QCoro::Task<bool> _applyStructureResult(QString kind, QString method, QString id, Json result,
                                          std::uint64_t epoch);
  Merge _mergeGroupJson(const Json& json);
  Merge _mergeSprintJson(const Json& json);
  void _removeGroupLocal(const QString& id);
  void _removeSprintLocal(const QString& id);
  QCoro::Task<> _revokeStructureAccess(QString kind, QString id, std::uint64_t epoch, bool remove);
  QCoro::Task<std::optional<QString>> _enqueueStructureCreate(QString kind, Json body, std::uint64_t epoch,
                                                              QElapsedTimer stopwatch);
  void _applyLocalStructure(const QString& kind, const Json& entity);

  // ==== Groups, sprints, configuration and entity state ====
  QCoro::Task<bool> createGroup(GroupDraft draft, QString draftContextId);
  QCoro::Task<std::optional<TaskGroup>> createGroupNow(GroupDraft draft);
  QCoro::Task<bool> duplicateGroup(TaskGroup group);
  QCoro::Task<bool> updateGroup(TaskGroup group, GroupPatch patch);
  QCoro::Task<bool> archiveGroup(TaskGroup group, QString archiveStatus);
  QCoro::Task<bool> unarchiveGroup(TaskGroup group);
  QCoro::Task<bool> setGroupDueDate(TaskGroup group, QDate date);
  QCoro::Task<bool> clearGroupDueDate(TaskGroup group);
  QCoro::Task<bool> _groupPut(TaskGroup group, Json body);
  QCoro::Task<bool> deleteGroup(TaskGroup group);
  QCoro::Task<int> clearGroup(TaskGroup group);
  QCoro::Task<int> completeAllInGroup(TaskGroup group);
  [[nodiscard]] std::vector<TaskItem> tasksOfGroup(const QString& groupId) const;
  [[nodiscard]] QString groupAiCopy(const TaskGroup& group) const;
  [[nodiscard]] int nextColumnIndex() const;
  virtual QCoro::Task<bool> createSprint(SprintDraft draft, std::optional<QString> sprintId = std::nullopt);
  QCoro::Task<bool> _createSprint(SprintDraft draft, std::optional<QString> sprintId);
  QCoro::Task<bool> updateSprint(Sprint sprint, SprintPatch patch);
  QCoro::Task<bool> deleteSprint(Sprint sprint);
  QCoro::Task<bool> reorderSprints(QString groupId, int fromIndex, int toIndex);
  void _overlaySprintOrders();
  void _setSprintOrders(const std::map<QString, std::int64_t>& orders);
  QCoro::Task<std::optional<Json>> getGroupConfiguration(QString groupId);
  QCoro::Task<bool> updateGroupConfiguration(QString groupId, Json body);
  QCoro::Task<std::optional<Json>> getGroupPerformance(QString groupId, QDateTime start, QDateTime end,
                                                       std::optional<QStringList> people = std::nullopt,
                                                       std::optional<QString> sprintId = std::nullopt);
  QCoro::Task<bool> mutateEntityState(QString kind, QString id, QString status,
                                      std::optional<QString> customStatusId);

  // ==== Columns and task placement ====
  QCoro::Task<bool> placeTask(TaskItem task, QString groupId, int position);
  QCoro::Task<bool> reorderGroupTasks(QString groupId, QStringList taskIds);
  QCoro::Task<bool> moveGroup(TaskGroup group, int columnIndex, int position);
  QCoro::Task<bool> moveGroupToNewColumn(TaskGroup group);
  QCoro::Task<bool> createColumn();
  QCoro::Task<bool> updateColumn(int column, std::optional<QString> title = std::nullopt,
                                 std::optional<QString> description = std::nullopt);
  QCoro::Task<bool> deleteColumn(int column, std::optional<int> target = std::nullopt);
  QCoro::Task<bool> _columnSerial(std::function<QCoro::Task<bool>()> step);
  QCoro::Task<bool> _columnAction(QString key, QString method, QString path, Json body, Json expected,
                                  std::function<bool()> stillAllowed, Json meta);
  [[nodiscard]] static Json _columnMeta(const QString& kind, const Json& before, const Json& baseVersions);
  void _replayColumns();
  [[nodiscard]] std::vector<PendingOperation> _pendingColumnOps() const;
  [[nodiscard]] const CanvasColumn* _columnAt(int index) const;

  // ==== Documents ====
  QCoro::Task<bool> updateDocumentFields(QString documentId, DocumentPatch patch);
  QCoro::Task<std::optional<TaskDocument>> createBlankDocument(QString title = QStringLiteral("Sin título"));
  QCoro::Task<std::optional<TaskDocument>> createDocumentNow(DocumentDraft draft);
  QCoro::Task<bool> _createDocument(DocumentDraft draft, std::function<void(QString)> onCreated);
  QCoro::Task<bool> _documentMetadataWrite(TaskDocument document, DocumentPatch patch,
                                           bool mergeResult = false);
  QCoro::Task<bool> enqueueDocument(QString documentId, QString html, std::int64_t contentRevision);
  QCoro::Task<bool> deleteDocument(TaskDocument document);
  void markDocumentViewed(const QString& documentId);
  [[nodiscard]] bool takeDocumentTitleFocus(const QString& documentId);
  [[nodiscard]] GroupDocumentTagsController& groupDocumentTags();
  [[nodiscard]] static Json _documentRaw(const TaskDocument& document);
  [[nodiscard]] static Json _docJson(const TaskDocument& document);
  [[nodiscard]] std::optional<Json> _documentEditOverlay(const QString& documentId) const;
  [[nodiscard]] TaskDocument _withDocumentEdits(const TaskDocument& document) const;
  [[nodiscard]] bool _unconfirmedDocument(const QString& id) const;
  [[nodiscard]] bool _ownDocumentGroups(const std::optional<QStringList>& groupIds) const;
  void _paintDocumentFields(const QString& id, const Json& fields);
  QCoro::Task<> _drainDocumentFields(QString id, std::shared_ptr<DocumentEdits> edits);
  void _settleDocumentFields(const QString& id, DocumentEdits& edits, const Json& sent, bool ok);
  QCoro::Task<bool> _renameUnconfirmedDocument(QString tmpId, QString title);

  // ==== Workflow list ====
  QCoro::Task<bool> _workflowAction(QString action, bool after = false,
                                    std::optional<WorkflowRef> item = std::nullopt,
                                    std::vector<WorkflowRef> items = {}, int position = 0,
                                    std::optional<QString> section = std::nullopt,
                                    std::optional<WorkflowRef> target = std::nullopt);
  // The workflow action "add" of one entry at `position`, and "remove" of entries.
  virtual QCoro::Task<bool> addToWorkflow(WorkflowRef ref, int position);
  virtual QCoro::Task<bool> removeFromWorkflow(std::vector<WorkflowRef> refs);
  QCoro::Task<bool> moveWorkflow(std::vector<WorkflowRef> selected, WorkflowRef target, bool after);
  QCoro::Task<bool> moveWorkflowToSection(std::vector<WorkflowRef> selected, QString section);
  QCoro::Task<bool> clearWorkflow();
  QCoro::Task<bool> reviewWorkflowAction();
  [[nodiscard]] std::optional<WorkflowItem> workflowEntry(const QString& workflowType,
                                                          const QString& id) const;
  bool setWorkflowNotePreview(const WorkflowNote& note, bool force = false);
  [[nodiscard]] QSet<QString> workflowHiddenSections() const;
  [[nodiscard]] bool workflowWatchSupported() const;
  [[nodiscard]] bool _workflowUsesWebApi() const;
  QCoro::Task<std::pair<std::vector<WorkflowRef>, std::optional<QString>>> _readWorkflowNative();
  QCoro::Task<bool> _workflowWebAction(QString action, bool after, std::optional<WorkflowRef> item,
                                       std::vector<WorkflowRef> items, int position,
                                       std::optional<QString> section, std::optional<WorkflowRef> target);
  void _disableWorkflowWatch();
  void _syncWorkflowCopies();
  void _pruneWorkflowToVisible();
  void _patchWorkflowFromTask(const TaskItem& task);
  [[nodiscard]] std::optional<WorkflowItem> _workflowItemFromLocal(const WorkflowRef& ref) const;
  [[nodiscard]] bool _workflowItemVisible(const WorkflowRef& ref) const;
  [[nodiscard]] bool _workflowTombstoned(const WorkflowRef& ref);
  void _replaceWorkflowEntry(const WorkflowItem& item);
  // The list of `entries` in their order and sections: each keeps its shown
  // entry or is built from the local lists; refs of neither are left out.
  [[nodiscard]] RowList<WorkflowItem> _workflowListOf(const WorkflowSections& entries) const;
  // After a failed web step: the server's list (or the last one known) with
  // the local steps of the web actions still waiting laid over it.
  QCoro::Task<> _rebuildWorkflowFromServer(std::uint64_t epoch);

  // ==== Custom statuses and workspace tags ====
  [[nodiscard]] std::vector<CustomStatus> ownStatuses() const;
  QCoro::Task<bool> createCustomStatus(QString name, QString category, QString color, QString icon);
  QCoro::Task<bool> reorderCustomStatuses(QString category, QStringList statusIds);
  QCoro::Task<bool> deleteCustomStatus(QString statusId);
  QCoro::Task<bool> updateCustomStatus(QString statusId, std::optional<QString> name = std::nullopt,
                                       std::optional<QString> color = std::nullopt,
                                       std::optional<QString> icon = std::nullopt);
  QCoro::Task<bool> createWorkspaceTag(QString name, QString color);
  QCoro::Task<bool> updateWorkspaceTag(FocusTag tag, QString color, QString name);
  QCoro::Task<bool> deleteWorkspaceTag(FocusTag tag);
  QCoro::Task<bool> reorderWorkspaceTags(QStringList tagIds);
  // One request of a status or tag write, through the API client.
  using ApiSend = std::function<QCoro::Task<Json>(DravelApiClient&)>;
  using StatusEdit = std::function<RowList<CustomStatus>(const RowList<CustomStatus>&)>;
  // Shows `edit` of the list at once; on a refusal only this write's change
  // goes, so writes still running keep theirs and failed ones stay out.
  QCoro::Task<bool> _mutateStatuses(
      StatusEdit edit, ApiSend send, QString failure = QStringLiteral("No se pudo guardar el estado."),
      std::function<RowList<CustomStatus>(const Json&, const RowList<CustomStatus>&)> confirm = {});
  // Changes the local lists through `apply` (handed the server's answer) only after the server accepted.
  QCoro::Task<bool> _tagWrite(ApiSend send, std::function<void(const Json&)> apply);
  [[nodiscard]] bool _ownTag(const FocusTag& tag) const;
  void confirmTaskTagCatalog(const TaskItem& task, const std::vector<FocusTag>& catalog);

  // ==== Latest notes and previews ====
  [[nodiscard]] std::optional<WorkflowNote> latestNote(const QString& resourceType,
                                                       const QString& resourceId) const;
  [[nodiscard]] bool latestNotesReady() const;
  QCoro::Task<> ensureLatestNotes();
  bool _noteLatest(const WorkflowNote& note, bool force = false);
  [[nodiscard]] WorkflowItem _withLatestNotePreview(const WorkflowItem& item, bool fill = false) const;
  bool replaceLatestNote(const QString& resourceType, const QString& resourceId, const WorkflowNote& removed,
                         const std::optional<WorkflowNote>& replacement);
  void revertLatestNote(const QString& resourceType, const QString& resourceId,
                        const QString& optimisticNoteId, const std::optional<WorkflowNote>& previous);
  void restoreWorkflowNotePreview(const WorkflowItem& before, const QString& optimisticCreatedAt);
  void restoreLatestNote(const WorkflowNote& note, const std::optional<WorkflowItem>& before,
                         bool restoreLatest);
  void expectNoteDeleted(const QString& noteId);
  void forgetExpectedNoteDeletion(const QString& noteId);
  QCoro::Task<std::optional<WorkflowNote>> loadGroupLastNote(QString groupId);
  [[nodiscard]] bool groupLastNoteLoaded(const QString& groupId) const;
  [[nodiscard]] std::optional<WorkflowNote> lastNoteForGroup(const QString& groupId) const;
  void setGroupLastNote(const QString& groupId, const std::optional<WorkflowNote>& note);
  void markNotesReviewed(const QString& resourceType, const QString& resourceId,
                         std::uint64_t seenNoteEventCount);
  [[nodiscard]] bool notesReviewReady(const QString& resourceType, const QString& resourceId) const;

  // ==== Focus, calendar, flashcard and AI-signal helpers ====
  [[nodiscard]] std::vector<TaskItem> filterFocusTasks(const std::optional<QString>& groupId,
                                                       const FocusFilters& filters) const;
  [[nodiscard]] std::vector<CalendarItem> filterFocusCalendarItems(const std::optional<QString>& groupId,
                                                                   const FocusFilters& filters) const;
  [[nodiscard]] std::vector<FocusTag> focusTagOptions(const std::optional<QString>& groupId) const;
  [[nodiscard]] std::vector<FocusAssignee> focusAssigneeOptions(const std::optional<QString>& groupId) const;
  [[nodiscard]] std::vector<TaskItem> orderedTasksOf(const QString& groupId) const;
  [[nodiscard]] std::vector<Sprint> sprintsOf(const QString& groupId) const;
  [[nodiscard]] std::optional<QStringList> taskSprintChoices(const TaskItem& task) const;
  [[nodiscard]] QString resolveTaskId(const QString& id) const;
  [[nodiscard]] QString resolveId(const QString& id) const;
  [[nodiscard]] std::optional<RequestFunction> sharedTimerRequest();
  [[nodiscard]] bool focusTimeRegistrationAvailable() const;
  [[nodiscard]] bool usesWebFocusTime() const;
  void markFocusActionPending();
  QCoro::Task<bool> reviewFlashcard(FlashcardItem card, int grade);
  bool _mergeReview(const FlashcardItem& card, const Json& result);
  void _notifyAiSignal(const TaskSignal& signal);
  [[nodiscard]] std::optional<QString> aiSignalSubtaskTitle(const TaskSignal& signal) const;
  [[nodiscard]] std::optional<QString> aiSignalSubtaskTitleById(const QString& taskId,
                                                                const QString& subtaskId) const;

  // Starts `task` without waiting; an escaping error is written to the
  // diagnostics (also for the feature controllers beside this one).
  static void _start(QCoro::Task<> task, const char* what);

 signals:
  void changed();


 private:
  std::unique_ptr<TaskSignalsController> _taskSignals;
  ListenerHandle _nextListenerHandle = 1;
  // Expires with the controller: a coroutine resuming after it sees false.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

 public:
  // A weak test that the controller still exists, for coroutines.
  [[nodiscard]] std::weak_ptr<bool> aliveToken() const { return _alive; }
};

}  // namespace dravel
