#include "app/models/logic/focus_board_filters.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "app/models/base/iso8601.h"

namespace dravel {

namespace {

constexpr auto kTaskWorkflowType = "task";

bool inGroup(const TaskItem& task, const std::optional<QString>& groupId) { return task.groupId == groupId; }

bool onBoard(const TaskItem& task, const std::optional<QString>& groupId) {
  return inGroup(task, groupId) && task.status != QLatin1String(kStatusTrash);
}

// A date, or a date and time, in ISO-8601.
bool isDated(const std::optional<QString>& dueDate) {
  return dueDate && parseIso8601Ms(*dueDate).has_value();
}

bool sharesOne(const QStringList& values, const QSet<QString>& wanted) {
  return std::any_of(values.begin(), values.end(), [&](const QString& v) { return wanted.contains(v); });
}

bool passesTaskScope(FocusTaskScope scope, const TaskItem& task, const QString& userId) {
  switch (scope) {
    case FocusTaskScope::all:
      return true;
    case FocusTaskScope::mine:
      return !userId.isEmpty() && task.assigneeUserIds.contains(userId);
    case FocusTaskScope::unassigned:
      return task.assigneeUserIds.isEmpty();
    case FocusTaskScope::assigned:
      return !task.assigneeUserIds.isEmpty();
  }
  return false;
}

bool passesDateScope(FocusDateScope scope, const TaskItem& task) {
  if (scope == FocusDateScope::all) return true;
  return isDated(task.dueDate) == (scope == FocusDateScope::dated);
}

bool passesWorkflowScope(FocusWorkflowScope scope, const TaskItem& task,
                         const QSet<QString>& workflowTaskIds) {
  if (scope == FocusWorkflowScope::all) return true;
  return workflowTaskIds.contains(task.id) == (scope == FocusWorkflowScope::included);
}

QString displayLabel(const FocusAssignee& person) {
  return (person.name.isEmpty() ? person.email : person.name).toLower();
}

}  // namespace

FocusTaskFilter::FocusTaskFilter(const FocusFilters& filters, const std::optional<QString>& groupId,
                                 const QString& userId, bool workflowAvailable,
                                 const std::vector<WorkflowItem>& workflowItems)
    : _filters(filters), _groupId(groupId), _userId(userId) {
  _none = !workflowAvailable && filters.workflowScope != FocusWorkflowScope::all;
  for (const auto& item : workflowItems)
    if (item.workflowType == QLatin1String(kTaskWorkflowType)) _workflowTaskIds.insert(item.id);
  _people = QSet<QString>(filters.assigneeIds.begin(), filters.assigneeIds.end());
  _tagIds = QSet<QString>(filters.tagIds.begin(), filters.tagIds.end());
  _needle = filters.query.trimmed().toLower();
}

bool FocusTaskFilter::passes(const TaskItem& task) const {
  if (_none || !onBoard(task, _groupId)) return false;
  if (_filters.sprintId && task.sprintId != _filters.sprintId) return false;
  if (!passesTaskScope(_filters.taskScope, task, _userId)) return false;
  if (!_people.isEmpty() && !sharesOne(task.assigneeUserIds, _people)) return false;
  if (!_tagIds.isEmpty() && !sharesOne(task.tagIds, _tagIds)) return false;
  if (!passesDateScope(_filters.dateScope, task)) return false;
  if (!passesWorkflowScope(_filters.workflowScope, task, _workflowTaskIds)) return false;
  return _needle.isEmpty() || task.title.toLower().contains(_needle);
}

std::vector<TaskItem> filterFocusTasks(const FocusFilters& filters, const std::optional<QString>& groupId,
                                       const std::vector<TaskItem>& tasks, const QString& userId,
                                       bool workflowAvailable,
                                       const std::vector<WorkflowItem>& workflowItems) {
  std::vector<TaskItem> kept;
  const FocusTaskFilter filter(filters, groupId, userId, workflowAvailable, workflowItems);
  for (const auto& task : tasks)
    if (filter.passes(task)) kept.push_back(task);
  return kept;
}

std::vector<FocusTag> focusTagOptions(const std::optional<QString>& groupId,
                                      const std::vector<FocusTag>& tags, const std::vector<TaskItem>& tasks) {
  QSet<QString> used;
  for (const auto& task : tasks)
    if (onBoard(task, groupId))
      for (const auto& id : task.tagIds) used.insert(id);
  std::vector<FocusTag> offered;
  for (const auto& tag : tags)
    if (used.contains(tag.id)) offered.push_back(tag);
  return offered;
}

std::vector<FocusAssignee> focusAssigneeOptions(const std::optional<FocusBoardUser>& user,
                                                const std::optional<QString>& groupId,
                                                const std::vector<TaskItem>& tasks) {
  QStringList ids;
  QSet<QString> seen;
  QHash<QString, FocusAssignee> profiles;
  for (const auto& task : tasks) {
    if (!onBoard(task, groupId)) continue;
    for (const auto& id : task.assigneeUserIds)
      if (!seen.contains(id)) {
        seen.insert(id);
        ids << id;
      }
    for (const auto& person : task.assignees)
      if (task.assigneeUserIds.contains(person.id)) profiles.insert(person.id, person);
  }
  if (user && seen.contains(user->id))
    profiles.insert(user->id, FocusAssignee{user->id, user->name, user->email});
  std::vector<FocusAssignee> offered;
  for (const auto& id : ids)
    if (const auto found = profiles.constFind(id); found != profiles.constEnd()) offered.push_back(*found);
  const auto isUser = [&](const FocusAssignee& p) { return user && p.id == user->id; };
  std::stable_sort(offered.begin(), offered.end(), [&](const FocusAssignee& a, const FocusAssignee& b) {
    if (isUser(a) != isUser(b)) return isUser(a);
    const QString labelA = displayLabel(a);
    const QString labelB = displayLabel(b);
    if (labelA != labelB) return labelA < labelB;
    return a.id < b.id;
  });
  return offered;
}

}  // namespace dravel
