// The proofs that a queued action took effect: per-endpoint tests of the
// server's answer against what was sent, and the focus-time booking receipts.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "app/models/json/json.h"

namespace dravel {

struct PendingOperation;

// The column reorder: every sent group comes back with its column, its
// position and no other owner than `userId`. `answer` is the decoded list.
[[nodiscard]] bool _validReorderReceipt(const PendingOperation& action, const Json& answer,
                                        const QString& userId);

// Every other action: the first rule whose condition holds decides. A value
// of an unexpected type in the answer fails the test.
[[nodiscard]] bool _validActionReceipt(const PendingOperation& action, const Json& answer,
                                       const QString& userId);

// The booking's identity: operation, task, focus group and booked work.
[[nodiscard]] bool _validFocusIdentity(const PendingOperation& action, const Json& receipt);

// An "applied" answer whose receipt settles exactly this booking's time.
[[nodiscard]] bool _validAppliedFocusReceipt(const PendingOperation& action, const Json& answer);

namespace receipt_values {

// Plain equality of answer values: scalars by value (1 equals 1.0), a list
// or an object never equals anything. An absent value is null.
[[nodiscard]] bool same(const Json& a, const Json& b);
// The member of an object, or null when absent or not an object.
[[nodiscard]] const Json& member(const Json& object, const char* key);
// The instant of a date-time text carrying "Z" or a numeric offset.
[[nodiscard]] std::optional<std::int64_t> utcTimeMs(const Json& value);

}  // namespace receipt_values

}  // namespace dravel
