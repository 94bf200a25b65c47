// A document of the workspace: rich content linked to tasks and groups, and
// the edit time the quick open orders items by.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "app/models/json/json.h"
#include "app/models/json/json_value.h"

namespace dravel {

struct TaskDocument {
  QString id;
  QString userId;
  QString title;
  QString content;
  std::int64_t contentRevision = 0;
  std::optional<QString> status;
  std::optional<QString> urgency;
  std::optional<QString> customStatusId;
  std::optional<QString> updatedAt;
  std::optional<QString> createdAt;
  // Whether the row carried its group links at all; a document whose links
  // were never sent keeps this false when it is stored and read back.
  bool linkedGroupIdsKnown = false;
  QStringList linkedGroupIds;
  // No list: the document's tags were not sent.
  std::optional<QStringList> tagIds;
  std::optional<QStringList> linkedTaskIds;
  std::optional<bool> isFavorite;
  std::optional<bool> skipWorkflowCheck;
  std::optional<bool> isBlocked;
  std::optional<QString> blockingReason;

  // Throws FormatError on a malformed row.
  [[nodiscard]] static TaskDocument fromJson(const Json& row);
  template <json::JsonValue V>
  [[nodiscard]] static TaskDocument read(const V& row);

  friend bool operator==(const TaskDocument&, const TaskDocument&) = default;
};

// The quick open's edit time: the first of the two texts that has a value,
// read as an ISO-8601 date or date-time (no zone: local time), in
// milliseconds since the Unix epoch; 0 when neither has a value or the
// chosen text does not parse (the fallback is not tried then).
[[nodiscard]] std::int64_t quickOpenEditedAt(const std::optional<QString>& editedAt,
                                             const std::optional<QString>& fallback = std::nullopt);

}  // namespace dravel
