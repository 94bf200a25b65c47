#include "app/models/records/task_item.h"

#include <algorithm>

#include "app/models/base/errors.h"
#include "app/models/json/layered_row.h"
#include "app/models/json/record_keys.h"
#include "app/models/json/row_fields.h"
#include "app/models/json/simd_json.h"

namespace dravel {

using namespace json;

namespace {

constexpr std::size_t kRecurrenceKeyCount = 3;

bool isRecurrenceUnit(std::string_view unit) {
  return unit == kRecurrenceUnitDay || unit == kRecurrenceUnitWeek || unit == kRecurrenceUnitMonth;
}

template <JsonValue V>
bool readDueDateKnown(const V& row) {
  if (const auto flag = row.find(keys::dueDateKnown)) return flag->isBool() && flag->boolean();
  return has(row, keys::dueDate);
}

// Known unless the row carries a rule that did not parse.
template <JsonValue V>
bool ruleKnown(const std::optional<V>& recurrence, bool parsed) {
  return !recurrence || recurrence->isNull() || parsed;
}

template <JsonValue V>
bool readRecurrenceKnown(const V& row, const std::optional<V>& recurrence, bool parsed) {
  const auto flag = row.find(keys::recurrenceKnown);
  const bool candidate = flag ? (flag->isBool() && flag->boolean()) : recurrence.has_value();
  return candidate && ruleKnown(recurrence, parsed);
}

template <JsonValue V>
bool readTagIdsKnown(const V& row, const std::optional<V>& tagIds) {
  if (!tagIds || !validTagIds(*tagIds)) return false;
  if (const auto flag = row.find(keys::tagIdsKnown)) return flag->isBool() && flag->boolean();
  return true;
}

template <JsonValue V>
std::optional<std::vector<Json>> readRecurrenceHistory(const V& row) {
  const auto value = row.find(keys::recurrenceHistory);
  if (!value || !value->isArray()) return std::nullopt;
  std::vector<Json> history;
  history.reserve(value->size());
  for (const V element : value->elements()) {
    if (element.isObject()) history.push_back(element.toJson());
  }
  return history;
}

template <JsonValue V>
std::optional<std::vector<Subtask>> readSubtasks(const V& row) {
  const auto value = row.find(keys::subtasks);
  if (!value || value->isNull()) return std::nullopt;
  if (!value->isArray()) throw FormatError("subtasks: list or null");
  std::vector<Subtask> subtasks;
  subtasks.reserve(value->size());
  for (const V element : value->elements()) {
    if (!element.isObject()) throw FormatError("subtasks: object");
    subtasks.push_back(Subtask::read(element));
  }
  return subtasks;
}

}  // namespace

template <JsonValue V>
std::optional<RecurrenceRule> RecurrenceRule::read(const V& value) {
  if (!value.isObject() || value.size() != kRecurrenceKeyCount) return std::nullopt;
  const auto interval = value.find(keys::interval);
  const auto unit = value.find(keys::unit);
  const auto reset = value.find(keys::resetSubtasks);
  if (!interval || !unit || !reset) return std::nullopt;
  const auto days = interval->integer();
  if (!days || *days < kRecurrenceMinInterval || *days > kRecurrenceMaxInterval) return std::nullopt;
  if (!unit->isString() || !isRecurrenceUnit(unit->string())) return std::nullopt;
  if (!reset->isBool()) return std::nullopt;
  return RecurrenceRule{static_cast<int>(*days), text(unit->string()), reset->boolean()};
}

std::optional<RecurrenceRule> RecurrenceRule::parse(const Json& value) { return read(JsonRef(value)); }

Json RecurrenceRule::toJson() const {
  Json out = Json::object();
  out[keys::interval] = interval;
  out[keys::unit] = toStd(unit);
  out[keys::resetSubtasks] = resetSubtasks;
  return out;
}

template <JsonValue V>
Subtask Subtask::read(const V& row) {
  Subtask subtask;
  subtask.id = requiredString(row, keys::id);
  subtask.title = stringOr(row, keys::title, QString());
  subtask.status = stringOr(row, keys::status, pendingStatus());
  subtask.parentTaskId = stringOrNull(row, keys::parentTaskId);
  subtask.description = stringOrNull(row, keys::description);
  subtask.urgency = stringOrNull(row, keys::urgency);
  subtask.dueDate = stringOrNull(row, keys::dueDate);
  subtask.order = numberOrNull(row, keys::order);
  return subtask;
}

Subtask Subtask::fromJson(const Json& row) { return read(JsonRef(row)); }

Json Subtask::toJson() const {
  Json out = Json::object();
  out[keys::id] = toStd(id);
  out[keys::title] = toStd(title);
  out[keys::status] = toStd(status);
  putIf(out, keys::parentTaskId, parentTaskId);
  putIf(out, keys::description, description);
  putIf(out, keys::urgency, urgency);
  putIf(out, keys::dueDate, dueDate);
  if (order) out[keys::order] = *order;
  return out;
}

template <JsonValue V>
FocusTag FocusTag::read(const V& row) {
  FocusTag tag;
  tag.id = requiredString(row, keys::id);
  tag.name = requiredString(row, keys::name);
  tag.color = requiredString(row, keys::color);
  tag.userId = stringOrNull(row, keys::userId);
  return tag;
}

FocusTag FocusTag::fromJson(const Json& row) { return read(JsonRef(row)); }

Json FocusTag::toJson() const {
  Json out = Json::object();
  out[keys::id] = toStd(id);
  out[keys::name] = toStd(name);
  out[keys::color] = toStd(color);
  putIf(out, keys::userId, userId);
  return out;
}

template <JsonValue V>
FocusAssignee FocusAssignee::read(const V& row) {
  FocusAssignee assignee;
  assignee.id = requiredString(row, keys::id);
  assignee.name = stringOr(row, keys::name, QString());
  assignee.email = stringOr(row, keys::email, QString());
  assignee.avatar = stringOrNull(row, keys::avatar);
  return assignee;
}

FocusAssignee FocusAssignee::fromJson(const Json& row) { return read(JsonRef(row)); }

Json FocusAssignee::toJson() const {
  Json out = Json::object();
  out[keys::id] = toStd(id);
  out[keys::name] = toStd(name);
  out[keys::email] = toStd(email);
  putIf(out, keys::avatar, avatar);
  return out;
}

template <JsonValue V>
TaskItem TaskItem::read(const V& row) {
  TaskItem task;
  task.id = requiredString(row, keys::id);
  task.userId = requiredString(row, keys::userId);
  task.title = stringOr(row, keys::title, QString());
  task.status = stringOr(row, keys::status, pendingStatus());
  task.customStatusId = stringOrNull(row, keys::customStatusId);
  task.groupId = stringOrNull(row, keys::groupId);
  task.sprintId = stringOrNull(row, keys::sprintId);
  task.description = stringOrNull(row, keys::description);
  task.content = stringOrNull(row, keys::content);
  task.urgency = stringOrNull(row, keys::urgency);
  task.dueDate = stringOrNull(row, keys::dueDate);
  task.dueTime = stringOrNull(row, keys::dueTime);
  task.dueTimeZone = stringOrNull(row, keys::dueTimeZone);
  task.updatedAt = stringOrNull(row, keys::updatedAt);
  task.recurrenceNextAt = stringOrNull(row, keys::recurrenceNextAt);
  task.calendarDurationMinutes = integerIfInteger(row, keys::calendarDurationMinutes);

  const auto recurrence = row.find(keys::recurrence);
  if (recurrence) task.recurrence = RecurrenceRule::read(*recurrence);
  task.recurrenceKnown = readRecurrenceKnown(row, recurrence, task.recurrence.has_value());
  task.dueDateKnown = readDueDateKnown(row);

  task.recurrenceHistory = readRecurrenceHistory(row);
  task.timerElapsed = numberOrNull(row, keys::timerElapsed);
  task.subtasks = readSubtasks(row);
  task.isBlocked = onlyTrue(row, keys::isBlocked);
  task.blockingReason = stringOrNull(row, keys::blockingReason);
  task.assigneeUserIds = readAssigneeUserIds(row);
  task.assignees = readAssignees(row);

  const auto tagIds = row.find(keys::tagIds);
  if (tagIds) task.tagIds = stringItems(*tagIds);
  task.tagIdsKnown = readTagIdsKnown(row, tagIds);

  if (const auto capabilities = row.find(keys::stateCapabilities); capabilities && !capabilities->isNull()) {
    if (!capabilities->isObject()) throw FormatError("stateCapabilities: object or null");
    task.stateCapabilitiesEnabled = onlyTrue(*capabilities, keys::enabled);
    task.stateCapabilitiesAllowed = stringItemsOrNull(*capabilities, keys::allowed);
  }

  task.sharedWithMe = onlyTrue(row, keys::sharedWithMe);
  task.sharedVia = stringOrNull(row, keys::sharedVia);
  task.lifecycleCapabilities = objectIfObject(row, keys::lifecycleCapabilities);
  return task;
}

template <JsonValue V>
TaskItem TaskItem::readLoadedRow(const V& row) {
  TaskItem task = read(row);
  task.dueDateKnown = true;
  task.recurrenceKnown = ruleKnown(row.find(keys::recurrence), task.recurrence.has_value());
  return task;
}

TaskItem TaskItem::fromJson(const Json& row) { return read(JsonRef(row)); }

TaskItem TaskItem::fromLoadedRow(const Json& row) { return readLoadedRow(JsonRef(row)); }

bool TaskItem::allows(const QString& status, const std::optional<QString>& customStatusId) const {
  if (!stateCapabilitiesEnabled) return true;
  if (!stateCapabilitiesAllowed) return false;
  return stateCapabilitiesAllowed->contains(customStatusId ? *customStatusId : status);
}

template <JsonValue V>
bool validTagIds(const V& value) {
  if (!value.isArray()) return false;
  std::vector<std::string_view> seen;
  seen.reserve(value.size());
  for (const V element : value.elements()) {
    if (!element.isString()) return false;
    const std::string_view id = element.string();
    if (id.empty()) return false;
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) return false;
    seen.push_back(id);
  }
  return true;
}

bool validTagIds(const Json& value) { return validTagIds(JsonRef(value)); }

template <JsonValue V>
QStringList readAssigneeUserIds(const V& row) {
  const auto ids = row.find(keys::assigneeUserIds);
  if (ids && ids->isArray()) return stringItems(*ids);
  if (auto single = stringIfString(row, keys::assigneeUserId)) return QStringList{*single};
  return {};
}

QStringList readAssigneeUserIds(const Json& row) { return readAssigneeUserIds(JsonRef(row)); }

template <JsonValue V>
std::vector<FocusAssignee> readAssignees(const V& row) {
  std::vector<FocusAssignee> assignees;
  auto take = [&](const V& candidate) {
    const auto id = candidate.find(keys::id);
    if (!id || !id->isString()) return;
    FocusAssignee assignee = FocusAssignee::read(candidate);
    auto same = std::find_if(assignees.begin(), assignees.end(),
                             [&](const FocusAssignee& stored) { return stored.id == assignee.id; });
    if (same != assignees.end()) {
      *same = std::move(assignee);
    } else {
      assignees.push_back(std::move(assignee));
    }
  };
  if (const auto list = row.find(keys::assignees); list && list->isArray()) {
    assignees.reserve(list->size());
    for (const V candidate : list->elements()) {
      if (candidate.isObject()) take(candidate);
    }
  }
  if (const auto single = row.find(keys::assignee); single && single->isObject()) take(*single);

  const auto ids = row.find(keys::assigneeUserIds);
  if (ids && ids->isArray()) {
    auto listed = [&](const FocusAssignee& assignee) {
      const std::string id = toStd(assignee.id);
      for (const V element : ids->elements()) {
        if (element.isString() && element.string() == id) return true;
      }
      return false;
    };
    std::erase_if(assignees, [&](const FocusAssignee& assignee) { return !listed(assignee); });
  }
  return assignees;
}

std::vector<FocusAssignee> readAssignees(const Json& row) { return readAssignees(JsonRef(row)); }

// The readers over both parsers' values.
DRAVEL_READ_FROM_BOTH(std::optional<RecurrenceRule>, RecurrenceRule::read);
DRAVEL_READ_FROM_BOTH(Subtask, Subtask::read);
DRAVEL_READ_FROM_BOTH(FocusTag, FocusTag::read);
DRAVEL_READ_FROM_BOTH(FocusAssignee, FocusAssignee::read);
DRAVEL_READ_FROM_BOTH(TaskItem, TaskItem::read);
template TaskItem TaskItem::read(const json::LayeredRef&);
DRAVEL_READ_FROM_BOTH(TaskItem, TaskItem::readLoadedRow);
DRAVEL_READ_FROM_BOTH(bool, validTagIds);
DRAVEL_READ_FROM_BOTH(QStringList, readAssigneeUserIds);
DRAVEL_READ_FROM_BOTH(std::vector<FocusAssignee>, readAssignees);

}  // namespace dravel
