// One entry of the calendar list: a task as the calendar shows it, with its
// custom status embedded.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/models/json/json.h"
#include "app/models/json/json_value.h"
#include "app/models/records/task_group.h"
#include "app/models/records/task_item.h"

namespace dravel {

struct CalendarItem {
  QString id;
  QString userId;
  QString title;
  QString status = pendingStatus();
  std::optional<QString> dueDate;
  std::optional<QString> dueTime;
  std::optional<QString> dueTimeZone;
  std::optional<QString> groupId;
  std::optional<QString> sprintId;
  std::optional<QString> updatedAt;
  std::optional<QString> customStatusId;
  std::optional<CustomStatus> customStatus;
  std::optional<std::int64_t> calendarDurationMinutes;
  QStringList assigneeUserIds;
  std::vector<FocusAssignee> assignees;
  QStringList tagIds;
  bool canEdit = false;

  // Throws FormatError on a malformed row.
  [[nodiscard]] static CalendarItem fromJson(const Json& row);
  template <json::JsonValue V>
  [[nodiscard]] static CalendarItem read(const V& row);

  friend bool operator==(const CalendarItem&, const CalendarItem&) = default;
};

// The status embedded in a calendar row: present when the row's
// "customStatus" is an object with string "id", "name" and "category"; its
// owner falls back to the row's "userId" and its order is 0. Throws
// FormatError when such an object's "userId", "color" or "icon" is neither a
// string nor null.
[[nodiscard]] std::optional<CustomStatus> calendarCustomStatus(const Json& row);
template <json::JsonValue V>
[[nodiscard]] std::optional<CustomStatus> calendarCustomStatus(const V& row);

}  // namespace dravel
