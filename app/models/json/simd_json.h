// Large documents parsed with simdjson's DOM and read by the same record
// readers as the library's tree, through SimdRef.
#pragma once

#include <simdjson.h>

#include <string_view>
#include <vector>

#include "app/models/json/json_value.h"
#include "app/models/json/same_bytes.h"

namespace dravel::json {

// A value of a parsed document; valid while its SimdDocument lives.
class SimdRef {
 public:
  explicit SimdRef(simdjson::dom::element element) : _element(element) {}
  // A copy leaves the key table behind: it is made again if looked up, and
  // most copies never are.
  SimdRef(const SimdRef& other) : _element(other._element) {}
  SimdRef& operator=(const SimdRef& other) {
    _element = other._element;
    _fields.clear();
    return *this;
  }
  SimdRef(SimdRef&&) noexcept = default;
  SimdRef& operator=(SimdRef&&) noexcept = default;
  ~SimdRef() = default;

  [[nodiscard]] bool isNull() const { return type() == Type::NULL_VALUE; }
  [[nodiscard]] bool isBool() const { return type() == Type::BOOL; }
  [[nodiscard]] bool isString() const { return type() == Type::STRING; }
  [[nodiscard]] bool isNumber() const { return isInteger() || type() == Type::DOUBLE; }
  [[nodiscard]] bool isInteger() const { return type() == Type::INT64 || type() == Type::UINT64; }
  [[nodiscard]] bool isArray() const { return type() == Type::ARRAY; }
  [[nodiscard]] bool isObject() const { return type() == Type::OBJECT; }
  [[nodiscard]] bool boolean() const { return _element.get_bool().value_unsafe(); }
  [[nodiscard]] std::string_view string() const { return _element.get_string().value_unsafe(); }
  // The parser keeps an integer as int64 whenever it fits, so an uint64 never does.
  [[nodiscard]] std::optional<std::int64_t> integer() const {
    if (type() != Type::INT64) return std::nullopt;
    return _element.get_int64().value_unsafe();
  }
  [[nodiscard]] double number() const;
  [[nodiscard]] std::optional<SimdRef> find(std::string_view key) const {
    if (!isObject()) return std::nullopt;
    if (_fields.empty()) index();
    const std::size_t mask = _fields.size() - 1;
    for (std::size_t slot = slotOf(key, _fields.size());; slot = (slot + 1) & mask) {
      const Field& field = _fields[slot];
      if (field.key.data() == nullptr) return std::nullopt;
      if (sameBytes(field.key, key)) return SimdRef(field.value);
    }
  }
  [[nodiscard]] std::size_t size() const;
  [[nodiscard]] auto elements() const {
    const simdjson::dom::array items = _element.get_array().value_unsafe();
    return ElementRange<simdjson::dom::array::iterator, SimdRef>(items.begin(), items.end());
  }
  [[nodiscard]] Json toJson() const;
  // f(key, value) for each member of an object as the text has them, a
  // repeated key each time.
  template <typename F>
  void forEachMember(F&& f) const {
    simdjson::dom::object fields;
    if (_element.get_object().get(fields) != simdjson::SUCCESS) return;
    for (const simdjson::dom::key_value_pair field : fields) f(field.key, SimdRef(field.value));
  }

  [[nodiscard]] simdjson::dom::element element() const { return _element; }

 private:
  using Type = simdjson::dom::element_type;
  [[nodiscard]] Type type() const { return _element.type(); }
  // The members of an object in a small open-addressed table, made at its
  // first lookup: a reader looks up a row's keys one after another, many of
  // them absent, and walking the document's fields, or even a list of
  // them, for each costs far more.
  void index() const;
  // Twice the slots, for an object longer than its kept count.
  void grow() const;

  struct Field {
    // Null in an empty slot.
    std::string_view key;
    simdjson::dom::element value;
  };

  // The start slot of `key` in a table of `tableSize` slots: from its length and
  // three of its bytes, which tell a row's keys apart, unless the object is
  // so large that keys alike in those would make the table a list.
  [[nodiscard]] static std::size_t slotOf(std::string_view key, std::size_t tableSize) {
    const std::size_t n = key.size();
    std::uint64_t word = n;
    if (tableSize > kShortTable) {
      for (const char c : key) word = (word ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    } else if (n > 0) {
      const auto byte = [&](std::size_t at) { return static_cast<std::uint64_t>(static_cast<unsigned char>(key[at])); };
      word |= byte(0) << 8 | byte(n / 2) << 16 | byte(n - 1) << 24;
    }
    return static_cast<std::size_t>((word * 0x9e3779b97f4a7c15ull) >> 32) & (tableSize - 1);
  }
  static constexpr std::size_t kShortTable = 256;

  simdjson::dom::element _element;
  // A power of two of slots, a quarter of them or more empty; no slots
  // until the first lookup.
  mutable std::vector<Field> _fields;
};

// One parse of a text, refusing documents nested deeper than kMaxJsonDepth.
class SimdDocument {
 public:
  enum class Outcome {
    parsed,
    // Nested deeper than kMaxJsonDepth: malformed, whatever else it holds.
    tooDeep,
    // Anything else the fast parser refuses, valid JSON included (integers
    // beyond 64 bits, a byte order mark, numbers out of range): the caller
    // reads such a text with the library's parser, which has the last word
    // on what it holds and on the error texts.
    unread,
  };

  // `text` is copied into the parser's padded buffer unless it already has
  // simdjson::SIMDJSON_PADDING readable bytes past its end (`padded`).
  [[nodiscard]] Outcome parse(std::string_view text, bool padded = false);
  // The document after Outcome::parsed.
  [[nodiscard]] SimdRef root() const { return SimdRef(_root); }

 private:
  simdjson::dom::parser _parser;
  simdjson::dom::element _root;
};

// For a tree only the library's parser could read: whether it nests deeper
// than kMaxJsonDepth. The walk stops at that depth, so it is safe on any tree.
[[nodiscard]] bool deeperThanAllowed(const Json& value);

}  // namespace dravel::json

// Instantiates a reader template, defined in its source file, for the
// values of both parsers: RET NAME(const V&) for JsonRef and SimdRef.
#define DRAVEL_READ_FROM_BOTH(RET, NAME)             \
  template RET NAME(const ::dravel::json::JsonRef&); \
  template RET NAME(const ::dravel::json::SimdRef&)
