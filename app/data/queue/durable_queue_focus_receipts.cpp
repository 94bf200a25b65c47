// Settling a booking that may have reached the server: only the server's
// receipt (or, for the web form, the task's own total) says whether the work
// was booked; an applied booking ends with its receipt, a cancelled one
// gives its work back to the session.
#include <utility>

#include "app/data/queue/action_receipts.h"
#include "app/data/queue/durable_queue.h"
#include "app/data/queue/durable_queue_support.h"
#include "app/models/base/saturating.h"

namespace dravel {

using queue_support::findById;
using queue_support::hasFocusGroupText;

namespace {

constexpr auto kBookingUnavailableMessage = "Registro no disponible";
constexpr auto kBookingNeedsReviewMessage = "El registro necesita revisión";
constexpr auto kInvalidTimeReceiptMessage = "Recibo de tiempo inválido";
constexpr auto kInvalidReceiptMessage = "Recibo inválido";
constexpr auto kCancelNotConfirmedMessage = "Cancelación no confirmada";
constexpr auto kManualReviewMessage = "El registro anterior requiere revisión manual.";
constexpr auto kTaskTimePath = "/api/task-time/";
constexpr int kNotFound = 404;

[[noreturn]] void refuse(const char* message) { throw QueueStateError(QString::fromUtf8(message)); }
[[noreturn]] void invalidReceipt(const char* message) { throw FormatError(message); }

// The one operation of that id booking focus time, among copies.
std::optional<PendingOperation> bookingCopy(const std::vector<PendingOperation>& operations,
                                            const QString& opId) {
  std::optional<PendingOperation> found;
  int count = 0;
  for (const PendingOperation& op : operations) {
    if (op.id == opId && hasFocusGroupText(op)) {
      found = op;
      ++count;
    }
  }
  if (count != 1) return std::nullopt;
  return found;
}

bool isWebForm(const PendingOperation& op) { return json::onlyTrue(op.base, "focusWeb"); }

std::string statusOf(const Json& answer) {
  return json::stringIfString(answer, "status").value_or(QString()).toStdString();
}

}  // namespace

QCoro::Task<Json> DurableQueue::inspectFocusReceipt(QString opId) {
  const auto keepAlive = weak_from_this().lock();
  _guard();
  const std::optional<PendingOperation> op = bookingCopy(operations(), opId);
  if (!op || !queue_support::isCurrentFocusForm(*op)) refuse(kBookingUnavailableMessage);
  if (isWebForm(*op)) co_return co_await _inspectWebFocusReceipt(*op);
  const Json answer = co_await _api->request(
      QStringLiteral("GET"), QString::fromLatin1(kTaskTimePath) + queue_support::uriComponent(opId));
  _guard();
  const std::string status = statusOf(answer);
  const bool known = status == "prepared" || status == "applied" || status == "cancelled";
  if (!answer.is_object() || !_validFocusIdentity(*op, answer) || !known ||
      (status == "applied" && !_validAppliedFocusReceipt(*op, answer))) {
    invalidReceipt(kInvalidReceiptMessage);
  }
  co_return Json::parse(json::compact(answer));
}

QCoro::Task<Json> DurableQueue::_inspectWebFocusReceipt(PendingOperation op) {
  const auto keepAlive = weak_from_this().lock();
  const QString taskId = json::stringIfString(op.base, "focusTaskId").value_or(QString());
  const Json task = co_await _api->request(
      QStringLiteral("GET"), QStringLiteral("/api/tasks/") + queue_support::uriComponent(taskId));
  _guard();
  const Json observed = op.base.value("observedBase", Json());
  const Json baseTotal = observed.is_number() ? observed : Json(0);
  const Json deltaMs = op.base.value("deltaMs", Json());
  std::optional<Json> expected;
  if (json::isInteger(deltaMs)) {
    if (json::isInteger(baseTotal)) {
      // A total past the range can match no task: the receipt is refused.
      const auto base = json::integerOnly(baseTotal);
      const auto delta = json::integerOnly(deltaMs);
      const auto total = base && delta ? checkedAdd(*base, *delta) : std::nullopt;
      if (total) expected = Json(*total);
    } else {
      expected = Json(baseTotal.get<double>() + deltaMs.get<double>());
    }
  }
  const Json owner = op.base.value("ownerId", Json());
  const Json elapsed = task.is_object() ? task.value("timerElapsed", Json()) : Json();
  if (!task.is_object() || task.value("id", Json()) != taskId.toStdString() || !elapsed.is_number() ||
      !expected || (!owner.is_null() && !receipt_values::same(task.value("userId", Json()), owner))) {
    invalidReceipt(kInvalidReceiptMessage);
  }
  Json identity = Json::object();
  identity["operationId"] = op.id.toStdString();
  identity["taskId"] = taskId.toStdString();
  identity["groupId"] = op.base.value("focusGroupId", Json());
  identity["deltaMs"] = deltaMs;
  Json answer = identity;
  if (receipt_values::same(elapsed, *expected)) {
    answer["status"] = "applied";
    Json receipt = identity;
    receipt["ownerId"] = owner;
    receipt["baseTimerElapsed"] = baseTotal;
    receipt["totalTimerElapsed"] = *expected;
    receipt["appliedAt"] = queue_support::decidedAt(_clock);
    answer["receipt"] = std::move(receipt);
  } else if (receipt_values::same(elapsed, baseTotal)) {
    // The task does not show the booking.
    answer["status"] = "cancelled";
  } else {
    // Something else moved the total (another device, a manual edit): the
    // booking may be in it or not, and returning its work could count it twice.
    refuse(kManualReviewMessage);
  }
  co_return answer;
}

QCoro::Task<> DurableQueue::acknowledgeFocusReceipt(QString opId, Json answer) {
  return _serial([this, opId, answer = std::move(answer)]() -> QCoro::Task<> {
    _guard();
    const std::optional<PendingOperation> op = bookingCopy(operations(), opId);
    if (!op || !_validAppliedFocusReceipt(*op, answer)) refuse(kInvalidTimeReceiptMessage);
    PendingOperationRows list = *_operations;
    list.erase(findById(list, opId));
    Json receipt = Json::object();
    receipt["opId"] = op->id.toStdString();
    receipt["resourceId"] = op->resourceId.toStdString();
    receipt["decision"] = "applied";
    receipt["serverReceipt"] = answer.value("receipt", Json());
    receipt["resolvedAt"] = queue_support::decidedAt(_clock);
    QueueReceipts receipts = _withReceipt(std::move(receipt));
    JournalParts parts{.receipts = std::move(receipts)};
    co_await _commit(std::move(list), std::move(parts));
  });
}

QCoro::Task<bool> DurableQueue::cancelFocusTime(QString opId) {
  const auto keepAlive = weak_from_this().lock();
  _guard();
  const std::optional<PendingOperation> op = bookingCopy(operations(), opId);
  if (!op) refuse(kBookingUnavailableMessage);
  if (op->phase == PendingPhase::queued) {
    co_await resolveFocusTime(opId);
    co_return true;
  }
  if (!queue_support::isCurrentFocusForm(*op) || op->phase == PendingPhase::sending) {
    refuse(kBookingNeedsReviewMessage);
  }

  Json answer;
  if (isWebForm(*op)) {
    answer = co_await _inspectWebFocusReceipt(*op);
  } else {
    std::optional<Json> body = Json::object();
    (*body)["taskId"] = op->base.value("focusTaskId", Json());
    (*body)["groupId"] = op->base.value("focusGroupId", Json());
    (*body)["deltaMs"] = op->base.value("deltaMs", Json());
    const QString path =
        QString::fromLatin1(kTaskTimePath) + queue_support::uriComponent(opId) + QStringLiteral("/cancel");
    bool missing = false;
    try {
      answer = co_await _api->request(QStringLiteral("POST"), path, body);
    } catch (const DravelException& error) {
      // A server without the booking's record: the task's total decides.
      if (error.statusCode() != kNotFound) throw;
      missing = true;
    }
    if (missing) answer = co_await _inspectWebFocusReceipt(*op);
  }

  _guard();
  if (!answer.is_object() || !_validFocusIdentity(*op, answer)) invalidReceipt(kInvalidReceiptMessage);
  const std::string status = statusOf(answer);
  if (status == "applied") {
    co_await acknowledgeFocusReceipt(opId, answer);
    co_return false;
  }
  if (status == "cancelled") {
    co_await _restoreCancelledFocusTime(opId, Json::parse(json::compact(answer)));
    co_return true;
  }
  invalidReceipt(kCancelNotConfirmedMessage);
}

QCoro::Task<> DurableQueue::_restoreCancelledFocusTime(QString opId, Json answer) {
  return _serial([this, opId, answer = std::move(answer)]() -> QCoro::Task<> {
    _guard();
    PendingOperationRows list = *_operations;
    const auto matches = queue_support::onRow([&](const PendingOperation& op) {
      return op.id == opId && hasFocusGroupText(op) && op.phase != PendingPhase::sending;
    });
    if (std::count_if(list.begin(), list.end(), matches) != 1) refuse(kBookingUnavailableMessage);
    const auto found = std::find_if(list.begin(), list.end(), matches);
    const PendingOperation& booking = **found;
    const QString groupId = *json::stringIfString(booking.base, "focusGroupId");
    Json sessions = _focusSessions;
    sessions[groupId.toStdString()] = _returnedWork(booking).toJson();
    Json receipt = Json::object();
    receipt["opId"] = booking.id.toStdString();
    receipt["resourceId"] = booking.resourceId.toStdString();
    receipt["decision"] = "cancelled-return-work";
    receipt["serverReceipt"] = answer;
    receipt["resolvedAt"] = queue_support::decidedAt(_clock);
    list.erase(found);
    QueueReceipts receipts = _withReceipt(std::move(receipt));
    JournalParts parts{.receipts = std::move(receipts), .focusSessions = std::move(sessions)};
    co_await _commit(std::move(list), std::move(parts));
  });
}

}  // namespace dravel
