// An object row read as maps laid over each other, without building the
// merged map: a record reader (json_value.h) takes it like any other value.
// A live event's partial row over the local record is read this way, so the
// record is not first written out whole to be read back.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "app/models/json/json_value.h"

namespace dravel::json {

// From the top: a key of `top` answers its value, then a key of `over`, then
// a key among `nulled` null, and any other key the base's value, which the
// base gives one key at a time (none: the base lacks it).
class LayeredRow {
 public:
  struct Base {
    std::function<std::optional<Json>(std::string_view key)> field;
    // The whole base map, for a reader that needs the row as one map.
    std::function<Json()> whole;
  };

  LayeredRow(const Json& top, const Json& over, std::span<const char* const> nulled, Base base)
      : _top(top), _over(over), _nulled(nulled), _base(std::move(base)) {}
  LayeredRow(const LayeredRow&) = delete;
  LayeredRow& operator=(const LayeredRow&) = delete;

  // Valid while this row lives; none when no layer holds the key.
  [[nodiscard]] const Json* find(std::string_view key) const {
    if (const Json* value = json::find(_top, key)) return value;
    if (const Json* value = json::find(_over, key)) return value;
    for (const char* nulled : _nulled)
      if (key == nulled) return &kNull;
    if (std::optional<Json> value = _base.field(key)) return &_made.emplace_back(std::move(*value));
    return nullptr;
  }

  // The merged map, as writing each layer over the one beneath gives it.
  [[nodiscard]] Json merged() const {
    Json map = _base.whole();
    for (const char* nulled : _nulled) map[nulled] = nullptr;
    for (const Json* layer : {&_over, &_top})
      for (const auto& [key, value] : layer->items()) map[key] = value;
    return map;
  }

 private:
  static inline const Json kNull;
  const Json& _top;
  const Json& _over;
  std::span<const char* const> _nulled;
  Base _base;
  // Values the base made, kept for the views handed out.
  mutable std::deque<Json> _made;
};

// A JsonValue over a LayeredRow (the row itself) or over one of its values.
class LayeredRef {
 public:
  explicit LayeredRef(const LayeredRow& row) : _row(&row) {}
  explicit LayeredRef(const Json& value) : _value(value) {}

  [[nodiscard]] bool isNull() const { return !_row && _value.isNull(); }
  [[nodiscard]] bool isBool() const { return !_row && _value.isBool(); }
  [[nodiscard]] bool isString() const { return !_row && _value.isString(); }
  [[nodiscard]] bool isNumber() const { return !_row && _value.isNumber(); }
  [[nodiscard]] bool isInteger() const { return !_row && _value.isInteger(); }
  [[nodiscard]] bool isArray() const { return !_row && _value.isArray(); }
  [[nodiscard]] bool isObject() const { return _row || _value.isObject(); }
  [[nodiscard]] bool boolean() const { return _value.boolean(); }
  [[nodiscard]] std::string_view string() const { return _value.string(); }
  [[nodiscard]] std::optional<std::int64_t> integer() const { return _row ? std::nullopt : _value.integer(); }
  [[nodiscard]] double number() const { return _value.number(); }
  [[nodiscard]] std::optional<LayeredRef> find(std::string_view key) const {
    if (_row) {
      const Json* value = _row->find(key);
      return value ? std::optional<LayeredRef>(LayeredRef(*value)) : std::nullopt;
    }
    const auto value = _value.find(key);
    return value ? std::optional<LayeredRef>(LayeredRef(value->json())) : std::nullopt;
  }
  [[nodiscard]] std::size_t size() const { return _row ? _row->merged().size() : _value.size(); }
  [[nodiscard]] auto elements() const {
    static const Json::array_t kNoItems;
    const Json& value = _row ? nullValue() : _value.json();
    const Json::array_t& items = value.is_array() ? value.get_ref<const Json::array_t&>() : kNoItems;
    return ElementRange<Json::array_t::const_iterator, LayeredRef>(items.begin(), items.end());
  }
  [[nodiscard]] Json toJson() const { return _row ? _row->merged() : _value.toJson(); }

 private:
  static const Json& nullValue() {
    static const Json value;
    return value;
  }
  const LayeredRow* _row = nullptr;
  JsonRef _value{nullValue()};
};

}  // namespace dravel::json
