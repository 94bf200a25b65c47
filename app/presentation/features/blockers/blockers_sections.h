// The blockers view's sections: the saved order of blocked tasks, the
// tasks put in that order and grouped by group, the sections ordered the
// way the canvas orders groups. Pure; recomputed at every build.
#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <vector>

#include "app/models/json/json.h"
#include "app/models/records/task_group.h"
#include "app/models/records/task_item.h"

namespace dravel {

// The id of the section of tasks without a usable group.
inline constexpr char kUngroupedSectionId[] = "__sin_grupo__";

struct BlockerSection {
  QString id;
  QString title;
  std::vector<TaskItem> tasks;
  std::optional<TaskGroup> group;
};

// The string elements of "focusBlockerTaskOrder" when it is a list, else
// nothing.
[[nodiscard]] QStringList blockerTaskOrderFrom(const Json& config);

// The tasks in the saved order (unnamed tasks after, in input order),
// bucketed by group; the groups' sections in canvas order, then
// "Sin grupo".
[[nodiscard]] std::vector<BlockerSection> groupBlockers(const std::vector<TaskItem>& tasks,
                                                        const std::vector<TaskGroup>& groups,
                                                        const QStringList& order);

// Own groups before shared ones, then by column, then by position in it.
[[nodiscard]] int _compareCanvas(const TaskGroup& a, const TaskGroup& b);

// A sorted copy; items that compare equal keep their input order.
template <typename T, typename Compare>
[[nodiscard]] std::vector<T> _stableSorted(const std::vector<T>& items, Compare compare) {
  std::vector<std::size_t> index(items.size());
  std::iota(index.begin(), index.end(), std::size_t{0});
  std::sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) {
    const int c = compare(items[a], items[b]);
    return c != 0 ? c < 0 : a < b;
  });
  std::vector<T> out;
  out.reserve(items.size());
  for (std::size_t i : index) out.push_back(items[i]);
  return out;
}

}  // namespace dravel
