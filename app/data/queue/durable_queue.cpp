#include "app/data/queue/durable_queue.h"

#include <QUrl>
#include <algorithm>
#include <array>
#include <utility>

namespace dravel {

namespace {

constexpr auto kTempIdPrefix = "tmp_";
constexpr std::array kCreateKeys{"create-task", "create-group", "create-document", "create-sprint"};
constexpr auto kColumnMoveKey = "groups:reorder";
constexpr std::array kColumnPrefixes{"column:", "group-order:", "sprint-order:"};
constexpr auto kLifecyclePrefix = "lifecycle:";
constexpr auto kTasksPath = "/api/tasks/";
constexpr auto kDocumentsPath = "/api/documents/";
// Left as they are by a URI-component encoding, beside the unreserved
// characters that percent-encoding never touches.
constexpr auto kUriComponentMarks = "!*'()";

Json jsonList(const std::vector<Json>& items) {
  Json list = Json::array();
  for (const Json& item : items) list.push_back(item);
  return list;
}

}  // namespace

DurableQueue::DurableQueue(std::shared_ptr<DravelApiClient> api, std::function<bool()> isCurrent,
                           WorkspaceScope scope, std::shared_ptr<WorkspaceStore> store,
                           DurableQueueOptions options)
    : isCurrent(std::move(isCurrent)),
      onAcknowledged(std::move(options.onAcknowledged)),
      onDenied(std::move(options.onDenied)),
      _store(std::move(store)),
      _scope(std::move(scope)),
      _api(std::move(api)),
      _synthetic(options.synthetic),
      _clock(options.clock.get()) {}

bool DurableQueue::isTempId(const QString& id) { return id.startsWith(QLatin1String(kTempIdPrefix)); }

bool DurableQueue::isCreateOperation(const PendingOperation& op) {
  return op.kind == PendingKind::action &&
         std::any_of(kCreateKeys.begin(), kCreateKeys.end(),
                     [&](const char* key) { return op.resourceId == QLatin1String(key); });
}

bool DurableQueue::isColumnOperation(const PendingOperation& op) {
  if (op.kind != PendingKind::action) return false;
  return op.resourceId == QLatin1String(kColumnMoveKey) ||
         std::any_of(kColumnPrefixes.begin(), kColumnPrefixes.end(),
                     [&](const char* prefix) { return op.resourceId.startsWith(QLatin1String(prefix)); });
}

bool DurableQueue::isLifecycleOperation(const PendingOperation& op) {
  return op.kind == PendingKind::action && op.resourceId.startsWith(QLatin1String(kLifecyclePrefix));
}

void DurableQueue::_guard() const {
  if (!isCurrent || !isCurrent()) throw DravelException(kSessionChangedMessage, kSessionChangedStatus);
}

void DurableQueue::_requireRestored() const {
  if (!_restored) throw QueueStateError(QString::fromUtf8(kRestoreFirstMessage));
}

Json DurableQueue::_journal(const std::vector<PendingOperation>& operations,
                            const JournalParts& parts) const {
  Json list = Json::array();
  for (const PendingOperation& op : operations) list.push_back(op.toJson());
  Json journal = Json::object();
  journal["version"] = kJournalVersion;
  journal["operations"] = std::move(list);
  journal["receipts"] = jsonList(parts.receipts ? *parts.receipts : _receipts);
  journal["confirmedDocumentRevisions"] =
      parts.confirmedDocumentRevisions ? *parts.confirmedDocumentRevisions : _confirmedDocumentRevisions;
  journal["focusSessions"] = parts.focusSessions ? *parts.focusSessions : _focusSessions;
  journal["syncLog"] = jsonList(parts.syncLog ? *parts.syncLog : _syncLog);
  return journal;
}

QCoro::Task<> DurableQueue::_commit(std::vector<PendingOperation> operations, JournalParts parts) {
  _guard();
  co_await _store->writeAtomic(_scope, QString::fromLatin1(kJournalRecord), _journal(operations, parts));
  // The record already holds the new state; a session that ended meanwhile
  // must not see it adopted in memory.
  _guard();
  _operations = std::move(operations);
  if (parts.receipts) _receipts = std::move(*parts.receipts);
  if (parts.confirmedDocumentRevisions)
    _confirmedDocumentRevisions = std::move(*parts.confirmedDocumentRevisions);
  if (parts.focusSessions) _focusSessions = std::move(*parts.focusSessions);
  if (parts.syncLog) _syncLog = std::move(*parts.syncLog);
}

QCoro::Task<> DurableQueue::_commit(std::vector<PendingOperation> operations) {
  // Not a coroutine, so the empty parts are no temporary of a co_await.
  return _commit(std::move(operations), JournalParts{});
}

QCoro::Task<> DurableQueue::_replace(PendingOperation op) {
  return _serial([this, op = std::move(op)]() -> QCoro::Task<> {
    const auto found = std::find_if(_operations.begin(), _operations.end(),
                                    [&](const PendingOperation& queued) { return queued.id == op.id; });
    if (found == _operations.end()) co_return;
    std::vector<PendingOperation> list = _operations;
    list[static_cast<std::size_t>(found - _operations.begin())] = op;
    co_await _commit(std::move(list));
  });
}

QString DurableQueue::_path(const PendingOperation& op) {
  const QString collection = QLatin1String(op.kind == PendingKind::task ? kTasksPath : kDocumentsPath);
  return collection + QString::fromLatin1(QUrl::toPercentEncoding(op.resourceId, kUriComponentMarks));
}

}  // namespace dravel
