#include "app/presentation/features/blockers/blockers_sections.h"

#include <QHash>
#include <QSet>

namespace dravel {

namespace {

constexpr char kOrderKey[] = "focusBlockerTaskOrder";
constexpr char kUntitled[] = "Sin título";
constexpr char kUngroupedTitle[] = "Sin grupo";

}  // namespace

QStringList blockerTaskOrderFrom(const Json& config) {
  QStringList order;
  if (!config.is_object()) return order;
  const auto it = config.find(kOrderKey);
  if (it == config.end() || !it->is_array()) return order;
  for (const Json& element : *it)
    if (element.is_string()) order << QString::fromStdString(element.get<std::string>());
  return order;
}

int _compareCanvas(const TaskGroup& a, const TaskGroup& b) {
  if (a.sharedWithMe != b.sharedWithMe) return a.sharedWithMe ? 1 : -1;
  const std::int64_t columnA = a.columnIndex.value_or(0), columnB = b.columnIndex.value_or(0);
  if (columnA != columnB) return columnA < columnB ? -1 : 1;
  const std::int64_t positionA = a.positionInColumn.value_or(0), positionB = b.positionInColumn.value_or(0);
  if (positionA != positionB) return positionA < positionB ? -1 : 1;
  return 0;
}

std::vector<BlockerSection> groupBlockers(const std::vector<TaskItem>& tasks,
                                          const std::vector<TaskGroup>& groups, const QStringList& order) {
  QHash<QString, int> position;
  // A repeated id keeps its last index.
  for (int i = 0; i < order.size(); ++i) position.insert(order[i], i);
  const auto rank = [&](const TaskItem& task) {
    return position.value(task.id, static_cast<int>(order.size()));
  };
  const std::vector<TaskItem> sorted =
      _stableSorted(tasks, [&](const TaskItem& a, const TaskItem& b) { return rank(a) - rank(b); });

  QSet<QString> groupIds;
  for (const TaskGroup& group : groups) groupIds.insert(group.id);
  QHash<QString, std::vector<TaskItem>> buckets;
  std::vector<TaskItem> ungrouped;
  for (const TaskItem& task : sorted) {
    if (task.groupId && groupIds.contains(*task.groupId))
      buckets[*task.groupId].push_back(task);
    else
      ungrouped.push_back(task);
  }

  std::vector<TaskGroup> withTasks;
  for (const TaskGroup& group : groups)
    if (buckets.contains(group.id)) withTasks.push_back(group);
  std::vector<BlockerSection> sections;
  for (const TaskGroup& group : _stableSorted(withTasks, _compareCanvas)) {
    // A group id given twice gets one section.
    auto bucket = buckets.find(group.id);
    if (bucket == buckets.end()) continue;
    const QString title = group.title.trimmed().isEmpty() ? QString::fromUtf8(kUntitled) : group.title;
    sections.push_back({group.id, title, std::move(*bucket), group});
    buckets.erase(bucket);
  }
  if (!ungrouped.empty())
    sections.push_back({QString::fromUtf8(kUngroupedSectionId), QString::fromUtf8(kUngroupedTitle),
                        std::move(ungrouped), std::nullopt});
  return sections;
}

}  // namespace dravel
