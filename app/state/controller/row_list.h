// An immutable shared list whose rows are shared too: replacing one row of a
// long list copies few pointers, and a reader that kept the old list sees it whole.
#pragma once

#include <QHash>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <deque>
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

  RowList() : _state(emptyState()) {}
  explicit RowList(Rows rows)
      : _state(std::make_shared<const State>(std::make_shared<const Rows>(std::move(rows)))) {}
  // Each value becomes its own shared row.
  [[nodiscard]] static RowList of(std::vector<T> values) {
    Rows rows;
    rows.reserve(values.size());
    for (auto& value : values) rows.push_back(std::make_shared<const T>(std::move(value)));
    return RowList(std::move(rows));
  }
  // Rows that are `values` themselves, not copies: each keeps `owner`, which
  // holds them and never changes them, alive.
  template <typename Owner>
  [[nodiscard]] static RowList sharing(std::shared_ptr<const Owner> owner, const std::vector<T>& values) {
    Rows rows;
    rows.reserve(values.size());
    for (const T& value : values) rows.emplace_back(owner, &value);
    return RowList(std::move(rows));
  }

  [[nodiscard]] std::size_t size() const { return _state->base->size(); }
  [[nodiscard]] bool empty() const { return _state->base->empty(); }
  [[nodiscard]] const T& operator[](std::size_t i) const { return *rowAt(i); }
  [[nodiscard]] const T& front() const { return *rowAt(0); }
  // The shared row at `i`, for readers that keep rows rather than copies.
  [[nodiscard]] const Row& rowPtr(std::size_t i) const { return rowAt(i); }
  [[nodiscard]] const Rows& rows() const { return _state->flat(); }
  [[nodiscard]] const_iterator begin() const { return const_iterator(rows().cbegin()); }
  [[nodiscard]] const_iterator end() const { return const_iterator(rows().cend()); }

  // The same list object: nothing was replaced since the other was read.
  [[nodiscard]] bool sameAs(const RowList& other) const { return _state == other._state; }

  // The positions whose row is another object than in `older`, a list of
  // the same length; read from the replacements alone while both lie over
  // the same base, so that a reader can follow a long list cheaply.
  [[nodiscard]] std::vector<std::size_t> changedSince(const RowList& older) const {
    std::vector<std::size_t> changed;
    if (_state == older._state) return changed;
    // Made from `older` by a few replacements: those positions alone.
    std::vector<std::size_t> replacedSince;
    std::shared_ptr<const State> step = _state;
    for (int n = 0; n < kLineage && step && step != older._state; ++n) {
      replacedSince.push_back(step->replacedAt);
      step = step->parent.lock();
    }
    if (step && step == older._state) {
      std::sort(replacedSince.begin(), replacedSince.end());
      replacedSince.erase(std::unique(replacedSince.begin(), replacedSince.end()), replacedSince.end());
      for (const std::size_t i : replacedSince)
        if (rowAt(i) != older.rowAt(i)) changed.push_back(i);
      return changed;
    }
    if (_state->base == older._state->base) {
      const Patches& mine = _state->patches;
      const Patches& theirs = older._state->patches;
      const Rows& base = *_state->base;
      std::size_t a = 0;
      std::size_t b = 0;
      // Both lists are sorted by position with one entry each: a merge reads
      // each side's row from its own entry, or from the base it lies over.
      while (a < mine.size() || b < theirs.size()) {
        const bool fromMine = b == theirs.size() || (a < mine.size() && mine[a].first <= theirs[b].first);
        const bool fromTheirs = a == mine.size() || (b < theirs.size() && theirs[b].first <= mine[a].first);
        const std::size_t i = fromMine ? mine[a].first : theirs[b].first;
        const Row& now = fromMine ? *mine[a].second : base[i];
        const Row& before = fromTheirs ? *theirs[b].second : base[i];
        if (now != before) changed.push_back(i);
        if (fromMine) ++a;
        if (fromTheirs) ++b;
      }
      return changed;
    }
    const Rows& now = rows();
    const Rows& before = older.rows();
    for (std::size_t i = 0; i < now.size() && i < before.size(); ++i)
      if (now[i] != before[i]) changed.push_back(i);
    return changed;
  }

  // Copies of the values, for code that builds a record list.
  [[nodiscard]] std::vector<T> values() const {
    std::vector<T> out;
    out.reserve(size());
    for (const auto& row : rows()) out.push_back(*row);
    return out;
  }

  [[nodiscard]] const T* find(const std::function<bool(const T&)>& test) const {
    for (const auto& row : rows())
      if (test(*row)) return row.get();
    return nullptr;
  }

  // The position of the first row with `id`. The index behind it is built at
  // the first ask and kept by the lists `replaced` makes from this one.
  [[nodiscard]] std::optional<std::size_t> indexOf(const QString& id) const {
    const auto& index = _state->idIndex();
    const auto it = index.constFind(id);
    if (it == index.cend()) return std::nullopt;
    return it.value();
  }
  // The first row with `id`, through the same index.
  [[nodiscard]] const T* byId(const QString& id) const {
    const auto at = indexOf(id);
    return at ? &(*this)[*at] : nullptr;
  }

  // A new list with the row at `i` replaced; the other rows are shared, and
  // so are most of the pointers to them, so that a change of one row of a
  // long list costs far less than a copy of the list.
  [[nodiscard]] RowList replaced(std::size_t i, T value) const {
    return replaced(i, std::make_shared<const T>(std::move(value)));
  }
  [[nodiscard]] RowList replaced(std::size_t i, Row row) const {
    // The new row joins the rows kept for this base; the lists share them,
    // so that a replacement copies plain pointers only.
    auto kept = _state->kept ? _state->kept : std::make_shared<std::deque<Row>>();
    kept->push_back(std::move(row));
    const Row* stored = &kept->back();
    auto patches = _state->patches;
    const auto at = std::lower_bound(patches.begin(), patches.end(), i,
                                     [](const auto& patch, std::size_t n) { return patch.first < n; });
    if (at != patches.end() && at->first == i)
      at->second = stored;
    else
      patches.insert(at, {i, stored});
    // Positions do not move, so the index stays right while the id does.
    const bool sameId = _state->index && rowAt(i)->id == (*stored)->id;
    std::shared_ptr<const Rows> base = _state->base;
    // Counted by the rows kept, not the positions: a list whose same few rows
    // change over and over folds too, and lets the rows it replaced go.
    if (kept->size() > kMaxPatches) {
      base = std::make_shared<const Rows>(applied(*base, patches));
      patches.clear();
      kept.reset();
    }
    auto next = std::make_shared<State>(std::move(base), std::move(patches), std::move(kept));
    if (sameId) next->index = _state->index;
    next->parent = _state;
    next->replacedAt = i;
    return RowList(std::shared_ptr<const State>(std::move(next)));
  }

  // A new list without the rows that pass `test`; the same list when none does.
  [[nodiscard]] RowList without(const std::function<bool(const T&)>& test) const {
    Rows kept;
    kept.reserve(size());
    for (const auto& row : rows())
      if (!test(*row)) kept.push_back(row);
    if (kept.size() == size()) return *this;
    return RowList(std::move(kept));
  }

  // A new list with `value` appended.
  [[nodiscard]] RowList appended(T value) const {
    return appended(std::make_shared<const T>(std::move(value)));
  }
  [[nodiscard]] RowList appended(Row row) const {
    Rows rows = this->rows();
    rows.push_back(std::move(row));
    return RowList(std::move(rows));
  }

 private:
  // Replacements waiting to be folded into a new base.
  static constexpr std::size_t kMaxPatches = 1024;
  // How many replacements back `changedSince` follows a list's making.
  static constexpr int kLineage = 8;
  // Position and replacing row, by position; the rows live in `State::kept`.
  using Patches = std::vector<std::pair<std::size_t, const Row*>>;

  static Rows applied(const Rows& base, const Patches& patches) {
    Rows rows = base;
    for (const auto& [i, row] : patches) rows[i] = *row;
    return rows;
  }

  // One list value: a base shared between lists, the replacements laid over
  // it, and what is computed from them at the first need.
  struct State {
    explicit State(std::shared_ptr<const Rows> rows, Patches replaced = {},
                   std::shared_ptr<std::deque<Row>> rowsKept = nullptr)
        : base(std::move(rows)), patches(std::move(replaced)), kept(std::move(rowsKept)) {}
    std::shared_ptr<const Rows> base;
    Patches patches;
    // Only ever appended to: a deque keeps its elements in place.
    std::shared_ptr<std::deque<Row>> kept;
    // The list this one was made from by replacing the row at `replacedAt`;
    // not kept alive by it.
    std::weak_ptr<const State> parent;
    std::size_t replacedAt = 0;
    mutable std::shared_ptr<const Rows> flatRows;
    mutable std::shared_ptr<const QHash<QString, std::size_t>> index;

    const Rows& flat() const {
      if (patches.empty()) return *base;
      if (!flatRows) flatRows = std::make_shared<const Rows>(applied(*base, patches));
      return *flatRows;
    }
    const QHash<QString, std::size_t>& idIndex() const {
      if (!index) {
        QHash<QString, std::size_t> made;
        const auto& rows = flat();
        made.reserve(static_cast<qsizetype>(rows.size()));
        for (std::size_t i = rows.size(); i-- > 0;) made.insert(rows[i]->id, i);
        index = std::make_shared<const QHash<QString, std::size_t>>(std::move(made));
      }
      return *index;
    }
  };

  explicit RowList(std::shared_ptr<const State> state) : _state(std::move(state)) {}

  [[nodiscard]] const Row& rowAt(std::size_t i) const {
    const auto& patches = _state->patches;
    if (!patches.empty()) {
      const auto at = std::lower_bound(patches.begin(), patches.end(), i,
                                       [](const auto& patch, std::size_t n) { return patch.first < n; });
      if (at != patches.end() && at->first == i) return *at->second;
    }
    return (*_state->base)[i];
  }

  static std::shared_ptr<const State> emptyState() {
    static const auto empty = std::make_shared<const State>(std::make_shared<const Rows>());
    return empty;
  }

  std::shared_ptr<const State> _state;
};

}  // namespace dravel
