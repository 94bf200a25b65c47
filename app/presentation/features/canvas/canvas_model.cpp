#include "app/presentation/features/canvas/canvas_model.h"

#include <algorithm>
#include <set>

#include "app/models/logic/task_ordering.h"

namespace dravel {

namespace {

constexpr int kMaxDots = 7;
constexpr int kDotCurrent = 12;
constexpr int kDotNear = 8;
constexpr int kDotFar = 6;
constexpr auto kUnknownOwner = "otro usuario";
constexpr auto kGroupWorkflowType = "group";
const char* const kMonths[] = {"ene", "feb", "mar", "abr", "may", "jun",
                               "jul", "ago", "sep", "oct", "nov", "dic"};

[[nodiscard]] bool archived(const TaskGroup& group) { return group.archived.value_or(false); }

// The group a task is listed under on the canvas; none for a trashed task.
[[nodiscard]] std::optional<QString> groupKeyOf(const TaskItem& task) {
  if (!task.groupId || task.status == QLatin1String(kStatusTrash)) return std::nullopt;
  return task.groupId;
}

template <typename Tasks>
[[nodiscard]] CanvasCounts countsOf(const Tasks& tasks) {
  CanvasCounts counts;
  counts.total = static_cast<int>(tasks.size());
  for (const TaskItem& task : tasks) {
    if (task.status == QLatin1String(kStatusCompleted)) ++counts.completed;
    if (task.isBlocked) ++counts.blocked;
  }
  counts.active = counts.total - counts.completed;
  return counts;
}

[[nodiscard]] std::optional<int> digits(const QString& text, int from, int count) {
  bool ok = false;
  const int value = text.mid(from, count).toInt(&ok);
  return ok ? std::optional(value) : std::nullopt;
}

}  // namespace

CanvasMaps canvasMaps(const std::vector<TaskItem>& tasks, const std::vector<TaskGroup>& groups,
                      const std::vector<TaskDocument>& documents,
                      const std::vector<WorkflowItem>& workflowItems) {
  CanvasMaps maps;
  CanvasMapsCache().update(maps, RowList<TaskItem>::of(tasks), RowList<TaskGroup>::of(groups),
                           RowList<TaskDocument>::of(documents), RowList<WorkflowItem>::of(workflowItems));
  return maps;
}

void CanvasMapsCache::update(CanvasMaps& maps, const RowList<TaskItem>& tasks, const RowList<TaskGroup>& groups,
                             const RowList<TaskDocument>& documents,
                             const RowList<WorkflowItem>& workflowItems) {
  if (!_built || !documents.sameAs(_documents)) {
    maps.documentsByGroup.clear();
    for (const TaskDocument& document : documents) {
      for (const QString& groupId : document.linkedGroupIds) maps.documentsByGroup[groupId].push_back(document);
    }
    _documents = documents;
  }
  if (!_built || !workflowItems.sameAs(_workflowItems)) {
    maps.workflowGroupIds.clear();
    for (const WorkflowItem& item : workflowItems) {
      if (item.workflowType == QLatin1String(kGroupWorkflowType)) maps.workflowGroupIds.insert(item.id);
    }
    _workflowItems = workflowItems;
  }
  const bool sameTasks = _built && tasks.sameAs(_tasks);
  const bool sameGroups = _built && groups.sameAs(_groups);
  if (sameTasks && sameGroups) return;
  std::optional<std::vector<std::size_t>> changed;
  // Another length: positions moved, so everything is read again.
  if (_built && tasks.size() == _tasks.size()) changed = tasks.changedSince(_tasks);
  // Past a share of the list, one pass over it all costs less.
  if (!changed || changed->size() > tasks.size() / 8 + 1) {
    _tasks = tasks;
    _groups = groups;
    _built = true;
    regroupAll(maps);
    return;
  }
  std::set<QString> dirty;
  for (const std::size_t i : *changed) {
    const RowList<TaskItem>::Row& beforeRow = _tasks.rowPtr(i);
    const TaskItem& before = *beforeRow;
    const TaskItem& after = *tasks.rowPtr(i);
    // A task that stays in its group keeps its place there (the order reads
    // positions and ids alone): its row is swapped in the group's list.
    if (const auto key = groupKeyOf(after); key && before.id == after.id && groupKeyOf(before) == key) {
      const auto list = maps.tasksByGroup.find(*key);
      const auto at = list != maps.tasksByGroup.end() ? list->second.indexOf(after.id) : std::nullopt;
      if (at && list->second.rowPtr(*at) == beforeRow) {
        list->second = list->second.replaced(*at, tasks.rowPtr(i));
        continue;
      }
    }
    if (const auto key = groupKeyOf(before)) {
      auto& positions = _positions[*key];
      const auto at = std::lower_bound(positions.begin(), positions.end(), i);
      if (at != positions.end() && *at == i) positions.erase(at);
      dirty.insert(*key);
    }
    if (const auto key = groupKeyOf(after)) {
      auto& positions = _positions[*key];
      const auto at = std::lower_bound(positions.begin(), positions.end(), i);
      if (at == positions.end() || *at != i) positions.insert(at, i);
      dirty.insert(*key);
    }
  }
  if (!sameGroups) {
    // A group whose row changed may order its tasks anew.
    std::map<QString, const TaskGroup*> before;
    for (const auto& row : _groups.rows()) before.try_emplace(row->id, row.get());
    std::map<QString, const TaskGroup*> after;
    for (const auto& row : groups.rows()) after.try_emplace(row->id, row.get());
    for (const auto& [id, row] : before) {
      const auto found = after.find(id);
      if (found == after.end() || found->second != row) dirty.insert(id);
    }
    for (const auto& [id, row] : after) {
      if (!before.contains(id)) dirty.insert(id);
    }
  }
  _tasks = tasks;
  _groups = groups;
  for (const QString& groupId : dirty) regroup(maps, groupId);
}

void CanvasMapsCache::regroupAll(CanvasMaps& maps) {
  _positions.clear();
  maps.tasksByGroup.clear();
  for (std::size_t i = 0; i < _tasks.size(); ++i) {
    if (const auto key = groupKeyOf(_tasks[i])) _positions[*key].push_back(i);
  }
  for (const auto& entry : _positions) regroup(maps, entry.first);
}

void CanvasMapsCache::regroup(CanvasMaps& maps, const QString& groupId) {
  const auto found = _positions.find(groupId);
  if (found == _positions.end() || found->second.empty()) {
    if (found != _positions.end()) _positions.erase(found);
    maps.tasksByGroup.erase(groupId);
    return;
  }
  RowList<TaskItem>::Rows rows;
  rows.reserve(found->second.size());
  for (const std::size_t i : found->second) rows.push_back(_tasks.rowPtr(i));
  const TaskGroup* group = _groups.find([&](const TaskGroup& g) { return g.id == groupId; });
  if (group && group->taskIds) {
    const auto order = orderedTaskPositions(
        rows.size(), [&](std::size_t i) -> const QString& { return rows[i]->id; }, group->taskIds);
    if (order) {
      RowList<TaskItem>::Rows ordered;
      ordered.reserve(rows.size());
      for (const std::size_t i : *order) ordered.push_back(rows[i]);
      rows = std::move(ordered);
    }
  }
  maps.tasksByGroup.insert_or_assign(groupId, RowList<TaskItem>(std::move(rows)));
}

std::vector<TaskGroup> canvasOwnGroups(const std::vector<TaskGroup>& groups) {
  std::vector<TaskGroup> own;
  for (const TaskGroup& group : groups) {
    if (!archived(group) && !group.sharedWithMe) own.push_back(group);
  }
  return own;
}

std::vector<TaskGroup> canvasSharedGroups(const std::vector<TaskGroup>& groups) {
  std::vector<TaskGroup> shared;
  for (const TaskGroup& group : groups) {
    if (!archived(group) && group.sharedWithMe) shared.push_back(group);
  }
  return shared;
}

int columnOf(const TaskGroup& group) { return static_cast<int>(group.columnIndex.value_or(0)); }

std::int64_t positionOf(const TaskGroup& group) { return group.positionInColumn.value_or(0); }

std::vector<int> canvasColumnIndices(const std::vector<CanvasColumn>& columns,
                                     const std::vector<TaskGroup>& ownGroups) {
  std::set<int> indices;
  for (const CanvasColumn& column : columns) indices.insert(static_cast<int>(column.index));
  for (const TaskGroup& group : ownGroups) indices.insert(columnOf(group));
  if (indices.empty()) return {0};
  return {indices.begin(), indices.end()};
}

std::vector<TaskGroup> groupsOf(const std::vector<TaskGroup>& ownGroups, int columnIndex) {
  std::vector<TaskGroup> column;
  for (const TaskGroup& group : ownGroups) {
    if (columnOf(group) == columnIndex) column.push_back(group);
  }
  std::stable_sort(column.begin(), column.end(),
                   [](const TaskGroup& a, const TaskGroup& b) { return positionOf(a) < positionOf(b); });
  return column;
}

QStringList canvasReorderKeys(const std::vector<int>& columns, const std::vector<TaskGroup>& ownGroups,
                              const std::vector<TaskGroup>& sharedGroups, const CanvasMaps& maps) {
  QStringList keys;
  const auto add = [&](const TaskGroup& group) {
    keys << QStringLiteral("canvas-item-") + group.id;
    const auto tasks = maps.tasksByGroup.find(group.id);
    if (tasks == maps.tasksByGroup.end()) return;
    for (const TaskItem& task : tasks->second) keys << QStringLiteral("canvas-row-") + task.id;
  };
  for (const int column : columns) {
    for (const TaskGroup& group : groupsOf(ownGroups, column)) add(group);
  }
  for (const TaskGroup& group : sharedGroups) add(group);
  return keys;
}

CanvasDotsWindow canvasDotsWindow(int pages, int current) {
  if (pages <= kMaxDots) return {0, std::max(pages, 0)};
  return {std::clamp(current - 3, 0, pages - kMaxDots), kMaxDots};
}

int canvasDotTarget(int pages, int current, int i) {
  const CanvasDotsWindow window = canvasDotsWindow(pages, current);
  const int last = window.first + window.count - 1;
  if (i == window.first && window.first > 0) return 0;
  if (i == last && last < pages - 1) return pages - 1;
  return i;
}

int canvasDotSize(int i, int current) {
  const int distance = std::abs(i - current);
  return distance == 0 ? kDotCurrent : distance == 1 ? kDotNear : kDotFar;
}

double canvasDotOpacity(int i, int current) {
  const int distance = std::abs(i - current);
  return distance <= 1 ? 0.6 : distance == 2 ? 0.4 : 0.3;
}

int canvasSlotFor(const std::vector<std::optional<int>>& centres, int pointerY) {
  for (std::size_t i = 0; i < centres.size(); ++i) {
    if (centres[i] && pointerY < *centres[i]) return static_cast<int>(i);
  }
  return static_cast<int>(centres.size());
}

bool canvasShowsBar(std::optional<int> hoverSlot, int i, std::optional<int> draggedIndex) {
  if (hoverSlot != i) return false;
  return !(draggedIndex && (i == *draggedIndex || i == *draggedIndex + 1));
}

bool canvasColumnTakesGroups(int columnIndex) { return columnIndex >= 0; }

std::int64_t nextGroupPosition(const std::vector<TaskGroup>& groups, int column) {
  std::optional<std::int64_t> highest;
  for (const TaskGroup& group : groups) {
    if (columnOf(group) != column) continue;
    highest = std::max(highest.value_or(positionOf(group)), positionOf(group));
  }
  return highest ? *highest + 1 : 0;
}

std::optional<QString> _dayLabel(const std::optional<QString>& text) {
  if (!text || text->size() < 10) return std::nullopt;
  const auto year = digits(*text, 0, 4);
  const auto month = digits(*text, 5, 2);
  const auto day = digits(*text, 8, 2);
  if (!year || !month || !day) return std::nullopt;
  // A day the month does not have gives no line.
  if (!QDate::isValid(*year, *month, *day)) return std::nullopt;
  return QStringLiteral("%1 %2 %3").arg(*day).arg(QString::fromLatin1(kMonths[*month - 1])).arg(*year);
}

QString _ownerLabel(const std::optional<ShareOwner>& owner) {
  if (owner) {
    if (owner->name && !owner->name->trimmed().isEmpty()) return owner->name->trimmed();
    if (owner->email && !owner->email->trimmed().isEmpty()) return owner->email->trimmed();
  }
  return QString::fromUtf8(kUnknownOwner);
}

CanvasCounts canvasCounts(const std::vector<TaskItem>& tasks) { return countsOf(tasks); }

CanvasCounts canvasCountsOf(const RowList<TaskItem>& tasks) { return countsOf(tasks); }

QString canvasStat(int count, const QString& singular, const QString& plural) {
  return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? singular : plural);
}

QString canvasCountsText(const CanvasCounts& counts) {
  const QString gap = QStringLiteral("   ");
  QString text = canvasStat(counts.active, QStringLiteral("activa"), QStringLiteral("activas")) + gap +
                 canvasStat(counts.completed, QStringLiteral("completada"), QStringLiteral("completadas"));
  if (counts.blocked > 0) {
    text += gap + canvasStat(counts.blocked, QStringLiteral("bloqueada"), QStringLiteral("bloqueadas"));
  }
  return text;
}

TaskMark taskMarkOf(const QString& status) {
  if (status == QLatin1String(kStatusCompleted)) return TaskMark::completed;
  if (status == QLatin1String(kStatusInProgress)) return TaskMark::inProgress;
  return TaskMark::pending;
}

QString taskStatusLabel(const QString& status) {
  QString name = QStringLiteral("Pendiente");
  if (status == QLatin1String(kStatusCompleted)) {
    name = QStringLiteral("Completada");
  } else if (status == QLatin1String(kStatusInProgress) || status == QLatin1String("in-progress")) {
    name = QStringLiteral("En progreso");
  } else if (status == QLatin1String("blocked")) {
    name = QStringLiteral("Bloqueada");
  }
  return QStringLiteral("Estado: ") + name;
}

bool taskOverdue(const TaskItem& task, const QDate& today) {
  if (task.status == QLatin1String(kStatusCompleted) || !task.dueDate || task.dueDate->size() < 10)
    return false;
  return task.dueDate->left(10) < today.toString(QStringLiteral("yyyy-MM-dd"));
}

QString assigneeInitial(const FocusAssignee& assignee) {
  const QString source = !assignee.name.isEmpty() ? assignee.name : assignee.email;
  return source.isEmpty() ? QStringLiteral("?") : source.left(1).toUpper();
}

}  // namespace dravel
