#include "app/data/queue/queue_receipt.h"

#include <utility>

#include "app/models/base/errors.h"

namespace dravel {

namespace {

std::string textOf(const Json& value) {
  try {
    return value.dump();
  } catch (const Json::exception& error) {
    throw FormatError(std::string("record content: ") + error.what());
  }
}

}  // namespace

QueueReceipt::QueueReceipt(Json value) : _value(std::move(value)), _text(textOf(_value)) {}

SharedQueueReceipt makeQueueReceipt(Json value) {
  return std::make_shared<const QueueReceipt>(std::move(value));
}

}  // namespace dravel
