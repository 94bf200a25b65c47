#include "app/models/json/json.h"

#include "app/models/base/errors.h"
#include "app/models/json/json_value.h"

namespace dravel::json {

void failField(std::string_view key, const char* problem) {
  std::string text(key);
  text += ": ";
  text += problem;
  throw FormatError(text);
}

const Json* find(const Json& row, std::string_view key) {
  if (!row.is_object()) return nullptr;
  auto it = row.find(key);
  return it == row.end() ? nullptr : &*it;
}

bool has(const Json& row, std::string_view key) { return find(row, key) != nullptr; }

QString requiredString(const Json& row, std::string_view key) { return requiredString(JsonRef(row), key); }

std::optional<QString> stringOrNull(const Json& row, std::string_view key) {
  return stringOrNull(JsonRef(row), key);
}

QString stringOr(const Json& row, std::string_view key, const QString& fallback) {
  return stringOr(JsonRef(row), key, fallback);
}

bool onlyTrue(const Json& row, std::string_view key) { return onlyTrue(JsonRef(row), key); }

std::optional<QString> stringIfString(const Json& row, std::string_view key) {
  return stringIfString(JsonRef(row), key);
}

QStringList stringItems(const Json& value) { return stringItems(JsonRef(value)); }

QStringList stringItems(const Json& row, std::string_view key) { return stringItems(JsonRef(row), key); }

bool isInteger(const Json& value) { return JsonRef(value).isInteger(); }

std::optional<std::int64_t> integerOnly(const Json& value) { return integerOnly(JsonRef(value)); }

std::optional<double> finiteNumber(const Json& value) { return finiteNumber(JsonRef(value)); }

std::optional<std::int64_t> truncatedInteger(const Json& value) { return truncatedInteger(JsonRef(value)); }

std::string compact(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

void putIf(Json& object, const char* key, const std::optional<QString>& value) {
  if (value) object[key] = toStd(*value);
}

Json stringList(const QStringList& items) {
  Json list = Json::array();
  for (const QString& item : items) list.push_back(toStd(item));
  return list;
}

}  // namespace dravel::json

namespace dravel {

std::optional<std::size_t> tooDeepAt(std::string_view text) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > kMaxJsonDepth) return i;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return std::nullopt;
}

Json parseJsonBounded(std::string_view text, bool allowExceptions) {
  if (const auto at = tooDeepAt(text)) {
    if (!allowExceptions) return Json(Json::value_t::discarded);
    throw Json::parse_error::create(101, *at + 1, "syntax error: nesting too deep", nullptr);
  }
  return Json::parse(text, nullptr, allowExceptions);
}

}  // namespace dravel
