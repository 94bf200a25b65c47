// The sender of task and document patches: one conditional PUT per resource
// at a time in queue order, and every answer turned into a phase change:
// acknowledged, read back and merged, retried with back-off, parked, marked
// as a conflict, or retired with a receipt when the server refuses access.
#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <typeinfo>
#include <utility>

#if defined(__GNUG__)
#include <cxxabi.h>

#include <cstdlib>
#endif

#include "app/data/http_status.h"
#include "app/data/queue/durable_queue.h"
#include "app/data/queue/durable_queue_support.h"
#include "app/data/queue/task_merge.h"
#include "app/models/base/iso8601.h"
#include "app/models/base/saturating.h"
#include "app/platform/diagnostics.h"

namespace dravel {

using queue_support::onRow;

namespace {

using namespace http_status;

constexpr std::int64_t kAttemptLimit = 10;
constexpr std::int64_t kBackoffExponentCap = 12;
constexpr std::int64_t kBackoffCeilingMs = 300'000;
constexpr std::int64_t kTransportRetryMs = 20'000;
constexpr std::int64_t kImmediateConflictRetries = 2;
constexpr std::size_t kSyncLogLength = 30;
constexpr std::int64_t kMsPerSecond = 1000;

constexpr int kReadBackMismatchStatus = 502;

constexpr auto kReadBackMismatchMessage = "No se pudo comprobar el recurso.";
constexpr auto kAckCode = "ack";
constexpr auto kOwnerCode = "owner";
constexpr auto kHttpCodePrefix = "http-";
constexpr auto kContentRevisionKey = "contentRevision";

const auto kGet = QStringLiteral("GET");
const auto kPut = QStringLiteral("PUT");

QString keysJoined(const Json& patch) {
  QStringList keys;
  for (const auto& [key, value] : patch.items()) keys.append(json::toQString(key));
  return keys.join(u'+');
}

Json keyList(const Json& patch) {
  Json keys = Json::array();
  for (const auto& [key, value] : patch.items()) keys.push_back(key);
  return keys;
}

QString httpCode(int status) { return QString::fromLatin1(kHttpCodePrefix) + QString::number(status); }

// A readable, stable name of an unexpected error's type.
QString errorTypeName(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    const char* raw = typeid(e).name();
#if defined(__GNUG__)
    int status = 0;
    char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    if (status == 0 && demangled != nullptr) {
      const QString name = QString::fromLatin1(demangled);
      std::free(demangled);
      return name;
    }
#endif
    return QString::fromLatin1(raw);
  } catch (...) {
    return QStringLiteral("unknown");
  }
}

bool holdsPeopleOrTags(const PendingOperation& op) {
  return op.patch.contains("assigneeUserIds") || op.patch.contains("tagIds");
}

bool rowHasId(const Json& row, const QString& id) {
  const Json* value = json::find(row, "id");
  return value != nullptr && value->is_string() && json::toQString(value->get<std::string>()) == id;
}

// The answer must be a JSON object.
Json rowOf(const Json& answer) {
  if (!answer.is_object()) throw FormatError("The server's answer is not a row");
  return answer;
}

}  // namespace

PendingOperation DurableQueue::_current(const PendingOperation& op) const {
  const auto found = queue_support::findById(*_operations, op.id);
  return found != _operations->end() ? **found : op;
}

bool DurableQueue::_matches(const Json& remote, const Json& patch) {
  for (const auto& [key, value] : patch.items()) {
    const Json* remoteValue = json::find(remote, key);
    if (!taskFieldConfirmed(key, remoteValue != nullptr ? *remoteValue : Json(), value)) return false;
  }
  return true;
}

std::optional<QDateTime> DurableQueue::nextRetryAt() const {
  std::optional<std::int64_t> earliest;
  for (const SharedPendingOperation& row : *_operations) {
    const PendingOperation& op = *row;
    if (!op.nextAttemptAt || (op.phase != PendingPhase::queued && op.phase != PendingPhase::uncertain))
      continue;
    if (!earliest || *op.nextAttemptAt < *earliest) earliest = op.nextAttemptAt;
  }
  if (!earliest) return std::nullopt;
  return QDateTime::fromMSecsSinceEpoch(*earliest);
}

bool DurableQueue::_due(const PendingOperation& op, std::int64_t nowMs) const {
  if (op.kind == PendingKind::action || isTempId(op.resourceId)) return false;
  if (blockedByTemp && blockedByTemp(op)) return false;
  if (op.phase != PendingPhase::queued && op.phase != PendingPhase::uncertain) return false;
  return op.attempts == 0 || !op.nextAttemptAt || *op.nextAttemptAt <= nowMs;
}

std::optional<PendingOperation> DurableQueue::_nextDue() const {
  const std::int64_t now = _clock.nowMs();
  const PendingOperationRows& rows = *_operations;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const PendingOperation& op = *rows[i];
    const bool firstOfResource = std::none_of(
        rows.begin(), rows.begin() + static_cast<long>(i), onRow([&](const PendingOperation& earlier) {
          return earlier.kind == op.kind && earlier.resourceId == op.resourceId;
        }));
    if (firstOfResource && _due(op, now)) return op;
  }
  return std::nullopt;
}

QCoro::Task<> DurableQueue::flush() {
  _requireRestored();
  if (_flushing) co_return;
  _flushing = true;
  _flushUnauthorized.reset();
  // The steps below keep the queue alive until the loop has ended.
  const auto keepAlive = weak_from_this().lock();
  struct ClearFlushing {
    bool& flag;
    ~ClearFlushing() { flag = false; }
  } clear{_flushing};

  while (isCurrent && isCurrent()) {
    const auto next = _nextDue();
    if (!next) break;
    const PendingOperation op = *next;
    std::exception_ptr error;
    try {
      if (op.phase == PendingPhase::uncertain) {
        co_await _reconcile(op);
      } else {
        co_await _send(op);
      }
    } catch (...) {
      error = std::current_exception();
    }
    if (!error) continue;
    // Built before the await: temporaries must not span a suspension.
    auto dispatching = _dispatch(op, error);
    if (!co_await std::move(dispatching)) break;
  }
}

QCoro::Task<> DurableQueue::_send(PendingOperation op) {
  co_await _setPhase(op.id, PendingPhase::sending);
  op = _current(op);
  Json body = op.patch;
  if (op.kind == PendingKind::task) {
    Json expected = Json::object();
    for (const auto& [key, value] : op.patch.items()) {
      const Json* baseValue = json::find(op.base, key);
      expected[key] = baseValue != nullptr ? *baseValue : Json();
    }
    body["expectedFields"] = std::move(expected);
  } else {
    const Json* revision = json::find(op.base, kContentRevisionKey);
    body["expectedContentRevision"] = revision != nullptr ? *revision : Json();
  }

  perf(QStringLiteral("sync put-start id=") + op.resourceId);
  Json row;
  try {
    auto request = _api->request(kPut, _path(op), std::move(body));
    Json answer = co_await std::move(request);
    row = rowOf(answer);
  } catch (const DravelException& error) {
    const auto status = error.statusCode();
    perf(QStringLiteral("sync put-end status=") +
         (status ? QString::number(*status) : QStringLiteral("error")));
    throw;
  } catch (...) {
    perf(QStringLiteral("sync put-end status=error"));
    throw;
  }
  perf(QStringLiteral("sync put-end status=200"));
  _guard();

  const bool confirmed = rowHasId(row, op.resourceId) && _validTaskOwner(op, row) &&
                         (op.kind != PendingKind::document || _newerDocument(op, row));
  if (!confirmed) {
    const QString code = QString::fromLatin1(kAckCode);
    co_await _failed(op, code);
    co_return;
  }
  if (!_matches(row, op.patch)) {
    syncDiag(QStringLiteral("normalized ") + pendingKindName(op.kind) + QStringLiteral(" fields=") +
             keysJoined(op.patch));
  }
  co_await _ack(op, std::move(row));
}

QCoro::Task<bool> DurableQueue::_dispatch(PendingOperation op, std::exception_ptr error) {
  if (!isCurrent || !isCurrent()) co_return false;
  std::optional<DravelException> failure;
  try {
    std::rethrow_exception(error);
  } catch (const DravelException& e) {
    failure.emplace(e);
  } catch (...) {
  }
  if (!failure) {
    const QString code = errorTypeName(error);
    co_await _failed(op, code);
    co_return true;
  }
  const DravelException& e = *failure;
  const auto status = e.statusCode();
  if (status == kForbidden || status == kNotFound) {
    if (onDenied) onDenied(op, *status);
    co_await _retire(op, *status);
    co_return true;
  }
  if (status == kUnauthorized) {
    co_await _setPhase(op.id, PendingPhase::uncertain);
    _flushUnauthorized.emplace(e);
    co_return false;
  }
  if (!status && !e.answerStatus()) {
    // Nothing answered: the transport broke before or while the write went out.
    const bool unsent = e.retriable() && !e.unconfirmed();
    PendingOperation waiting =
        _current(op).copy({.nextAttemptAt = _clock.nowMs() + kTransportRetryMs,
                           .phase = unsent ? PendingPhase::queued : PendingPhase::uncertain});
    co_await _replace(std::move(waiting));
    co_return false;
  }
  if (status == kConflict && !e.unconfirmed()) {
    if (_autoMergeable(op)) {
      const QString code = httpCode(kConflict);
      co_await _failed(op, code, _current(op).attempts < kImmediateConflictRetries);
    } else {
      co_await _setPhase(op.id, PendingPhase::conflict);
    }
    co_return true;
  }
  if (status == kBadRequest && !e.unconfirmed() && op.kind == PendingKind::task && holdsPeopleOrTags(op)) {
    co_await _setPhase(op.id, PendingPhase::conflict);
    co_return true;
  }
  if (!status) {
    // An answer arrived but does not confirm the write: a 5xx, or a success
    // that could not be read. Retried with back-off like any answered failure.
    const int answered = *e.answerStatus();
    const bool success = answered >= kSuccessFrom && answered <= kSuccessTo;
    const QString code = success ? QString::fromLatin1(kAckCode) : httpCode(answered);
    co_await _failed(op, code);
    co_return true;
  }
  if (*status >= kServerErrorFrom || status == kRequestTimeout || status == kTooManyRequests ||
      e.unconfirmed()) {
    const QString code = httpCode(*status);
    co_await _failed(op, code);
    co_return true;
  }
  const QString code = httpCode(*status);
  co_await _park(op, code);
  co_return true;
}

QCoro::Task<> DurableQueue::_failed(PendingOperation op, QString code, bool immediate) {
  const PendingOperation cur = _current(op);
  const std::int64_t n = saturatingAdd(cur.attempts, 1);
  if (n >= kAttemptLimit) {
    co_await _park(cur, code);
    co_return;
  }
  const std::int64_t delayMs =
      immediate ? 0
                : std::min<std::int64_t>((std::int64_t{1} << std::min(n, kBackoffExponentCap)) * kMsPerSecond,
                                         kBackoffCeilingMs);
  syncDiag(QStringLiteral("retry ") + pendingKindName(cur.kind) + QStringLiteral(" code=") + code +
           QStringLiteral(" attempts=") + QString::number(n));
  PendingOperation retried =
      cur.copy({.attempts = n, .nextAttemptAt = _clock.nowMs() + delayMs, .phase = PendingPhase::uncertain});
  co_await _replace(std::move(retried));
}

QCoro::Task<> DurableQueue::_park(PendingOperation op, QString code) {
  syncDiag(QStringLiteral("parked ") + pendingKindName(op.kind) + QStringLiteral(" code=") + code +
           QStringLiteral(" fields=") + keysJoined(op.patch));
  PendingOperation parked = _current(op).copy({.parkCode = code, .phase = PendingPhase::parked});
  co_await _replace(std::move(parked));
}

QCoro::Task<> DurableQueue::_reconcile(PendingOperation op) {
  auto request = _api->request(kGet, _path(op), std::nullopt);
  const Json answer = co_await std::move(request);
  const Json row = rowOf(answer);
  _guard();
  if (!rowHasId(row, op.resourceId)) {
    throw DravelException(QString::fromUtf8(kReadBackMismatchMessage), kReadBackMismatchStatus);
  }
  if (!_validTaskOwner(op, row)) {
    // Parking ends this step.
    const QString code = QString::fromLatin1(kOwnerCode);
    co_await _park(op, code);
    co_return;
  }
  if (_matches(row, op.patch) && (op.kind != PendingKind::document || _newerDocument(op, row))) {
    co_await _ack(op, row);
    co_return;
  }
  if (_autoMergeable(op)) {
    RebasedTaskPatch rebased = rebaseTaskPatch(op.base, op.patch, row, op.resourceId);
    if (rebased.patch.empty()) {
      co_await _ack(op, row);
      co_return;
    }
    syncDiag(QStringLiteral("merged task fields=") + keysJoined(rebased.patch));
    PendingOperation moved = _current(op).copy(
        {.base = std::move(rebased.base), .patch = std::move(rebased.patch), .phase = PendingPhase::queued});
    co_await _replace(std::move(moved));
    co_return;
  }
  bool untouched = true;
  if (op.kind == PendingKind::document) {
    const Json* remote = json::find(row, kContentRevisionKey);
    const Json* expected = json::find(op.base, kContentRevisionKey);
    untouched = remote != nullptr && expected != nullptr && *remote == *expected;
  } else {
    for (const auto& [key, value] : op.patch.items()) {
      const Json* remote = json::find(row, key);
      const Json* expected = json::find(op.base, key);
      if (!taskFieldConfirmed(key, remote != nullptr ? *remote : Json(),
                              expected != nullptr ? *expected : Json())) {
        untouched = false;
        break;
      }
    }
  }
  co_await _setPhase(op.id, untouched ? PendingPhase::queued : PendingPhase::conflict);
}

QCoro::Task<> DurableQueue::_setPhase(QString opId, PendingPhase phase) {
  return _serial([this, opId = std::move(opId), phase]() -> QCoro::Task<> {
    PendingOperationRows list = *_operations;
    for (SharedPendingOperation& row : list) {
      if (row->id == opId) row = queue_support::shared(row->copy({.phase = phase}));
    }
    auto commit = _commit(std::move(list));
    co_await std::move(commit);
  });
}

QCoro::Task<> DurableQueue::_ack(PendingOperation op, Json row) {
  return _serial([this, op = std::move(op), row = std::move(row)]() -> QCoro::Task<> {
    PendingOperationRows list = *_operations;
    const auto found = queue_support::findById(list, op.id);
    if (found == list.end()) co_return;
    const PendingOperation acknowledged = **found;
    list.erase(found);

    const Json* revision = json::find(row, kContentRevisionKey);
    const bool revisionKnown = revision != nullptr && json::isInteger(*revision);
    const auto follower =
        std::find_if(list.begin(), list.end(), onRow([&](const PendingOperation& other) {
                       return other.kind == acknowledged.kind && other.resourceId == acknowledged.resourceId;
                     }));
    if (follower != list.end()) {
      // The follower was edited on top of this write: what it expects is now
      // what the server confirmed.
      Json base = (*follower)->base;
      if (acknowledged.kind == PendingKind::task) {
        for (const auto& [key, value] : acknowledged.patch.items()) {
          if (!base.contains(key)) continue;
          const Json* confirmed = json::find(row, key);
          base[key] = confirmed != nullptr ? *confirmed : Json();
        }
      } else if (acknowledged.kind == PendingKind::document && revisionKnown) {
        base[kContentRevisionKey] = *revision;
      }
      *follower = queue_support::shared((*follower)->copy({.base = std::move(base)}));
    }

    JournalParts parts;
    if (acknowledged.kind == PendingKind::document && revisionKnown) {
      Json revisions = _confirmedDocumentRevisions;
      revisions[acknowledged.resourceId.toStdString()] = *revision;
      parts.confirmedDocumentRevisions = std::move(revisions);
    }
    co_await _commit(std::move(list), std::move(parts));
    if (onAcknowledged) onAcknowledged(acknowledged, row);
  });
}

QCoro::Task<> DurableQueue::_retire(PendingOperation op, int status) {
  return _serial([this, op = std::move(op), status]() -> QCoro::Task<> {
    _guard();
    const QString at = formatIso8601UtcMs(_clock.nowMs());
    const QString kind = pendingKindName(op.kind);
    syncDiag(QStringLiteral("retired ") + kind + QStringLiteral(" status=") + QString::number(status) +
             QStringLiteral(" fields=") + keysJoined(op.patch));
    PendingOperationRows list;
    for (const SharedPendingOperation& queued : *_operations) {
      if (queued->id != op.id) list.push_back(queued);
    }

    Json receipt = Json::object();
    receipt["opId"] = op.id.toStdString();
    receipt["resourceId"] = op.resourceId.toStdString();
    receipt["decision"] = "retired";
    receipt["kind"] = kind.toStdString();
    receipt["status"] = status;
    receipt["draft"] = op.patch;
    receipt["resolvedAt"] = at.toStdString();
    QueueReceipts receipts = _withReceipt(std::move(receipt));

    Json entry = Json::object();
    entry["at"] = at.toStdString();
    entry["kind"] = kind.toStdString();
    entry["resourceId"] = op.resourceId.toStdString();
    entry["fields"] = keyList(op.patch);
    entry["status"] = status;
    std::vector<Json> log = _syncLog;
    log.push_back(std::move(entry));
    if (log.size() > kSyncLogLength) log.erase(log.begin(), log.end() - static_cast<long>(kSyncLogLength));

    JournalParts parts{.receipts = std::move(receipts), .syncLog = std::move(log)};
    co_await _commit(std::move(list), std::move(parts));
  });
}

QCoro::Task<> DurableQueue::observeRemote(PendingKind kind, QString id, Json remote) {
  _guard();
  const PendingOperationRows& rows = *_operations;
  const auto first =
      std::find_if(rows.begin(), rows.end(), onRow([&](const PendingOperation& op) {
                     return op.kind == kind && op.resourceId == id && op.phase == PendingPhase::uncertain;
                   }));
  if (first == rows.end() || !rowHasId(remote, id)) co_return;
  const PendingOperation op = **first;
  if (_validTaskOwner(op, remote) && _matches(remote, op.patch) &&
      (op.kind != PendingKind::document || _newerDocument(op, remote))) {
    co_await _ack(op, std::move(remote));
  }
}

}  // namespace dravel
