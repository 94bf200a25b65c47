#include "app/models/records/task_group.h"

#include "app/models/json/record_keys.h"
#include "app/models/json/row_fields.h"
#include "app/models/json/simd_json.h"

namespace dravel {

using namespace json;

namespace {

template <JsonValue V>
std::optional<QString> readGroupSharedVia(const V& row) {
  const auto value = row.find(keys::sharedVia);
  if (!value || !value->isString()) return std::nullopt;
  const std::string_view via = value->string();
  if (via != kSharedViaGroup && via != kSharedViaSprint && via != kSharedViaTask) return std::nullopt;
  return text(via);
}

template <JsonValue V>
std::optional<QStringList> readTaskIds(const V& row) {
  const auto value = row.find(keys::taskIds);
  if (!value || !value->isArray()) return std::nullopt;
  return stringItems(*value);
}

}  // namespace

template <JsonValue V>
TaskGroup TaskGroup::read(const V& row) {
  TaskGroup group;
  group.id = requiredString(row, keys::id);
  group.userId = requiredString(row, keys::userId);
  group.title = stringOr(row, keys::title, QString());
  group.color = stringOrNull(row, keys::color);
  group.description = stringOrNull(row, keys::description);
  group.updatedAt = stringOrNull(row, keys::updatedAt);
  group.urgency = stringOrNull(row, keys::urgency);
  group.status = stringOrNull(row, keys::status);
  group.customStatusId = stringOrNull(row, keys::customStatusId);
  group.completedAt = stringOrNull(row, keys::completedAt);
  group.dueDate = stringOrNull(row, keys::dueDate);
  group.archiveStatus = stringOrNull(row, keys::archiveStatus);
  group.sharedVia = readGroupSharedVia(row);
  group.completed = boolOrNull(row, keys::completed);
  group.archived = boolOrNull(row, keys::archived);
  group.focusSubcategoriesEnabled = boolOrNull(row, keys::focusSubcategoriesEnabled);
  group.columnIndex = truncatedOrNull(row, keys::columnIndex);
  group.positionInColumn = truncatedOrNull(row, keys::positionInColumn);
  group.sharedWithMe = onlyTrue(row, keys::sharedWithMe);
  if (const auto owner = row.find(keys::owner)) group.owner = ShareOwner::tryRead(*owner);
  group.taskIds = readTaskIds(row);
  return group;
}

TaskGroup TaskGroup::fromJson(const Json& row) { return read(JsonRef(row)); }

Json TaskGroup::toJson() const {
  Json out = Json::object();
  out[keys::id] = toStd(id);
  out[keys::userId] = toStd(userId);
  if (taskIds) out[keys::taskIds] = stringList(*taskIds);
  if (focusSubcategoriesEnabled) out[keys::focusSubcategoriesEnabled] = *focusSubcategoriesEnabled;
  out[keys::updatedAt] = orNull(updatedAt);
  out[keys::title] = toStd(title);
  out[keys::urgency] = orNull(urgency);
  out[keys::status] = orNull(status);
  out[keys::customStatusId] = orNull(customStatusId);
  out[keys::completed] = orNull(completed);
  out[keys::completedAt] = orNull(completedAt);
  out[keys::archived] = orNull(archived);
  out[keys::archiveStatus] = orNull(archiveStatus);
  out[keys::dueDate] = orNull(dueDate);
  out[keys::color] = orNull(color);
  out[keys::description] = orNull(description);
  out[keys::columnIndex] = orNull(columnIndex);
  out[keys::positionInColumn] = orNull(positionInColumn);
  out[keys::sharedWithMe] = sharedWithMe;
  out[keys::owner] = owner ? owner->toJson() : Json();
  out[keys::sharedVia] = orNull(sharedVia);
  return out;
}

TaskGroup TaskGroup::copyWith(std::optional<std::int64_t> newColumnIndex,
                              std::optional<std::int64_t> newPositionInColumn,
                              std::optional<QStringList> newTaskIds) const {
  TaskGroup copy = *this;
  if (newColumnIndex) copy.columnIndex = newColumnIndex;
  if (newPositionInColumn) copy.positionInColumn = newPositionInColumn;
  if (newTaskIds) copy.taskIds = std::move(newTaskIds);
  return copy;
}

template <JsonValue V>
Sprint Sprint::read(const V& row) {
  Sprint sprint;
  sprint.id = requiredString(row, keys::id);
  sprint.groupId = requiredString(row, keys::groupId);
  sprint.name = stringOr(row, keys::name, QString());
  sprint.icon = stringOrNull(row, keys::icon);
  sprint.userId = stringOrNull(row, keys::userId);
  sprint.updatedAt = stringOrNull(row, keys::updatedAt);
  sprint.urgency = stringOrNull(row, keys::urgency);
  sprint.status = stringOrNull(row, keys::status);
  sprint.customStatusId = stringOrNull(row, keys::customStatusId);
  sprint.completedAt = stringOrNull(row, keys::completedAt);
  sprint.sharedVia = stringOrNull(row, keys::sharedVia);
  sprint.order = truncatedOrNull(row, keys::order);
  sprint.sharedWithMe = onlyTrue(row, keys::sharedWithMe);
  return sprint;
}

Sprint Sprint::fromJson(const Json& row) { return read(JsonRef(row)); }

Json Sprint::toJson() const {
  Json out = Json::object();
  out[keys::id] = toStd(id);
  out[keys::groupId] = toStd(groupId);
  out[keys::name] = toStd(name);
  out[keys::icon] = orNull(icon);
  out[keys::order] = orNull(order);
  out[keys::userId] = orNull(userId);
  out[keys::updatedAt] = orNull(updatedAt);
  out[keys::urgency] = orNull(urgency);
  out[keys::status] = orNull(status);
  out[keys::customStatusId] = orNull(customStatusId);
  out[keys::completedAt] = orNull(completedAt);
  out[keys::sharedWithMe] = sharedWithMe;
  out[keys::sharedVia] = orNull(sharedVia);
  return out;
}

template <JsonValue V>
CustomStatus CustomStatus::read(const V& row) {
  CustomStatus status;
  status.id = requiredString(row, keys::id);
  status.userId = requiredString(row, keys::userId);
  status.name = requiredString(row, keys::name);
  status.category = requiredString(row, keys::category);
  status.isDefault = onlyTrue(row, keys::isDefault);
  status.color = stringOrNull(row, keys::color);
  status.icon = stringOrNull(row, keys::icon);
  status.order = truncatedOrNull(row, keys::order).value_or(0);
  return status;
}

CustomStatus CustomStatus::fromJson(const Json& row) { return read(JsonRef(row)); }

template <JsonValue V>
CanvasColumn CanvasColumn::read(const V& row) {
  CanvasColumn column;
  column.id = requiredString(row, keys::id);
  column.title = stringOr(row, keys::title, QString());
  column.index = requiredTruncated(row, keys::index);
  column.description = stringOrNull(row, keys::description);
  return column;
}

CanvasColumn CanvasColumn::fromJson(const Json& row) { return read(JsonRef(row)); }

// The readers over both parsers' values.
DRAVEL_READ_FROM_BOTH(TaskGroup, TaskGroup::read);
DRAVEL_READ_FROM_BOTH(Sprint, Sprint::read);
DRAVEL_READ_FROM_BOTH(CustomStatus, CustomStatus::read);
DRAVEL_READ_FROM_BOTH(CanvasColumn, CanvasColumn::read);

}  // namespace dravel
