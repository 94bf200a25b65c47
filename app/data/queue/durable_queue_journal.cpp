// Reading the journal back when the queue is activated: the checks of each
// part and the normalisation of operations a stop or a review interrupted.
#include <algorithm>
#include <string>
#include <utility>

#include "app/data/queue/durable_queue.h"
#include "app/data/queue/durable_queue_support.h"
#include "app/models/logic/focus_session.h"

namespace dravel {

namespace {

// Everything the journal holds, checked.
struct StoredJournal {
  std::vector<PendingOperation> operations;
  QueueReceipts receipts;
  Json confirmedDocumentRevisions = Json::object();
  Json focusSessions = Json::object();
  std::vector<Json> syncLog;
};

[[noreturn]] void failJournal() { throw FormatError(kInvalidJournalMessage); }

bool absentOrNull(const Json* value) { return value == nullptr || value->is_null(); }

QueueReceipts readReceipts(const Json& journal) {
  const Json* value = json::find(journal, "receipts");
  QueueReceipts receipts;
  if (absentOrNull(value)) return receipts;
  if (!value->is_array()) throw FormatError("journal receipts: required list");
  receipts.reserve(value->size());
  for (const Json& receipt : *value) {
    if (!receipt.is_object()) throw FormatError("journal receipts: required objects");
    receipts.push_back(makeQueueReceipt(receipt));
  }
  return receipts;
}

Json readFocusSessions(const Json& journal) {
  const Json* value = json::find(journal, "focusSessions");
  Json sessions = Json::object();
  if (absentOrNull(value)) return sessions;
  if (!value->is_object()) throw FormatError(kInvalidFocusSessionsMessage);
  for (const auto& [key, session] : value->items()) {
    if (!session.is_object()) throw FormatError(kInvalidFocusSessionsMessage);
    static_cast<void>(FocusSession::fromJson(session));
    sessions[key] = session;
  }
  return sessions;
}

// Entries that are not integers are dropped; anything but an object is empty.
Json readConfirmedRevisions(const Json& journal) {
  const Json* value = json::find(journal, "confirmedDocumentRevisions");
  Json revisions = Json::object();
  if (value == nullptr || !value->is_object()) return revisions;
  for (const auto& [documentId, revision] : value->items()) {
    if (json::isInteger(revision)) revisions[documentId] = revision;
  }
  return revisions;
}

// Elements that are not objects are dropped.
std::vector<Json> readSyncLog(const Json& journal) {
  const Json* value = json::find(journal, "syncLog");
  std::vector<Json> log;
  if (absentOrNull(value)) return log;
  if (!value->is_array()) throw FormatError("journal syncLog: required list");
  for (const Json& entry : *value) {
    if (entry.is_object()) log.push_back(entry);
  }
  return log;
}

std::vector<PendingOperation> readOperations(const Json& list) {
  std::vector<PendingOperation> operations;
  operations.reserve(list.size());
  for (const Json& row : list) operations.push_back(PendingOperation::fromJson(row));
  return operations;
}

StoredJournal readJournal(const Json& journal) {
  const Json* version = json::find(journal, "version");
  const Json* operations = json::find(journal, "operations");
  if (version == nullptr || !version->is_number() || *version != kJournalVersion) failJournal();
  if (operations == nullptr || !operations->is_array()) failJournal();
  StoredJournal stored;
  stored.receipts = readReceipts(journal);
  stored.focusSessions = readFocusSessions(journal);
  stored.confirmedDocumentRevisions = readConfirmedRevisions(journal);
  stored.syncLog = readSyncLog(journal);
  stored.operations = readOperations(*operations);
  return stored;
}

// A request that was in flight when the program stopped may have landed, and
// a patch waiting for review is read back again rather than trusted: both
// become uncertain. Parked operations keep everything for the review.
PendingOperation restoredForm(const PendingOperation& op) {
  if (op.phase == PendingPhase::parked) return op;
  const bool patch = op.kind != PendingKind::action;
  std::optional<PendingPhase> phase;
  if (op.phase == PendingPhase::sending ||
      (patch && (op.phase == PendingPhase::conflict || op.phase == PendingPhase::denied))) {
    phase = PendingPhase::uncertain;
  }
  return op.copy({.clearRetry = patch, .phase = phase});
}

// Equal texts of every operation, as the lists' texts would compare.
bool sameTexts(const PendingOperationRows& rows, const std::vector<PendingOperation>& operations) {
  return std::equal(rows.begin(), rows.end(), operations.begin(), operations.end(),
                    [](const SharedPendingOperation& row, const PendingOperation& op) {
                      return row->jsonText() == op.jsonText();
                    });
}

}  // namespace

QCoro::Task<> DurableQueue::restore() {
  return _serial([this]() -> QCoro::Task<> {
    _guard();
    const std::optional<Json> record = co_await _store->read(_scope, QString::fromLatin1(kJournalRecord));
    _guard();
    if (!record) {
      _operations = std::make_shared<const PendingOperationRows>();
      _receipts.clear();
      _syncLog.clear();
      _confirmedDocumentRevisions = Json::object();
      _focusSessions = Json::object();
      _restored = true;
      co_return;
    }

    StoredJournal stored = readJournal(*record);
    PendingOperationRows normalized;
    normalized.reserve(stored.operations.size());
    for (const PendingOperation& op : stored.operations)
      normalized.push_back(queue_support::shared(restoredForm(op)));

    if (sameTexts(normalized, stored.operations)) {
      _operations = std::make_shared<const PendingOperationRows>(std::move(normalized));
      _receipts = std::move(stored.receipts);
      _confirmedDocumentRevisions = std::move(stored.confirmedDocumentRevisions);
      _focusSessions = std::move(stored.focusSessions);
      _syncLog = std::move(stored.syncLog);
    } else {
      // Named first: GCC 12 mishandles a braced temporary in a co_await argument.
      JournalParts parts{.receipts = std::move(stored.receipts),
                         .confirmedDocumentRevisions = std::move(stored.confirmedDocumentRevisions),
                         .focusSessions = std::move(stored.focusSessions),
                         .syncLog = std::move(stored.syncLog)};
      co_await _commit(std::move(normalized), std::move(parts));
    }
    _restored = true;
  });
}

}  // namespace dravel
