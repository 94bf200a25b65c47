// The slot grid of a cleaned table: which cell stands in which row and
// column once the spans of the cells above and to the left are counted.
#pragma once

#include <cstdint>
#include <vector>

#include "app/presentation/features/rich_content/html_fragment.h"

namespace dravel {

struct RichTableGrid {
  // One list of cells per row, all of `width` cells: a cell's node, or -1.
  std::vector<std::vector<std::int32_t>> rows;
  int width = 0;
};

// The rows of `table` (not those of tables inside its cells) and their cells.
[[nodiscard]] RichTableGrid richTableGrid(const html::HtmlTree& tree, std::int32_t table);

// Whether every cell present in the row is a header cell (also when none is).
[[nodiscard]] bool richHeaderRow(const html::HtmlTree& tree, const std::vector<std::int32_t>& row);

}  // namespace dravel
