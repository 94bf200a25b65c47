#include "app/models/records/workflow_item.h"

#include "app/models/base/errors.h"
#include "app/models/json/simd_json.h"

namespace dravel {

namespace {

using json::requiredString;
using json::stringOrNull;

constexpr char kSectionKey[] = "section";
constexpr char kNoteCreationOriginKey[] = "noteCreationOrigin";

bool isWorkflowType(const QString& type) {
  return type == QLatin1String(kWorkflowTypeTask) || type == QLatin1String(kWorkflowTypeDocument) ||
         type == QLatin1String(kWorkflowTypeGroup) || type == QLatin1String(kWorkflowTypeSprint);
}

// The value under `key` when it is an object, else nullptr.
const Json* objectOrNull(const Json& row, std::string_view key) {
  const Json* value = json::find(row, key);
  return value != nullptr && value->is_object() ? value : nullptr;
}

}  // namespace

template <json::JsonValue V>
WorkflowSection parseWorkflowSection(const V& value) {
  return value.isString() && value.string() == kWorkflowSectionWatch ? WorkflowSection::watch
                                                                     : WorkflowSection::focus;
}

WorkflowSection parseWorkflowSection(const Json& value) { return parseWorkflowSection(json::JsonRef(value)); }

WorkflowSection parseWorkflowSection(const Json* value) {
  return value == nullptr ? WorkflowSection::focus : parseWorkflowSection(*value);
}

QString workflowSectionName(WorkflowSection section) {
  return QString::fromLatin1(section == WorkflowSection::watch ? kWorkflowSectionWatch
                                                               : kWorkflowSectionFocus);
}

template <json::JsonValue V>
WorkflowItem WorkflowItem::read(const V& row) {
  WorkflowItem item;
  item.workflowType = requiredString(row, "workflowType");
  item.id = requiredString(row, "id");
  item.title = requiredString(row, "title");
  item.groupId = stringOrNull(row, "groupId");
  item.groupTitle = stringOrNull(row, "groupTitle");
  item.sprintTitle = stringOrNull(row, "sprintTitle");
  item.status = stringOrNull(row, "status");
  item.noteText = stringOrNull(row, "noteText");
  item.noteAuthor = stringOrNull(row, "noteAuthor");
  item.noteCreatedAt = stringOrNull(row, "noteCreatedAt");
  if (const auto origin = row.find(kNoteCreationOriginKey); origin && !origin->isNull()) {
    if (!origin->isObject()) throw FormatError("noteCreationOrigin: object or null");
    item.noteOriginKind = stringOrNull(*origin, "kind");
    item.noteOriginChannel = stringOrNull(*origin, "channel");
  }
  const auto section = row.find(kSectionKey);
  item.section = section ? parseWorkflowSection(*section) : WorkflowSection::focus;
  return item;
}

WorkflowItem WorkflowItem::fromJson(const Json& row) { return read(json::JsonRef(row)); }

template <json::JsonValue V>
bool WorkflowItem::hasSection(const V& row) {
  return json::has(row, kSectionKey);
}

bool WorkflowItem::hasSection(const Json& row) { return hasSection(json::JsonRef(row)); }

WorkflowItem WorkflowItem::withNotePreview(std::optional<QString> text, std::optional<QString> author,
                                           std::optional<QString> createdAt,
                                           std::optional<QString> originKind,
                                           std::optional<QString> originChannel) const {
  WorkflowItem copy = *this;
  copy.noteText = std::move(text);
  copy.noteAuthor = std::move(author);
  copy.noteCreatedAt = std::move(createdAt);
  copy.noteOriginKind = std::move(originKind);
  copy.noteOriginChannel = std::move(originChannel);
  return copy;
}

WorkflowItem WorkflowItem::withPlacement(std::optional<QString> newGroupId,
                                         std::optional<QString> newGroupTitle,
                                         std::optional<QString> newSprintTitle) const {
  WorkflowItem copy = *this;
  copy.groupId = std::move(newGroupId);
  copy.groupTitle = std::move(newGroupTitle);
  copy.sprintTitle = std::move(newSprintTitle);
  return copy;
}

WorkflowItem WorkflowItem::withLive(std::optional<QString> newStatus, QString newTitle) const {
  WorkflowItem copy = *this;
  copy.status = std::move(newStatus);
  copy.title = std::move(newTitle);
  return copy;
}

std::optional<WorkflowItem> WorkflowItem::withSection(WorkflowSection newSection) const {
  if (newSection == section) return std::nullopt;
  WorkflowItem copy = *this;
  copy.section = newSection;
  return copy;
}

WorkflowRef WorkflowRef::fromJson(const Json& map) {
  const std::optional<QString> type = json::stringIfString(map, "type");
  const std::optional<QString> itemId = json::stringIfString(map, "itemId");
  if (!type || !isWorkflowType(*type) || !itemId || itemId->isEmpty()) {
    throw FormatError(kInvalidWorkflowRef);
  }
  return WorkflowRef{*type, *itemId};
}

Json WorkflowRef::toJson() const {
  Json object = Json::object();
  object["type"] = json::toStd(type);
  object["itemId"] = json::toStd(itemId);
  return object;
}

WorkflowNote WorkflowNote::fromJson(const Json& row) {
  WorkflowNote note;
  note.id = requiredString(row, "id");
  // Required of every note row, though the record does not keep it.
  (void)requiredString(row, "ownerId");
  note.authorUserId = requiredString(row, "authorUserId");
  note.resourceType = requiredString(row, "resourceType");
  note.resourceId = requiredString(row, "resourceId");
  note.content = requiredString(row, "content");
  note.createdAt = stringOrNull(row, "createdAt");
  note.updatedAt = stringOrNull(row, "updatedAt");
  if (const Json* author = objectOrNull(row, "author")) {
    note.authorName = stringOrNull(*author, "name");
    note.authorEmail = stringOrNull(*author, "email");
  }
  if (const Json* origin = objectOrNull(row, "creationOrigin")) {
    if (auto kind = stringOrNull(*origin, "kind")) note.originKind = *kind;
    note.originChannel = stringOrNull(*origin, "channel");
  }
  return note;
}

// The readers over both parsers' values.
DRAVEL_READ_FROM_BOTH(WorkflowItem, WorkflowItem::read);
DRAVEL_READ_FROM_BOTH(WorkflowSection, parseWorkflowSection);
DRAVEL_READ_FROM_BOTH(bool, WorkflowItem::hasSection);

}  // namespace dravel
