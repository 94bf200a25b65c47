#include "app/models/records/calendar_item.h"

#include "app/models/json/record_keys.h"
#include "app/models/json/row_fields.h"
#include "app/models/json/member_table.h"
#include "app/models/json/simd_json.h"
#include "app/models/records/assignee_rows.h"

namespace dravel {

using namespace json;

namespace {

// The keys the item reader looks up, for reading a row in one walk of its members.
constexpr auto kCalendarKeys = keyTable(
    keys::id, keys::userId, keys::title, keys::status, keys::dueDate, keys::dueTime, keys::dueTimeZone,
    keys::groupId, keys::sprintId, keys::updatedAt, keys::customStatusId, keys::customStatus,
    keys::calendarDurationMinutes, keys::assigneeUserIds, keys::assigneeUserId, keys::assignees, keys::assignee,
    keys::tagIds, keys::canEdit);

template <JsonRow V>
std::optional<QString> readCustomStatusId(const V& row) {
  if (auto id = stringOrNull(row, key<keys::customStatusId>)) return id;
  const auto embedded = row.find(key<keys::customStatus>);
  if (!embedded || !embedded->isObject()) return std::nullopt;
  return stringOrNull(*embedded, keys::id);
}

template <JsonRow V>
std::optional<CustomStatus> readCalendarCustomStatus(const V& row) {
  const auto embedded = row.find(key<keys::customStatus>);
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
  if (!owner) owner = stringOrNull(row, key<keys::userId>);
  status.userId = owner.value_or(QString());
  status.color = stringOrNull(*embedded, keys::color);
  status.icon = stringOrNull(*embedded, keys::icon);
  status.isDefault = onlyTrue(*embedded, keys::isDefault);
  status.order = 0;
  return status;
}

}  // namespace

template <JsonValue V>
std::optional<CustomStatus> calendarCustomStatus(const V& row) {
  return readCalendarCustomStatus(row);
}

std::optional<CustomStatus> calendarCustomStatus(const Json& row) {
  return calendarCustomStatus(JsonRef(row));
}

template <JsonValue V>
CalendarItem CalendarItem::read(const V& value) {
  const Members<V, kCalendarKeys> row(value);
  CalendarItem item;
  item.id = requiredString(row, key<keys::id>);
  item.userId = requiredString(row, key<keys::userId>);
  item.title = stringOr(row, key<keys::title>, QString());
  item.status = stringOr(row, key<keys::status>, pendingStatus());
  item.dueDate = stringOrNull(row, key<keys::dueDate>);
  item.dueTime = stringOrNull(row, key<keys::dueTime>);
  item.dueTimeZone = stringOrNull(row, key<keys::dueTimeZone>);
  item.groupId = stringOrNull(row, key<keys::groupId>);
  item.sprintId = stringOrNull(row, key<keys::sprintId>);
  item.updatedAt = stringOrNull(row, key<keys::updatedAt>);
  item.customStatusId = readCustomStatusId(row);
  item.customStatus = readCalendarCustomStatus(row);
  item.calendarDurationMinutes = integerIfInteger(row, key<keys::calendarDurationMinutes>);
  item.assigneeUserIds = readAssigneeUserIds(row);
  item.assignees = readAssignees(row);
  item.tagIds = stringItemsOrNull(row, key<keys::tagIds>).value_or(QStringList{});
  item.canEdit = onlyTrue(row, key<keys::canEdit>);
  return item;
}

CalendarItem CalendarItem::fromJson(const Json& row) { return read(JsonRef(row)); }

// The readers over both parsers' values.
DRAVEL_READ_FROM_BOTH(CalendarItem, CalendarItem::read);
DRAVEL_READ_FROM_BOTH(std::optional<CustomStatus>, calendarCustomStatus);

}  // namespace dravel
