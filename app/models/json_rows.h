// Parsing JSON text with long lists read row by row: each object of a chosen
// list is handed over as soon as it is complete and left out of the tree, so
// a list of ten thousand rows never exists as one JSON tree and its memory is
// reused from row to row.
#pragma once

#include <exception>
#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "app/models/json.h"

namespace dravel {

// Takes the object rows of one list, in order.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // The list begins; a list seen again (a repeated key) starts over, since
  // the last value of a key is the one that counts.
  virtual void start() = 0;
  virtual void take(const Json& row) = 0;
};

// One list to read row by row: the keys from the top-level object down to
// the list, e.g. {"data"} or {"data", "items"}. Every key must name an object
// member; the list itself must be an array.
struct RowStream {
  std::vector<std::string_view> path;
  RowSink* sink = nullptr;
};

// Like Json::parse(first, last, nullptr, false): a discarded value for text
// that is not valid JSON, the tree otherwise, except that the object elements
// of each streamed list went to its sink instead (its other elements stay).
[[nodiscard]] Json parseWithRows(const char* first, const char* last, std::span<const RowStream> streams);

// Records read from rows by `decode`; the first row that fails to decode
// keeps its error and ends the reading of the list.
template <typename Record>
class RecordRows final : public RowSink {
 public:
  using Decode = std::function<Record(const Json&)>;
  explicit RecordRows(Decode decode) : _decode(std::move(decode)) {}
  RecordRows() : _decode([](const Json& row) { return Record::fromJson(row); }) {}

  void start() override {
    _records.clear();
    _failure = nullptr;
  }
  void take(const Json& row) override {
    if (_failure) return;
    try {
      _records.push_back(_decode(row));
    } catch (...) {
      _failure = std::current_exception();
    }
  }

  // The records, or the error of the row that failed.
  [[nodiscard]] std::vector<Record> release() {
    if (_failure) std::rethrow_exception(_failure);
    return std::move(_records);
  }

 private:
  Decode _decode;
  std::vector<Record> _records;
  std::exception_ptr _failure;
};

}  // namespace dravel
