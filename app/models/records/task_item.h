// A task of the workspace and the small records it carries: subtasks, the
// recurrence rule, tags of the catalogue and the people a task is assigned to.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/models/json/json.h"
#include "app/models/json/json_value.h"

namespace dravel {

inline constexpr char kStatusPending[] = "pending";
inline constexpr char kStatusInProgress[] = "in_progress";
inline constexpr char kStatusCompleted[] = "completed";
inline constexpr char kStatusTrash[] = "trash";
// kStatusPending as a text of static data: every row read starts from it,
// and a copy of it allocates nothing.
[[nodiscard]] inline QString pendingStatus() { return QStringLiteral("pending"); }

inline constexpr char kRecurrenceUnitDay[] = "day";
inline constexpr char kRecurrenceUnitWeek[] = "week";
inline constexpr char kRecurrenceUnitMonth[] = "month";
inline constexpr int kRecurrenceMinInterval = 1;
inline constexpr int kRecurrenceMaxInterval = 365;

struct RecurrenceRule {
  int interval = kRecurrenceMinInterval;
  QString unit = QString::fromLatin1(kRecurrenceUnitDay);
  bool resetSubtasks = false;

  // A rule only for an object of exactly the three keys with a JSON integer
  // interval in range (7.0 is refused), a known unit and a boolean flag.
  [[nodiscard]] static std::optional<RecurrenceRule> parse(const Json& value);
  template <json::JsonValue V>
  [[nodiscard]] static std::optional<RecurrenceRule> read(const V& value);
  [[nodiscard]] Json toJson() const;

  friend bool operator==(const RecurrenceRule&, const RecurrenceRule&) = default;
};

struct Subtask {
  QString id;
  QString title;
  QString status = pendingStatus();
  std::optional<QString> parentTaskId;
  std::optional<QString> description;
  std::optional<QString> urgency;
  std::optional<QString> dueDate;
  // A JSON number kept as written, integer or fractional.
  std::optional<Json> order;

  // Throws FormatError on a malformed row.
  [[nodiscard]] static Subtask fromJson(const Json& row);
  template <json::JsonValue V>
  [[nodiscard]] static Subtask read(const V& row);
  [[nodiscard]] Json toJson() const;

  friend bool operator==(const Subtask&, const Subtask&) = default;
};

// One tag of the workspace's tag catalogue.
struct FocusTag {
  QString id;
  QString name;
  QString color;
  std::optional<QString> userId;

  [[nodiscard]] static FocusTag fromJson(const Json& row);
  template <json::JsonValue V>
  [[nodiscard]] static FocusTag read(const V& row);
  [[nodiscard]] Json toJson() const;

  friend bool operator==(const FocusTag&, const FocusTag&) = default;
};

// A person a task is assigned to.
struct FocusAssignee {
  QString id;
  QString name;
  QString email;
  std::optional<QString> avatar;

  [[nodiscard]] static FocusAssignee fromJson(const Json& row);
  template <json::JsonValue V>
  [[nodiscard]] static FocusAssignee read(const V& row);
  [[nodiscard]] Json toJson() const;

  friend bool operator==(const FocusAssignee&, const FocusAssignee&) = default;
};

// A task. It has no writer of its own: its one JSON form is the snapshot
// row of the workspace snapshot codec. The three *Known flags tell a partial
// row apart from one stating that the task has no due date, recurrence or tags.
struct TaskItem {
  QString id;
  QString userId;
  QString title;
  QString status = pendingStatus();
  std::optional<QString> customStatusId;
  std::optional<QString> groupId;
  std::optional<QString> sprintId;
  std::optional<QString> description;
  std::optional<QString> content;
  std::optional<QString> urgency;
  std::optional<QString> dueDate;
  std::optional<QString> dueTime;
  std::optional<QString> dueTimeZone;
  std::optional<QString> updatedAt;
  std::optional<QString> recurrenceNextAt;
  std::optional<std::int64_t> calendarDurationMinutes;
  std::optional<RecurrenceRule> recurrence;
  bool recurrenceKnown = false;
  bool dueDateKnown = false;
  // Each element a JSON object.
  std::optional<std::vector<Json>> recurrenceHistory;
  // A JSON number kept as written, integer or fractional.
  std::optional<Json> timerElapsed;
  // No list is not the same as an empty list.
  std::optional<std::vector<Subtask>> subtasks;
  bool isBlocked = false;
  std::optional<QString> blockingReason;
  QStringList assigneeUserIds;
  std::vector<FocusAssignee> assignees;
  QStringList tagIds;
  bool tagIdsKnown = false;
  bool stateCapabilitiesEnabled = false;
  std::optional<QStringList> stateCapabilitiesAllowed;
  bool sharedWithMe = false;
  std::optional<QString> sharedVia;
  // A JSON object carried opaquely for the access rules.
  std::optional<Json> lifecycleCapabilities;

  // Reads a server, event or snapshot row; throws FormatError on a malformed row.
  [[nodiscard]] static TaskItem fromJson(const Json& row);
  // A row of the server's task list: it always knows its due date and, unless
  // its rule is invalid, its recurrence, whatever flags the row carries.
  [[nodiscard]] static TaskItem fromLoadedRow(const Json& row);
  // fromJson and fromLoadedRow over either parser's value.
  template <json::JsonValue V>
  [[nodiscard]] static TaskItem read(const V& row);
  template <json::JsonValue V>
  [[nodiscard]] static TaskItem readLoadedRow(const V& row);

  // Whether the task may take `status` (or the custom status, when given).
  [[nodiscard]] bool allows(const QString& status,
                            const std::optional<QString>& customStatusId = std::nullopt) const;

  friend bool operator==(const TaskItem&, const TaskItem&) = default;
};

// True for a list of distinct non-empty strings (an empty list included).
[[nodiscard]] bool validTagIds(const Json& value);
template <json::JsonValue V>
[[nodiscard]] bool validTagIds(const V& value);

// The assignees of a task or calendar row: the objects of "assignees" and
// then "assignee", one per id (a later one replaces the values, keeping the
// first position), narrowed to "assigneeUserIds" when that is a list.
[[nodiscard]] std::vector<FocusAssignee> readAssignees(const Json& row);
template <json::JsonRow V>
[[nodiscard]] std::vector<FocusAssignee> readAssignees(const V& row);

// "assigneeUserIds" as string items, else the singular "assigneeUserId", else empty.
[[nodiscard]] QStringList readAssigneeUserIds(const Json& row);
template <json::JsonRow V>
[[nodiscard]] QStringList readAssigneeUserIds(const V& row);

}  // namespace dravel
