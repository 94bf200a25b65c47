// Structure actions: every create, update and delete of a group, sprint or
// document passes one guarded operation that decides whether it may start,
// attaches the last seen edit time, sends it (or, for a create, shows it at
// once and queues it), folds the answer back and reacts to refusals.
#include "app/state/controller/writes/dravel_controller_structures.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QUrl>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/data/queue/durable_queue.h"
#include "app/data/queue/durable_queue_support.h"
#include "app/models/base/iso8601.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"
#include "app/state/groups/group_document_tags_controller.h"
#include "app/state/local/recent_items.h"

namespace dravel {

using namespace controller_detail;

namespace {

const QString kWaitOrReview = QStringLiteral("Espera o revisa las acciones pendientes.");
const QString kStillCreating = QStringLiteral("Espera a que termine de crearse antes de modificarlo.");
const QString kRefreshFirst = QStringLiteral("Actualiza el recurso antes de continuar.");
const QString kNotInsertedLocally = QStringLiteral("No se pudo crear localmente.");
const QString kCreateNotStored = QStringLiteral("No se pudo guardar en el dispositivo.");
const QString kDraftKeptCreating = QStringLiteral("Se está creando; el borrador local sigue disponible.");
const QString kDraftKeptConfirmed =
    QStringLiteral("La acción se confirmó; el borrador local sigue disponible.");
const QString kSnapshotNotRewritten =
    QStringLiteral("No se pudo actualizar la copia local tras la revocación.");

QString nowIso() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// One more than the highest position in `column`, or 0 when it is empty.
std::int64_t nextPosition(const RowList<TaskGroup>& list, std::int64_t column) {
  std::optional<std::int64_t> highest;
  for (const auto& group : list)
    if (group.columnIndex.value_or(0) == column)
      highest =
          std::max(highest.value_or(group.positionInColumn.value_or(0)), group.positionInColumn.value_or(0));
  return highest ? *highest + 1 : 0;
}

Json valueOr(const Json& body, const char* key, Json fallback) {
  const Json* found = json::find(body, key);
  return found != nullptr ? *found : std::move(fallback);
}

// `list` with the row of `json`'s id merged in, or the same answer when
// nothing changed; throws when the merged row cannot be decoded.
template <typename T>
DravelController::Merge mergeInto(RowList<T>& list, const Json& json, bool& changed) {
  changed = false;
  const QString id = *json::stringIfString(json, "id");
  const auto& rows = list.rows();
  const auto at = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row->id == id; });
  const bool existed = at != rows.end();
  if (existed && DravelController::_olderThan(json::stringIfString(json, "updatedAt"), (*at)->updatedAt))
    return DravelController::Merge::applied;
  Json merged;
  if (existed) {
    merged = (*at)->toJson();
    for (const auto& [key, value] : json.items()) merged[key] = value;
  } else {
    merged = json;
    merged["sharedWithMe"] = json::onlyTrue(json, "sharedWithMe");
  }
  T decoded = T::fromJson(merged);
  if (existed && decoded.toJson() == (*at)->toJson()) return DravelController::Merge::applied;
  auto copy = rows;
  if (existed)
    copy[at - rows.begin()] = std::make_shared<const T>(std::move(decoded));
  else
    copy.push_back(std::make_shared<const T>(std::move(decoded)));
  list = RowList<T>(std::move(copy));
  changed = true;
  return existed ? DravelController::Merge::applied : DravelController::Merge::added;
}

}  // namespace

using namespace structure_detail;

QCoro::Task<bool> DravelController::_structureDenied() {
  error = kStructureDenied;
  _notify();
  co_return false;
}

QCoro::Task<bool> DravelController::_structureAction(QString key, QString method, QString path, Json body,
                                                     std::optional<QString> draftContextId,
                                                     bool mergeDocumentResult,
                                                     std::function<void(QString)> onCreated,
                                                     std::optional<QString> updatedAt) {
  const auto epoch_ = epoch;
  const auto alive = aliveToken();
  QElapsedTimer stopwatch;
  stopwatch.start();
  const bool demo = _demoMode();
  const bool post = method == QLatin1String("POST");
  const bool optimistic = post && !demo && _optimisticStructure();
  const auto refuse = [this](const QString& text) {
    error = text;
    _notify();
    return false;
  };

  if (optimistic) {
    if (!user || _accessChanged) co_return refuse(kWaitOrReview);
  } else if (!user || _accessChanged || offline || refreshing || guardedActionInFlight ||
             !uncertainActions().empty()) {
    co_return refuse(kWaitOrReview);
  }
  if (!post && !_structureCas()) co_return refuse(kWaitOrReview);
  // The caller's key names the entity as it is, not percent-encoded as in the path.
  const QString entityId = post ? QString() : entityIdOfKey(key);
  if (!post && !entityId.isEmpty() && _isPendingStructure(entityId)) co_return refuse(kStillCreating);

  const QStringList segments =
      path.section(QLatin1Char('?'), 0, 0).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  const QString collection = segments.size() > 1 ? segments[1] : QString();
  const QString kind = collection == QLatin1String("groups")    ? QStringLiteral("group")
                       : collection == QLatin1String("sprints") ? QStringLiteral("sprint")
                                                                : QStringLiteral("document");
  QString context;
  if (draftContextId)
    context = *draftContextId;
  else if (post)
    context = kind == QLatin1String("sprint")
                  ? QStringLiteral("create:") + json::stringIfString(body, "groupId").value_or(QString())
                  : QStringLiteral("create");
  else
    context = entityId;

  const bool relative = kind == QLatin1String("group") && post && isRelativeCreate(context);
  QString anchorId;
  QString direction;
  if (relative) {
    body = Json::parse(body.dump());
    if (const auto named = relativeCreateOf(context)) {
      anchorId = named->anchorId;
      direction = named->direction;
    }
  }
  const std::optional<QString> startUser = user ? std::optional<QString>(user->id) : std::nullopt;
  const TaskGroup* anchorRow = groups.find([&](const TaskGroup& g) { return g.id == anchorId; });
  const std::optional<TaskGroup> anchor = anchorRow ? std::optional<TaskGroup>(*anchorRow) : std::nullopt;
  const auto relativeValid = [&]() {
    if (!relative) return true;
    if (!startUser || !user || user->id != *startUser || epoch != epoch_ || alive.expired()) return false;
    if (!anchor) return false;
    const auto* now = groups.find([&](const TaskGroup& g) { return g.id == anchor->id; });
    if (!now || now->userId != anchor->userId || now->archived.value_or(false) ||
        now->columnIndex.value_or(0) != anchor->columnIndex.value_or(0))
      return false;
    if (!canCreateGroup() || !canEditGroup(anchor->id)) return false;
    const std::int64_t anchorColumn = anchor->columnIndex.value_or(0);
    std::int64_t column = 0;
    if (direction == QLatin1String("right"))
      column = anchorColumn + 1;
    else if (direction == QLatin1String("below"))
      column = anchorColumn;
    else
      return false;
    const Json* given = json::find(body, "columnIndex");
    if (!given || json::integerOnly(*given) != column) return false;
    if (guardedActionInFlight || !uncertainActions().empty()) return false;
    const Json* position = json::find(body, "positionInColumn");
    return position && json::integerOnly(*position) == nextPosition(groups, column);
  };
  if (!relativeValid()) co_return refuse(kStructureDenied);

  std::optional<Json> draft;
  if (relative) {
    bool unreadable = false;
    try {
      auto reading = getEntityFormDraftOrThrow(kind, context);
      draft = co_await std::move(reading);
    } catch (...) {
      unreadable = true;
    }
    if (alive.expired() || epoch != epoch_) co_return false;
    if (unreadable) co_return refuse(kDraftUnreadable);
    if (draft || !relativeValid()) co_return refuse(kStructureDenied);
  } else {
    auto reading = getEntityFormDraft(kind, context);
    draft = co_await std::move(reading);
    if (alive.expired() || epoch != epoch_) co_return false;
  }

  if (optimistic) {
    auto enqueueing = _enqueueStructureCreate(kind, body, epoch_, stopwatch);
    const std::optional<QString> createdId = co_await std::move(enqueueing);
    if (alive.expired() || !createdId) co_return false;
    if (onCreated) onCreated(*createdId);
    try {
      auto clearing = _clearAcknowledgedEntityDraft(kind, context, draft, epoch_);
      co_await std::move(clearing);
    } catch (...) {
      if (!alive.expired() && epoch == epoch_) syncError = kDraftKeptCreating;
    }
    co_return !alive.expired() && epoch == epoch_;
  }

  if (!demo && !post) {
    if (!updatedAt || !parseIso8601Ms(*updatedAt)) co_return refuse(kRefreshFirst);
    if (method == QLatin1String("PUT"))
      body["expectedUpdatedAt"] = json::toStd(*updatedAt);
    else if (method == QLatin1String("DELETE"))
      path += QStringLiteral("?expectedUpdatedAt=") + querySegment(*updatedAt);
  }

  std::exception_ptr failure;
  try {
    Json result;
    if (demo) {
      auto* fixture = dynamic_cast<FixtureDravelRepository*>(repository.get());
      auto mutating = fixture->mutateStructure(method, path, body);
      co_await std::move(mutating);
    } else {
      auto sending = performGuardedAction(key, path, body, method);
      result = co_await std::move(sending);
    }
    if (alive.expired() || epoch != epoch_) co_return false;

    try {
      auto clearing = _clearAcknowledgedEntityDraft(kind, context, draft, epoch_);
      co_await std::move(clearing);
    } catch (...) {
      if (!alive.expired() && epoch == epoch_) syncError = kDraftKeptConfirmed;
    }
    if (alive.expired() || epoch != epoch_) co_return false;

    if (mergeDocumentResult && !demo && result.is_object() &&
        json::stringIfString(result, "id") == entityId && !entityId.isEmpty()) {
      if (_remoteDocumentUpsert(result) != Remote::refresh) {
        error.reset();
        _notify();
        co_return epoch == epoch_;
      }
    }
    if (demo || kind == QLatin1String("document")) {
      auto refreshing_ = refresh();
      co_await std::move(refreshing_);
    } else {
      auto settling = settleStructureAnswer(*this, kind, method, entityId, result, epoch_);
      if (!co_await std::move(settling)) co_return false;
    }
    co_return !alive.expired() && epoch == epoch_;
  } catch (...) {
    failure = std::current_exception();
  }

  if (alive.expired() || epoch != epoch_) co_return false;
  // A sprint created in a group the user lost is the group's refusal.
  QString revokeKind = kind;
  QString revokeId = entityId;
  if (post && kind == QLatin1String("sprint")) {
    revokeKind = QStringLiteral("group");
    revokeId = json::stringIfString(body, "groupId").value_or(QString());
  }
  auto reporting = reportStructureFailure(*this, failure, revokeKind, revokeId, epoch_);
  co_await std::move(reporting);
  co_return false;
}

namespace structure_detail {

QCoro::Task<bool> settleStructureAnswer(DravelController& c, QString kind, QString method, QString id,
                                        Json result, std::uint64_t epoch_) {
  const auto alive = c.aliveToken();
  auto applying = c._applyStructureResult(kind, method, id, std::move(result), epoch_);
  const bool merged = co_await std::move(applying);
  if (alive.expired() || c.epoch != epoch_) co_return false;
  if (merged) {
    c.error.reset();
    c._notify();
  } else {
    auto refreshing = c.refresh();
    co_await std::move(refreshing);
  }
  co_return !alive.expired() && c.epoch == epoch_;
}

QCoro::Task<> reportStructureFailure(DravelController& c, std::exception_ptr failure, QString kind,
                                     QString id, std::uint64_t epoch_) {
  const auto alive = c.aliveToken();
  const auto status = statusOf(failure);
  if ((status == 403 || status == 404) && !id.isEmpty()) {
    auto revoking = c._revokeStructureAccess(kind, id, epoch_, *status == 404);
    co_await std::move(revoking);
    if (alive.expired() || c.epoch != epoch_) co_return;
  }
  auto reporting = c._writeFailure(failure);
  co_await std::move(reporting);
  if (!alive.expired()) c._notify();
}

}  // namespace structure_detail

QCoro::Task<bool> DravelController::_applyStructureResult(QString kind, QString method, QString id,
                                                          Json result, std::uint64_t epoch_) {
  const bool group = kind == QLatin1String("group");
  if (method == QLatin1String("DELETE") && !id.isEmpty()) {
    if (group)
      _removeGroupLocal(id);
    else
      _removeSprintLocal(id);
    co_return true;
  }
  if (!result.is_object()) co_return false;
  if (!id.isEmpty() && json::stringIfString(result, "id") != id) co_return false;
  const Merge merge = group ? _mergeGroupJson(result) : _mergeSprintJson(result);
  if (merge == Merge::applied) co_return true;
  if (merge == Merge::failed) co_return false;
  auto loading = _loadEntityCapabilities(group ? QStringLiteral("groups") : QStringLiteral("sprints"),
                                         *json::stringIfString(result, "id"), epoch_);
  const bool loaded = co_await std::move(loading);
  co_return loaded;
}

DravelController::Merge DravelController::_mergeGroupJson(const Json& json) {
  if (!json::stringIfString(json, "id") || !user) return Merge::failed;
  try {
    bool changed = false;
    const Merge merge = mergeInto(_serverGroups, json, changed);
    if (changed) _replayColumns();
    return merge;
  } catch (const std::exception&) {
    return Merge::failed;
  }
}

DravelController::Merge DravelController::_mergeSprintJson(const Json& json) {
  if (!json::stringIfString(json, "id") || !user) return Merge::failed;
  try {
    bool changed = false;
    return mergeInto(sprints, json, changed);
  } catch (const std::exception&) {
    return Merge::failed;
  }
}

void DravelController::_removeGroupLocal(const QString& id) {
  const auto match = [&](const TaskGroup& g) { return g.id == id; };
  _serverGroups = _serverGroups.without(match);
  _replayColumns();
  groups = groups.without(match);
  _groupCapabilities.remove(id);
  _groupConfigurations.remove(id);
  if (_groupDocumentTags) _groupDocumentTags->invalidate(id);
}

void DravelController::_removeSprintLocal(const QString& id) {
  sprints = sprints.without([&](const Sprint& s) { return s.id == id; });
  _sprintCapabilities.remove(id);
}

QCoro::Task<> DravelController::_revokeStructureAccess(QString kind, QString id, std::uint64_t epoch_,
                                                       bool remove) {
  const auto alive = aliveToken();
  const bool group = kind == QLatin1String("group");
  const bool sprint = kind == QLatin1String("sprint");
  if (_groupDocumentTags) _groupDocumentTags->invalidate(group ? std::optional<QString>(id) : std::nullopt);
  if (group) {
    _revokedGroupIds.insert(id);
    _groupCapabilities.remove(id);
  } else if (sprint) {
    _revokedSprintIds.insert(id);
    _sprintCapabilities.remove(id);
  } else {
    _revokedDocumentIds.insert(id);
    _documentCapabilities.remove(id);
  }
  if (remove) {
    if (group) {
      // The server copy too: the next column replay rebuilds the shown groups from it.
      const auto match = [&](const TaskGroup& g) { return g.id == id; };
      _serverGroups = _serverGroups.without(match);
      _replayColumns();
      groups = groups.without(match);
    } else if (sprint) {
      sprints = sprints.without([&](const Sprint& s) { return s.id == id; });
    } else {
      documents = documents.without([&](const TaskDocument& d) { return d.id == id; });
    }
    workflowItems =
        workflowItems.without([&](const WorkflowItem& w) { return w.workflowType == kind && w.id == id; });
    ++localRevision;
  }
  _notify();
  if (!remove || !workspaceStore || !workspaceOrigin || !user) co_return;

  const auto scope = _scope();
  auto store = workspaceStore;
  const char* listKey = group ? "groups" : sprint ? "sprints" : "documents";
  try {
    auto flushing = flushSnapshot();
    co_await std::move(flushing);
    if (alive.expired() || epoch != epoch_ || !scope) co_return;
    auto reading = store->read(*scope, QString::fromLatin1(kSnapshotRecord));
    std::optional<Json> snapshot = co_await std::move(reading);
    if (alive.expired() || epoch != epoch_ || !snapshot || !snapshot->is_object()) co_return;
    const auto dropFrom = [&](const char* key, const auto& drop) {
      Json* list = snapshot->contains(key) ? &(*snapshot)[key] : nullptr;
      if (!list || !list->is_array()) return;
      Json kept = Json::array();
      for (const auto& entry : *list)
        if (!entry.is_object() || !drop(entry)) kept.push_back(entry);
      *list = std::move(kept);
    };
    const std::string idText = json::toStd(id);
    const std::string kindText = json::toStd(kind);
    dropFrom(listKey, [&](const Json& entry) { return entry.value("id", Json()) == idText; });
    dropFrom("workflowItems", [&](const Json& entry) {
      return entry.value("type", Json()) == kindText && entry.value("id", Json()) == idText;
    });
    auto writing = store->writeAtomic(*scope, QString::fromLatin1(kSnapshotRecord), std::move(*snapshot));
    co_await std::move(writing);
  } catch (...) {
    if (!alive.expired() && epoch == epoch_) {
      syncError = kSnapshotNotRewritten;
      _notify();
    }
  }
}

QCoro::Task<std::optional<QString>> DravelController::_enqueueStructureCreate(QString kind, Json body,
                                                                              std::uint64_t epoch_,
                                                                              QElapsedTimer stopwatch) {
  if (!queue || !user) co_return std::nullopt;
  const auto alive = aliveToken();
  const QString now = nowIso();
  Json entity = Json::object();
  QString id;
  QString resourceId;
  QString path;
  if (kind == QLatin1String("group")) {
    id = _newTmpId();
    const std::int64_t column = json::integerOnly(valueOr(body, "columnIndex", Json(0))).value_or(0);
    entity["id"] = json::toStd(id);
    entity["userId"] = json::toStd(user->id);
    entity["title"] = valueOr(body, "title", Json());
    entity["description"] = valueOr(body, "description", Json());
    entity["color"] = valueOr(body, "color", Json());
    entity["columnIndex"] = valueOr(body, "columnIndex", Json());
    entity["positionInColumn"] = valueOr(body, "positionInColumn", Json(nextPosition(_serverGroups, column)));
    entity["status"] = "pending";
    entity["completed"] = false;
    entity["archived"] = false;
    entity["updatedAt"] = json::toStd(now);
    resourceId = QStringLiteral("create-group");
    path = QStringLiteral("/api/groups");
  } else if (kind == QLatin1String("document")) {
    id = _newTmpId();
    entity["id"] = json::toStd(id);
    entity["userId"] = json::toStd(user->id);
    entity["title"] = valueOr(body, "title", Json());
    entity["content"] = "";
    entity["contentRevision"] = 0;
    for (const char* key : {"status", "urgency", "customStatusId", "isFavorite", "tagIds", "linkedTaskIds"})
      entity[key] = valueOr(body, key, Json());
    entity["linkedGroupIds"] = valueOr(body, "linkedGroupIds", Json::array());
    entity["createdAt"] = json::toStd(now);
    entity["updatedAt"] = json::toStd(now);
    resourceId = QStringLiteral("create-document");
    path = QStringLiteral("/api/documents");
  } else {
    id = json::stringIfString(body, "id").value_or(QString());
    entity["id"] = json::toStd(id);
    entity["groupId"] = valueOr(body, "groupId", Json());
    entity["name"] = valueOr(body, "name", Json());
    entity["userId"] = json::toStd(user->id);
    entity["status"] = "pending";
    entity["updatedAt"] = json::toStd(now);
    resourceId = QStringLiteral("create-sprint");
    path = QStringLiteral("/api/sprints");
  }

  try {
    _applyLocalStructure(kind, entity);
  } catch (const std::exception&) {
    error = kNotInsertedLocally;
    _notify();
    co_return std::nullopt;
  }
  _createStopwatches[id] = stopwatch;
  error.reset();
  _notify();
  _createPaintMs[id] = stopwatch.elapsed();

  auto held = queue;
  bool stored = false;
  try {
    ActionOptions options;
    Json meta = Json::object();
    meta["kind"] = json::toStd(kind);
    meta["tmpId"] = json::toStd(id);
    meta["entity"] = entity;
    options.meta = std::move(meta);
    auto enqueueing = held->enqueueAction(resourceId, path, body, std::move(options));
    co_await std::move(enqueueing);
    stored = true;
  } catch (...) {
  }
  if (alive.expired() || epoch != epoch_) co_return std::nullopt;
  if (!stored) {
    _dropLocalCreate(id);
    error = kCreateNotStored;
    _notify();
    co_return std::nullopt;
  }
  _start(_drainCreateOps(epoch_), "create drain");
  co_return id;
}

void DravelController::_applyLocalStructure(const QString& kind, const Json& entity) {
  const QString id = *json::stringIfString(entity, "id");
  Json capability = _tmpCapability();
  capability["id"] = json::toStd(id);
  if (kind == QLatin1String("group")) {
    _serverGroups = _serverGroups.appended(TaskGroup::fromJson(entity));
    _replayColumns();
    _groupCapabilities.insert(id, capability);
  } else if (kind == QLatin1String("document")) {
    documents = documents.appended(TaskDocument::fromJson(entity));
    _documentCapabilities.insert(id, capability);
    RecentItems::instance().add(QStringLiteral("document"), id);
  } else {
    sprints = sprints.appended(Sprint::fromJson(entity));
    _sprintCapabilities.insert(id, capability);
  }
  ++localRevision;
}

}  // namespace dravel
