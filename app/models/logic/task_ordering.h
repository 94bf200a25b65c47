// Display orders of a group's tasks and sprints, and the stored task order
// after a task is dropped at a place.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/records/task_group.h"
#include "app/models/records/task_item.h"

namespace dravel {

// Ids that never enter a stored order: tasks the server has not confirmed yet.
inline constexpr char kTemporaryIdPrefix[] = "tmp_";
// The order of a sprint without one, after every ordinary order.
inline constexpr std::int64_t kUnorderedSprintOrder = std::int64_t{1} << 30;

// The tasks sorted by `ids` (a task listed twice takes its later place;
// unlisted tasks follow in input order), or none when there is nothing to
// sort (no ids, or fewer than two tasks) and the input order stands.
[[nodiscard]] std::optional<std::vector<TaskItem>> orderTasksByIds(const std::vector<TaskItem>& tasks,
                                                                   const std::optional<QStringList>& ids);

// The same order as positions into a list of `count` tasks whose ids
// `idAt` gives, for lists of shared rows; none as above.
[[nodiscard]] std::optional<std::vector<std::size_t>> orderedTaskPositions(
    std::size_t count, const std::function<const QString&(std::size_t)>& idAt,
    const std::optional<QStringList>& ids);

// The sprints of one group by `order`; equal orders keep the input order.
[[nodiscard]] std::vector<Sprint> orderedSprints(const std::vector<Sprint>& sprints, const QString& groupId);

// The insert index of a drop on the row of `targetId` (after: its lower half),
// counted without the moving task; the end when the row is not in the group.
[[nodiscard]] qsizetype dropIndex(const std::vector<TaskItem>& shownTasks, const QString& movingId,
                                  const QString& targetId, bool after);

// The group's new stored order with `id` placed at `index` among the shown
// ids; stored ids not shown keep a place at the end, temporary ids never do.
[[nodiscard]] QStringList placeInOrder(const QStringList& shownIds, const QString& id, qsizetype index,
                                       const QStringList& storedIds);

}  // namespace dravel
