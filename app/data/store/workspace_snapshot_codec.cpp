#include "app/data/store/workspace_snapshot_codec.h"

#include <string_view>

#include "app/models/base/errors.h"
#include "app/models/json/json_rows.h"
#include "app/models/json/record_keys.h"
#include "app/models/json/row_fields.h"
#include "app/models/json/shared_texts.h"
#include "app/models/json/simd_json.h"

namespace dravel {

using namespace json;

namespace {

// Keys of the snapshot map itself; row keys live in record_keys.h.
namespace snapshot {
constexpr char version[] = "version";
constexpr char tasks[] = "tasks";
constexpr char groups[] = "groups";
constexpr char sprints[] = "sprints";
constexpr char statuses[] = "statuses";
constexpr char tags[] = "tags";
constexpr char tagsError[] = "tagsError";
constexpr char columns[] = "columns";
constexpr char documents[] = "documents";
constexpr char calendarItems[] = "calendarItems";
constexpr char workflowItems[] = "workflowItems";
constexpr char decks[] = "decks";
constexpr char cards[] = "cards";
constexpr char hiddenDeckIds[] = "hiddenDeckIds";
constexpr char flashcardsHasMore[] = "flashcardsHasMore";
constexpr char calendarTruncated[] = "calendarTruncated";
constexpr char settingsTheme[] = "settingsTheme";
constexpr char settingsConfig[] = "settingsConfig";
constexpr char workflowError[] = "workflowError";
constexpr char columnsError[] = "columnsError";
constexpr char documentsError[] = "documentsError";
constexpr char calendarError[] = "calendarError";
constexpr char flashcardsError[] = "flashcardsError";
constexpr char settingsError[] = "settingsError";
}  // namespace snapshot

// Keys of the workflow row beyond the task keys.
namespace workflow {
constexpr char workflowType[] = "workflowType";
constexpr char groupTitle[] = "groupTitle";
constexpr char sprintTitle[] = "sprintTitle";
constexpr char noteText[] = "noteText";
constexpr char noteAuthor[] = "noteAuthor";
constexpr char noteCreatedAt[] = "noteCreatedAt";
constexpr char section[] = "section";
constexpr char noteCreationOrigin[] = "noteCreationOrigin";
constexpr char kind[] = "kind";
constexpr char channel[] = "channel";
}  // namespace workflow

Json str(const QString& text) { return Json(toStd(text)); }

template <typename T, typename Write>
Json rows(const std::vector<T>& records, Write write) {
  Json list = Json::array();
  list.get_ref<Json::array_t&>().reserve(records.size());
  for (const T& record : records) list.push_back(write(record));
  return list;
}

Json assigneeRows(const std::vector<FocusAssignee>& assignees) {
  return rows(assignees, [](const FocusAssignee& a) { return a.toJson(); });
}

// The task row's keys in their order, each with its value, or none where
// the row leaves the key out; a row and a single field are written alike.
using TaskValue = std::optional<Json> (*)(const TaskItem&);
struct TaskColumn {
  const char* key;
  TaskValue value;
};
const TaskColumn kTaskColumns[] = {
    {keys::id, [](const TaskItem& t) -> std::optional<Json> { return str(t.id); }},
    {keys::userId, [](const TaskItem& t) -> std::optional<Json> { return str(t.userId); }},
    {keys::title, [](const TaskItem& t) -> std::optional<Json> { return str(t.title); }},
    {keys::status, [](const TaskItem& t) -> std::optional<Json> { return str(t.status); }},
    {keys::customStatusId, [](const TaskItem& t) -> std::optional<Json> { return orNull(t.customStatusId); }},
    {keys::groupId, [](const TaskItem& t) -> std::optional<Json> { return orNull(t.groupId); }},
    {keys::sprintId, [](const TaskItem& t) -> std::optional<Json> { return orNull(t.sprintId); }},
    {keys::description, [](const TaskItem& t) -> std::optional<Json> { return orNull(t.description); }},
    {keys::content, [](const TaskItem& t) -> std::optional<Json> { return orNull(t.content); }},
    {keys::urgency, [](const TaskItem& t) -> std::optional<Json> { return orNull(t.urgency); }},
    {keys::dueDate, [](const TaskItem& t) -> std::optional<Json> { return orNull(t.dueDate); }},
    {keys::dueDateKnown, [](const TaskItem& t) -> std::optional<Json> { return Json(t.dueDateKnown); }},
    {keys::dueTime, [](const TaskItem& t) -> std::optional<Json> { return orNull(t.dueTime); }},
    {keys::dueTimeZone, [](const TaskItem& t) -> std::optional<Json> { return orNull(t.dueTimeZone); }},
    {keys::updatedAt, [](const TaskItem& t) -> std::optional<Json> { return orNull(t.updatedAt); }},
    {keys::calendarDurationMinutes,
     [](const TaskItem& t) -> std::optional<Json> { return orNull(t.calendarDurationMinutes); }},
    {keys::recurrence,
     [](const TaskItem& t) -> std::optional<Json> {
       if (!t.recurrenceKnown) return std::nullopt;
       return t.recurrence ? t.recurrence->toJson() : Json();
     }},
    {keys::recurrenceKnown, [](const TaskItem& t) -> std::optional<Json> { return Json(t.recurrenceKnown); }},
    {keys::recurrenceNextAt,
     [](const TaskItem& t) -> std::optional<Json> { return orNull(t.recurrenceNextAt); }},
    {keys::recurrenceHistory,
     [](const TaskItem& t) -> std::optional<Json> {
       return t.recurrenceHistory ? Json(*t.recurrenceHistory) : Json();
     }},
    {keys::timerElapsed, [](const TaskItem& t) -> std::optional<Json> { return orNull(t.timerElapsed); }},
    {keys::subtasks,
     [](const TaskItem& t) -> std::optional<Json> {
       return t.subtasks ? rows(*t.subtasks, [](const Subtask& s) { return s.toJson(); }) : Json();
     }},
    {keys::isBlocked, [](const TaskItem& t) -> std::optional<Json> { return Json(t.isBlocked); }},
    {keys::blockingReason, [](const TaskItem& t) -> std::optional<Json> { return orNull(t.blockingReason); }},
    {keys::assigneeUserIds,
     [](const TaskItem& t) -> std::optional<Json> { return stringList(t.assigneeUserIds); }},
    {keys::assignees, [](const TaskItem& t) -> std::optional<Json> { return assigneeRows(t.assignees); }},
    {keys::tagIds, [](const TaskItem& t) -> std::optional<Json> { return stringList(t.tagIds); }},
    {keys::tagIdsKnown, [](const TaskItem& t) -> std::optional<Json> { return Json(t.tagIdsKnown); }},
    {keys::stateCapabilities,
     [](const TaskItem& t) -> std::optional<Json> {
       Json capabilities = Json::object();
       capabilities[keys::enabled] = t.stateCapabilitiesEnabled;
       capabilities[keys::allowed] = orNull(t.stateCapabilitiesAllowed);
       return capabilities;
     }},
    {keys::sharedWithMe, [](const TaskItem& t) -> std::optional<Json> { return Json(t.sharedWithMe); }},
    {keys::sharedVia, [](const TaskItem& t) -> std::optional<Json> { return orNull(t.sharedVia); }},
    {keys::lifecycleCapabilities,
     [](const TaskItem& t) -> std::optional<Json> {
       if (!t.lifecycleCapabilities) return std::nullopt;
       return *t.lifecycleCapabilities;
     }},
};

Json taskRow(const TaskItem& task) {
  Json row = Json::object();
  auto& members = row.get_ref<Json::object_t&>();
  members.reserve(std::size(kTaskColumns));
  // The keys are distinct: appended without the map's lookup of each.
  for (const TaskColumn& column : kTaskColumns)
    if (std::optional<Json> value = column.value(task))
      members.Json::object_t::Container::emplace_back(column.key, std::move(*value));
  return row;
}

Json sprintRow(const Sprint& sprint) {
  Json row = Json::object();
  row[keys::id] = str(sprint.id);
  row[keys::groupId] = str(sprint.groupId);
  row[keys::sharedWithMe] = sprint.sharedWithMe;
  row[keys::sharedVia] = orNull(sprint.sharedVia);
  row[keys::userId] = orNull(sprint.userId);
  row[keys::updatedAt] = orNull(sprint.updatedAt);
  row[keys::name] = str(sprint.name);
  row[keys::urgency] = orNull(sprint.urgency);
  row[keys::status] = orNull(sprint.status);
  row[keys::customStatusId] = orNull(sprint.customStatusId);
  row[keys::completedAt] = orNull(sprint.completedAt);
  row[keys::icon] = orNull(sprint.icon);
  row[keys::order] = orNull(sprint.order);
  return row;
}

Json statusRow(const CustomStatus& status) {
  Json row = Json::object();
  row[keys::id] = str(status.id);
  row[keys::userId] = str(status.userId);
  row[keys::name] = str(status.name);
  row[keys::category] = str(status.category);
  row[keys::isDefault] = status.isDefault;
  row[keys::color] = orNull(status.color);
  row[keys::icon] = orNull(status.icon);
  row[keys::order] = status.order;
  return row;
}

Json columnRow(const CanvasColumn& column) {
  Json row = Json::object();
  row[keys::id] = str(column.id);
  row[keys::index] = column.index;
  row[keys::title] = str(column.title);
  row[keys::description] = orNull(column.description);
  return row;
}

Json documentRow(const TaskDocument& document) {
  Json row = Json::object();
  row[keys::id] = str(document.id);
  row[keys::userId] = str(document.userId);
  row[keys::title] = str(document.title);
  row[keys::content] = str(document.content);
  row[keys::contentRevision] = document.contentRevision;
  row[keys::updatedAt] = orNull(document.updatedAt);
  row[keys::createdAt] = orNull(document.createdAt);
  row[keys::status] = orNull(document.status);
  row[keys::urgency] = orNull(document.urgency);
  if (document.linkedGroupIdsKnown) row[keys::linkedGroupIds] = stringList(document.linkedGroupIds);
  row[keys::linkedTaskIds] = orNull(document.linkedTaskIds);
  row[keys::tagIds] = orNull(document.tagIds);
  row[keys::customStatusId] = orNull(document.customStatusId);
  row[keys::isFavorite] = orNull(document.isFavorite);
  row[keys::skipWorkflowCheck] = orNull(document.skipWorkflowCheck);
  row[keys::isBlocked] = orNull(document.isBlocked);
  row[keys::blockingReason] = orNull(document.blockingReason);
  return row;
}

// The embedded status without its order, which a calendar row never carries.
Json embeddedStatusRow(const CustomStatus& status) {
  Json row = Json::object();
  row[keys::id] = str(status.id);
  row[keys::userId] = str(status.userId);
  row[keys::name] = str(status.name);
  row[keys::category] = str(status.category);
  row[keys::color] = orNull(status.color);
  row[keys::icon] = orNull(status.icon);
  row[keys::isDefault] = status.isDefault;
  return row;
}

Json calendarRow(const CalendarItem& item) {
  Json row = Json::object();
  row[keys::id] = str(item.id);
  row[keys::userId] = str(item.userId);
  row[keys::title] = str(item.title);
  row[keys::status] = str(item.status);
  row[keys::dueDate] = orNull(item.dueDate);
  row[keys::dueTime] = orNull(item.dueTime);
  row[keys::dueTimeZone] = orNull(item.dueTimeZone);
  row[keys::updatedAt] = orNull(item.updatedAt);
  row[keys::calendarDurationMinutes] = orNull(item.calendarDurationMinutes);
  row[keys::groupId] = orNull(item.groupId);
  row[keys::sprintId] = orNull(item.sprintId);
  putIf(row, keys::customStatusId, item.customStatusId);
  if (item.customStatus) row[keys::customStatus] = embeddedStatusRow(*item.customStatus);
  row[keys::assigneeUserIds] = stringList(item.assigneeUserIds);
  row[keys::assignees] = assigneeRows(item.assignees);
  row[keys::tagIds] = stringList(item.tagIds);
  row[keys::canEdit] = item.canEdit;
  return row;
}

Json workflowRow(const WorkflowItem& item) {
  Json row = Json::object();
  row[workflow::workflowType] = str(item.workflowType);
  row[keys::id] = str(item.id);
  row[keys::title] = str(item.title);
  row[keys::groupId] = orNull(item.groupId);
  row[workflow::groupTitle] = orNull(item.groupTitle);
  row[workflow::sprintTitle] = orNull(item.sprintTitle);
  row[keys::status] = orNull(item.status);
  row[workflow::noteText] = orNull(item.noteText);
  row[workflow::noteAuthor] = orNull(item.noteAuthor);
  row[workflow::noteCreatedAt] = orNull(item.noteCreatedAt);
  row[workflow::section] = str(workflowSectionName(item.section));
  if (item.noteOriginKind) {
    Json origin = Json::object();
    origin[workflow::kind] = str(*item.noteOriginKind);
    putIf(origin, workflow::channel, item.noteOriginChannel);
    row[workflow::noteCreationOrigin] = std::move(origin);
  }
  return row;
}

Json deckRow(const FlashcardDeck& deck) {
  Json row = Json::object();
  row[keys::id] = str(deck.id);
  row[keys::groupId] = str(deck.groupId);
  row[keys::title] = str(deck.title);
  row[keys::description] = orNull(deck.description);
  row[keys::revision] = orNull(deck.revision);
  row[keys::collaborative] = orNull(deck.collaborative);
  return row;
}

Json cardRow(const FlashcardItem& card) {
  Json row = Json::object();
  row[keys::id] = str(card.id);
  row[keys::groupId] = str(card.groupId);
  row[keys::deckId] = str(card.deckId);
  row[keys::front] = str(card.front);
  row[keys::back] = str(card.back);
  row[keys::hint] = orNull(card.hint);
  row[keys::dueAt] = orNull(card.dueAt);
  row[keys::due] = card.due;
  row[keys::revision] = orNull(card.revision);
  row[keys::position] = orNull(card.position);
  return row;
}

template <JsonValue V>
V requiredList(const V& map, std::string_view key) {
  const auto value = map.find(key);
  if (!value || !value->isArray()) failField(key, "list");
  return *value;
}

template <typename T, JsonValue V, typename Read>
std::vector<T> readRows(const V& list, std::string_view key, Read read) {
  if constexpr (std::is_same_v<V, SimdRef>) {
    // A long list of the fast parser's document is read in parts at once.
    if (const std::size_t parts = dravel::detail::partsFor(list.size()); parts > 1) {
      std::vector<simdjson::dom::element> objects;
      objects.reserve(list.size());
      bool onlyObjects = true;
      for (const SimdRef element : list.elements()) {
        if (!element.isObject()) {
          onlyObjects = false;
          break;
        }
        objects.push_back(element.element());
      }
      std::vector<T> records;
      // The rows before a row that is not an object are read first, as in order.
      if (std::exception_ptr failure = dravel::detail::readInParts(objects, parts, records, read))
        std::rethrow_exception(failure);
      if (!onlyObjects) failField(key, "list of objects");
      return records;
    }
  }
  std::vector<T> records;
  records.reserve(list.size());
  for (const V element : list.elements()) {
    if (!element.isObject()) failField(key, "list of objects");
    records.push_back(read(element));
  }
  return records;
}

template <typename T, JsonValue V>
std::vector<T> readList(const V& map, std::string_view key) {
  return readRows<T>(requiredList(map, key), key, [](const V& row) { return T::read(row); });
}

// Rows written before the known flags existed lack them; they then read false.
template <JsonValue V>
TaskItem readTaskRow(const V& row) {
  TaskItem task = TaskItem::read(row);
  if (!has(row, keys::tagIdsKnown)) task.tagIdsKnown = false;
  if (!has(row, keys::dueDateKnown)) task.dueDateKnown = false;
  if (!has(row, keys::recurrenceKnown)) task.recurrenceKnown = false;
  return task;
}

template <JsonValue V>
void checkVersion(const V& map) {
  const auto version = map.find(snapshot::version);
  if (!version || !version->isNumber() || version->number() != kSnapshotVersion) {
    throw StoreError(QString::fromUtf8(kInvalidSnapshotVersion));
  }
}

template <JsonValue V>
Workspace decode(const V& map) {
  checkVersion(map);
  const SharedTexts shared;
  Workspace workspace;
  workspace.tasks = readRows<TaskItem>(requiredList(map, snapshot::tasks), snapshot::tasks,
                                       [](const V& row) { return readTaskRow(row); });
  workspace.groups = readList<TaskGroup>(map, snapshot::groups);
  workspace.sprints = readList<Sprint>(map, snapshot::sprints);
  workspace.statuses = readList<CustomStatus>(map, snapshot::statuses);
  if (const auto tags = map.find(snapshot::tags); tags && tags->isArray()) {
    workspace.tags =
        readRows<FocusTag>(*tags, snapshot::tags, [](const V& row) { return FocusTag::read(row); });
  }
  workspace.tagsError = stringOrNull(map, snapshot::tagsError);
  workspace.columns = readList<CanvasColumn>(map, snapshot::columns);
  workspace.documents = readList<TaskDocument>(map, snapshot::documents);
  workspace.calendarItems = readList<CalendarItem>(map, snapshot::calendarItems);
  workspace.workflowItems = readList<WorkflowItem>(map, snapshot::workflowItems);
  workspace.decks = readList<FlashcardDeck>(map, snapshot::decks);
  workspace.cards = readList<FlashcardItem>(map, snapshot::cards);
  for (const QString& id : stringItems(requiredList(map, snapshot::hiddenDeckIds))) {
    workspace.hiddenDeckIds.insert(id);
  }
  workspace.flashcardsHasMore = onlyTrue(map, snapshot::flashcardsHasMore);
  workspace.calendarTruncated = onlyTrue(map, snapshot::calendarTruncated);
  workspace.settingsTheme = stringOrNull(map, snapshot::settingsTheme);
  workspace.settingsConfig = objectIfObject(map, snapshot::settingsConfig);
  workspace.workflowError = stringOrNull(map, snapshot::workflowError);
  workspace.columnsError = stringOrNull(map, snapshot::columnsError);
  workspace.documentsError = stringOrNull(map, snapshot::documentsError);
  workspace.calendarError = stringOrNull(map, snapshot::calendarError);
  workspace.flashcardsError = stringOrNull(map, snapshot::flashcardsError);
  workspace.settingsError = stringOrNull(map, snapshot::settingsError);
  return workspace;
}

}  // namespace

Json encodeTaskRow(const TaskItem& task) { return taskRow(task); }

std::optional<Json> encodeTaskField(const TaskItem& task, std::string_view key) {
  for (const TaskColumn& column : kTaskColumns)
    if (key == column.key) return column.value(task);
  return std::nullopt;
}

Json encodeDocumentRow(const TaskDocument& document) { return documentRow(document); }

Json encodeWorkspace(const Workspace& workspace) {
  Json map = Json::object();
  map[snapshot::version] = kSnapshotVersion;
  map[snapshot::tasks] = rows(workspace.tasks, taskRow);
  map[snapshot::groups] = rows(workspace.groups, [](const TaskGroup& g) { return g.toJson(); });
  map[snapshot::sprints] = rows(workspace.sprints, sprintRow);
  map[snapshot::statuses] = rows(workspace.statuses, statusRow);
  map[snapshot::tags] = rows(workspace.tags, [](const FocusTag& t) { return t.toJson(); });
  map[snapshot::tagsError] = orNull(workspace.tagsError);
  map[snapshot::columns] = rows(workspace.columns, columnRow);
  map[snapshot::documents] = rows(workspace.documents, documentRow);
  map[snapshot::calendarItems] = rows(workspace.calendarItems, calendarRow);
  map[snapshot::workflowItems] = rows(workspace.workflowItems, workflowRow);
  map[snapshot::decks] = rows(workspace.decks, deckRow);
  map[snapshot::cards] = rows(workspace.cards, cardRow);
  Json hidden = Json::array();
  for (const QString& id : workspace.hiddenDeckIds) hidden.push_back(toStd(id));
  map[snapshot::hiddenDeckIds] = std::move(hidden);
  map[snapshot::flashcardsHasMore] = workspace.flashcardsHasMore;
  map[snapshot::calendarTruncated] = workspace.calendarTruncated;
  map[snapshot::settingsTheme] = orNull(workspace.settingsTheme);
  map[snapshot::settingsConfig] = orNull(workspace.settingsConfig);
  map[snapshot::workflowError] = orNull(workspace.workflowError);
  map[snapshot::columnsError] = orNull(workspace.columnsError);
  map[snapshot::documentsError] = orNull(workspace.documentsError);
  map[snapshot::calendarError] = orNull(workspace.calendarError);
  map[snapshot::flashcardsError] = orNull(workspace.flashcardsError);
  map[snapshot::settingsError] = orNull(workspace.settingsError);
  return map;
}

Workspace decodeWorkspace(const Json& map) { return decode(JsonRef(map)); }

Workspace decodeWorkspace(const json::JsonRef& map) { return decode(map); }

Workspace decodeWorkspace(const json::SimdRef& map) { return decode(map); }

}  // namespace dravel
