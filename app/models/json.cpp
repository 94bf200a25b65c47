#include "app/models/json.h"

#include <cmath>
#include <limits>

#include "app/models/errors.h"

namespace dravel::json {

namespace {

std::string describe(std::string_view key, const char* problem) {
  std::string text(key);
  text += ": ";
  text += problem;
  return text;
}

}  // namespace

const Json* find(const Json& row, std::string_view key) {
  if (!row.is_object()) return nullptr;
  auto it = row.find(key);
  return it == row.end() ? nullptr : &*it;
}

bool has(const Json& row, std::string_view key) { return find(row, key) != nullptr; }

QString requiredString(const Json& row, std::string_view key) {
  const Json* value = find(row, key);
  if (value == nullptr || !value->is_string()) {
    throw FormatError(describe(key, "required string"));
  }
  return toQString(value->get_ref<const std::string&>());
}

std::optional<QString> stringOrNull(const Json& row, std::string_view key) {
  const Json* value = find(row, key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_string()) throw FormatError(describe(key, "string or null"));
  return toQString(value->get_ref<const std::string&>());
}

QString stringOr(const Json& row, std::string_view key, const QString& fallback) {
  return stringOrNull(row, key).value_or(fallback);
}

bool onlyTrue(const Json& row, std::string_view key) {
  const Json* value = find(row, key);
  return value != nullptr && value->is_boolean() && value->get<bool>();
}

std::optional<QString> stringIfString(const Json& row, std::string_view key) {
  const Json* value = find(row, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return toQString(value->get_ref<const std::string&>());
}

QStringList stringItems(const Json& value) {
  QStringList items;
  if (!value.is_array()) return items;
  for (const Json& element : value) {
    if (element.is_string()) items.append(toQString(element.get_ref<const std::string&>()));
  }
  return items;
}

QStringList stringItems(const Json& row, std::string_view key) {
  const Json* value = find(row, key);
  return value == nullptr ? QStringList{} : stringItems(*value);
}

bool isInteger(const Json& value) { return value.is_number_integer(); }

std::optional<std::int64_t> integerOnly(const Json& value) {
  if (value.is_number_unsigned()) {
    auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

std::optional<double> finiteNumber(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  double d = value.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<std::int64_t> truncatedInteger(const Json& value) {
  if (auto exact = integerOnly(value)) return exact;
  auto d = finiteNumber(value);
  if (!d) return std::nullopt;
  double t = std::trunc(*d);
  // Out-of-range values saturate rather than overflow.
  if (t >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (t <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(t);
}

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
