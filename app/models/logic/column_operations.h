// Applies a queued canvas action (place group cards, reorder a group's
// tasks, create, rename or delete a column) to a local copy of the canvas.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "app/models/json/json.h"
#include "app/models/records/task_group.h"

namespace dravel {

struct ColumnState {
  std::vector<TaskGroup> groups;
  // Sorted by `index`.
  std::vector<CanvasColumn> columns;

  friend bool operator==(const ColumnState&, const ColumnState&) = default;
};

// The parts of a queued action that a column action reads: its `base`
// (`method`, absent meaning "POST", and `path`) and its `patch` (the body).
struct ColumnAction {
  const Json& base;
  const Json& patch;
};

// The canvas after `action`, or none when the action is not a column action
// (its path fits none of the four), so the state stays as it is. `result`
// is the server's answer to an acknowledged action. Throws FormatError when
// the action lacks the shapes the controller writes (a path that is not
// text, a list that is not a list, a text that is not text).
[[nodiscard]] std::optional<ColumnState> applyColumnOperation(
    const ColumnState& state, ColumnAction action, const QString& userId,
    const std::optional<Json>& result = std::nullopt);

}  // namespace dravel
