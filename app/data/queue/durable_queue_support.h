// Small pieces the queue's action, review and focus-time parts share: ids in
// request paths, the focus-time markers of an action's base, decision times.
#pragma once

#include <QString>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "app/data/queue/pending_operation.h"
#include "app/models/base/iso8601.h"
#include "app/models/json/json.h"
#include "app/platform/clock.h"

namespace dravel::queue_support {

// An id as one path segment: percent-encoded like a URI component.
[[nodiscard]] inline QString uriComponent(const QString& id) {
  return QString::fromLatin1(QUrl::toPercentEncoding(id, "!*'()"));
}

// The text under `key` of a JSON object, or none.
[[nodiscard]] inline std::optional<QString> textAt(const Json& object, const char* key) {
  return json::stringIfString(object, key);
}

// A focus-time booking: its base names a focus group.
[[nodiscard]] inline bool isFocusTimeAction(const PendingOperation& op) {
  const Json* group = json::find(op.base, "focusGroupId");
  return op.kind == PendingKind::action && group != nullptr && !group->is_null();
}

// The ledger's own test: the base's focus group is a text.
[[nodiscard]] inline bool hasFocusGroupText(const PendingOperation& op) {
  const Json* group = json::find(op.base, "focusGroupId");
  return group != nullptr && group->is_string();
}

// The booking was written in the current form.
[[nodiscard]] inline bool isCurrentFocusForm(const PendingOperation& op) {
  const Json* protocol = json::find(op.base, "focusProtocol");
  return protocol != nullptr && protocol->is_number() && *protocol == 1;
}

// The time of a decision, as the receipts keep it.
[[nodiscard]] inline std::string decidedAt(const Clock& clock) {
  return formatIso8601UtcMs(clock.nowMs()).toStdString();
}

// The receipt of an operation that leaves the queue by a decision: which
// operation, what it carried and what was decided when.
[[nodiscard]] inline Json decisionReceipt(const PendingOperation& op, const char* decision,
                                          const Clock& clock) {
  Json receipt = Json::object();
  receipt["opId"] = op.id.toStdString();
  receipt["resourceId"] = op.resourceId.toStdString();
  receipt["payloadHash"] = op.payloadHash ? Json(op.payloadHash->toStdString()) : Json();
  receipt["decision"] = decision;
  receipt["resolvedAt"] = decidedAt(clock);
  return receipt;
}

// A row of its own for an operation that changed or joined the queue.
[[nodiscard]] inline std::shared_ptr<const PendingOperation> shared(PendingOperation op) {
  return std::make_shared<const PendingOperation>(std::move(op));
}

// `test` of an operation, asked of one of the queue's shared rows.
template <typename F>
[[nodiscard]] auto onRow(F test) {
  return [test = std::move(test)](const std::shared_ptr<const PendingOperation>& row) { return test(*row); };
}

template <typename Rows>
[[nodiscard]] auto findById(Rows& rows, const QString& id) {
  return std::find_if(rows.begin(), rows.end(), [&](const auto& op) { return op->id == id; });
}

}  // namespace dravel::queue_support
