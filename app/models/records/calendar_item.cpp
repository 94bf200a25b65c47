#include "app/models/records/calendar_item.h"

#include "app/models/json/record_keys.h"
#include "app/models/json/row_fields.h"
#include "app/models/json/simd_json.h"

namespace dravel {

using namespace json;

namespace {

template <JsonValue V>
std::optional<QString> readCustomStatusId(const V& row) {
  if (auto id = stringOrNull(row, keys::customStatusId)) return id;
  const auto embedded = row.find(keys::customStatus);
  if (!embedded || !embedded->isObject()) return std::nullopt;
  return stringOrNull(*embedded, keys::id);
}

}  // namespace

template <JsonValue V>
std::optional<CustomStatus> calendarCustomStatus(const V& row) {
  const auto embedded = row.find(keys::customStatus);
  if (!embedded || !embedded->isObject()) return std::nullopt;
  auto id = stringIfString(*embedded, keys::id);
  auto name = stringIfString(*embedded, keys::name);
  auto category = stringIfString(*embedded, keys::category);
  if (!id || !name || !category) return std::nullopt;

  CustomStatus status;
  status.id = std::move(*id);
  status.name = std::move(*name);
  status.category = std::move(*category);
  auto owner = stringOrNull(*embedded, keys::userId);
  if (!owner) owner = stringOrNull(row, keys::userId);
  status.userId = owner.value_or(QString());
  status.color = stringOrNull(*embedded, keys::color);
  status.icon = stringOrNull(*embedded, keys::icon);
  status.isDefault = onlyTrue(*embedded, keys::isDefault);
  status.order = 0;
  return status;
}

std::optional<CustomStatus> calendarCustomStatus(const Json& row) {
  return calendarCustomStatus(JsonRef(row));
}

template <JsonValue V>
CalendarItem CalendarItem::read(const V& row) {
  CalendarItem item;
  item.id = requiredString(row, keys::id);
  item.userId = requiredString(row, keys::userId);
  item.title = stringOr(row, keys::title, QString());
  item.status = stringOr(row, keys::status, pendingStatus());
  item.dueDate = stringOrNull(row, keys::dueDate);
  item.dueTime = stringOrNull(row, keys::dueTime);
  item.dueTimeZone = stringOrNull(row, keys::dueTimeZone);
  item.groupId = stringOrNull(row, keys::groupId);
  item.sprintId = stringOrNull(row, keys::sprintId);
  item.updatedAt = stringOrNull(row, keys::updatedAt);
  item.customStatusId = readCustomStatusId(row);
  item.customStatus = calendarCustomStatus(row);
  item.calendarDurationMinutes = integerIfInteger(row, keys::calendarDurationMinutes);
  item.assigneeUserIds = readAssigneeUserIds(row);
  item.assignees = readAssignees(row);
  item.tagIds = stringItemsOrNull(row, keys::tagIds).value_or(QStringList{});
  item.canEdit = onlyTrue(row, keys::canEdit);
  return item;
}

CalendarItem CalendarItem::fromJson(const Json& row) { return read(JsonRef(row)); }

// The readers over both parsers' values.
DRAVEL_READ_FROM_BOTH(CalendarItem, CalendarItem::read);
DRAVEL_READ_FROM_BOTH(std::optional<CustomStatus>, calendarCustomStatus);

}  // namespace dravel
