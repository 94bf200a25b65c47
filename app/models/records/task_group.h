// The records of a workspace's structure: groups (cards on the canvas),
// their sprints, the user's own statuses and the canvas columns.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "app/models/json/json.h"
#include "app/models/json/json_value.h"
#include "app/models/records/share.h"

namespace dravel {

// The values a group's "sharedVia" may take; any other reads as none.
inline constexpr char kSharedViaGroup[] = "group";
inline constexpr char kSharedViaSprint[] = "sprint";
inline constexpr char kSharedViaTask[] = "task";

struct TaskGroup {
  QString id;
  QString userId;
  QString title;
  std::optional<QString> color;
  std::optional<QString> description;
  std::optional<QString> updatedAt;
  std::optional<QString> urgency;
  std::optional<QString> status;
  std::optional<QString> customStatusId;
  std::optional<QString> completedAt;
  std::optional<QString> dueDate;
  std::optional<QString> archiveStatus;
  std::optional<QString> sharedVia;
  std::optional<bool> completed;
  std::optional<bool> archived;
  std::optional<bool> focusSubcategoriesEnabled;
  std::optional<std::int64_t> columnIndex;
  std::optional<std::int64_t> positionInColumn;
  bool sharedWithMe = false;
  std::optional<ShareOwner> owner;
  std::optional<QStringList> taskIds;

  // Throws FormatError on a malformed row.
  [[nodiscard]] static TaskGroup fromJson(const Json& row);
  template <json::JsonValue V>
  [[nodiscard]] static TaskGroup read(const V& row);
  // Reads back into an equal group; fields without a value are written as
  // null except "taskIds" and "focusSubcategoriesEnabled", which are left out.
  [[nodiscard]] Json toJson() const;
  // A copy with the given values; an argument without a value keeps the
  // current one, so nothing is ever cleared.
  [[nodiscard]] TaskGroup copyWith(std::optional<std::int64_t> columnIndex = std::nullopt,
                                   std::optional<std::int64_t> positionInColumn = std::nullopt,
                                   std::optional<QStringList> taskIds = std::nullopt) const;

  friend bool operator==(const TaskGroup&, const TaskGroup&) = default;
};

// A sprint inside one group.
struct Sprint {
  QString id;
  QString groupId;
  QString name;
  std::optional<QString> icon;
  std::optional<QString> userId;
  std::optional<QString> updatedAt;
  std::optional<QString> urgency;
  std::optional<QString> status;
  std::optional<QString> customStatusId;
  std::optional<QString> completedAt;
  std::optional<QString> sharedVia;
  std::optional<std::int64_t> order;
  bool sharedWithMe = false;

  // Throws FormatError on a malformed row.
  [[nodiscard]] static Sprint fromJson(const Json& row);
  template <json::JsonValue V>
  [[nodiscard]] static Sprint read(const V& row);
  // Every key written, null for a field without a value.
  [[nodiscard]] Json toJson() const;

  friend bool operator==(const Sprint&, const Sprint&) = default;
};

// A status of the user's own refining a base status ("category").
struct CustomStatus {
  QString id;
  QString userId;
  QString name;
  QString category;
  bool isDefault = false;
  std::optional<QString> color;
  std::optional<QString> icon;
  std::int64_t order = 0;

  // Throws FormatError on a malformed row.
  [[nodiscard]] static CustomStatus fromJson(const Json& row);
  template <json::JsonValue V>
  [[nodiscard]] static CustomStatus read(const V& row);

  friend bool operator==(const CustomStatus&, const CustomStatus&) = default;
};

// A column of the canvas holding groups.
struct CanvasColumn {
  QString id;
  QString title;
  std::int64_t index = 0;
  std::optional<QString> description;

  // Throws FormatError on a malformed row, also when "index" is not a number.
  [[nodiscard]] static CanvasColumn fromJson(const Json& row);
  template <json::JsonValue V>
  [[nodiscard]] static CanvasColumn read(const V& row);

  friend bool operator==(const CanvasColumn&, const CanvasColumn&) = default;
};

}  // namespace dravel
