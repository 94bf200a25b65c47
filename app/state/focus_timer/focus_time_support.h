// What the focus timer and the private review of focus time share: reading a
// booking's base, the booked total, and the receipt read that tells a
// missing receipt from a failure.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

#include "app/data/queue/durable_queue.h"
#include "app/models/json/json.h"

namespace dravel {

// What a review reports of a booking.
inline const QString kFocusStatusUnsent = QStringLiteral("unsent");
inline const QString kFocusStatusMissing = QStringLiteral("missing");
inline const QString kFocusStatusPrepared = QStringLiteral("prepared");
inline const QString kFocusStatusApplied = QStringLiteral("applied");
inline const QString kFocusStatusCancelled = QStringLiteral("cancelled");

// Starts `task` without waiting; what it throws goes to the diagnostics.
void startFocusTask(QCoro::Task<> task, const char* what);
[[nodiscard]] QCoro::Task<> discardResult(QCoro::Task<bool> task);
[[nodiscard]] QCoro::Task<bool> falseTask();

// The booking's `base.focusTaskId`, "" when it has none.
[[nodiscard]] QString focusTaskIdOf(const PendingOperation& op);
// The booking's `base.focusProtocol`, 0 when it is no integer.
[[nodiscard]] std::int64_t focusProtocolOf(const PendingOperation& op);
// The booking's `base.deltaMs` when it is a number, as a whole number.
[[nodiscard]] std::optional<std::int64_t> focusDeltaOf(const PendingOperation& op);
// The HTTP status of a DravelException, none for anything else.
[[nodiscard]] std::optional<int> focusFailureStatus(const std::exception_ptr& failure);
// `present` (a number, or null for none) plus `deltaMs`, an integer when both are.
[[nodiscard]] Json focusTotal(const Json& present, std::int64_t deltaMs);
// Both are numbers of the same value.
[[nodiscard]] bool sameNumber(const Json& a, const Json& b);
// The booking's receipt, none when the server answered 404 for it.
[[nodiscard]] QCoro::Task<std::optional<Json>> inspectFocusReceiptOrMissing(std::shared_ptr<DurableQueue> queue,
                                                                           QString opId);

}  // namespace dravel
