#include "app/models/json/json_rows.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "app/models/json/shared_texts.h"

namespace dravel {

namespace {

// Builds the tree from the parser's events, as the library's own tree parser
// does, with two differences: the rows of the streamed lists leave the tree
// as they end, and an object that grows moves its members instead of copying
// them (the members' keys are const, so the standard growth copies every
// value, nested lists included).
class TreeBuilder {
 public:
  explicit TreeBuilder(std::span<const RowStream> streams) : _streams(streams) {}

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool value) { return put(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
  bool number_float(Json::number_float_t value, const Json::string_t& /*text*/) { return put(Json(value)); }
  bool string(Json::string_t& value) { return put(Json(value)); }
  bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))); }

  bool start_object(std::size_t /*size*/) {
    if (_open.size() >= kMaxJsonDepth) return false;
    _open.push_back({place(Json(Json::value_t::object)), _key, nullptr});
    return true;
  }

  bool key(Json::string_t& name) {
    Json::object_t& object = _open.back().node->get_ref<Json::object_t&>();
    // A repeated key keeps its first place and takes the last value.
    auto found =
        std::find_if(object.begin(), object.end(), [&](const auto& member) { return member.first == name; });
    if (found == object.end()) {
      if (object.size() == object.capacity()) grow(object);
      object.emplace_back(name, Json());
      found = object.end() - 1;
    } else {
      found->second = Json();
    }
    _element = &found->second;
    _key = &found->first;
    return true;
  }

  bool end_object() {
    _open.pop_back();
    if (!_open.empty() && _open.back().stream != nullptr) {
      Json::array_t& rows = _open.back().node->get_ref<Json::array_t&>();
      _open.back().stream->sink->take(rows.back());
      rows.pop_back();
    }
    return true;
  }

  bool start_array(std::size_t /*size*/) {
    if (_open.size() >= kMaxJsonDepth) return false;
    const RowStream* stream = streamHere();
    _open.push_back({place(Json(Json::value_t::array)), _key, stream});
    if (stream != nullptr) stream->sink->start();
    return true;
  }

  bool end_array() {
    _open.pop_back();
    return true;
  }

  bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const Json::exception& /*error*/) {
    return false;
  }

  [[nodiscard]] Json result() && { return std::move(_root); }

 private:
  struct Open {
    Json* node;
    // The key this container sits under in its parent object, or null.
    const std::string* key;
    // Set when this container is a streamed list.
    const RowStream* stream;
  };

  bool put(Json&& value) {
    place(std::move(value));
    return true;
  }

  // Puts a value where the text has it and returns where it now lives.
  Json* place(Json&& value) {
    if (_open.empty()) {
      _root = std::move(value);
      _key = nullptr;
      return &_root;
    }
    Json* parent = _open.back().node;
    if (parent->is_array()) {
      Json::array_t& items = parent->get_ref<Json::array_t&>();
      items.push_back(std::move(value));
      _key = nullptr;
      return &items.back();
    }
    *_element = std::move(value);
    return _element;
  }

  static void grow(Json::object_t& object) {
    Json::object_t grown;
    grown.reserve(std::max<std::size_t>(4, object.size() * 2));
    for (auto& member : object) grown.emplace_back(member.first, std::move(member.second));
    object.swap(grown);
  }

  // The stream whose list is the array about to open here, if any.
  [[nodiscard]] const RowStream* streamHere() const {
    if (_key == nullptr) return nullptr;
    for (const RowStream& stream : _streams) {
      if (stream.path.size() != _open.size() || stream.path.empty()) continue;
      if (*_key != stream.path.back()) continue;
      bool matches = _open.front().node->is_object();
      for (std::size_t level = 1; matches && level < _open.size(); ++level) {
        const Open& open = _open[level];
        matches = open.node->is_object() && open.key != nullptr && *open.key == stream.path[level - 1];
      }
      if (matches) return &stream;
    }
    return nullptr;
  }

  std::span<const RowStream> _streams;
  Json _root;
  std::vector<Open> _open;
  Json* _element = nullptr;
  const std::string* _key = nullptr;
};

// The tree of a parsed document, with the rows of the streamed lists handed
// to their sinks instead, as TreeBuilder does while parsing.
class DocumentWalk {
 public:
  explicit DocumentWalk(std::span<const RowStream> streams) {
    for (const RowStream& stream : streams) {
      if (!stream.path.empty()) _streams.push_back(&stream);
    }
  }

  [[nodiscard]] Json tree(const json::SimdRef& root) const { return value(root, _streams, 0); }

 private:
  using Streams = std::vector<const RowStream*>;

  // `value` sits under the keys of `candidates`' paths up to `level`.
  static Json value(const json::SimdRef& value, const Streams& candidates, std::size_t level) {
    if (candidates.empty() || !value.isObject()) return value.toJson();
    Json out = Json::object();
    const simdjson::dom::object fields = value.element().get_object().value_unsafe();
    for (const simdjson::dom::key_value_pair field : fields) {
      Streams here;
      for (const RowStream* stream : candidates) {
        if (stream->path[level] == field.key) here.push_back(stream);
      }
      const json::SimdRef member(field.value);
      // A repeated key keeps its first place and takes the last value.
      Json& slot = out[std::string(field.key)];
      if (here.empty()) {
        slot = member.toJson();
        continue;
      }
      const auto ends = std::find_if(here.begin(), here.end(), [&](const RowStream* stream) {
        return stream->path.size() == level + 1;
      });
      if (ends != here.end() && member.isArray()) {
        slot = rows(member, **ends);
        continue;
      }
      std::erase_if(here, [&](const RowStream* stream) { return stream->path.size() == level + 1; });
      slot = DocumentWalk::value(member, here, level + 1);
    }
    return out;
  }

  // The streamed list without its object rows, which went to the sink.
  static Json rows(const json::SimdRef& list, const RowStream& stream) {
    stream.sink->start();
    stream.sink->expect(list.size());
    Json rest = Json::array();
    std::vector<simdjson::dom::element> objects;
    objects.reserve(list.size());
    for (const json::SimdRef element : list.elements()) {
      if (element.isObject()) {
        objects.push_back(element.element());
      } else {
        rest.push_back(element.toJson());
      }
    }
    stream.sink->takeAll(objects);
    return rest;
  }

  Streams _streams;
};

}  // namespace

void RowSink::take(const json::SimdRef& row) { take(row.toJson()); }

void RowSink::takeAll(std::span<const simdjson::dom::element> rows) {
  for (const simdjson::dom::element row : rows) take(json::SimdRef(row));
}

namespace detail {

namespace {
// Fewer rows are not worth a thread.
constexpr std::size_t kRowsPerPart = 2000;
constexpr std::size_t kMostParts = 4;
}  // namespace

std::size_t partsFor(std::size_t rows) { return partsFor(rows, kRowsPerPart); }

std::size_t partsFor(std::size_t items, std::size_t perPart) {
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return std::clamp<std::size_t>(items / std::max<std::size_t>(perPart, 1), 1, std::min(kMostParts, cores));
}

void runParts(std::size_t parts, const std::function<void(std::size_t)>& part) {
  const bool pooled = json::SharedTexts::current() != nullptr;
  std::vector<std::thread> helpers;
  helpers.reserve(parts - 1);
  std::size_t started = 1;
  try {
    for (; started < parts; ++started) {
      helpers.emplace_back([&part, pooled, n = started] {
        std::optional<json::SharedTexts> shared;
        if (pooled) shared.emplace();
        part(n);
      });
    }
  } catch (const std::system_error&) {
    // No thread to be had: the parts left are read here.
  }
  for (std::size_t n = started; n < parts; ++n) part(n);
  part(0);
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace detail

Json parseWithRows(const char* first, const char* last, std::span<const RowStream> streams) {
  json::SimdDocument document;
  switch (document.parse(std::string_view(first, static_cast<std::size_t>(last - first)))) {
    case json::SimdDocument::Outcome::parsed:
      return DocumentWalk(streams).tree(document.root());
    case json::SimdDocument::Outcome::tooDeep:
      return Json(Json::value_t::discarded);
    case json::SimdDocument::Outcome::unread:
      break;
  }
  TreeBuilder builder(streams);
  // Only a parse error stops the parser: every other event is taken.
  if (!Json::sax_parse(first, last, &builder)) return Json(Json::value_t::discarded);
  return std::move(builder).result();
}

}  // namespace dravel
