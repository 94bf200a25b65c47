// The focus-time ledger: each focus group's session beside the operations,
// and the bookings that move a session's work onto its task. The work is
// always in exactly one place: the session, or one pending booking.
#include <cmath>
#include <utility>

#include "app/data/queue/durable_queue.h"
#include "app/data/queue/durable_queue_support.h"
#include "app/models/base/saturating.h"

namespace dravel {

using queue_support::findById;
using queue_support::hasFocusGroupText;
using queue_support::onRow;

namespace {

constexpr auto kSessionUnavailableMessage = "Sesión no disponible";
constexpr auto kTimePendingMessage = "Tiempo pendiente de revisión";
constexpr auto kStaleSessionMessage = "La sesión cambió";
constexpr auto kInvalidBookingMessage = "Registro inválido";
constexpr auto kPendingChangesMessage = "Hay cambios pendientes para esta tarea";
constexpr auto kInvalidTotalMessage = "Total de tiempo inválido";
constexpr auto kBookingUnavailableMessage = "Registro no disponible";
constexpr auto kEarlierFormMessage = "El registro anterior necesita revisión";
constexpr auto kReturnNeedsReceiptMessage = "La devolución requiere un recibo de cancelación";
constexpr auto kSessionMovedOnMessage = "La sesión cambió; vuelve a revisar";
constexpr auto kDemoOnlyMessage = "Confirmación solo disponible en demo";

// The largest booked work: 2^53 - 1 milliseconds, exact in every number form.
constexpr std::int64_t kMaxBookedMs = 9'007'199'254'740'991;
constexpr auto kFocusTimePrefix = "focus-time:";

[[noreturn]] void refuse(const char* message) { throw QueueStateError(QString::fromUtf8(message)); }

bool baseEquals(const PendingOperation& op, const char* key, const QString& text) {
  return json::stringIfString(op.base, key) == text;
}

// Throws the session's own format error when it does not read back.
void requireValidSession(const FocusSession& session) {
  static_cast<void>(FocusSession::fromJson(session.toJson()));
}

// `observed` plus `work` in the observed number's form (7 stays an integer).
std::optional<Json> totalOf(const Json& observed, std::int64_t work) {
  if (observed.is_null()) return Json(work);
  if (json::isInteger(observed)) {
    const auto base = json::integerOnly(observed);
    const auto sum = base ? checkedAdd(*base, work) : std::nullopt;
    if (sum && *sum >= 0) return Json(*sum);
    return std::nullopt;
  }
  const double sum = observed.get<double>() + static_cast<double>(work);
  if (!std::isfinite(sum) || sum < 0) return std::nullopt;
  return Json(sum);
}

// The request body and base of a booking in the form the server takes.
struct BookingForm {
  Json patch;
  Json path;
  const char* method;
};

BookingForm bookingForm(const QString& opId, const QString& groupId, const QString& taskId,
                        const Json& observed, const Json& deltaMs, const Json& total, bool web) {
  const QString taskPath = QStringLiteral("/api/tasks/") + queue_support::uriComponent(taskId);
  BookingForm form;
  form.patch = Json::object();
  if (web) {
    form.patch["timerElapsed"] = total;
    Json expected = Json::object();
    expected["timerElapsed"] = observed.is_null() ? Json(0) : observed;
    form.patch["expectedFields"] = std::move(expected);
    form.path = taskPath.toStdString();
    form.method = "PUT";
  } else {
    form.patch["operationId"] = opId.toStdString();
    form.patch["groupId"] = groupId.toStdString();
    form.patch["deltaMs"] = deltaMs;
    form.path = (taskPath + QStringLiteral("/time")).toStdString();
    form.method = "POST";
  }
  return form;
}

}  // namespace

QCoro::Task<FocusSession> DurableQueue::saveFocusSession(QString groupId, FocusSession session,
                                                         std::int64_t expectedVersion) {
  return _serial([this, groupId, session, expectedVersion]() -> QCoro::Task<FocusSession> {
    _guard();
    if (!_restored || groupId.isEmpty()) refuse(kSessionUnavailableMessage);
    requireValidSession(session);
    if (std::any_of(_operations->begin(), _operations->end(), onRow([&](const PendingOperation& op) {
                      return baseEquals(op, "focusGroupId", groupId);
                    }))) {
      refuse(kTimePendingMessage);
    }
    const std::optional<FocusSession> stored = focusSession(groupId);
    const std::int64_t storedVersion = stored ? stored->version : 0;
    if (storedVersion != expectedVersion) refuse(kStaleSessionMessage);
    const FocusSession saved = session.copy({.version = saturatingAdd(storedVersion, 1)});
    Json sessions = _focusSessions;
    sessions[groupId.toStdString()] = saved.toJson();
    JournalParts parts{.focusSessions = std::move(sessions)};
    co_await _commit(_operations, std::move(parts));
    co_return saved;
  });
}

std::optional<FocusSession> DurableQueue::focusSession(const QString& groupId) const {
  const Json* stored = json::find(_focusSessions, groupId.toStdString());
  if (stored == nullptr) return std::nullopt;
  return FocusSession::fromJson(*stored);
}

std::optional<PendingOperation> DurableQueue::focusTimeForGroup(const QString& groupId) const {
  for (const SharedPendingOperation& row : *_operations) {
    const PendingOperation& op = *row;
    if (op.kind == PendingKind::action && baseEquals(op, "focusGroupId", groupId)) {
      return PendingOperation::fromJson(op.toJson());
    }
  }
  return std::nullopt;
}

QCoro::Task<QString> DurableQueue::enqueueFocusTime(QString groupId, QString taskId, QString ownerId,
                                                    Json observed, FocusSession session, bool web) {
  return _serial([this, groupId, taskId, ownerId, observed, session, web]() -> QCoro::Task<QString> {
    _guard();
    const bool observedValid =
        observed.is_null() || (json::finiteNumber(observed).has_value() && observed.get<double>() >= 0);
    if (!_restored || groupId.isEmpty() || taskId.isEmpty() || ownerId.isEmpty() ||
        session.taskId != taskId || session.workMs <= 0 || session.workMs > kMaxBookedMs || !observedValid) {
      refuse(kInvalidBookingMessage);
    }
    requireValidSession(session);
    const std::optional<FocusSession> stored = focusSession(groupId);
    if (!stored || stored->version != session.version) refuse(kStaleSessionMessage);
    if (std::any_of(_operations->begin(), _operations->end(), onRow([&](const PendingOperation& op) {
                      return op.resourceId == taskId || baseEquals(op, "focusTaskId", taskId) ||
                             baseEquals(op, "focusGroupId", groupId);
                    }))) {
      refuse(kPendingChangesMessage);
    }
    const Json deltaMs = session.workMs;
    const std::optional<Json> total = totalOf(observed, session.workMs);
    if (!total) refuse(kInvalidTotalMessage);
    const FocusSession booked =
        session.copy({.running = false, .version = saturatingAdd(session.version, 1), .workMs = 0});

    PendingOperation op;
    op.id = newPendingOperationId();
    op.resourceId = QString::fromLatin1(kFocusTimePrefix) + groupId + u':' + taskId;
    op.kind = PendingKind::action;
    const BookingForm form = bookingForm(op.id, groupId, taskId, observed, deltaMs, *total, web);
    op.patch = form.patch;
    op.base = Json::object();
    op.base["path"] = form.path;
    op.base["method"] = form.method;
    if (web) op.base["focusWeb"] = true;
    op.base["focusProtocol"] = 1;
    op.base["observedBase"] = observed;
    op.base["focusGroupId"] = groupId.toStdString();
    op.base["focusTaskId"] = taskId.toStdString();
    op.base["ownerId"] = ownerId.toStdString();
    op.base["deltaMs"] = deltaMs;
    op.base["sessionVersion"] = booked.version;
    op.payloadHash = payloadHash(op.patch);

    PendingOperationRows list = *_operations;
    list.push_back(queue_support::shared(op));
    Json sessions = _focusSessions;
    sessions[groupId.toStdString()] = booked.toJson();
    JournalParts parts{.focusSessions = std::move(sessions)};
    co_await _commit(std::move(list), std::move(parts));
    co_return op.id;
  });
}

QCoro::Task<> DurableQueue::upgradeQueuedFocusTime(QString opId, bool web) {
  return _serial([this, opId, web]() -> QCoro::Task<> {
    _guard();
    PendingOperationRows list = *_operations;
    const auto found = std::find_if(list.begin(), list.end(), onRow([&](const PendingOperation& op) {
                                      return op.id == opId && hasFocusGroupText(op);
                                    }));
    if (found == list.end()) refuse(kBookingUnavailableMessage);
    const PendingOperation& booking = **found;
    if (queue_support::isCurrentFocusForm(booking)) co_return;
    if (booking.phase != PendingPhase::queued) refuse(kEarlierFormMessage);

    const Json* expected = json::find(booking.patch, "expectedFields");
    const Json observed = expected != nullptr ? expected->value("timerElapsed", Json()) : Json();
    const Json deltaMs = booking.base.value("deltaMs", Json());
    const QString groupId = json::stringIfString(booking.base, "focusGroupId").value_or(QString());
    const QString taskId = json::stringIfString(booking.base, "focusTaskId").value_or(QString());
    // The earlier form kept the booked work as an integer; the web total is
    // the observed total plus that work.
    Json total;
    if (web) {
      const auto work = json::integerOnly(deltaMs);
      const std::optional<Json> sum =
          work ? totalOf(observed.is_number() ? observed : Json(), *work) : std::nullopt;
      if (!sum) refuse(kInvalidTotalMessage);
      total = *sum;
    }
    const BookingForm form = bookingForm(booking.id, groupId, taskId, observed, deltaMs, total, web);
    Json base = booking.base;
    base["path"] = form.path;
    base["method"] = form.method;
    if (web) base["focusWeb"] = true;
    base["focusProtocol"] = 1;
    base["observedBase"] = observed;

    PendingOperation upgraded = booking;
    upgraded.patch = form.patch;
    upgraded.base = std::move(base);
    upgraded.payloadHash = payloadHash(upgraded.patch);
    upgraded.attempts = 0;
    upgraded.nextAttemptAt.reset();
    upgraded.parkCode.reset();
    upgraded.formDrafts.reset();
    *found = queue_support::shared(std::move(upgraded));
    co_await _commit(std::move(list));
  });
}

QCoro::Task<> DurableQueue::resolveFocusTime(QString opId) {
  return _serial([this, opId]() -> QCoro::Task<> {
    _guard();
    PendingOperationRows list = *_operations;
    const auto found =
        std::find_if(list.begin(), list.end(), onRow([&](const PendingOperation& op) {
                       return op.id == opId && op.kind == PendingKind::action && hasFocusGroupText(op) &&
                              (op.phase == PendingPhase::queued || op.phase == PendingPhase::uncertain ||
                               op.phase == PendingPhase::conflict || op.phase == PendingPhase::denied);
                     }));
    if (found == list.end()) refuse(kBookingUnavailableMessage);
    const PendingOperation& booking = **found;
    // Once sent, the server may hold the booking: only its cancellation
    // receipt may give the work back.
    if (booking.phase != PendingPhase::queued) refuse(kReturnNeedsReceiptMessage);
    const QString groupId = *json::stringIfString(booking.base, "focusGroupId");
    Json sessions = _focusSessions;
    sessions[groupId.toStdString()] = _returnedWork(booking).toJson();
    Json receipt = queue_support::decisionReceipt(booking, "return-work", _clock);
    list.erase(found);
    QueueReceipts receipts = _withReceipt(std::move(receipt));
    JournalParts parts{.receipts = std::move(receipts), .focusSessions = std::move(sessions)};
    co_await _commit(std::move(list), std::move(parts));
  });
}

FocusSession DurableQueue::_returnedWork(const PendingOperation& op) const {
  const QString groupId = json::stringIfString(op.base, "focusGroupId").value_or(QString());
  const std::optional<FocusSession> stored = focusSession(groupId);
  if (!stored) refuse(kSessionUnavailableMessage);
  const Json* version = json::find(op.base, "sessionVersion");
  if (version == nullptr || !version->is_number() || *version != stored->version ||
      !baseEquals(op, "focusTaskId", stored->taskId)) {
    refuse(kSessionMovedOnMessage);
  }
  const auto deltaMs = json::integerOnly(op.base.value("deltaMs", Json()));
  const auto work = deltaMs ? checkedAdd(stored->workMs, *deltaMs) : std::nullopt;
  if (!work) refuse(kSessionMovedOnMessage);
  return stored->copy({.running = false, .version = saturatingAdd(stored->version, 1), .workMs = *work});
}

QCoro::Task<> DurableQueue::confirmDemoFocusTime(QString opId) {
  return _serial([this, opId]() -> QCoro::Task<> {
    _guard();
    if (!_synthetic) refuse(kDemoOnlyMessage);
    PendingOperationRows list = *_operations;
    const auto found =
        std::find_if(list.begin(), list.end(), onRow([&](const PendingOperation& op) {
                       return op.id == opId && hasFocusGroupText(op) && op.phase == PendingPhase::queued;
                     }));
    if (found == list.end()) refuse(kBookingUnavailableMessage);
    Json receipt = queue_support::decisionReceipt(**found, "demo-ack", _clock);
    list.erase(found);
    QueueReceipts receipts = _withReceipt(std::move(receipt));
    JournalParts parts{.receipts = std::move(receipts)};
    co_await _commit(std::move(list), std::move(parts));
  });
}

}  // namespace dravel
