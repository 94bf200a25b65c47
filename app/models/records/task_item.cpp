#include "app/models/records/task_item.h"

#include <algorithm>
#include <array>

#include "app/models/base/errors.h"
#include "app/models/json/layered_row.h"
#include "app/models/json/member_table.h"
#include "app/models/json/record_keys.h"
#include "app/models/json/row_fields.h"
#include "app/models/json/simd_json.h"
#include "app/models/records/assignee_rows.h"

namespace dravel {

using namespace json;

namespace {

constexpr std::size_t kRecurrenceKeyCount = 3;

// The keys each reader looks up, for reading a row in one walk of its members.
constexpr auto kRecurrenceKeys = keyTable(keys::interval, keys::unit, keys::resetSubtasks);
constexpr auto kSubtaskKeys = keyTable(keys::id, keys::title, keys::status, keys::parentTaskId, keys::description,
                                       keys::urgency, keys::dueDate, keys::order);
constexpr auto kAssigneeKeys = keyTable(keys::id, keys::name, keys::email, keys::avatar);
constexpr auto kCapabilityKeys = keyTable(keys::enabled, keys::allowed);
constexpr auto kTaskKeys = keyTable(
    keys::id, keys::userId, keys::title, keys::status, keys::customStatusId, keys::groupId, keys::sprintId,
    keys::description, keys::content, keys::urgency, keys::dueDate, keys::dueTime, keys::dueTimeZone,
    keys::updatedAt, keys::recurrenceNextAt, keys::calendarDurationMinutes, keys::recurrence,
    keys::recurrenceKnown, keys::dueDateKnown, keys::recurrenceHistory, keys::timerElapsed, keys::subtasks,
    keys::isBlocked, keys::blockingReason, keys::assigneeUserIds, keys::assigneeUserId, keys::assignees,
    keys::assignee, keys::tagIds, keys::tagIdsKnown, keys::stateCapabilities, keys::sharedWithMe,
    keys::sharedVia, keys::lifecycleCapabilities);

bool isRecurrenceUnit(std::string_view unit) {
  return unit == kRecurrenceUnitDay || unit == kRecurrenceUnitWeek || unit == kRecurrenceUnitMonth;
}

template <JsonRow V>
bool readDueDateKnown(const V& row) {
  if (const auto flag = row.find(key<keys::dueDateKnown>)) return flag->isBool() && flag->boolean();
  return has(row, key<keys::dueDate>);
}

// Known unless the row carries a rule that did not parse.
template <JsonValue V>
bool ruleKnown(const std::optional<V>& recurrence, bool parsed) {
  return !recurrence || recurrence->isNull() || parsed;
}

template <JsonRow V>
bool readRecurrenceKnown(const V& row, const std::optional<RowValue<V>>& recurrence, bool parsed) {
  const auto flag = row.find(key<keys::recurrenceKnown>);
  const bool candidate = flag ? (flag->isBool() && flag->boolean()) : recurrence.has_value();
  return candidate && ruleKnown(recurrence, parsed);
}

template <JsonRow V>
bool readTagIdsKnown(const V& row, const std::optional<RowValue<V>>& tagIds) {
  if (!tagIds || !validTagIds(*tagIds)) return false;
  if (const auto flag = row.find(key<keys::tagIdsKnown>)) return flag->isBool() && flag->boolean();
  return true;
}

template <JsonRow V>
std::optional<std::vector<Json>> readRecurrenceHistory(const V& row) {
  const auto value = row.find(key<keys::recurrenceHistory>);
  if (!value || !value->isArray()) return std::nullopt;
  std::vector<Json> history;
  history.reserve(value->size());
  for (const RowValue<V> element : value->elements()) {
    if (element.isObject()) history.push_back(element.toJson());
  }
  return history;
}

// The task a row of its subtasks sits in: a parent id naming it is the
// task's own text, shared rather than made again.
struct ParentTask {
  std::string_view id;
  const QString& text;
};

template <JsonValue V>
Subtask readSubtask(const V& value, const ParentTask* parent) {
  const Members<V, kSubtaskKeys> row(value);
  Subtask subtask;
  subtask.id = ownText(requiredStringValue(row, key<keys::id>).string());
  subtask.title = stringOr(row, key<keys::title>, QString());
  subtask.status = stringOr(row, key<keys::status>, pendingStatus());
  const auto parentId = row.find(key<keys::parentTaskId>);
  if (parent && parentId && parentId->isString() && sameBytes(parentId->string(), parent->id))
    subtask.parentTaskId = parent->text;
  else
    subtask.parentTaskId = stringOrNull(row, key<keys::parentTaskId>);
  subtask.description = stringOrNull(row, key<keys::description>);
  subtask.urgency = stringOrNull(row, key<keys::urgency>);
  subtask.dueDate = stringOrNull(row, key<keys::dueDate>);
  subtask.order = numberOrNull(row, key<keys::order>);
  return subtask;
}

template <JsonRow V>
std::optional<std::vector<Subtask>> readSubtasks(const V& row, const ParentTask& parent) {
  const auto value = row.find(key<keys::subtasks>);
  if (!value || value->isNull()) return std::nullopt;
  if (!value->isArray()) throw FormatError("subtasks: list or null");
  std::vector<Subtask> subtasks;
  subtasks.reserve(value->size());
  for (const RowValue<V> element : value->elements()) {
    if (!element.isObject()) throw FormatError("subtasks: object");
    subtasks.push_back(readSubtask(element, &parent));
  }
  return subtasks;
}

}  // namespace

template <JsonValue V>
std::optional<RecurrenceRule> RecurrenceRule::read(const V& value) {
  if (!value.isObject() || value.size() != kRecurrenceKeyCount) return std::nullopt;
  const Members<V, kRecurrenceKeys> fields(value);
  const auto interval = fields.find(key<keys::interval>);
  const auto unit = fields.find(key<keys::unit>);
  const auto reset = fields.find(key<keys::resetSubtasks>);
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
  return readSubtask(row, nullptr);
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
FocusAssignee FocusAssignee::read(const V& value) {
  const Members<V, kAssigneeKeys> row(value);
  FocusAssignee assignee;
  assignee.id = requiredString(row, key<keys::id>);
  assignee.name = stringOr(row, key<keys::name>, QString());
  assignee.email = stringOr(row, key<keys::email>, QString());
  assignee.avatar = stringOrNull(row, key<keys::avatar>);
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

namespace {

// The task of a row whose keys are looked up in `row`, a Members view.
template <JsonRow R>
TaskItem readTask(const R& row) {
  TaskItem task;
  const auto id = requiredStringValue(row, key<keys::id>);
  task.id = ownText(id.string());
  task.userId = requiredString(row, key<keys::userId>);
  task.title = stringOr(row, key<keys::title>, QString());
  task.status = stringOr(row, key<keys::status>, pendingStatus());
  task.customStatusId = stringOrNull(row, key<keys::customStatusId>);
  task.groupId = stringOrNull(row, key<keys::groupId>);
  task.sprintId = stringOrNull(row, key<keys::sprintId>);
  task.description = stringOrNull(row, key<keys::description>);
  task.content = stringOrNull(row, key<keys::content>);
  task.urgency = stringOrNull(row, key<keys::urgency>);
  task.dueDate = stringOrNull(row, key<keys::dueDate>);
  task.dueTime = stringOrNull(row, key<keys::dueTime>);
  task.dueTimeZone = stringOrNull(row, key<keys::dueTimeZone>);
  task.updatedAt = stringOrNull(row, key<keys::updatedAt>);
  task.recurrenceNextAt = stringOrNull(row, key<keys::recurrenceNextAt>);
  task.calendarDurationMinutes = integerIfInteger(row, key<keys::calendarDurationMinutes>);

  const auto recurrence = row.find(key<keys::recurrence>);
  if (recurrence) task.recurrence = RecurrenceRule::read(*recurrence);
  task.recurrenceKnown = readRecurrenceKnown(row, recurrence, task.recurrence.has_value());
  task.dueDateKnown = readDueDateKnown(row);

  task.recurrenceHistory = readRecurrenceHistory(row);
  task.timerElapsed = numberOrNull(row, key<keys::timerElapsed>);
  task.subtasks = readSubtasks(row, ParentTask{id.string(), task.id});
  task.isBlocked = onlyTrue(row, key<keys::isBlocked>);
  task.blockingReason = stringOrNull(row, key<keys::blockingReason>);
  task.assigneeUserIds = readAssigneeUserIds(row);
  task.assignees = readAssignees(row);

  const auto tagIds = row.find(key<keys::tagIds>);
  if (tagIds) task.tagIds = stringItems(*tagIds);
  task.tagIdsKnown = readTagIdsKnown(row, tagIds);

  if (const auto capabilities = row.find(key<keys::stateCapabilities>); capabilities && !capabilities->isNull()) {
    if (!capabilities->isObject()) throw FormatError("stateCapabilities: object or null");
    const Members<RowValue<R>, kCapabilityKeys> fields(*capabilities);
    task.stateCapabilitiesEnabled = onlyTrue(fields, key<keys::enabled>);
    task.stateCapabilitiesAllowed = stringItemsOrNull(fields, key<keys::allowed>);
  }

  task.sharedWithMe = onlyTrue(row, key<keys::sharedWithMe>);
  task.sharedVia = stringOrNull(row, key<keys::sharedVia>);
  task.lifecycleCapabilities = objectIfObject(row, key<keys::lifecycleCapabilities>);
  return task;
}

}  // namespace

template <JsonValue V>
TaskItem TaskItem::read(const V& row) {
  return readTask(Members<V, kTaskKeys>(row));
}

template <JsonValue V>
TaskItem TaskItem::readLoadedRow(const V& row) {
  const Members<V, kTaskKeys> fields(row);
  TaskItem task = readTask(fields);
  task.dueDateKnown = true;
  task.recurrenceKnown = ruleKnown(fields.find(key<keys::recurrence>), task.recurrence.has_value());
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
  // A task has a few tags: those are checked without a list of their own.
  constexpr std::size_t kFew = 16;
  std::array<std::string_view, kFew> few;
  std::vector<std::string_view> more;
  std::size_t n = 0;
  for (const V element : value.elements()) {
    if (!element.isString()) return false;
    const std::string_view id = element.string();
    if (id.empty()) return false;
    const auto fewEnd = few.begin() + static_cast<std::ptrdiff_t>(std::min(n, kFew));
    if (std::find(few.begin(), fewEnd, id) != fewEnd || std::find(more.begin(), more.end(), id) != more.end())
      return false;
    if (n < kFew)
      few[n] = id;
    else
      more.push_back(id);
    ++n;
  }
  return true;
}

bool validTagIds(const Json& value) { return validTagIds(JsonRef(value)); }

QStringList readAssigneeUserIds(const Json& row) { return readAssigneeUserIds(JsonRef(row)); }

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
