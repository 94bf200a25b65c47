#include "app/models/json/row_fields.h"

#include "app/models/json/json_value.h"

namespace dravel::json {

std::optional<bool> boolOrNull(const Json& row, std::string_view key) {
  return boolOrNull(JsonRef(row), key);
}

std::optional<std::int64_t> truncatedOrNull(const Json& row, std::string_view key) {
  return truncatedOrNull(JsonRef(row), key);
}

std::int64_t requiredTruncated(const Json& row, std::string_view key) {
  return requiredTruncated(JsonRef(row), key);
}

std::optional<std::int64_t> integerIfInteger(const Json& row, std::string_view key) {
  return integerIfInteger(JsonRef(row), key);
}

std::optional<Json> numberOrNull(const Json& row, std::string_view key) {
  return numberOrNull(JsonRef(row), key);
}

std::optional<QStringList> stringItemsOrNull(const Json& row, std::string_view key) {
  return stringItemsOrNull(JsonRef(row), key);
}

Json orNull(const std::optional<QString>& value) { return value ? Json(toStd(*value)) : Json(); }
Json orNull(const std::optional<std::int64_t>& value) { return value ? Json(*value) : Json(); }
Json orNull(const std::optional<bool>& value) { return value ? Json(*value) : Json(); }
Json orNull(const std::optional<QStringList>& value) { return value ? stringList(*value) : Json(); }
Json orNull(const std::optional<Json>& value) { return value ? *value : Json(); }

}  // namespace dravel::json
