#include "app/data/write_drafts.h"

#include <QSet>
#include <algorithm>

#include "app/data/http_status.h"
#include "app/models/base/errors.h"

namespace dravel {

namespace {

using namespace http_status;

constexpr qsizetype kMaxAssignees = 100;
constexpr std::int64_t kMinSuggestionLimit = 1;
constexpr std::int64_t kMaxSuggestionLimit = 20;

constexpr char kAssigneeUserIds[] = "assigneeUserIds";
constexpr char kTagIds[] = "tagIds";
constexpr char kRecurrence[] = "recurrence";
constexpr char kDueDate[] = "dueDate";
constexpr char kSubtasks[] = "subtasks";
constexpr char kCustomStatusId[] = "customStatusId";
constexpr char kExpectedFields[] = "expectedFields";

[[noreturn]] void refuse(const char* message, int status = kBadRequest) {
  throw DravelException(QString::fromUtf8(message), status);
}

Json orNull(const std::optional<QString>& value) { return value ? Json(json::toStd(*value)) : Json(); }

template <typename T>
void putIfPresent(Json& out, const char* key, const std::optional<T>& value) {
  if (value) out[key] = *value;
}

void putListIf(Json& out, const char* key, const std::optional<QStringList>& value) {
  if (value) out[key] = json::stringList(*value);
}

// The task as the client knows it, in the keys a patch may name.
Json patchBase(const TaskItem& task) {
  Json base = Json::object();
  base["title"] = json::toStd(task.title);
  base["description"] = orNull(task.description);
  base["urgency"] = orNull(task.urgency);
  if (task.dueDateKnown) base[kDueDate] = orNull(task.dueDate);
  if (task.recurrenceKnown) base[kRecurrence] = task.recurrence ? task.recurrence->toJson() : Json();
  base["timerElapsed"] = task.timerElapsed.value_or(Json());
  base["groupId"] = orNull(task.groupId);
  base["sprintId"] = orNull(task.sprintId);
  base["isBlocked"] = task.isBlocked;
  base["blockingReason"] = orNull(task.blockingReason);
  base[kAssigneeUserIds] = json::stringList(task.assigneeUserIds);
  if (task.tagIdsKnown) base[kTagIds] = json::stringList(task.tagIds);
  if (task.subtasks) {
    Json subtasks = Json::array();
    for (const Subtask& subtask : *task.subtasks) subtasks.push_back(subtask.toJson());
    base[kSubtasks] = std::move(subtasks);
  } else {
    base[kSubtasks] = Json();
  }
  return base;
}

bool validIdList(const Json& value, std::optional<qsizetype> maxEntries) {
  if (!value.is_array()) return false;
  if (maxEntries && static_cast<qsizetype>(value.size()) > *maxEntries) return false;
  QSet<QString> seen;
  for (const Json& entry : value) {
    if (!entry.is_string() || entry.get_ref<const std::string&>().empty()) return false;
    const QString id = json::toQString(entry.get_ref<const std::string&>());
    if (seen.contains(id)) return false;
    seen.insert(id);
  }
  return true;
}

void checkEntry(const TaskItem& task, const std::string& key, const Json& value) {
  if (key == kAssigneeUserIds) {
    if (!validIdList(value, kMaxAssignees)) refuse("Responsables inválidos.");
  } else if (key == kTagIds) {
    if (!validIdList(value, std::nullopt)) refuse("Etiquetas inválidas.");
  } else if (key == kRecurrence) {
    if (!value.is_null() && !RecurrenceRule::parse(value)) refuse("Repetición inválida.");
  } else if (key == kDueDate) {
    if (!value.is_string()) refuse("Selecciona una fecha válida.");
  } else if (key == kSubtasks) {
    const bool loaded =
        task.subtasks && std::all_of(task.subtasks->begin(), task.subtasks->end(),
                                     [](const Subtask& s) { return s.parentTaskId.has_value(); });
    if (!loaded) refuse("Recarga las subtareas antes de editarlas.", kConflict);
  }
}

std::optional<QString> textField(const Json& map, const char* key) {
  const Json* value = json::find(map, key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_string()) throw FormatError(std::string(key) + ": text");
  return json::toQString(value->get_ref<const std::string&>());
}

std::optional<bool> boolField(const Json& map, const char* key) {
  const Json* value = json::find(map, key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_boolean()) throw FormatError(std::string(key) + ": bool");
  return value->get<bool>();
}

std::optional<QStringList> listField(const Json& map, const char* key) {
  const Json* value = json::find(map, key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_array()) throw FormatError(std::string(key) + ": list of texts");
  QStringList items;
  for (const Json& entry : *value) {
    if (!entry.is_string()) throw FormatError(std::string(key) + ": list of texts");
    items.append(json::toQString(entry.get_ref<const std::string&>()));
  }
  return items;
}

QString percentEncode(const QString& text, const QByteArray& alsoKept) {
  return QString::fromLatin1(text.toUtf8().toPercentEncoding(alsoKept));
}

}  // namespace

Json TaskDraft::toJson() const {
  Json out = Json::object();
  out["title"] = json::toStd(title);
  out["description"] = json::toStd(description);
  out["urgency"] = json::toStd(urgency);
  out["status"] = json::toStd(status);
  json::putIf(out, kCustomStatusId, customStatusId);
  json::putIf(out, kDueDate, dueDate);
  json::putIf(out, "groupId", groupId);
  json::putIf(out, "sprintId", sprintId);
  if (!assigneeUserIds.isEmpty()) out[kAssigneeUserIds] = json::stringList(assigneeUserIds);
  return out;
}

Json GroupDraft::toJson() const {
  Json out = Json::object();
  out["title"] = json::toStd(title);
  out["columnIndex"] = columnIndex;
  putIfPresent(out, "positionInColumn", positionInColumn);
  json::putIf(out, "description", description);
  json::putIf(out, "color", color);
  return out;
}

Json GroupPatch::toJson() const {
  Json out = Json::object();
  json::putIf(out, "title", title);
  json::putIf(out, "description", description);
  json::putIf(out, "color", color);
  putIfPresent(out, "focusSubcategoriesEnabled", focusSubcategoriesEnabled);
  return out;
}

Json SprintDraft::toJson(const std::optional<QString>& id) const {
  Json out = Json::object();
  out["id"] = orNull(id);
  out["groupId"] = orNull(groupId);
  out["name"] = json::toStd(name);
  return out;
}

Json SprintPatch::toJson() const {
  Json out = Json::object();
  json::putIf(out, "name", name);
  json::putIf(out, "icon", icon);
  return out;
}

Json DocumentDraft::toJson() const {
  Json out = Json::object();
  out["title"] = json::toStd(title);
  out["linkedGroupIds"] = json::stringList(linkedGroupIds);
  out["linkedTaskIds"] = json::stringList(linkedTaskIds);
  out[kTagIds] = json::stringList(tagIds);
  out["status"] = json::toStd(status);
  json::putIf(out, kCustomStatusId, customStatusId);
  out["urgency"] = json::toStd(urgency);
  putIfPresent(out, "isFavorite", isFavorite);
  return out;
}

Json DocumentPatch::toJson() const {
  Json out = Json::object();
  if (clearCustomStatus) out[kCustomStatusId] = Json();
  json::putIf(out, "title", title);
  putListIf(out, "linkedGroupIds", linkedGroupIds);
  putListIf(out, "linkedTaskIds", linkedTaskIds);
  putListIf(out, kTagIds, tagIds);
  json::putIf(out, "status", status);
  if (!clearCustomStatus) json::putIf(out, kCustomStatusId, customStatusId);
  json::putIf(out, "urgency", urgency);
  putIfPresent(out, "isFavorite", isFavorite);
  putIfPresent(out, "skipWorkflowCheck", skipWorkflowCheck);
  putIfPresent(out, "isBlocked", isBlocked);
  json::putIf(out, "blockingReason", blockingReason);
  return out;
}

DocumentPatch DocumentPatch::fromJson(const Json& map) {
  DocumentPatch patch;
  const Json* custom = json::find(map, kCustomStatusId);
  patch.clearCustomStatus = custom != nullptr && custom->is_null();
  patch.title = textField(map, "title");
  patch.status = textField(map, "status");
  patch.customStatusId = textField(map, kCustomStatusId);
  patch.urgency = textField(map, "urgency");
  patch.linkedGroupIds = listField(map, "linkedGroupIds");
  patch.linkedTaskIds = listField(map, "linkedTaskIds");
  patch.tagIds = listField(map, kTagIds);
  patch.isFavorite = boolField(map, "isFavorite");
  patch.skipWorkflowCheck = boolField(map, "skipWorkflowCheck");
  patch.isBlocked = boolField(map, "isBlocked");
  patch.blockingReason = textField(map, "blockingReason");
  return patch;
}

void validateTaskDraft(const TaskDraft& draft) {
  if (draft.title.trimmed().isEmpty()) refuse("La tarea necesita un título.");
  const QString& status = draft.status;
  if (status != QLatin1String(kStatusPending) && status != QLatin1String(kStatusInProgress) &&
      status != QLatin1String(kStatusCompleted)) {
    refuse("Estado de tarea inválido.");
  }
}

Json taskPatchBody(const TaskItem& task, const TaskPatch& patch) {
  const Json base = patchBase(task);
  const Json& fields = patch.fields;
  if (!fields.is_object() || fields.empty()) refuse("Campos de tarea inválidos.");
  for (const auto& [key, value] : fields.items()) {
    if (!base.contains(key)) refuse("Campos de tarea inválidos.");
  }
  for (const auto& [key, value] : fields.items()) checkEntry(task, key, value);

  Json body = fields;
  Json expected = Json::object();
  for (const auto& [key, value] : fields.items()) expected[key] = base.at(key);
  body[kExpectedFields] = std::move(expected);
  return body;
}

QString encodeQueryComponent(const QString& text) {
  QString encoded = percentEncode(text, QByteArray());
  return encoded.replace(QLatin1String("%20"), QLatin1String("+"));
}

QString encodePathComponent(const QString& text) { return percentEncode(text, "!*'()"); }

QString contactSuggestionsPath(const QString& query, std::int64_t limit) {
  const std::int64_t clamped = std::clamp(limit, kMinSuggestionLimit, kMaxSuggestionLimit);
  return QStringLiteral("/api/contacts/suggestions?q=") + encodeQueryComponent(query) +
         QStringLiteral("&limit=") + QString::number(clamped);
}

}  // namespace dravel
