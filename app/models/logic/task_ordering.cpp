#include "app/models/logic/task_ordering.h"

#include <QHash>
#include <algorithm>
#include <numeric>

namespace dravel {

std::optional<std::vector<std::size_t>> orderedTaskPositions(
    std::size_t count, const std::function<const QString&(std::size_t)>& idAt,
    const std::optional<QStringList>& ids) {
  if (!ids || ids->isEmpty() || count < 2) return std::nullopt;
  QHash<QString, qsizetype> rank;
  for (qsizetype i = 0; i < ids->size(); ++i) rank.insert(ids->at(i), i);

  std::vector<std::size_t> indices(count);
  std::iota(indices.begin(), indices.end(), 0);
  std::stable_sort(indices.begin(), indices.end(), [&](std::size_t a, std::size_t b) {
    const auto ra = rank.constFind(idAt(a));
    const auto rb = rank.constFind(idAt(b));
    const bool rankedA = ra != rank.constEnd();
    const bool rankedB = rb != rank.constEnd();
    if (rankedA && rankedB) return *ra < *rb;
    if (rankedA != rankedB) return rankedA;
    return a < b;
  });
  return indices;
}

std::optional<std::vector<TaskItem>> orderTasksByIds(const std::vector<TaskItem>& tasks,
                                                     const std::optional<QStringList>& ids) {
  const auto indices =
      orderedTaskPositions(tasks.size(), [&](std::size_t i) -> const QString& { return tasks[i].id; }, ids);
  if (!indices) return std::nullopt;
  std::vector<TaskItem> ordered;
  ordered.reserve(tasks.size());
  for (std::size_t i : *indices) ordered.push_back(tasks[i]);
  return ordered;
}

std::vector<Sprint> orderedSprints(const std::vector<Sprint>& sprints, const QString& groupId) {
  std::vector<Sprint> kept;
  std::copy_if(sprints.begin(), sprints.end(), std::back_inserter(kept),
               [&](const Sprint& sprint) { return sprint.groupId == groupId; });
  std::stable_sort(kept.begin(), kept.end(), [](const Sprint& a, const Sprint& b) {
    return a.order.value_or(kUnorderedSprintOrder) < b.order.value_or(kUnorderedSprintOrder);
  });
  return kept;
}

qsizetype dropIndex(const std::vector<TaskItem>& shownTasks, const QString& movingId, const QString& targetId,
                    bool after) {
  QStringList ids;
  for (const TaskItem& task : shownTasks) {
    if (task.id != movingId) ids.append(task.id);
  }
  const qsizetype at = ids.indexOf(targetId);
  if (at < 0) return ids.size();
  return at + (after ? 1 : 0);
}

QStringList placeInOrder(const QStringList& shownIds, const QString& id, qsizetype index,
                         const QStringList& storedIds) {
  QStringList next;
  for (const QString& shown : shownIds) {
    if (shown != id) next.append(shown);
  }
  next.insert(std::clamp<qsizetype>(index, 0, next.size()), id);
  for (const QString& stored : storedIds) {
    if (!stored.startsWith(QLatin1String(kTemporaryIdPrefix)) && !next.contains(stored)) next.append(stored);
  }
  return next;
}

}  // namespace dravel
