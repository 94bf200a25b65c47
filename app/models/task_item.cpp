#include "app/models/task_item.h"

#include <algorithm>

#include "app/models/errors.h"
#include "app/models/record_keys.h"
#include "app/models/row_fields.h"

namespace dravel {

using namespace json;

namespace {

constexpr std::size_t kRecurrenceKeyCount = 3;

bool isRecurrenceUnit(const std::string& unit) {
  return unit == kRecurrenceUnitDay || unit == kRecurrenceUnitWeek || unit == kRecurrenceUnitMonth;
}

bool readDueDateKnown(const Json& row) {
  if (const Json* flag = find(row, keys::dueDateKnown)) return flag->is_boolean() && flag->get<bool>();
  return has(row, keys::dueDate);
}

// Known unless the row carries a rule that did not parse.
bool ruleKnown(const Json* recurrence, bool parsed) {
  return recurrence == nullptr || recurrence->is_null() || parsed;
}

bool readRecurrenceKnown(const Json& row, const Json* recurrence, bool parsed) {
  const Json* flag = find(row, keys::recurrenceKnown);
  const bool candidate = flag != nullptr ? (flag->is_boolean() && flag->get<bool>()) : recurrence != nullptr;
  return candidate && ruleKnown(recurrence, parsed);
}

bool readTagIdsKnown(const Json& row, const Json* tagIds) {
  if (tagIds == nullptr || !validTagIds(*tagIds)) return false;
  if (const Json* flag = find(row, keys::tagIdsKnown)) return flag->is_boolean() && flag->get<bool>();
  return true;
}

std::optional<std::vector<Json>> readRecurrenceHistory(const Json& row) {
  const Json* value = find(row, keys::recurrenceHistory);
  if (value == nullptr || !value->is_array()) return std::nullopt;
  std::vector<Json> history;
  history.reserve(value->size());
  for (const Json& element : *value) {
    if (element.is_object()) history.push_back(element);
  }
  return history;
}

std::optional<std::vector<Subtask>> readSubtasks(const Json& row) {
  const Json* value = find(row, keys::subtasks);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_array()) throw FormatError("subtasks: list or null");
  std::vector<Subtask> subtasks;
  subtasks.reserve(value->size());
  for (const Json& element : *value) {
    if (!element.is_object()) throw FormatError("subtasks: object");
    subtasks.push_back(Subtask::fromJson(element));
  }
  return subtasks;
}

}  // namespace

std::optional<RecurrenceRule> RecurrenceRule::parse(const Json& value) {
  if (!value.is_object() || value.size() != kRecurrenceKeyCount) return std::nullopt;
  const Json* interval = find(value, keys::interval);
  const Json* unit = find(value, keys::unit);
  const Json* reset = find(value, keys::resetSubtasks);
  if (interval == nullptr || unit == nullptr || reset == nullptr) return std::nullopt;
  const auto days = integerOnly(*interval);
  if (!days || *days < kRecurrenceMinInterval || *days > kRecurrenceMaxInterval) return std::nullopt;
  if (!unit->is_string() || !isRecurrenceUnit(unit->get_ref<const std::string&>())) return std::nullopt;
  if (!reset->is_boolean()) return std::nullopt;
  return RecurrenceRule{static_cast<int>(*days), toQString(unit->get_ref<const std::string&>()),
                        reset->get<bool>()};
}

Json RecurrenceRule::toJson() const {
  Json out = Json::object();
  out[keys::interval] = interval;
  out[keys::unit] = toStd(unit);
  out[keys::resetSubtasks] = resetSubtasks;
  return out;
}

Subtask Subtask::fromJson(const Json& row) {
  Subtask subtask;
  subtask.id = requiredString(row, keys::id);
  subtask.title = stringOr(row, keys::title, QString());
  subtask.status = stringOr(row, keys::status, QString::fromLatin1(kStatusPending));
  subtask.parentTaskId = stringOrNull(row, keys::parentTaskId);
  subtask.description = stringOrNull(row, keys::description);
  subtask.urgency = stringOrNull(row, keys::urgency);
  subtask.dueDate = stringOrNull(row, keys::dueDate);
  subtask.order = numberOrNull(row, keys::order);
  return subtask;
}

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

FocusTag FocusTag::fromJson(const Json& row) {
  FocusTag tag;
  tag.id = requiredString(row, keys::id);
  tag.name = requiredString(row, keys::name);
  tag.color = requiredString(row, keys::color);
  tag.userId = stringOrNull(row, keys::userId);
  return tag;
}

Json FocusTag::toJson() const {
  Json out = Json::object();
  out[keys::id] = toStd(id);
  out[keys::name] = toStd(name);
  out[keys::color] = toStd(color);
  putIf(out, keys::userId, userId);
  return out;
}

FocusAssignee FocusAssignee::fromJson(const Json& row) {
  FocusAssignee assignee;
  assignee.id = requiredString(row, keys::id);
  assignee.name = stringOr(row, keys::name, QString());
  assignee.email = stringOr(row, keys::email, QString());
  assignee.avatar = stringOrNull(row, keys::avatar);
  return assignee;
}

Json FocusAssignee::toJson() const {
  Json out = Json::object();
  out[keys::id] = toStd(id);
  out[keys::name] = toStd(name);
  out[keys::email] = toStd(email);
  putIf(out, keys::avatar, avatar);
  return out;
}

TaskItem TaskItem::fromJson(const Json& row) {
  TaskItem task;
  task.id = requiredString(row, keys::id);
  task.userId = requiredString(row, keys::userId);
  task.title = stringOr(row, keys::title, QString());
  task.status = stringOr(row, keys::status, QString::fromLatin1(kStatusPending));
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

  const Json* recurrence = find(row, keys::recurrence);
  if (recurrence != nullptr) task.recurrence = RecurrenceRule::parse(*recurrence);
  task.recurrenceKnown = readRecurrenceKnown(row, recurrence, task.recurrence.has_value());
  task.dueDateKnown = readDueDateKnown(row);

  task.recurrenceHistory = readRecurrenceHistory(row);
  task.timerElapsed = numberOrNull(row, keys::timerElapsed);
  task.subtasks = readSubtasks(row);
  task.isBlocked = onlyTrue(row, keys::isBlocked);
  task.blockingReason = stringOrNull(row, keys::blockingReason);
  task.assigneeUserIds = readAssigneeUserIds(row);
  task.assignees = readAssignees(row);

  const Json* tagIds = find(row, keys::tagIds);
  if (tagIds != nullptr) task.tagIds = stringItems(*tagIds);
  task.tagIdsKnown = readTagIdsKnown(row, tagIds);

  if (const Json* capabilities = find(row, keys::stateCapabilities);
      capabilities && !capabilities->is_null()) {
    if (!capabilities->is_object()) throw FormatError("stateCapabilities: object or null");
    task.stateCapabilitiesEnabled = onlyTrue(*capabilities, keys::enabled);
    task.stateCapabilitiesAllowed = stringItemsOrNull(*capabilities, keys::allowed);
  }

  task.sharedWithMe = onlyTrue(row, keys::sharedWithMe);
  task.sharedVia = stringOrNull(row, keys::sharedVia);
  if (const Json* lifecycle = find(row, keys::lifecycleCapabilities); lifecycle && lifecycle->is_object()) {
    task.lifecycleCapabilities = *lifecycle;
  }
  return task;
}

TaskItem TaskItem::fromLoadedRow(const Json& row) {
  TaskItem task = fromJson(row);
  task.dueDateKnown = true;
  task.recurrenceKnown = ruleKnown(find(row, keys::recurrence), task.recurrence.has_value());
  return task;
}

bool TaskItem::allows(const QString& status, const std::optional<QString>& customStatusId) const {
  if (!stateCapabilitiesEnabled) return true;
  if (!stateCapabilitiesAllowed) return false;
  return stateCapabilitiesAllowed->contains(customStatusId ? *customStatusId : status);
}

bool validTagIds(const Json& value) {
  if (!value.is_array()) return false;
  std::vector<const std::string*> seen;
  seen.reserve(value.size());
  for (const Json& element : value) {
    if (!element.is_string()) return false;
    const std::string& id = element.get_ref<const std::string&>();
    if (id.empty()) return false;
    const bool repeated =
        std::any_of(seen.begin(), seen.end(), [&](const std::string* s) { return *s == id; });
    if (repeated) return false;
    seen.push_back(&id);
  }
  return true;
}

QStringList readAssigneeUserIds(const Json& row) {
  const Json* ids = find(row, keys::assigneeUserIds);
  if (ids != nullptr && ids->is_array()) return stringItems(*ids);
  if (auto single = stringIfString(row, keys::assigneeUserId)) return QStringList{*single};
  return {};
}

std::vector<FocusAssignee> readAssignees(const Json& row) {
  std::vector<FocusAssignee> assignees;
  auto take = [&](const Json& candidate) {
    const Json* id = find(candidate, keys::id);
    if (id == nullptr || !id->is_string()) return;
    FocusAssignee assignee = FocusAssignee::fromJson(candidate);
    auto same = std::find_if(assignees.begin(), assignees.end(),
                             [&](const FocusAssignee& stored) { return stored.id == assignee.id; });
    if (same != assignees.end()) {
      *same = std::move(assignee);
    } else {
      assignees.push_back(std::move(assignee));
    }
  };
  if (const Json* list = find(row, keys::assignees); list && list->is_array()) {
    assignees.reserve(list->size());
    for (const Json& candidate : *list) {
      if (candidate.is_object()) take(candidate);
    }
  }
  if (const Json* single = find(row, keys::assignee); single && single->is_object()) take(*single);

  const Json* ids = find(row, keys::assigneeUserIds);
  if (ids != nullptr && ids->is_array()) {
    auto listed = [&](const FocusAssignee& assignee) {
      const std::string id = toStd(assignee.id);
      return std::any_of(ids->begin(), ids->end(), [&](const Json& element) {
        return element.is_string() && element.get_ref<const std::string&>() == id;
      });
    };
    std::erase_if(assignees, [&](const FocusAssignee& assignee) { return !listed(assignee); });
  }
  return assignees;
}

}  // namespace dravel
