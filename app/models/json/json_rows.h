// Parsing JSON text with long lists read row by row: each object of a chosen
// list is handed over as soon as it is complete and left out of the tree, so
// a list of ten thousand rows never exists as one JSON tree and its memory is
// reused from row to row.
#pragma once

#include <algorithm>
#include <exception>
#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/models/json/json.h"
#include "app/models/json/simd_json.h"

namespace dravel {

// Takes the object rows of one list, in order.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // The list begins; a list seen again (a repeated key) starts over, since
  // the last value of a key is the one that counts.
  virtual void start() = 0;
  // At most `rows` rows follow: the list's length, where the parser knows it
  // before the rows.
  virtual void expect(std::size_t rows) { static_cast<void>(rows); }
  virtual void take(const Json& row) = 0;
  // A row of the fast parser's document; by default as the library's tree.
  virtual void take(const json::SimdRef& row);
  // Every object row of a list of the fast parser's document, in order; by
  // default one take() after another.
  virtual void takeAll(std::span<const simdjson::dom::element> rows);
};

// How a list's rows are read into records: one after another, or, for a
// long list and a reader that keeps no state of its own, in parts on
// threads of their own at once (the records and the error are the same).
enum class RowReading { inOrder, inParts };

namespace detail {
// Runs part(0) .. part(parts - 1), part 0 on this thread and the others on
// threads of their own, each with a pool of shared texts when this thread
// has one open; returns once all have ended.
void runParts(std::size_t parts, const std::function<void(std::size_t)>& part);
// How many parts `rows` rows are read in.
[[nodiscard]] std::size_t partsFor(std::size_t rows);
// How many parts `items` are worked through in, `perPart` or more to a part.
[[nodiscard]] std::size_t partsFor(std::size_t items, std::size_t perPart);

// Reads each of `rows` with `read` into `records`, after what they hold, in
// `parts` parts; the first row that fails counts, as when they are read in
// order: its error is answered and the records end before it.
template <typename Record, typename Read>
std::exception_ptr readInParts(std::span<const simdjson::dom::element> rows, std::size_t parts,
                               std::vector<Record>& records, const Read& read) {
  const std::size_t first = records.size();
  records.resize(first + rows.size());
  struct Failure {
    std::size_t row = 0;
    std::exception_ptr error;
  };
  std::vector<Failure> failures(parts);
  const std::size_t each = (rows.size() + parts - 1) / parts;
  runParts(parts, [&](std::size_t part) {
    const std::size_t end = std::min(rows.size(), (part + 1) * each);
    for (std::size_t i = part * each; i < end; ++i) {
      try {
        records[first + i] = read(json::SimdRef(rows[i]));
      } catch (...) {
        failures[part] = {i, std::current_exception()};
        return;
      }
    }
  });
  for (const Failure& failure : failures) {
    if (!failure.error) continue;
    records.resize(first + failure.row);
    return failure.error;
  }
  return nullptr;
}
}  // namespace detail

// One list to read row by row: the keys from the top-level object down to
// the list, e.g. {"data"} or {"data", "items"}. Every key must name an object
// member; the list itself must be an array.
struct RowStream {
  std::vector<std::string_view> path;
  RowSink* sink = nullptr;
};

// Like Json::parse(first, last, nullptr, false): a discarded value for text
// that is not valid JSON or nests deeper than kMaxJsonDepth, the tree
// otherwise, except that the object elements of each streamed list went to
// its sink instead (its other elements stay). The fast parser reads the text
// when it can, and its rows reach the sinks as its own values; text only the
// library's parser reads is parsed by it.
[[nodiscard]] Json parseWithRows(const char* first, const char* last, std::span<const RowStream> streams);

// Records read from rows by `read`; the first row that fails to decode
// keeps its error and ends the reading of the list.
template <typename Record>
class RecordRows final : public RowSink {
 public:
  using Decode = std::function<Record(const Json&)>;
  // `read` takes a row of either parser when it is generic, like the
  // record's own reader; one that takes only the library's tree gets the
  // fast parser's rows converted.
  template <typename Read>
  explicit RecordRows(Read read, RowReading reading = RowReading::inOrder) : _reading(reading) {
    if constexpr (std::is_invocable_v<Read&, const json::SimdRef&>) {
      _fromTree = [read](const Json& row) { return read(json::JsonRef(row)); };
      _fromSimd = std::move(read);
    } else {
      _fromTree = std::move(read);
      _fromSimd = [fromTree = _fromTree](const json::SimdRef& row) { return fromTree(row.toJson()); };
    }
  }
  RecordRows() : RecordRows([](const auto& row) { return Record::read(row); }) {}

  void start() override {
    _records.clear();
    _failure = nullptr;
  }
  // Room for every record at once: growing a list of large records moves
  // each of them several times.
  void expect(std::size_t rows) override { _records.reserve(rows); }
  void take(const Json& row) override { keep(_fromTree, row); }
  void take(const json::SimdRef& row) override { keep(_fromSimd, row); }
  void takeAll(std::span<const simdjson::dom::element> rows) override {
    const std::size_t parts = _reading == RowReading::inParts ? detail::partsFor(rows.size()) : 1;
    if constexpr (std::is_default_constructible_v<Record> && std::is_move_assignable_v<Record>) {
      if (parts > 1 && !_failure) return takeInParts(rows, parts);
    }
    for (const simdjson::dom::element row : rows) take(json::SimdRef(row));
  }

  // The records, or the error of the row that failed.
  [[nodiscard]] std::vector<Record> release() {
    if (_failure) std::rethrow_exception(_failure);
    return std::move(_records);
  }

 private:
  template <typename Read, typename Row>
  void keep(const Read& read, const Row& row) {
    if (_failure) return;
    try {
      _records.push_back(read(row));
    } catch (...) {
      _failure = std::current_exception();
    }
  }

  void takeInParts(std::span<const simdjson::dom::element> rows, std::size_t parts) {
    if (std::exception_ptr failure = detail::readInParts(rows, parts, _records, _fromSimd)) _failure = failure;
  }

  RowReading _reading = RowReading::inOrder;
  Decode _fromTree;
  std::function<Record(const json::SimdRef&)> _fromSimd;
  std::vector<Record> _records;
  std::exception_ptr _failure;
};

}  // namespace dravel
