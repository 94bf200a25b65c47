#include "app/models/row_fields.h"

#include "app/models/errors.h"

namespace dravel::json {

namespace {

[[noreturn]] void fail(std::string_view key, const char* problem) {
  std::string text(key);
  text += ": ";
  text += problem;
  throw FormatError(text);
}

// The value under `key`, or nullptr for absent or null.
const Json* present(const Json& row, std::string_view key) {
  const Json* value = find(row, key);
  return value == nullptr || value->is_null() ? nullptr : value;
}

}  // namespace

std::optional<bool> boolOrNull(const Json& row, std::string_view key) {
  const Json* value = present(row, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_boolean()) fail(key, "boolean or null");
  return value->get<bool>();
}

std::optional<std::int64_t> truncatedOrNull(const Json& row, std::string_view key) {
  const Json* value = present(row, key);
  if (value == nullptr) return std::nullopt;
  auto number = truncatedInteger(*value);
  if (!number) fail(key, "number or null");
  return number;
}

std::int64_t requiredTruncated(const Json& row, std::string_view key) {
  const Json* value = find(row, key);
  auto number = value == nullptr ? std::nullopt : truncatedInteger(*value);
  if (!number) fail(key, "required number");
  return *number;
}

std::optional<std::int64_t> integerIfInteger(const Json& row, std::string_view key) {
  const Json* value = find(row, key);
  return value == nullptr ? std::nullopt : integerOnly(*value);
}

std::optional<Json> numberOrNull(const Json& row, std::string_view key) {
  const Json* value = present(row, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_number()) fail(key, "number or null");
  return *value;
}

std::optional<QStringList> stringItemsOrNull(const Json& row, std::string_view key) {
  const Json* value = present(row, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_array()) fail(key, "list or null");
  return stringItems(*value);
}

Json orNull(const std::optional<QString>& value) { return value ? Json(toStd(*value)) : Json(); }
Json orNull(const std::optional<std::int64_t>& value) { return value ? Json(*value) : Json(); }
Json orNull(const std::optional<bool>& value) { return value ? Json(*value) : Json(); }
Json orNull(const std::optional<QStringList>& value) { return value ? stringList(*value) : Json(); }
Json orNull(const std::optional<Json>& value) { return value ? *value : Json(); }

}  // namespace dravel::json
