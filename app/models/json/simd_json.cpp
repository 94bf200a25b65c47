#include "app/models/json/simd_json.h"

#include <algorithm>

#include "app/models/json/json_rows.h"

namespace dravel::json {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

Json treeOf(element value) {
  switch (value.type()) {
    case element_type::ARRAY: {
      Json out = Json::array();
      auto& items = out.get_ref<Json::array_t&>();
      const simdjson::dom::array list = value.get_array().value_unsafe();
      items.reserve(list.size());
      for (const element item : list) items.push_back(treeOf(item));
      return out;
    }
    case element_type::OBJECT: {
      Json out = Json::object();
      const simdjson::dom::object fields = value.get_object().value_unsafe();
      // A repeated key keeps its first place and takes the last value, as
      // the library's own parser does.
      for (const simdjson::dom::key_value_pair field : fields)
        out[std::string(field.key)] = treeOf(field.value);
      return out;
    }
    case element_type::INT64: {
      const std::int64_t n = value.get_int64().value_unsafe();
      // The library reads an integer without sign as unsigned.
      if (n >= 0) return Json(static_cast<std::uint64_t>(n));
      return Json(n);
    }
    case element_type::UINT64:
      return Json(value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
      return Json(value.get_double().value_unsafe());
    case element_type::STRING:
      return Json(std::string(value.get_string().value_unsafe()));
    case element_type::BOOL:
      return Json(value.get_bool().value_unsafe());
    case element_type::NULL_VALUE:
      break;
  }
  return Json();
}

// Whether `value`, itself at `depth`, holds containers deeper than the limit.
bool deeper(const Json& value, std::size_t depth) {
  if (!value.is_structured()) return false;
  if (depth > kMaxJsonDepth) return true;
  for (const Json& child : value) {
    if (deeper(child, depth + 1)) return true;
  }
  return false;
}

}  // namespace

bool deeperThanAllowed(const Json& value) { return deeper(value, 1); }

double SimdRef::number() const {
  switch (type()) {
    case Type::INT64:
      return static_cast<double>(_element.get_int64().value_unsafe());
    case Type::UINT64:
      return static_cast<double>(_element.get_uint64().value_unsafe());
    default:
      return _element.get_double().value_unsafe();
  }
}

std::size_t SimdRef::size() const {
  if (isArray()) {
    const simdjson::dom::array items = _element.get_array().value_unsafe();
    // The parser keeps the count, saturated at 0xFFFFFF; only a longer array is counted.
    if (const std::size_t kept = items.size(); kept < 0xFFFFFF) return kept;
    std::size_t count = 0;
    for (auto item = items.begin(); item != items.end(); ++item) ++count;
    return count;
  }
  if (!isObject()) return type() == Type::NULL_VALUE ? 0 : 1;
  const simdjson::dom::object fields = _element.get_object().value_unsafe();
  std::size_t distinct = 0;
  for (auto field = fields.begin(); field != fields.end(); ++field) {
    bool seen = false;
    for (auto earlier = fields.begin(); !seen && earlier != field; ++earlier)
      seen = earlier.key() == field.key();
    if (!seen) ++distinct;
  }
  return distinct;
}

Json SimdRef::toJson() const { return treeOf(_element); }

void SimdRef::index() const {
  const simdjson::dom::object fields = _element.get_object().value_unsafe();
  // The parser keeps the count, saturated like an array's; past it the table grows as it fills.
  std::size_t capacity = 4;
  while (capacity < fields.size() + fields.size() / 3 + 1) capacity *= 2;
  _fields.assign(capacity, Field{});
  std::size_t count = 0;
  for (const simdjson::dom::key_value_pair field : fields) {
    if ((count + 1) * 4 > _fields.size() * 3) grow();
    std::size_t slot = slotOf(field.key, _fields.size());
    while (_fields[slot].key.data() != nullptr && !sameBytes(_fields[slot].key, field.key))
      slot = (slot + 1) & (_fields.size() - 1);
    // Of a repeated key the last value counts.
    if (_fields[slot].key.data() == nullptr) ++count;
    _fields[slot] = {field.key, field.value};
  }
}

void SimdRef::grow() const {
  std::vector<Field> old(_fields.size() * 2);
  old.swap(_fields);
  for (const Field& field : old) {
    if (field.key.data() == nullptr) continue;
    std::size_t slot = slotOf(field.key, _fields.size());
    while (_fields[slot].key.data() != nullptr) slot = (slot + 1) & (_fields.size() - 1);
    _fields[slot] = field;
  }
}

namespace {

// Below this a text's buffers are not worth a thread.
constexpr std::size_t kTouchedBytesPerPart = 2 * 1024 * 1024;
constexpr std::size_t kPageBytes = 4096;

// The parser writes its indexes, tape and strings into buffers sized for
// the worst case, and the first write to each fresh page costs more than
// the parse's own work there. For a large text, as much of them as a
// workspace's text fills (per byte of text, about 0.8 bytes of indexes,
// 0.9 of tape and 1 of strings) is touched first, from several threads at
// once; what a text fills beyond that is touched by the parse as before.
void touchBuffers(simdjson::dom::parser& parser, std::size_t bytes) {
  const std::size_t parts = dravel::detail::partsFor(bytes, kTouchedBytesPerPart);
  if (parts < 2 || !parser.implementation) return;
  struct Region {
    unsigned char* at;
    std::size_t size;
  };
  // Each within what allocate() made for a capacity of `bytes`.
  const Region regions[] = {
      {reinterpret_cast<unsigned char*>(parser.implementation->structural_indexes.get()), bytes / 5 * 4},
      {reinterpret_cast<unsigned char*>(parser.doc.tape.get()), bytes / 10 * 9},
      {parser.doc.string_buf.get(), bytes},
  };
  dravel::detail::runParts(parts, [&](std::size_t part) {
    for (const Region& region : regions) {
      if (region.at == nullptr) continue;
      const std::size_t each = (region.size + parts - 1) / parts;
      const std::size_t end = std::min(region.size, (part + 1) * each);
      for (std::size_t at = part * each; at < end; at += kPageBytes) region.at[at] = 0;
    }
  });
}

}  // namespace

SimdDocument::Outcome SimdDocument::parse(std::string_view text, bool padded) {
  if (_parser.allocate(text.size(), kMaxJsonDepth) != simdjson::SUCCESS) return Outcome::unread;
  touchBuffers(_parser, text.size());
  const auto result = _parser.parse(text.data(), text.size(), !padded);
  if (result.error() == simdjson::DEPTH_ERROR) return Outcome::tooDeep;
  if (result.error() != simdjson::SUCCESS) return Outcome::unread;
  _root = result.value_unsafe();
  return Outcome::parsed;
}

}  // namespace dravel::json
