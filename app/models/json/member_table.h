// A row read in one walk of its members: a reader names the keys it looks
// up once, at compile time, and the row's members are sorted into those
// places as they come, instead of one search of the row per key (most keys
// of a row are looked up, and many of those are absent).
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "app/models/json/json_value.h"
#include "app/models/json/same_bytes.h"
#include "app/models/json/simd_json.h"

namespace dravel::json {

// The keys of one reader with a hash that sends each to a slot of its own,
// so that finding a key's place costs one probe and one comparison.
template <std::size_t N>
class KeyTable {
 public:
  static_assert(N > 0 && N < 255);
  static constexpr std::size_t kCount = N;

  consteval explicit KeyTable(const std::array<std::string_view, N>& keys) : _keys(keys) {
    for (std::size_t i = 0; i < N; ++i)
      for (std::size_t j = 0; j < i; ++j)
        // Two keys alike in every byte the hash reads could never part.
        if (wordOf(_keys[i]) == wordOf(_keys[j])) throw "keys alike in length and in the bytes hashed";
    for (std::uint64_t multiplier = 0x9e3779b97f4a7c15ull;; multiplier += 0x632be59bd9b4e01aull) {
      if (placesApart(multiplier)) {
        _multiplier = multiplier;
        return;
      }
    }
  }

  // placeOf() for a key known when compiling.
  [[nodiscard]] consteval std::size_t constantPlaceOf(std::string_view key) const {
    const std::uint8_t at = _slots[slotOf(key, _multiplier)];
    if (at == 0 || _keys[at - 1] != key) return N;
    return at - 1;
  }

  // The place of `key` among the keys, or kCount.
  [[nodiscard, gnu::always_inline]] std::size_t placeOf(std::string_view key) const {
    const std::uint8_t at = _slots[slotOf(key, _multiplier)];
    if (at == 0 || !sameBytes(_keys[at - 1], key)) return N;
    return at - 1;
  }

 private:
  static constexpr std::size_t kSlots = std::bit_ceil(N * 4);
  static constexpr int kShift = 64 - std::countr_zero(kSlots);

  // The length and three bytes: the first, the middle and the last, which
  // tell a reader's keys apart (the table is refused when they do not).
  static constexpr std::uint64_t wordOf(std::string_view key) {
    const std::size_t n = key.size();
    if (n == 0) return 0;
    const auto byte = [&](std::size_t at) { return static_cast<std::uint64_t>(static_cast<unsigned char>(key[at])); };
    return n | byte(0) << 8 | byte(n / 2) << 16 | byte(n - 1) << 24;
  }
  static constexpr std::size_t slotOf(std::string_view key, std::uint64_t multiplier) {
    return static_cast<std::size_t>((wordOf(key) * multiplier) >> kShift);
  }

  consteval bool placesApart(std::uint64_t multiplier) {
    _slots = {};
    for (std::size_t i = 0; i < N; ++i) {
      std::uint8_t& slot = _slots[slotOf(_keys[i], multiplier)];
      if (slot != 0) return false;
      slot = static_cast<std::uint8_t>(i + 1);
    }
    return true;
  }

  std::array<std::string_view, N> _keys;
  // A key's place plus one; zero in a slot no key has.
  std::array<std::uint8_t, kSlots> _slots{};
  std::uint64_t _multiplier = 0;
};

// The table of the keys given, e.g. keyTable(keys::id, keys::name).
template <typename... Keys>
consteval auto keyTable(const Keys&... keys) {
  return KeyTable<sizeof...(Keys)>(std::array<std::string_view, sizeof...(Keys)>{std::string_view(keys)...});
}

// A value whose object members can be walked in order: f(key, value) for
// each, a repeated key as often as it appears.
template <typename V>
concept MemberWalk = requires(const V& v) { v.forEachMember([](std::string_view, const V&) {}); };

// How a Members view keeps a member it has met: the value itself, or for
// the fast parser's values only their place in the document, which is all
// a value is made from (a row keeps dozens, most of them never looked at).
template <typename V>
class KeptMember {
 public:
  void keep(const V& value) { _value.emplace(value); }
  [[nodiscard]] std::optional<V> get() const { return _value; }

 private:
  std::optional<V> _value;
};

template <>
class KeptMember<SimdRef> {
 public:
  void keep(const SimdRef& value) {
    _element = value.element();
    _kept = true;
  }
  [[nodiscard]] std::optional<SimdRef> get() const {
    if (!_kept) return std::nullopt;
    return SimdRef(_element);
  }

 private:
  simdjson::dom::element _element;
  bool _kept = false;
};

// A row of `V` whose keys of `Table` are sorted into their places in one
// walk, when V can walk its members; a key of a value that cannot is looked
// up as before. It reads like the row itself: a key answers its last value,
// a key outside the table is looked up in the row.
template <JsonValue V, const auto& Table>
class Members {
 public:
  explicit Members(const V& row) : _row(row) {
    if constexpr (MemberWalk<V>) {
      if (!row.isObject()) return;
      row.forEachMember([this](std::string_view key, const V& value) {
        if (const std::size_t place = Table.placeOf(key); place < kCount) _values[place].keep(value);
      });
    }
  }

  [[nodiscard]] bool isNull() const { return _row.isNull(); }
  [[nodiscard]] bool isBool() const { return _row.isBool(); }
  [[nodiscard]] bool isString() const { return _row.isString(); }
  [[nodiscard]] bool isNumber() const { return _row.isNumber(); }
  [[nodiscard]] bool isInteger() const { return _row.isInteger(); }
  [[nodiscard]] bool isArray() const { return _row.isArray(); }
  [[nodiscard]] bool isObject() const { return _row.isObject(); }
  [[nodiscard]] bool boolean() const { return _row.boolean(); }
  [[nodiscard]] std::string_view string() const { return _row.string(); }
  [[nodiscard]] std::optional<std::int64_t> integer() const { return _row.integer(); }
  [[nodiscard]] double number() const { return _row.number(); }
  [[nodiscard]] std::size_t size() const { return _row.size(); }
  [[nodiscard]] auto elements() const { return _row.elements(); }
  [[nodiscard]] Json toJson() const { return _row.toJson(); }

  // A key of the table, found without a search.
  template <const char* Name>
  [[nodiscard]] std::optional<V> find(Key<Name>) const {
    if constexpr (MemberWalk<V>) {
      constexpr std::size_t place = Table.constantPlaceOf(Key<Name>::name);
      static_assert(place < kCount, "a key the reader's table lacks");
      return _values[place].get();
    } else {
      return _row.find(Key<Name>::name);
    }
  }

  [[nodiscard]] std::optional<V> find(std::string_view key) const {
    if constexpr (MemberWalk<V>) {
      if (const std::size_t place = Table.placeOf(key); place < kCount) return _values[place].get();
    }
    return _row.find(key);
  }

 private:
  static constexpr std::size_t kCount = std::remove_cvref_t<decltype(Table)>::kCount;
  const V& _row;
  std::array<KeptMember<V>, kCount> _values;
};

}  // namespace dravel::json
