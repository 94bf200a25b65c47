#include "app/models/records/task_document.h"

#include "app/models/base/iso8601.h"
#include "app/models/json/record_keys.h"
#include "app/models/json/row_fields.h"
#include "app/models/json/simd_json.h"

namespace dravel {

using namespace json;

template <JsonValue V>
TaskDocument TaskDocument::read(const V& row) {
  TaskDocument document;
  document.id = requiredString(row, keys::id);
  document.userId = requiredString(row, keys::userId);
  document.title = stringOr(row, keys::title, QString());
  document.content = stringOr(row, keys::content, QString());
  document.contentRevision = truncatedOrNull(row, keys::contentRevision).value_or(0);
  document.status = stringOrNull(row, keys::status);
  document.urgency = stringOrNull(row, keys::urgency);
  document.customStatusId = stringOrNull(row, keys::customStatusId);
  document.updatedAt = stringOrNull(row, keys::updatedAt);
  document.createdAt = stringOrNull(row, keys::createdAt);
  const auto groups = row.find(keys::linkedGroupIds);
  document.linkedGroupIdsKnown = groups && groups->isArray();
  document.linkedGroupIds = stringItemsOrNull(row, keys::linkedGroupIds).value_or(QStringList{});
  document.tagIds = stringItemsOrNull(row, keys::tagIds);
  document.linkedTaskIds = stringItemsOrNull(row, keys::linkedTaskIds);
  document.isFavorite = boolOrNull(row, keys::isFavorite);
  document.skipWorkflowCheck = boolOrNull(row, keys::skipWorkflowCheck);
  document.isBlocked = boolOrNull(row, keys::isBlocked);
  document.blockingReason = stringOrNull(row, keys::blockingReason);
  return document;
}

TaskDocument TaskDocument::fromJson(const Json& row) { return read(JsonRef(row)); }

std::int64_t quickOpenEditedAt(const std::optional<QString>& editedAt,
                               const std::optional<QString>& fallback) {
  const std::optional<QString>& chosen = editedAt ? editedAt : fallback;
  if (!chosen) return 0;
  return parseIso8601Ms(*chosen).value_or(0);
}

// The readers over both parsers' values.
DRAVEL_READ_FROM_BOTH(TaskDocument, TaskDocument::read);

}  // namespace dravel
