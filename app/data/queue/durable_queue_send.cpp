// Sending one queued action on its caller's request: the proof of its
// receipt, the success receipts later work needs, and for every failure the
// phase that keeps the user's work safe. Also the id swap after a confirmed
// creation and the user's decision on an action left uncertain.
#include <QRegularExpression>
#include <QStringList>
#include <exception>
#include <utility>

#include "app/data/http_status.h"
#include "app/data/queue/action_paths.h"
#include "app/data/queue/action_receipts.h"
#include "app/data/queue/durable_queue.h"
#include "app/data/queue/durable_queue_support.h"
#include "app/platform/diagnostics.h"

namespace dravel {

using queue_support::findById;
using queue_support::isFocusTimeAction;
using queue_support::onRow;

namespace {

using namespace http_status;

constexpr auto kNeedsReviewMessage = "La acción necesita revisión.";
constexpr int kNeedsReviewStatus = 409;
constexpr auto kEarlierFormMessage = "El registro anterior necesita revisión";
constexpr auto kUnconfirmedActionMessage = "No se pudo confirmar la acción. Actualiza y revisa.";
constexpr auto kNotUnderReviewMessage = "La acción ya no está pendiente de revisión.";
constexpr auto kUseTimeReviewMessage = "Usa la revisión de tiempo";
constexpr auto kUseScheduleReviewMessage = "Usa la revisión del horario";

constexpr auto kDefaultMethod = "POST";
constexpr auto kDeleteMethod = "DELETE";
constexpr auto kReorderColumnsPath = "/api/groups/reorder-columns";
constexpr auto kWorkflowPath = "/api/workflow/native";
constexpr auto kTagsPath = "/api/tags";
constexpr auto kCreateTagKey = "create-tag";
constexpr auto kSchedulePrefix = "schedule:";
constexpr auto kScheduleSuffix = "/schedule";

// Segments long enough to be ids; names like "groups" are masked too.
const QRegularExpression kMaskedSegment(QStringLiteral("/[A-Za-z0-9_-]{6,}"));
const auto kMaskedId = QStringLiteral("/:id");

DravelException unconfirmedAction() {
  return DravelException(QString::fromUtf8(kUnconfirmedActionMessage), std::nullopt, true, false);
}

QString baseText(const PendingOperation& op, const char* key) {
  return json::stringIfString(op.base, key).value_or(QString());
}

QString methodOf(const PendingOperation& op) {
  return json::stringIfString(op.base, "method").value_or(QString::fromLatin1(kDefaultMethod));
}

QString pathPart(const QString& path) { return QUrl(path).path(QUrl::FullyEncoded); }

QString patchKeys(const Json& patch) {
  QStringList keys;
  for (const auto& [key, value] : patch.items()) keys.append(json::toQString(key));
  return keys.join(u'+');
}

QString rejectLine(const PendingOperation& op, const DravelException& error) {
  QString path = baseText(op, "path");
  path.replace(kMaskedSegment, kMaskedId);
  const auto status = error.statusCode();
  return QStringLiteral("reject %1 %2 %3 status=%4 fields=%5")
      .arg(pendingKindName(op.kind), baseText(op, "method"), path,
           status ? QString::number(*status) : QStringLiteral("null"), patchKeys(op.patch));
}

// The server refused the request for good: it never took effect. A 429 only
// says "later", like a 408, so it is not among them.
bool definiteRefusal(const DravelException& error) {
  const auto status = error.statusCode();
  return !error.unconfirmed() && status && *status < kServerErrorFrom && *status != kRequestTimeout &&
         *status != kTooManyRequests && !(*status >= 300 && *status <= 399);
}

enum class ActionOutcome { queued, denied, conflict, parked, removed, uncertain };

ActionOutcome outcomeOf(const PendingOperation& op, const DravelException& error) {
  if (DurableQueue::_unsentRetriable(op, error)) return ActionOutcome::queued;
  const auto status = error.statusCode();
  // A 401 proves the request was not applied; the next session sends it.
  if (!error.unconfirmed() && status == kUnauthorized) return ActionOutcome::queued;
  const bool focus = isFocusTimeAction(op);
  if (focus && (status == kForbidden || status == kNotFound)) return ActionOutcome::denied;
  if (!definiteRefusal(error)) return ActionOutcome::uncertain;
  const QString path = baseText(op, "path");
  if (status == kConflict &&
      (methodOf(op) != QLatin1String(kDefaultMethod) || path == QLatin1String(kWorkflowPath) || focus ||
       action_paths::state().match(pathPart(path)).hasMatch())) {
    return ActionOutcome::conflict;
  }
  // A booking holds work taken out of the focus session: only a receipt
  // that settles its time may take it out of the queue.
  if (focus) return ActionOutcome::parked;
  return ActionOutcome::removed;
}

std::optional<PendingPhase> phaseOf(ActionOutcome outcome) {
  switch (outcome) {
    case ActionOutcome::queued:
      return PendingPhase::queued;
    case ActionOutcome::denied:
      return PendingPhase::denied;
    case ActionOutcome::conflict:
      return PendingPhase::conflict;
    case ActionOutcome::parked:
      return PendingPhase::parked;
    case ActionOutcome::uncertain:
      return PendingPhase::uncertain;
    case ActionOutcome::removed:
      return std::nullopt;
  }
  return std::nullopt;
}

// The receipt a later step needs of a confirmed action, if any.
std::optional<Json> successReceipt(const PendingOperation& op, const Json& answer, const std::string& now) {
  const QString path = baseText(op, "path");
  const Json& receipt = receipt_values::member(op.base, "receipt");
  Json row = Json::object();
  row["opId"] = op.id.toStdString();
  if (path.endsWith(QLatin1String(kScheduleSuffix)) &&
      op.resourceId.startsWith(QLatin1String(kSchedulePrefix))) {
    row["resourceId"] = "schedule-ack";
    row["taskId"] = receipt_values::member(receipt, "taskId");
    row["formDraft"] = receipt_values::member(receipt, "formDraft");
    row["serverReceipt"] = answer;
    return row;
  }
  if (path == QLatin1String(kTagsPath) && op.resourceId == QLatin1String(kCreateTagKey)) {
    row["resourceId"] = "created-tag";
    row["taskId"] = receipt_values::member(receipt, "taskId");
    row["serverReceipt"] = answer;
    row["resolvedAt"] = now;
    return row;
  }
  if (isFocusTimeAction(op)) {
    row["resourceId"] = op.resourceId.toStdString();
    row["decision"] = "applied";
    row["serverReceipt"] = receipt_values::member(answer, "receipt");
    row["resolvedAt"] = now;
    return row;
  }
  return std::nullopt;
}

// Whole values equal to `from` become `to`; keys never change.
Json swapped(const Json& value, const std::string& from, const std::string& to) {
  if (value.is_string()) return value.get_ref<const std::string&>() == from ? Json(to) : value;
  if (value.is_object()) {
    Json copy = Json::object();
    for (const auto& [key, item] : value.items()) copy[key] = swapped(item, from, to);
    return copy;
  }
  if (value.is_array()) {
    Json copy = Json::array();
    for (const Json& item : value) copy.push_back(swapped(item, from, to));
    return copy;
  }
  return value;
}

// The path with every segment of its path part that is exactly `from`
// replaced, so an action queued against an unconfirmed creation reaches the
// created resource. The query stays as it is.
QString swappedPath(const QString& path, const QString& from, const QString& to) {
  const qsizetype queryAt = path.indexOf(u'?');
  QStringList segments = path.left(queryAt < 0 ? path.size() : queryAt).split(u'/');
  const QString encodedFrom = queue_support::uriComponent(from);
  for (QString& segment : segments) {
    if (segment == encodedFrom) segment = queue_support::uriComponent(to);
  }
  return segments.join(u'/') + (queryAt < 0 ? QString() : path.mid(queryAt));
}

// An action key names ids between its ":" separators ("group-order:tmp_…").
QString swappedKey(const QString& key, const QString& from, const QString& to) {
  if (key == from) return to;
  QStringList parts = key.split(u':');
  for (QString& part : parts) {
    if (part == from) part = to;
  }
  return parts.join(u':');
}

}  // namespace

bool DurableQueue::_unsentRetriable(const PendingOperation& op, const DravelException& error) {
  return error.retriable() && !error.unconfirmed() &&
         (isColumnOperation(op) || isCreateOperation(op) || isLifecycleOperation(op));
}

QCoro::Task<Json> DurableQueue::sendAction(QString opId) {
  const auto keepAlive = weak_from_this().lock();
  // Every step is a named lambda: a closure built inside a co_await
  // expression is destroyed twice by this compiler.
  auto startSending = [this, opId]() -> QCoro::Task<PendingOperation> {
    PendingOperationRows list = *_operations;
    const auto found = std::find_if(list.begin(), list.end(), onRow([&](const PendingOperation& queued) {
                                      return queued.id == opId && queued.kind == PendingKind::action &&
                                             queued.phase == PendingPhase::queued;
                                    }));
    if (found == list.end())
      throw DravelException(QString::fromUtf8(kNeedsReviewMessage), kNeedsReviewStatus);
    if (isFocusTimeAction(**found) && !queue_support::isCurrentFocusForm(**found)) {
      throw QueueStateError(QString::fromUtf8(kEarlierFormMessage));
    }
    PendingOperation sending = (*found)->copy({.phase = PendingPhase::sending});
    *found = queue_support::shared(sending);
    co_await _commit(std::move(list));
    co_return sending;
  };
  const PendingOperation op = co_await _serial(std::move(startSending));

  const QString method = methodOf(op);
  const QString path = baseText(op, "path");
  std::optional<Json> body;
  if (method != QLatin1String(kDeleteMethod)) body = op.patch;
  Json answer;
  // Awaited below while this frame lives, so it may refer to its locals.
  auto confirm = [this, &op, &answer]() -> QCoro::Task<> {
    PendingOperationRows list = *_operations;
    if (auto found = findById(list, op.id); found != list.end()) list.erase(found);
    QueueReceipts receipts = _receipts;
    if (auto receipt = successReceipt(op, answer, queue_support::decidedAt(_clock))) {
      receipts = _withReceipt(std::move(*receipt));
    }
    JournalParts parts{.receipts = std::move(receipts)};
    co_await _commit(std::move(list), std::move(parts));
  };
  std::exception_ptr failure;
  try {
    answer = co_await _api->request(method, path, body);
    _guard();
    const bool accepted = path == QLatin1String(kReorderColumnsPath)
                              ? answer.is_array() && _validReorderReceipt(op, answer, _scope.userId)
                              : answer.is_object() && _validActionReceipt(op, answer, _scope.userId);
    if (!accepted) {
      co_await _setPhase(op.id, PendingPhase::uncertain);
      throw unconfirmedAction();
    }
    co_await _serial(std::move(confirm));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return answer;

  std::optional<DravelException> error;
  try {
    std::rethrow_exception(failure);
  } catch (const DravelException& caught) {
    error = caught;
  } catch (...) {
  }

  if (!error) {
    if (isCurrent && isCurrent()) {
      try {
        co_await _setPhase(op.id, PendingPhase::uncertain);
      } catch (...) {
        // The caller learns of the open outcome either way.
      }
    }
    throw unconfirmedAction();
  }

  syncDiag(rejectLine(op, *error));
  const bool unsent = _unsentRetriable(op, *error);
  if (isCurrent && isCurrent()) {
    const ActionOutcome outcome = outcomeOf(op, *error);
    bool settled = true;
    auto settle = [this, id = op.id, outcome, status = error->statusCode()]() -> QCoro::Task<> {
      PendingOperationRows list = *_operations;
      const auto found = findById(list, id);
      if (found != list.end()) {
        if (const auto phase = phaseOf(outcome)) {
          std::optional<QString> parkCode;
          if (outcome == ActionOutcome::parked) parkCode = QStringLiteral("http-%1").arg(status.value_or(0));
          *found = queue_support::shared((*found)->copy({.parkCode = parkCode, .phase = *phase}));
        } else {
          list.erase(found);
        }
      }
      co_await _commit(std::move(list));
    };
    try {
      co_await _serial(std::move(settle));
    } catch (...) {
      settled = false;
    }
    if (!settled) throw unconfirmedAction();
  }
  if (unsent || definiteRefusal(*error)) std::rethrow_exception(failure);
  throw DravelException(error->message(), error->statusCode(), true, false);
}

QCoro::Task<> DurableQueue::remapResourceId(QString tmpId, QString id) {
  return _serial([this, tmpId, id]() -> QCoro::Task<> {
    const std::string from = tmpId.toStdString();
    const std::string to = id.toStdString();
    bool affected = false;
    PendingOperationRows list;
    list.reserve(_operations->size());
    for (const SharedPendingOperation& row : *_operations) {
      const PendingOperation& op = *row;
      const QString key = swappedKey(op.resourceId, tmpId, id);
      const bool names = key != op.resourceId || json::compact(op.patch).find(from) != std::string::npos ||
                         json::compact(op.base).find(from) != std::string::npos ||
                         (op.formDrafts && json::compact(*op.formDrafts).find(from) != std::string::npos);
      if (!names) {
        list.push_back(row);
        continue;
      }
      affected = true;
      Json base = swapped(op.base, from, to);
      if (const auto path = json::stringIfString(base, "path")) {
        base["path"] = swappedPath(*path, tmpId, id).toStdString();
      }
      PendingOperation changed =
          op.copy({.base = std::move(base), .patch = swapped(op.patch, from, to), .resourceId = key});
      if (op.formDrafts) changed.formDrafts = swapped(*op.formDrafts, from, to);
      list.push_back(queue_support::shared(std::move(changed)));
    }
    if (affected) co_await _commit(std::move(list));
  });
}

QCoro::Task<> DurableQueue::resolveAction(QString opId, bool scheduleReviewed) {
  return _serial([this, opId, scheduleReviewed]() -> QCoro::Task<> {
    PendingOperationRows list = *_operations;
    const auto reviewable = onRow([&](const PendingOperation& op) {
      return op.id == opId && op.kind == PendingKind::action &&
             (op.phase == PendingPhase::uncertain || op.phase == PendingPhase::conflict ||
              op.phase == PendingPhase::denied || op.phase == PendingPhase::queued);
    });
    if (std::count_if(list.begin(), list.end(), reviewable) != 1) {
      throw QueueStateError(QString::fromUtf8(kNotUnderReviewMessage));
    }
    const auto found = std::find_if(list.begin(), list.end(), reviewable);
    if (isFocusTimeAction(**found)) throw QueueStateError(QString::fromUtf8(kUseTimeReviewMessage));
    if ((*found)->resourceId.startsWith(QLatin1String(kSchedulePrefix)) && !scheduleReviewed) {
      throw QueueStateError(QString::fromUtf8(kUseScheduleReviewMessage));
    }
    Json receipt = queue_support::decisionReceipt(**found, "reviewed", _clock);
    list.erase(found);
    QueueReceipts receipts = _withReceipt(std::move(receipt));
    JournalParts parts{.receipts = std::move(receipts)};
    co_await _commit(std::move(list), std::move(parts));
  });
}

}  // namespace dravel
