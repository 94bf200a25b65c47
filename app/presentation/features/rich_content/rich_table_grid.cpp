#include "app/presentation/features/rich_content/rich_table_grid.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

namespace dravel {

namespace {

// A span as the cleaned table writes it; anything else counts as 1.
int spanOf(const html::HtmlNode& cell, const char* name) {
  const std::string* value = cell.attribute(name);
  if (value == nullptr || value->empty() || value->size() > 2) return 1;
  int n = 0;
  for (const char c : *value) {
    if (c < '0' || c > '9') return 1;
    n = n * 10 + (c - '0');
  }
  return n >= 1 ? n : 1;
}

// Rows whose nearest enclosing table is `table`, in document order.
std::vector<std::int32_t> rowsOf(const html::HtmlTree& tree, std::int32_t table) {
  std::vector<std::int32_t> rows;
  std::vector<std::int32_t> stack;
  const auto pushChildren = [&](std::int32_t parent) {
    const std::size_t mark = stack.size();
    for (std::int32_t c = tree[parent].first; c >= 0; c = tree[c].next) {
      if (tree[c].kind == html::NodeKind::element) stack.push_back(c);
    }
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
  };
  pushChildren(table);
  while (!stack.empty()) {
    const std::int32_t at = stack.back();
    stack.pop_back();
    const html::HtmlNode& n = tree[at];
    if (n.name == "table") continue;
    if (n.name == "tr") rows.push_back(at);
    pushChildren(at);
  }
  return rows;
}

}  // namespace

RichTableGrid richTableGrid(const html::HtmlTree& tree, std::int32_t table) {
  RichTableGrid grid;
  const std::vector<std::int32_t> rows = rowsOf(tree, table);
  const int rowCount = static_cast<int>(rows.size());
  grid.rows.resize(rows.size());
  std::set<std::pair<int, int>> occupied;
  int widest = -1;
  for (int r = 0; r < rowCount; ++r) {
    int c = 0;
    for (std::int32_t cell = tree[rows[r]].first; cell >= 0; cell = tree[cell].next) {
      const html::HtmlNode& n = tree[cell];
      if (!n.isElement("td") && !n.isElement("th")) continue;
      while (occupied.contains({r, c})) ++c;
      const int colspan = spanOf(n, "colspan");
      const int rowspan = spanOf(n, "rowspan");
      for (int i = 0; i < rowspan && r + i < rowCount; ++i) {
        for (int j = 0; j < colspan; ++j) {
          occupied.insert({r + i, c + j});
          widest = std::max(widest, c + j);
        }
      }
      auto& cells = grid.rows[static_cast<std::size_t>(r)];
      cells.resize(static_cast<std::size_t>(std::max<int>(c + 1, static_cast<int>(cells.size()))), -1);
      cells[static_cast<std::size_t>(c)] = cell;
      c += colspan;
    }
  }
  grid.width = widest + 1;
  for (auto& cells : grid.rows) cells.resize(static_cast<std::size_t>(grid.width), -1);
  return grid;
}

bool richHeaderRow(const html::HtmlTree& tree, const std::vector<std::int32_t>& row) {
  return std::all_of(row.begin(), row.end(),
                     [&](std::int32_t cell) { return cell < 0 || tree[cell].name == "th"; });
}

}  // namespace dravel
