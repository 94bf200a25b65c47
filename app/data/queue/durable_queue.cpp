#include "app/data/queue/durable_queue.h"

#include <QUrl>
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "app/data/queue/durable_queue_support.h"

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

// The journal's text besides its lists' items: keys, brackets, the version.
constexpr std::size_t kJournalFrameBytes = 128;

std::string dumped(const Json& item) { return item.dump(); }

const std::string& keptText(const SharedQueueReceipt& receipt) { return receipt->text(); }

// A JSON array of `items` as `text` of each gives it.
template <typename T, typename F>
void appendList(std::string& text, const std::vector<T>& items, F&& textOf) {
  text += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) text += ',';
    text += textOf(items[i]);
  }
  text += ']';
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

std::vector<PendingOperation> DurableQueue::operations() const {
  std::vector<PendingOperation> copies;
  copies.reserve(_operations->size());
  for (const SharedPendingOperation& op : *_operations) copies.push_back(*op);
  return copies;
}

std::string DurableQueue::_journalText(const PendingOperationRows& operations,
                                       const JournalParts& parts) const {
  // The very text a dump of the journal's map gives, joined from the parts'
  // own texts: an unchanged operation is never encoded again.
  std::size_t size = kJournalFrameBytes;
  for (const SharedPendingOperation& op : operations) size += op->jsonText().size() + 1;
  for (const SharedQueueReceipt& receipt : parts.receipts ? *parts.receipts : _receipts)
    size += receipt->text().size() + 1;
  std::string text;
  text.reserve(size);
  try {
    text += "{\"version\":" + std::to_string(kJournalVersion) + ",\"operations\":";
    appendList(text, operations,
               [](const SharedPendingOperation& op) -> const std::string& { return op->jsonText(); });
    text += ",\"receipts\":";
    appendList(text, parts.receipts ? *parts.receipts : _receipts, keptText);
    text += ",\"confirmedDocumentRevisions\":";
    text +=
        (parts.confirmedDocumentRevisions ? *parts.confirmedDocumentRevisions : _confirmedDocumentRevisions)
            .dump();
    text += ",\"focusSessions\":";
    text += (parts.focusSessions ? *parts.focusSessions : _focusSessions).dump();
    text += ",\"syncLog\":";
    appendList(text, parts.syncLog ? *parts.syncLog : _syncLog, dumped);
    text += '}';
  } catch (const Json::exception& error) {
    throw FormatError(std::string("record content: ") + error.what());
  }
  return text;
}

QueueReceipts DurableQueue::_withReceipt(Json receipt) const {
  QueueReceipts receipts;
  receipts.reserve(_receipts.size() + 1);
  receipts.insert(receipts.end(), _receipts.begin(), _receipts.end());
  receipts.push_back(makeQueueReceipt(std::move(receipt)));
  return receipts;
}

QCoro::Task<> DurableQueue::_commit(PendingOperationList operations, JournalParts parts) {
  _guard();
  std::string text = _journalText(*operations, parts);
  co_await _store->writeAtomicText(_scope, QString::fromLatin1(kJournalRecord), std::move(text));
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

// Not coroutines, so the arguments they build are no temporaries of a co_await.
QCoro::Task<> DurableQueue::_commit(PendingOperationRows operations, JournalParts parts) {
  return _commit(std::make_shared<const PendingOperationRows>(std::move(operations)), std::move(parts));
}

QCoro::Task<> DurableQueue::_commit(PendingOperationRows operations) {
  return _commit(std::move(operations), JournalParts{});
}

QCoro::Task<> DurableQueue::_commit(std::vector<PendingOperation> operations, JournalParts parts) {
  PendingOperationRows rows;
  rows.reserve(operations.size());
  for (PendingOperation& op : operations) rows.push_back(queue_support::shared(std::move(op)));
  return _commit(std::move(rows), std::move(parts));
}

QCoro::Task<> DurableQueue::_commit(std::vector<PendingOperation> operations) {
  return _commit(std::move(operations), JournalParts{});
}

QCoro::Task<> DurableQueue::_replace(PendingOperation op) {
  return _serial([this, op = std::move(op)]() -> QCoro::Task<> {
    PendingOperationRows list = *_operations;
    const auto found = queue_support::findById(list, op.id);
    if (found == list.end()) co_return;
    *found = queue_support::shared(op);
    co_await _commit(std::move(list));
  });
}

QString DurableQueue::_path(const PendingOperation& op) {
  const QString collection = QLatin1String(op.kind == PendingKind::task ? kTasksPath : kDocumentsPath);
  return collection + QString::fromLatin1(QUrl::toPercentEncoding(op.resourceId, kUriComponentMarks));
}

}  // namespace dravel
