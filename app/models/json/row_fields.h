// Field rules shared by the record readers and writers beyond the basic
// ones: nullable booleans and numbers, nullable string lists, and the
// "value or null" forms the writers emit.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/models/json/json.h"

namespace dravel::json {

// A boolean, or none for absent or null; another type throws FormatError.
[[nodiscard]] std::optional<bool> boolOrNull(const Json& row, std::string_view key);
// Any number cut toward zero, or none for absent or null; another type throws FormatError.
[[nodiscard]] std::optional<std::int64_t> truncatedOrNull(const Json& row, std::string_view key);
// A number cut toward zero; absent, null or another type throws FormatError.
[[nodiscard]] std::int64_t requiredTruncated(const Json& row, std::string_view key);
// A JSON integer, else none; never throws (7.0, "7" and lists give none).
[[nodiscard]] std::optional<std::int64_t> integerIfInteger(const Json& row, std::string_view key);
// A number kept exactly as written (7 stays apart from 7.0), or none for
// absent or null; another type throws FormatError.
[[nodiscard]] std::optional<Json> numberOrNull(const Json& row, std::string_view key);
// The string items of a list, or none for absent or null; another type throws FormatError.
[[nodiscard]] std::optional<QStringList> stringItemsOrNull(const Json& row, std::string_view key);

[[nodiscard]] Json orNull(const std::optional<QString>& value);
[[nodiscard]] Json orNull(const std::optional<std::int64_t>& value);
[[nodiscard]] Json orNull(const std::optional<bool>& value);
[[nodiscard]] Json orNull(const std::optional<QStringList>& value);
[[nodiscard]] Json orNull(const std::optional<Json>& value);

}  // namespace dravel::json
