// A receipt the queue's journal keeps for an operation that left it, held
// with its compact JSON text so that a commit joins the texts it already has.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/models/json/json.h"

namespace dravel {

// Never changed once made: a commit that adds or drops receipts builds a new
// list of the same shared receipts.
class QueueReceipt {
 public:
  // Throws FormatError when `value` has no JSON text (a string that is not UTF-8).
  explicit QueueReceipt(Json value);

  [[nodiscard]] const Json& value() const { return _value; }
  // The text a dump of value() gives.
  [[nodiscard]] const std::string& text() const { return _text; }

 private:
  Json _value;
  std::string _text;
};

using SharedQueueReceipt = std::shared_ptr<const QueueReceipt>;
// In journal order, oldest first.
using QueueReceipts = std::vector<SharedQueueReceipt>;

[[nodiscard]] SharedQueueReceipt makeQueueReceipt(Json value);

}  // namespace dravel
