// The reset that ends a session and the replacement of the lists by a loaded
// workspace, with everything the queue still holds laid over it.
#include <QSet>
#include <algorithm>

#include "app/data/queue/durable_queue.h"
#include "app/data/store/workspace_snapshot_codec.h"
#include "app/models/logic/column_operations.h"
#include "app/platform/diagnostics.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"
#include "app/state/groups/group_document_tags_controller.h"

namespace dravel {

using namespace controller_detail;

namespace {

template <typename T>
QSet<QString> idsOf(const std::vector<T>& rows) {
  QSet<QString> ids;
  ids.reserve(static_cast<qsizetype>(rows.size()));
  for (const auto& row : rows) ids.insert(row.id);
  return ids;
}

// The resources that queued, not denied patches of `kind` write.
QSet<QString> overlaidResources(const std::vector<PendingOperation>& operations, PendingKind kind) {
  QSet<QString> ids;
  for (const auto& op : operations)
    if (op.kind == kind && op.phase != PendingPhase::denied) ids.insert(op.resourceId);
  return ids;
}

}  // namespace

Json DravelController::_taskJson(const TaskItem& task) { return encodeTaskRow(task); }

Json DravelController::_taskRaw(const TaskItem& task) { return _taskJson(task); }

Json DravelController::_documentRaw(const TaskDocument& document) { return encodeDocumentRow(document); }

void DravelController::_clear() {
  if (_groupDocumentTags) {
    _groupDocumentTags->invalidate();
    _groupDocumentTags->detach();
  }
  _lastWorkspace.reset();
  _lastDocuments = {};
  _reconnectTimer.cancel();
  _eventRefreshTimer.cancel();
  _eventRefreshWindowStart.reset();
  _localWrites.clear();
  _remotelyDeletedTasks.clear();
  _snapshotTimer.cancel();
  _pendingSnapshot.reset();
  _snapshotDocuments.reset();
  ++_snapshotSequence;
  if (auto subscription = std::move(_eventSubscription)) subscription->cancel();
  _accessChanged = false;
  _deferredRefresh = false;
  _reconnectDelayMs = 250;
  linkState = WsLinkState::disconnected;
  _connectedOnce = false;
  _refreshOnConnect = false;
  queue.reset();
  trash = {};
  trashError.reset();
  _trashCapabilities.clear();
  _receivedShares.clear();
  _ownedShares.clear();
  _sharesLoading = false;
  _sharesError.reset();
  _groupLastNotes.clear();
  _groupLastNoteLoading.clear();
  _latestNotes.clear();
  _latestNotesLoaded = false;
  _latestNotesLoading = false;
  _latestNotesBackoffUntil.reset();
  _expectedNoteDeletions.clear();
  _groupConfigurations.clear();
  _groupPolicyVersions.clear();
  _groupBulkRunning = false;
  _flushAgainQueue.reset();
  _storeError.reset();
  offline = false;
  syncError.reset();
  _flushFailed = false;
  user.reset();
  tasks = {};
  groups = {};
  _serverGroups = {};
  _serverColumns = {};
  _ackedColumnOps.clear();
  _syncNotices.clear();
  _columnDrainRunning = false;
  _columnDrainAgain = false;
  sprints = {};
  statuses = {};
  tags = {};
  tagsError.reset();
  focusScope = FocusTaskScope::all;
  _focusScopeError.reset();
  blockerCollapsedSections.clear();
  workflowItems = {};
  _workflowTombstones.clear();
  workflowError.reset();
  columns = {};
  columnsError.reset();
  documents = {};
  documentsError.reset();
  calendarItems = {};
  calendarError.reset();
  calendarTruncated = false;
  decks = {};
  cards = {};
  hiddenDeckIds.clear();
  flashcardsHasMore = false;
  flashcardsError.reset();
  theme = QStringLiteral("dark");
  sharedConfig = initialSharedConfig();
  workflowLayout = QStringLiteral("cards");
  calendarGroupByAssignee = false;
  workflowHiddenColumns.clear();
  _workflowHiddenSections.clear();
  workflowCollapsedSections.clear();
  _workflowWatchEnabled = true;
  settingsSaving = false;
  settingsError.reset();
  _settingsSavesInFlight = 0;
  _settingsChain = std::make_shared<SerialChain>();
  _settingsRevision = 0;
  _resetCapabilities();
  _permissionGrants.clear();
  _sprintCapabilities.clear();
  _documentCapabilities.clear();
  _scheduleSavesInFlight.clear();
  _confirmedTagCatalogs.clear();
  _revokedGroupIds.clear();
  _revokedSprintIds.clear();
  _revokedDocumentIds.clear();
  _reviewedNotesKeys.clear();
  workflowReviewReady = false;
  workflowBusy = false;
  workflowActionError.reset();
  guardedResourcesInFlight.clear();
  pendingReviewCardIds.clear();
  guardedActionInFlight = false;
  _clearOptimisticCreates();
  reviewRefreshDone = false;
  pendingTaskWrites.clear();
  uncertainTaskWrites.clear();
  refreshing = false;
  // Last: it resumes the waiting lifecycle calls, which must find the
  // controller cleared.
  _clearLifecycle();
}

void DravelController::_clearOptimisticCreates() {
  _createDrafts.clear();
  createErrors.clear();
  reboundIds.clear();
  _repositoryCreates.clear();
  _createStopwatches.clear();
  _createPaintMs.clear();
  _creatingDrain = false;
  _createDrainAgain = false;
}

std::optional<Json> DravelController::_apply(const Workspace& workspace, bool updateSettings) {
  return _apply(std::make_shared<const Workspace>(workspace), updateSettings);
}

std::optional<Json> DravelController::_apply(std::shared_ptr<const Workspace> loaded, bool updateSettings,
                                             bool encode) {
  const Workspace& workspace = *loaded;
  if (!workspace.documentsError) _lastDocuments = RowList<TaskDocument>::of(workspace.documents);
  if (_groupDocumentTags) _groupDocumentTags->updateProjection(workspace);
  _lastWorkspace = loaded;

  std::optional<Json> encoded;
  // One copy of each list, with the queue's patches laid over its rows. The
  // tasks are copied only when something changes the list: a workspace's
  // tasks are most of its memory, and the rows are the load's own otherwise.
  std::optional<std::vector<TaskItem>> changedTasks;
  const auto taskList = [&]() -> std::vector<TaskItem>& {
    if (!changedTasks) changedTasks = workspace.tasks;
    return *changedTasks;
  };
  std::vector<TaskDocument> documentList;
  if (!workspace.documentsError) documentList = workspace.documents;
  if (queue) {
    if (encode) encoded = encodeWorkspace(workspace);
    const auto operations = queue->operations();
    const auto taskIds = overlaidResources(operations, PendingKind::task);
    const auto documentIds = overlaidResources(operations, PendingKind::document);
    // A queued patch that makes its row unreadable must not fail the whole
    // load: the server's row shows and the patch waits for the user's review.
    QSet<QString> unreadable;
    if (!taskIds.isEmpty()) {
      for (auto& task : taskList()) {
        if (!taskIds.contains(task.id)) continue;
        try {
          task = TaskItem::fromJson(queue->overlay(PendingKind::task, task.id, _taskJson(task)));
        } catch (const std::exception&) {
          syncDiag(QStringLiteral("overlay unreadable kind=task id=%1").arg(task.id));
          unreadable.insert(task.id);
        }
      }
    }
    if (!documentIds.isEmpty()) {
      for (auto& document : documentList) {
        if (!documentIds.contains(document.id)) continue;
        try {
          document = TaskDocument::fromJson(
              queue->overlay(PendingKind::document, document.id, _documentRaw(document)));
        } catch (const std::exception&) {
          syncDiag(QStringLiteral("overlay unreadable kind=document id=%1").arg(document.id));
          unreadable.insert(document.id);
        }
      }
    }
    if (!unreadable.isEmpty()) _holdUnreadableOverlays(unreadable);
  }

  // Tasks: the load, the creates it does not hold yet, less what queued
  // lifecycle actions hide.
  {
    auto pending = _pendingCreatedTasks(changedTasks ? *changedTasks : workspace.tasks);
    const auto hidden = _lifecycleHiddenIds();
    if (!changedTasks && pending.empty() && hidden.isEmpty()) {
      // The load's own tasks are the rows: it stays as the last workspace.
      tasks = RowList<TaskItem>::sharing(loaded, workspace.tasks);
    } else {
      std::vector<TaskItem>& list = taskList();
      list.insert(list.end(), std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end()));
      if (!hidden.isEmpty())
        std::erase_if(list, [&](const TaskItem& task) { return hidden.contains(task.id); });
      tasks = RowList<TaskItem>::of(std::move(list));
    }
  }

  auto groupList = workspace.groups;
  {
    auto pending =
        _pendingStructure<TaskGroup>(QStringLiteral("group"), idsOf(groupList), &TaskGroup::fromJson);
    groupList.insert(groupList.end(), pending.begin(), pending.end());
  }
  {
    auto sprintList = workspace.sprints;
    auto pending = _pendingStructure<Sprint>(QStringLiteral("sprint"), idsOf(sprintList), &Sprint::fromJson);
    sprintList.insert(sprintList.end(), pending.begin(), pending.end());
    sprints = RowList<Sprint>::of(std::move(sprintList));
  }
  groups = RowList<TaskGroup>::of(groupList);

  statuses = RowList<CustomStatus>::of(workspace.statuses);
  tags = RowList<FocusTag>::of(workspace.tags);
  tagsError = workspace.tagsError;

  if (!workspace.workflowError) {
    std::vector<WorkflowItem> items;
    items.reserve(workspace.workflowItems.size());
    for (const auto& item : workspace.workflowItems) {
      if (_workflowTombstoned(WorkflowRef{item.workflowType, item.id})) continue;
      auto shown = _withLatestNotePreview(item);
      if (!_workflowWatchEnabled)
        if (auto moved = shown.withSection(WorkflowSection::focus)) shown = std::move(*moved);
      items.push_back(std::move(shown));
    }
    workflowItems = RowList<WorkflowItem>::of(std::move(items));
  }
  workflowError = workspace.workflowError;

  columns = RowList<CanvasColumn>::of(workspace.columns);
  _serverGroups = groups;
  _serverColumns = columns;
  _replayColumns();
  _overlaySprintOrders();
  columnsError = workspace.columnsError;

  if (!workspace.documentsError) {
    for (auto& document : documentList) document = _withDocumentEdits(document);
    auto pending = _pendingStructure<TaskDocument>(QStringLiteral("document"), idsOf(documentList),
                                                   &TaskDocument::fromJson);
    documentList.insert(documentList.end(), pending.begin(), pending.end());
    documents = RowList<TaskDocument>::of(std::move(documentList));
  }
  documentsError = workspace.documentsError;

  calendarItems = RowList<CalendarItem>::of(workspace.calendarItems);
  calendarError = workspace.calendarError;
  calendarTruncated = workspace.calendarTruncated;
  decks = RowList<FlashcardDeck>::of(workspace.decks);
  cards = RowList<FlashcardItem>::of(workspace.cards);
  hiddenDeckIds = workspace.hiddenDeckIds;
  flashcardsHasMore = workspace.flashcardsHasMore;
  flashcardsError = workspace.flashcardsError;

  if (!updateSettings || settingsSaving) return encoded;
  if (workspace.settingsTheme) theme = *workspace.settingsTheme;
  if (workspace.settingsConfig && workspace.settingsConfig->is_object()) {
    Json merged = sharedConfig;
    for (const auto& [key, value] : workspace.settingsConfig->items()) merged[key] = value;
    sharedConfig = std::move(merged);
  }
  settingsError = workspace.settingsError;
  return encoded;
}

void DravelController::_holdUnreadableOverlays(const QSet<QString>& resourceIds) {
  auto held = queue;
  const auto list = held->operationList();
  for (const auto& entry : *list) {
    const PendingOperation& op = *entry;
    if (op.kind == PendingKind::action || !resourceIds.contains(op.resourceId)) continue;
    if (op.phase != PendingPhase::queued && op.phase != PendingPhase::uncertain) continue;
    _start(held->_setPhase(op.id, PendingPhase::conflict), "hold unreadable overlay");
  }
  syncError = QStringLiteral("Hay cambios que necesitan revisión.");
}

// ---- Optimistic creates the load does not hold yet ----

std::optional<QString> DravelController::_createOpTmpId(const PendingOperation& operation) {
  if (operation.kind != PendingKind::action || !DurableQueue::isCreateOperation(operation))
    return std::nullopt;
  const auto* meta = json::find(operation.base, "meta");
  if (!meta || !meta->is_object()) return std::nullopt;
  return json::stringIfString(*meta, "tmpId");
}

std::vector<PendingOperation> DravelController::_structureCreateOps() const {
  std::vector<PendingOperation> ops;
  if (!queue) return ops;
  for (auto& op : queue->operations())
    if (op.kind == PendingKind::action && DurableQueue::isCreateOperation(op) &&
        op.resourceId != "create-task")
      ops.push_back(std::move(op));
  return ops;
}

std::vector<TaskItem> DravelController::_pendingCreatedTasks(const std::vector<TaskItem>& loaded) const {
  std::vector<TaskItem> result;
  // The load's ids are gathered only once there is a create to look up.
  std::optional<QSet<QString>> seen;
  const auto known = [&](const QString& id) {
    if (!seen) seen = idsOf(loaded);
    return seen->contains(id);
  };
  for (const auto& task : tasks) {
    if (isTmp(task.id) && !reboundIds.contains(task.id) && !known(task.id)) {
      result.push_back(task);
      seen->insert(task.id);
    }
  }
  if (!queue) return result;
  const auto list = queue->operationList();
  for (const auto& entry : *list) {
    const PendingOperation& op = *entry;
    const auto tmpId = _createOpTmpId(op);
    if (!tmpId || reboundIds.contains(*tmpId) || known(*tmpId)) continue;
    const auto* meta = json::find(op.base, "meta");
    const auto* entity = meta ? json::find(*meta, "task") : nullptr;
    if (!entity || !entity->is_object()) continue;
    try {
      result.push_back(TaskItem::fromJson(queue->overlay(PendingKind::task, *tmpId, *entity)));
      seen->insert(*tmpId);
    } catch (const std::exception&) {
      // Skipped: the create is still in the queue for review.
    }
  }
  return result;
}

template <typename T>
std::vector<T> DravelController::_pendingStructure(const QString& kind, const QSet<QString>& loadedIds,
                                                   const std::function<T(const Json&)>& parse) const {
  std::vector<T> result;
  QSet<QString> taken;
  for (const auto& op : _structureCreateOps()) {
    const auto* meta = json::find(op.base, "meta");
    if (!meta || !meta->is_object()) continue;
    const auto opKind = json::stringIfString(*meta, "kind").value_or(QStringLiteral("task"));
    if (opKind != kind) continue;
    const auto* entity = json::find(*meta, "entity");
    if (!entity || !entity->is_object()) continue;
    const auto id = json::stringIfString(*entity, "id");
    if (!id || loadedIds.contains(*id) || taken.contains(*id) || reboundIds.contains(*id)) continue;
    try {
      result.push_back(parse(Json(*entity)));
      taken.insert(*id);
    } catch (const std::exception&) {
      // Skipped: the entity stays queued for review.
    }
  }
  return result;
}

// ---- Lifecycle and calendar copies ----

QSet<QString> DravelController::_lifecycleHiddenIds() const {
  QSet<QString> hidden;
  if (!queue) return hidden;
  const auto list = queue->operationList();
  for (const auto& entry : *list) {
    const PendingOperation& op = *entry;
    if (op.kind != PendingKind::action || !op.resourceId.startsWith(QLatin1String("lifecycle:"))) continue;
    if (op.phase == PendingPhase::denied) continue;
    if (json::stringIfString(op.patch, "action") == QStringLiteral("restore")) continue;
    const auto* receipt = json::find(op.base, "receipt");
    if (receipt)
      if (auto taskId = json::stringIfString(*receipt, "taskId")) hidden.insert(*taskId);
  }
  return hidden;
}

void DravelController::_patchCalendarFromTask(const TaskItem& task) {
  const auto sameId = [&](const CalendarItem& item) { return item.id == task.id; };
  if (task.status == QLatin1String("trash")) {
    calendarItems = calendarItems.without(sameId);
    return;
  }
  const auto at = calendarItems.indexOf(task.id);
  const CalendarItem* old = at ? &calendarItems[*at] : nullptr;
  CalendarItem item;
  item.id = task.id;
  item.userId = task.userId;
  item.title = task.title;
  item.status = task.status;
  item.groupId = task.groupId;
  item.sprintId = task.sprintId;
  item.customStatusId = task.customStatusId;
  item.assigneeUserIds = task.assigneeUserIds;
  item.assignees = task.assignees;
  item.tagIds = task.tagIds;
  item.updatedAt = task.updatedAt;
  const bool fromTask = task.dueDateKnown || !old;
  item.dueDate = fromTask ? task.dueDate : old->dueDate;
  item.dueTime = fromTask ? task.dueTime : old->dueTime;
  item.dueTimeZone = fromTask ? task.dueTimeZone : old->dueTimeZone;
  item.calendarDurationMinutes = fromTask ? task.calendarDurationMinutes : old->calendarDurationMinutes;
  if (old && old->customStatus && task.customStatusId && old->customStatus->id == *task.customStatusId)
    item.customStatus = old->customStatus;
  if (old) {
    item.canEdit = old->canEdit;
  } else if (user && task.userId == user->id) {
    item.canEdit = true;
  } else {
    const auto entry = _taskCapabilities.constFind(task.id);
    item.canEdit = entry != _taskCapabilities.cend() && json::onlyTrue(*entry, "canEdit");
  }
  if (!old) {
    calendarItems = calendarItems.appended(std::move(item));
    return;
  }
  calendarItems = calendarItems.replaced(*at, std::move(item));
}

DravelController::Remote DravelController::_dropTaskLocal(const QString& taskId) {
  const auto taskMatch = [&](const TaskItem& task) { return task.id == taskId; };
  const auto workflowMatch = [&](const WorkflowItem& item) {
    return item.workflowType == QLatin1String("task") && item.id == taskId;
  };
  const auto calendarMatch = [&](const CalendarItem& item) { return item.id == taskId; };
  const auto keptTasks = tasks.without(taskMatch);
  const auto keptWorkflow = workflowItems.without(workflowMatch);
  const auto keptCalendar = calendarItems.without(calendarMatch);
  if (keptTasks.sameAs(tasks) && keptWorkflow.sameAs(workflowItems) && keptCalendar.sameAs(calendarItems))
    return Remote::ignored;
  tasks = keptTasks;
  workflowItems = keptWorkflow;
  calendarItems = keptCalendar;
  ++localRevision;
  return Remote::applied;
}

// ---- Columns and sprint orders ----

std::vector<PendingOperation> DravelController::_pendingColumnOps() const {
  std::vector<PendingOperation> ops;
  if (!queue) return ops;
  for (auto& op : queue->operations()) {
    if (op.kind != PendingKind::action || !DurableQueue::isColumnOperation(op)) continue;
    if (op.phase != PendingPhase::queued && op.phase != PendingPhase::sending) break;
    ops.push_back(std::move(op));
  }
  return ops;
}

void DravelController::_replayColumns() {
  if (!user) return;
  const auto pending = _pendingColumnOps();
  if (_ackedColumnOps.empty() && pending.empty()) {
    groups = _serverGroups;
    columns = _serverColumns;
    return;
  }
  ColumnState state{_serverGroups.values(), _serverColumns.values()};
  const auto replay = [&](const PendingOperation& op, const std::optional<Json>& result) {
    try {
      if (auto next = applyColumnOperation(state, ColumnAction{op.base, op.patch}, user->id, result))
        state = std::move(*next);
    } catch (const std::exception&) {
      syncDiag(QStringLiteral("column replay skipped id=%1").arg(op.id));
    }
  };
  for (const auto& acked : _ackedColumnOps) replay(acked.operation, acked.result);
  for (const auto& op : pending) replay(op, std::nullopt);
  groups = RowList<TaskGroup>::of(std::move(state.groups));
  columns = RowList<CanvasColumn>::of(std::move(state.columns));
}

void DravelController::_overlaySprintOrders() {
  if (!queue) return;
  std::map<QString, std::int64_t> orders;
  const auto list = queue->operationList();
  for (const auto& entry : *list) {
    const PendingOperation& op = *entry;
    if (op.kind != PendingKind::action || !op.resourceId.startsWith(QLatin1String("sprint-order:"))) continue;
    const auto sprintId = op.resourceId.mid(QStringLiteral("sprint-order:").size());
    const auto* order = json::find(op.patch, "order");
    if (auto value = order ? json::integerOnly(*order) : std::nullopt) orders[sprintId] = *value;
  }
  _setSprintOrders(orders);
}

void DravelController::_setSprintOrders(const std::map<QString, std::int64_t>& orders) {
  if (orders.empty()) return;
  auto rows = sprints.rows();
  bool changed = false;
  for (auto& row : rows) {
    const auto it = orders.find(row->id);
    if (it == orders.end()) continue;
    Json json = row->toJson();
    json["order"] = it->second;
    row = std::make_shared<const Sprint>(Sprint::fromJson(json));
    changed = true;
  }
  if (changed) sprints = RowList<Sprint>(std::move(rows));
}

// ---- Document metadata edits ----

std::optional<Json> DravelController::_documentEditOverlay(const QString& documentId) const {
  const auto it = _documentEdits.find(documentId);
  if (it == _documentEdits.end()) return std::nullopt;
  Json overlay = it->second->inFlightFields.is_object() ? it->second->inFlightFields : Json::object();
  if (it->second->queuedFields.is_object())
    for (const auto& [key, value] : it->second->queuedFields.items()) overlay[key] = value;
  return overlay;
}

TaskDocument DravelController::_withDocumentEdits(const TaskDocument& document) const {
  const auto overlay = _documentEditOverlay(document.id);
  if (!overlay || overlay->empty()) return document;
  Json raw = _documentRaw(document);
  for (const auto& [key, value] : overlay->items()) raw[key] = value;
  return TaskDocument::fromJson(raw);
}

}  // namespace dravel

namespace dravel {

// ---- Questions about creates ----

bool DravelController::_isPendingStructure(const QString& id) const {
  for (const auto& op : _structureCreateOps())
    if (_createOpTmpId(op) == id) return true;
  return false;
}

bool DravelController::isTaskCreatePending(const QString& id) const {
  return isTmp(id) && !reboundIds.contains(id);
}

bool DravelController::isCreatePending(const QString& id) const {
  if (_isPendingStructure(id)) return true;
  return !inTaskWindow() && isTaskCreatePending(id);
}

bool DravelController::isCreateFailed(const QString& tmpId) const { return createErrors.contains(tmpId); }

std::optional<QString> DravelController::createError(const QString& tmpId) const {
  const auto it = createErrors.find(tmpId);
  if (it == createErrors.end()) return std::nullopt;
  return it->second;
}

bool DravelController::uncertainCreate() const {
  if (!queue) return false;
  const auto list = queue->operationList();
  return std::any_of(list->begin(), list->end(), [](const auto& op) {
    return op->kind == PendingKind::action && DurableQueue::isCreateOperation(*op) &&
           op->phase == PendingPhase::uncertain;
  });
}

}  // namespace dravel
