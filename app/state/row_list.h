// An immutable shared list whose rows are shared too: replacing one row of a
// long list copies pointers, and a reader that kept the old list sees it whole.
#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace dravel {

template <typename T>
class RowList {
 public:
  using Row = std::shared_ptr<const T>;
  using Rows = std::vector<Row>;

  // Iterates the rows' values.
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;
    const_iterator() = default;
    explicit const_iterator(typename Rows::const_iterator it) : _it(it) {}
    reference operator*() const { return **_it; }
    pointer operator->() const { return _it->get(); }
    const_iterator& operator++() {
      ++_it;
      return *this;
    }
    const_iterator operator++(int) { return const_iterator(_it++); }
    const_iterator& operator--() {
      --_it;
      return *this;
    }
    const_iterator& operator+=(difference_type n) {
      _it += n;
      return *this;
    }
    const_iterator operator+(difference_type n) const { return const_iterator(_it + n); }
    difference_type operator-(const const_iterator& other) const { return _it - other._it; }
    reference operator[](difference_type n) const { return *_it[n]; }
    friend bool operator==(const const_iterator&, const const_iterator&) = default;
    friend auto operator<=>(const const_iterator&, const const_iterator&) = default;
    [[nodiscard]] const Row& row() const { return *_it; }

   private:
    typename Rows::const_iterator _it{};
  };

  RowList() : _rows(emptyRows()) {}
  explicit RowList(Rows rows) : _rows(std::make_shared<const Rows>(std::move(rows))) {}
  // Each value becomes its own shared row.
  [[nodiscard]] static RowList of(std::vector<T> values) {
    Rows rows;
    rows.reserve(values.size());
    for (auto& value : values) rows.push_back(std::make_shared<const T>(std::move(value)));
    return RowList(std::move(rows));
  }

  [[nodiscard]] std::size_t size() const { return _rows->size(); }
  [[nodiscard]] bool empty() const { return _rows->empty(); }
  [[nodiscard]] const T& operator[](std::size_t i) const { return *(*_rows)[i]; }
  [[nodiscard]] const Rows& rows() const { return *_rows; }
  [[nodiscard]] const_iterator begin() const { return const_iterator(_rows->cbegin()); }
  [[nodiscard]] const_iterator end() const { return const_iterator(_rows->cend()); }

  // The same list object: nothing was replaced since the other was read.
  [[nodiscard]] bool sameAs(const RowList& other) const { return _rows == other._rows; }

  // Copies of the values, for code that builds a record list.
  [[nodiscard]] std::vector<T> values() const {
    std::vector<T> out;
    out.reserve(size());
    for (const auto& row : *_rows) out.push_back(*row);
    return out;
  }

  [[nodiscard]] const T* find(const std::function<bool(const T&)>& test) const {
    for (const auto& row : *_rows)
      if (test(*row)) return row.get();
    return nullptr;
  }

  // A new list without the rows that pass `test`; the same list when none does.
  [[nodiscard]] RowList without(const std::function<bool(const T&)>& test) const {
    Rows kept;
    kept.reserve(size());
    for (const auto& row : *_rows)
      if (!test(*row)) kept.push_back(row);
    if (kept.size() == size()) return *this;
    return RowList(std::move(kept));
  }

  // A new list with `value` appended.
  [[nodiscard]] RowList appended(T value) const {
    Rows rows = *_rows;
    rows.push_back(std::make_shared<const T>(std::move(value)));
    return RowList(std::move(rows));
  }

 private:
  static std::shared_ptr<const Rows> emptyRows() {
    static const auto empty = std::make_shared<const Rows>();
    return empty;
  }

  std::shared_ptr<const Rows> _rows;
};

}  // namespace dravel
