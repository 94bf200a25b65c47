#include "app/state/focus_timer/focus_time_support.h"

#include <cmath>

#include "app/models/base/errors.h"
#include "app/state/controller/dravel_controller.h"

namespace dravel {

void startFocusTask(QCoro::Task<> task, const char* what) { DravelController::_start(std::move(task), what); }

QCoro::Task<> discardResult(QCoro::Task<bool> task) {
  const bool ignored = co_await std::move(task);
  Q_UNUSED(ignored);
}

QCoro::Task<bool> falseTask() { co_return false; }

QString focusTaskIdOf(const PendingOperation& op) {
  return json::stringIfString(op.base, "focusTaskId").value_or(QString());
}

std::int64_t focusProtocolOf(const PendingOperation& op) {
  const Json value = op.base.value("focusProtocol", Json());
  return value.is_number_integer() ? value.get<std::int64_t>() : 0;
}

std::optional<std::int64_t> focusDeltaOf(const PendingOperation& op) {
  const Json value = op.base.value("deltaMs", Json());
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float() && std::isfinite(value.get<double>())) {
    return static_cast<std::int64_t>(std::trunc(value.get<double>()));
  }
  return std::nullopt;
}

std::optional<int> focusFailureStatus(const std::exception_ptr& failure) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const DravelException& refused) {
    return refused.statusCode();
  } catch (...) {
  }
  return std::nullopt;
}

Json focusTotal(const Json& present, std::int64_t deltaMs) {
  if (present.is_number_integer()) return present.get<std::int64_t>() + deltaMs;
  if (present.is_number()) return present.get<double>() + static_cast<double>(deltaMs);
  return deltaMs;
}

bool sameNumber(const Json& a, const Json& b) {
  return a.is_number() && b.is_number() && a.get<double>() == b.get<double>();
}

QCoro::Task<std::optional<Json>> inspectFocusReceiptOrMissing(std::shared_ptr<DurableQueue> queue, QString opId) {
  bool missing = false;
  std::optional<Json> receipt;
  try {
    auto inspecting = queue->inspectFocusReceipt(opId);
    receipt = co_await std::move(inspecting);
  } catch (const DravelException& refused) {
    if (refused.statusCode() != 404) throw;
    missing = true;
  }
  if (missing) co_return std::nullopt;
  co_return receipt;
}

}  // namespace dravel
