// The reading rules of json.h over any parsed JSON value: a record reader is
// written once against the JsonValue concept and reads the library's tree
// (JsonRef) and the fast parser's document (SimdRef, simd_json.h) alike.
#pragma once

#include <QString>
#include <QStringList>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "app/models/json/json.h"
#include "app/models/json/shared_texts.h"

namespace dravel::json {

// A read-only value. Keys are looked up like the library's tree does after
// parsing: a repeated key answers its last value.
template <typename V>
concept JsonValue = requires(const V& v, std::string_view key) {
  { v.isNull() } -> std::same_as<bool>;
  { v.isBool() } -> std::same_as<bool>;
  { v.isString() } -> std::same_as<bool>;
  { v.isNumber() } -> std::same_as<bool>;
  // Signed or unsigned integer as written: 7, not 7.0.
  { v.isInteger() } -> std::same_as<bool>;
  { v.isArray() } -> std::same_as<bool>;
  { v.isObject() } -> std::same_as<bool>;
  { v.boolean() } -> std::same_as<bool>;
  { v.string() } -> std::same_as<std::string_view>;
  // An integer that fits std::int64_t, else none.
  { v.integer() } -> std::same_as<std::optional<std::int64_t>>;
  { v.number() } -> std::same_as<double>;
  // None unless an object holding `key`.
  { v.find(key) } -> std::same_as<std::optional<V>>;
  // Elements of a list, distinct keys of an object.
  { v.size() } -> std::same_as<std::size_t>;
  {v.elements()};
  // The value as the library's tree, for values a record keeps opaquely.
  { v.toJson() } -> std::same_as<Json>;
};

// A row a reader looks keys up in: a value, or a view of one whose find()
// answers the value's own type (member_table.h).
template <typename R>
concept JsonRow = requires(const R& r, std::string_view key) {
  requires JsonValue<typename decltype(r.find(key))::value_type>;
};
template <JsonRow R>
using RowValue = typename decltype(std::declval<const R&>().find(std::string_view()))::value_type;

// A key a reader names: any text, or a Key fixed at compile time, which a
// Members view (member_table.h) turns into its place without a search.
template <typename K>
concept KeyName = std::convertible_to<const K&, std::string_view>;

template <const char* Name>
struct Key {
  static constexpr std::string_view name{Name};
  constexpr operator std::string_view() const { return name; }  // NOLINT: a key reads as its text
};
template <const char* Name>
inline constexpr Key<Name> key{};

// Maps an iterator over elements to the view type.
template <typename It, typename V>
class ElementRange {
 public:
  class iterator {
   public:
    explicit iterator(It it) : _it(it) {}
    V operator*() const { return V(*_it); }
    iterator& operator++() {
      ++_it;
      return *this;
    }
    bool operator!=(const iterator& other) const { return _it != other._it; }

   private:
    It _it;
  };
  ElementRange(It first, It last) : _first(first), _last(last) {}
  [[nodiscard]] iterator begin() const { return iterator(_first); }
  [[nodiscard]] iterator end() const { return iterator(_last); }

 private:
  It _first;
  It _last;
};

// A value of the library's tree.
class JsonRef {
 public:
  explicit JsonRef(const Json& value) : _value(&value) {}

  [[nodiscard]] bool isNull() const { return _value->is_null(); }
  [[nodiscard]] bool isBool() const { return _value->is_boolean(); }
  [[nodiscard]] bool isString() const { return _value->is_string(); }
  [[nodiscard]] bool isNumber() const { return _value->is_number(); }
  [[nodiscard]] bool isInteger() const { return _value->is_number_integer(); }
  [[nodiscard]] bool isArray() const { return _value->is_array(); }
  [[nodiscard]] bool isObject() const { return _value->is_object(); }
  [[nodiscard]] bool boolean() const { return _value->get<bool>(); }
  [[nodiscard]] std::string_view string() const { return _value->get_ref<const std::string&>(); }
  [[nodiscard]] std::optional<std::int64_t> integer() const {
    if (_value->is_number_unsigned()) {
      const auto u = _value->get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
      return static_cast<std::int64_t>(u);
    }
    if (_value->is_number_integer()) return _value->get<std::int64_t>();
    return std::nullopt;
  }
  [[nodiscard]] double number() const { return _value->get<double>(); }
  [[nodiscard]] std::optional<JsonRef> find(std::string_view key) const {
    if (!_value->is_object()) return std::nullopt;
    auto it = _value->find(key);
    if (it == _value->end()) return std::nullopt;
    return JsonRef(*it);
  }
  [[nodiscard]] std::size_t size() const { return _value->size(); }
  [[nodiscard]] auto elements() const {
    static const Json::array_t kNone;
    const Json::array_t& items = _value->is_array() ? _value->get_ref<const Json::array_t&>() : kNone;
    return ElementRange<Json::array_t::const_iterator, JsonRef>(items.begin(), items.end());
  }
  [[nodiscard]] Json toJson() const { return *_value; }
  [[nodiscard]] const Json& json() const { return *_value; }
  // f(key, value) for each member of an object, in order.
  template <typename F>
  void forEachMember(F&& f) const {
    if (!_value->is_object()) return;
    for (const auto& [key, value] : _value->get_ref<const Json::object_t&>()) f(std::string_view(key), JsonRef(value));
  }

 private:
  const Json* _value;
};

// Through the thread's open SharedTexts, when there is one, for a short value.
[[nodiscard]] inline QString text(std::string_view s) {
  if (SharedTexts* shared = SharedTexts::current(); shared && s.size() <= SharedTexts::kMaxSharedBytes)
    return shared->text(s);
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A text of its own, never through the pool: for a value each row has once,
// such as its id, which the pool could never share and would only push a
// shared value out of its slot.
[[nodiscard]] inline QString ownText(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Throws FormatError "<key>: <problem>".
[[noreturn]] void failField(std::string_view key, const char* problem);

template <JsonRow V, KeyName K>
[[nodiscard]] bool has(const V& row, const K& key) {
  return row.find(key).has_value();
}

// The string under `key`, for a reader that keeps its bytes as well as its text.
template <JsonRow V, KeyName K>
[[nodiscard]] RowValue<V> requiredStringValue(const V& row, const K& key) {
  auto value = row.find(key);
  if (!value || !value->isString()) failField(key, "required string");
  return std::move(*value);
}

template <JsonRow V, KeyName K>
[[nodiscard]] QString requiredString(const V& row, const K& key) {
  return text(requiredStringValue(row, key).string());
}

template <JsonRow V, KeyName K>
[[nodiscard]] std::optional<QString> stringOrNull(const V& row, const K& key) {
  const auto value = row.find(key);
  if (!value || value->isNull()) return std::nullopt;
  if (!value->isString()) failField(key, "string or null");
  return text(value->string());
}

template <JsonRow V, KeyName K>
[[nodiscard]] QString stringOr(const V& row, const K& key, const QString& fallback) {
  return stringOrNull(row, key).value_or(fallback);
}

template <JsonRow V, KeyName K>
[[nodiscard]] bool onlyTrue(const V& row, const K& key) {
  const auto value = row.find(key);
  return value && value->isBool() && value->boolean();
}

template <JsonRow V, KeyName K>
[[nodiscard]] std::optional<QString> stringIfString(const V& row, const K& key) {
  const auto value = row.find(key);
  if (!value || !value->isString()) return std::nullopt;
  return text(value->string());
}

template <JsonValue V>
[[nodiscard]] QStringList stringItems(const V& value) {
  QStringList items;
  if (!value.isArray()) return items;
  items.reserve(static_cast<qsizetype>(value.size()));
  for (const V element : value.elements()) {
    if (element.isString()) items.append(text(element.string()));
  }
  return items;
}

template <JsonRow V, KeyName K>
[[nodiscard]] QStringList stringItems(const V& row, const K& key) {
  const auto value = row.find(key);
  return value ? stringItems(*value) : QStringList{};
}

template <JsonValue V>
[[nodiscard]] std::optional<std::int64_t> integerOnly(const V& value) {
  return value.integer();
}

template <JsonValue V>
[[nodiscard]] std::optional<double> finiteNumber(const V& value) {
  if (!value.isNumber()) return std::nullopt;
  const double d = value.number();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

template <JsonValue V>
[[nodiscard]] std::optional<std::int64_t> truncatedInteger(const V& value) {
  if (auto exact = value.integer()) return exact;
  const auto d = finiteNumber(value);
  if (!d) return std::nullopt;
  const double t = std::trunc(*d);
  // Out-of-range values saturate rather than overflow.
  if (t >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (t <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(t);
}

// The value under `key` when it is present and not null.
template <JsonRow V, KeyName K>
[[nodiscard]] std::optional<RowValue<V>> present(const V& row, const K& key) {
  auto value = row.find(key);
  if (value && value->isNull()) return std::nullopt;
  return value;
}

template <JsonRow V, KeyName K>
[[nodiscard]] std::optional<bool> boolOrNull(const V& row, const K& key) {
  const auto value = present(row, key);
  if (!value) return std::nullopt;
  if (!value->isBool()) failField(key, "boolean or null");
  return value->boolean();
}

template <JsonRow V, KeyName K>
[[nodiscard]] std::optional<std::int64_t> truncatedOrNull(const V& row, const K& key) {
  const auto value = present(row, key);
  if (!value) return std::nullopt;
  auto number = truncatedInteger(*value);
  if (!number) failField(key, "number or null");
  return number;
}

template <JsonRow V, KeyName K>
[[nodiscard]] std::int64_t requiredTruncated(const V& row, const K& key) {
  const auto value = row.find(key);
  const auto number = value ? truncatedInteger(*value) : std::nullopt;
  if (!number) failField(key, "required number");
  return *number;
}

template <JsonRow V, KeyName K>
[[nodiscard]] std::optional<std::int64_t> integerIfInteger(const V& row, const K& key) {
  const auto value = row.find(key);
  return value ? value->integer() : std::nullopt;
}

template <JsonRow V, KeyName K>
[[nodiscard]] std::optional<Json> numberOrNull(const V& row, const K& key) {
  const auto value = present(row, key);
  if (!value) return std::nullopt;
  if (!value->isNumber()) failField(key, "number or null");
  return value->toJson();
}

template <JsonRow V, KeyName K>
[[nodiscard]] std::optional<QStringList> stringItemsOrNull(const V& row, const K& key) {
  const auto value = present(row, key);
  if (!value) return std::nullopt;
  if (!value->isArray()) failField(key, "list or null");
  return stringItems(*value);
}

// The value under `key` as the library's tree when it is an object.
template <JsonRow V, KeyName K>
[[nodiscard]] std::optional<Json> objectIfObject(const V& row, const K& key) {
  const auto value = row.find(key);
  if (!value || !value->isObject()) return std::nullopt;
  return value->toJson();
}

}  // namespace dravel::json
