// The JSON type of the system and the reading rules every record reader
// follows: required strings, string-or-null, only-true flags, string items,
// integer-only fields and truncation toward zero.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace dravel {

// Insertion-ordered, and keeps 7 apart from 7.0.
using Json = nlohmann::ordered_json;

// The deepest nesting of arrays and objects a document may have. Far above
// any real row, and far below what copying, writing or comparing a value
// (all recursive) can take on the stack.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Json::parse for text from outside: a document nested deeper than
// kMaxJsonDepth is malformed like any other. Throws Json::parse_error, or
// with allowExceptions false answers a discarded value, as Json::parse does.
[[nodiscard]] Json parseJsonBounded(std::string_view text, bool allowExceptions = true);
// The offset where `text` opens its array or object past kMaxJsonDepth, if
// it does; strings are skipped, so a bracket inside one does not count.
[[nodiscard]] std::optional<std::size_t> tooDeepAt(std::string_view text);

namespace json {

[[nodiscard]] inline QString toQString(const std::string& s) { return QString::fromStdString(s); }
[[nodiscard]] inline std::string toStd(const QString& s) { return s.toStdString(); }

// The value under `key` when `row` is an object holding it, else nullptr.
[[nodiscard]] const Json* find(const Json& row, std::string_view key);
[[nodiscard]] bool has(const Json& row, std::string_view key);

// A string; a missing key, null or another type throws FormatError.
[[nodiscard]] QString requiredString(const Json& row, std::string_view key);
// A string, or none for absent or null; another type throws FormatError.
[[nodiscard]] std::optional<QString> stringOrNull(const Json& row, std::string_view key);
// stringOrNull with a default for absent or null.
[[nodiscard]] QString stringOr(const Json& row, std::string_view key, const QString& fallback);
// True exactly for the JSON value true; never throws.
[[nodiscard]] bool onlyTrue(const Json& row, std::string_view key);
// A string when the value is one, else none; never throws.
[[nodiscard]] std::optional<QString> stringIfString(const Json& row, std::string_view key);

// The elements of a list that are strings, in order; not a list gives {}.
[[nodiscard]] QStringList stringItems(const Json& value);
[[nodiscard]] QStringList stringItems(const Json& row, std::string_view key);

// True for a JSON integer (signed or unsigned), false for 7.0.
[[nodiscard]] bool isInteger(const Json& value);
// The value of a JSON integer; anything else (7.0 included) gives none.
[[nodiscard]] std::optional<std::int64_t> integerOnly(const Json& value);
// Any finite JSON number cut toward zero; anything else gives none.
[[nodiscard]] std::optional<std::int64_t> truncatedInteger(const Json& value);
// A finite JSON number as a double; anything else gives none.
[[nodiscard]] std::optional<double> finiteNumber(const Json& value);

// Compact text, the form hashes and signatures are computed over.
[[nodiscard]] std::string compact(const Json& value);

// Writes `value` under `key` only when it holds one.
void putIf(Json& object, const char* key, const std::optional<QString>& value);
[[nodiscard]] Json stringList(const QStringList& items);

}  // namespace json
}  // namespace dravel
