// The one ISO-8601 reader of the system: a date or a date-time, with an
// optional zone; a text without a zone is local time.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace dravel {

// Milliseconds since the Unix epoch, or none when the text does not parse.
// Digits below the millisecond are dropped (toward the earlier instant).
[[nodiscard]] std::optional<std::int64_t> parseIso8601Ms(const QString& text);

// "2024-05-01T10:20:30.000Z" for an instant in milliseconds.
[[nodiscard]] QString formatIso8601UtcMs(std::int64_t ms);

}  // namespace dravel
