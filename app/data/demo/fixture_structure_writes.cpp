// The demo repository's structure writes: groups, sprints, documents, canvas
// columns and the arrangement of group cards, in the server's request form.
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <stdexcept>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/data/http_status.h"
#include "app/models/json/record_keys.h"

namespace dravel {

namespace {

using namespace http_status;

constexpr char kColumnUnavailable[] = "Columna no disponible.";
constexpr char kGroupUnavailable[] = "Grupo no disponible.";
constexpr char kInvalidColumn[] = "Columna inválida";
constexpr char kSprintWithoutId[] = "Sprint sin identificador";
constexpr char kSprintWithoutGroup[] = "Sprint sin grupo";

constexpr char kReorderColumnsPath[] = "/api/groups/reorder-columns";
constexpr char kColumnsSegment[] = "columns";
constexpr char kGroupsKind[] = "groups";
constexpr char kSprintsKind[] = "sprints";
constexpr char kDocumentsKind[] = "documents";
constexpr char kReorderPiece[] = "reorder";
constexpr char kMoveToParameter[] = "moveTo";
constexpr char kGroupsKey[] = "groups";
constexpr char kColumnIdPrefix[] = "column-";
constexpr char kEntityIdPrefix[] = "demo-";

constexpr char kDelete[] = "DELETE";
constexpr char kPost[] = "POST";

// Pieces of the path text at "/": piece 0 is the empty text before the first "/".
constexpr qsizetype kKindPiece = 2;
constexpr qsizetype kEntityPiece = 3;
constexpr qsizetype kReorderPieceIndex = 4;
constexpr qsizetype kReorderPieceCount = 5;
constexpr qsizetype kColumnSegmentCount = 3;

std::optional<QString> textOf(const Json& body, const char* key) { return json::stringIfString(body, key); }

// The body's value unless it is absent or null, else the fallback.
std::optional<QString> textOr(const Json& body, const char* key, const std::optional<QString>& fallback) {
  if (auto value = textOf(body, key)) return value;
  return fallback;
}

std::optional<bool> boolOr(const Json& body, const char* key, const std::optional<bool>& fallback) {
  const Json* value = json::find(body, key);
  if (value && value->is_boolean()) return value->get<bool>();
  return fallback;
}

std::optional<std::int64_t> integerOr(const Json& body, const char* key,
                                      const std::optional<std::int64_t>& fallback) {
  const Json* value = json::find(body, key);
  if (value) {
    if (auto number = json::truncatedInteger(*value)) return number;
  }
  return fallback;
}

std::optional<QStringList> listOr(const Json& body, const char* key,
                                  const std::optional<QStringList>& fallback) {
  const Json* value = json::find(body, key);
  if (value && !value->is_null()) return json::stringItems(*value);
  return fallback;
}

std::int64_t columnNumber(const QString& text) {
  bool ok = false;
  const std::int64_t number = text.toLongLong(&ok);
  if (!ok) throw std::invalid_argument(kInvalidColumn);
  return number;
}

template <typename Record>
const Record* firstWithId(const std::vector<Record>& records, const QString& id) {
  auto it = std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.id == id; });
  return it == records.end() ? nullptr : &*it;
}

// Removes every record of the id and appends the new one: a rewrite moves to the end.
template <typename Record>
void replaceAtEnd(std::vector<Record>& records, Record record) {
  std::erase_if(records, [&](const Record& r) { return r.id == record.id; });
  records.push_back(std::move(record));
}

template <typename Record>
void removeAll(std::vector<Record>& records, const QString& id) {
  std::erase_if(records, [&](const Record& r) { return r.id == id; });
}

}  // namespace

QCoro::Task<> FixtureDravelRepository::mutateStructure(QString method, QString path, Json body) {
  requireSignedIn();
  const QUrl url(path);
  const QString uriPath = url.path(QUrl::FullyDecoded);
  QStringList segments = uriPath.split(QLatin1Char('/'));
  if (!segments.isEmpty() && segments.front().isEmpty()) segments.removeFirst();
  const QStringList pieces = path.split(QLatin1Char('/'));
  const bool isDelete = method == QLatin1String(kDelete);

  if (uriPath == QLatin1String(kReorderColumnsPath)) {
    placeGroupCards(body);
    co_return;
  }
  if (segments.size() == kColumnSegmentCount && segments[1] == QLatin1String(kColumnsSegment)) {
    if (isDelete) {
      deleteColumn(segments[2], QUrlQuery(url).queryItemValue(kMoveToParameter, QUrl::FullyDecoded));
    } else {
      upsertColumn(segments[2], body);
    }
    co_return;
  }
  const QString kind = pieces.size() > kKindPiece ? pieces[kKindPiece] : QString();
  if (pieces.size() == kReorderPieceCount && kind == QLatin1String(kGroupsKind) &&
      pieces[kReorderPieceIndex] == QLatin1String(kReorderPiece)) {
    reorderGroupTasks(pieces[kEntityPiece], body);
    co_return;
  }

  // Worked out before the kind is looked at, so a refused write still uses up a number.
  QString id;
  if (pieces.size() > kEntityPiece) {
    id = pieces[kEntityPiece];
  } else {
    id = QLatin1String(kEntityIdPrefix) + kind + QLatin1Char('-') +
         QString::number(_state.nextStructureNumber++);
  }

  if (kind == QLatin1String(kGroupsKind)) {
    if (isDelete) {
      removeAll(_state.groups, id);
    } else {
      upsertGroup(id, body);
    }
  } else if (kind == QLatin1String(kSprintsKind)) {
    if (isDelete) {
      removeAll(_state.sprints, id);
    } else {
      if (method == QLatin1String(kPost)) {
        auto clientId = textOf(body, keys::id);
        if (!clientId) throw DravelException(QString::fromUtf8(kSprintWithoutId), 400);
        id = *clientId;
      }
      upsertSprint(id, body);
    }
  } else if (kind == QLatin1String(kDocumentsKind)) {
    if (isDelete) {
      removeAll(_state.documents, id);
    } else {
      upsertDocument(id, body);
    }
  } else {
    throw std::invalid_argument(kFixtureUnsupportedEntity);
  }
  co_return;
}

void FixtureDravelRepository::placeGroupCards(const Json& body) {
  const Json* placements = json::find(body, kGroupsKey);
  if (!placements || !placements->is_array()) return;
  for (const Json& placement : *placements) {
    auto id = json::stringIfString(placement, keys::id);
    if (!id) continue;
    auto it = std::find_if(_state.groups.begin(), _state.groups.end(),
                           [&](const TaskGroup& g) { return g.id == *id; });
    if (it == _state.groups.end()) continue;
    *it = it->copyWith(integerOr(placement, keys::columnIndex, std::nullopt),
                       integerOr(placement, keys::positionInColumn, std::nullopt));
  }
}

void FixtureDravelRepository::deleteColumn(const QString& segment, const QString& moveTo) {
  const std::int64_t n = columnNumber(segment);
  const bool exists = std::any_of(_state.columns.begin(), _state.columns.end(),
                                  [&](const CanvasColumn& c) { return c.index == n; });
  if (!exists) throw DravelException(QString::fromUtf8(kColumnUnavailable), kNotFound);
  const std::int64_t target = moveTo.isEmpty() ? 0 : columnNumber(moveTo);
  std::erase_if(_state.columns, [&](const CanvasColumn& c) { return c.index == n; });
  // Positions are kept as they were, whoever owns the group.
  for (TaskGroup& group : _state.groups) {
    if (group.columnIndex.value_or(0) == n) group = group.copyWith(target);
  }
}

void FixtureDravelRepository::upsertColumn(const QString& segment, const Json& body) {
  const std::int64_t n = columnNumber(segment);
  auto existing = std::find_if(_state.columns.begin(), _state.columns.end(),
                               [&](const CanvasColumn& c) { return c.index == n; });
  const bool found = existing != _state.columns.end();
  CanvasColumn column;
  column.id = found ? existing->id : QLatin1String(kColumnIdPrefix) + QString::number(n);
  column.index = n;
  column.title =
      textOr(body, keys::title, found ? std::optional(existing->title) : std::nullopt).value_or(QString());
  if (json::has(body, keys::description)) {
    column.description = textOf(body, keys::description);
  } else if (found) {
    column.description = existing->description;
  }
  if (found) {
    *existing = column;
  } else {
    _state.columns.push_back(column);
  }
}

void FixtureDravelRepository::reorderGroupTasks(const QString& groupId, const Json& body) {
  auto it = std::find_if(_state.groups.begin(), _state.groups.end(),
                         [&](const TaskGroup& g) { return g.id == groupId; });
  if (it == _state.groups.end()) throw DravelException(QString::fromUtf8(kGroupUnavailable), kNotFound);
  *it = it->copyWith(std::nullopt, std::nullopt, json::stringItems(body, keys::taskIds));
}

void FixtureDravelRepository::upsertGroup(const QString& id, const Json& body) {
  const TaskGroup* existing = firstWithId(_state.groups, id);
  const TaskGroup old = existing ? *existing : TaskGroup{};
  TaskGroup group;
  group.id = id;
  group.userId = existing ? old.userId : QString::fromLatin1(fixture::kDemoUserId);
  group.title =
      textOr(body, keys::title, existing ? std::optional(old.title) : std::nullopt).value_or(QString());
  group.description = textOr(body, keys::description, old.description);
  group.color = textOr(body, keys::color, old.color);
  group.urgency = textOr(body, keys::urgency, old.urgency);
  group.completedAt = textOr(body, keys::completedAt, old.completedAt);
  group.archiveStatus = textOr(body, keys::archiveStatus, old.archiveStatus);
  group.focusSubcategoriesEnabled =
      boolOr(body, keys::focusSubcategoriesEnabled, old.focusSubcategoriesEnabled);
  group.status = textOr(body, keys::status, old.status).value_or(QString::fromLatin1(kStatusPending));
  group.customStatusId = old.customStatusId;
  group.completed = boolOr(body, keys::completed, old.completed).value_or(false);
  group.archived = boolOr(body, keys::archived, old.archived).value_or(false);
  if (textOf(body, keys::dueDate) == QString()) {
    group.dueDate = std::nullopt;
  } else {
    group.dueDate = textOr(body, keys::dueDate, old.dueDate);
  }
  group.columnIndex = integerOr(body, keys::columnIndex, old.columnIndex);
  group.positionInColumn = integerOr(body, keys::positionInColumn, old.positionInColumn);
  group.updatedAt = now();
  group.sharedWithMe = existing ? old.sharedWithMe : false;
  group.owner = old.owner;
  group.sharedVia = old.sharedVia;
  group.taskIds = old.taskIds;
  replaceAtEnd(_state.groups, std::move(group));
}

void FixtureDravelRepository::upsertSprint(const QString& id, const Json& body) {
  const Sprint* existing = firstWithId(_state.sprints, id);
  const Sprint old = existing ? *existing : Sprint{};
  auto groupId = textOr(body, keys::groupId, existing ? std::optional(old.groupId) : std::nullopt);
  if (!groupId) throw DravelException(QString::fromUtf8(kSprintWithoutGroup), 400);
  Sprint sprint;
  sprint.id = id;
  sprint.groupId = *groupId;
  sprint.name =
      textOr(body, keys::name, existing ? std::optional(old.name) : std::nullopt).value_or(QString());
  sprint.icon = textOr(body, keys::icon, old.icon);
  sprint.order = integerOr(body, keys::order, old.order);
  sprint.userId = QString::fromLatin1(fixture::kDemoUserId);
  sprint.urgency = old.urgency;
  sprint.customStatusId = old.customStatusId;
  sprint.completedAt = old.completedAt;
  sprint.status = old.status.value_or(QString::fromLatin1(kStatusPending));
  sprint.sharedWithMe = false;
  replaceAtEnd(_state.sprints, std::move(sprint));
}

void FixtureDravelRepository::upsertDocument(const QString& id, const Json& body) {
  const TaskDocument* existing = firstWithId(_state.documents, id);
  const TaskDocument old = existing ? *existing : TaskDocument{};
  TaskDocument document;
  document.id = id;
  document.userId = QString::fromLatin1(fixture::kDemoUserId);
  document.title =
      textOr(body, keys::title, existing ? std::optional(old.title) : std::nullopt).value_or(QString());
  document.content = old.content;
  document.contentRevision = old.contentRevision;
  document.status = textOr(body, keys::status, old.status);
  document.urgency = textOr(body, keys::urgency, old.urgency);
  document.skipWorkflowCheck = boolOr(body, keys::skipWorkflowCheck, old.skipWorkflowCheck);
  document.isBlocked = boolOr(body, keys::isBlocked, old.isBlocked);
  document.blockingReason = textOr(body, keys::blockingReason, old.blockingReason);
  document.isFavorite = boolOr(body, keys::isFavorite, old.isFavorite).value_or(false);
  document.customStatusId =
      json::has(body, keys::customStatusId) ? textOf(body, keys::customStatusId) : old.customStatusId;
  document.tagIds = listOr(body, keys::tagIds, old.tagIds).value_or(QStringList{});
  document.linkedTaskIds = listOr(body, keys::linkedTaskIds, old.linkedTaskIds).value_or(QStringList{});
  document.linkedGroupIds =
      listOr(body, keys::linkedGroupIds, existing ? std::optional(old.linkedGroupIds) : std::nullopt)
          .value_or(QStringList{});
  document.linkedGroupIdsKnown = true;
  document.createdAt = old.createdAt;
  document.updatedAt = old.updatedAt;
  replaceAtEnd(_state.documents, std::move(document));
}

}  // namespace dravel
