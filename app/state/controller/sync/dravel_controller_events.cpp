// What one live event changes in the controller's lists: record upserts and
// deletions merged under the queue's pending patches, tags, the workflow
// order, columns, settings, notes, and group and sprint events.
#include <QPointer>
#include <algorithm>
#include <span>
#include <unordered_set>

#include "app/data/queue/durable_queue.h"
#include "app/data/store/workspace_snapshot_codec.h"
#include "app/models/base/errors.h"
#include "app/models/base/iso8601.h"
#include "app/models/json/layered_row.h"
#include "app/models/logic/note_preview.h"
#include "app/platform/diagnostics.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"
#include "app/state/signals/ai_effect_registry.h"

namespace dravel {

using namespace controller_detail;

namespace {

const QString kNone = QStringLiteral("none");
const QString kAgent = QStringLiteral("agent");

// Keys a full task row clears when it does not carry them.
constexpr const char* kTaskClearedKeys[] = {"customStatusId", "groupId",       "sprintId",
                                            "description",    "urgency",       "dueDate",
                                            "dueTime",        "dueTimeZone",   "calendarDurationMinutes",
                                            "recurrence",     "blockingReason"};
constexpr const char* kDocumentClearedKeys[] = {"customStatusId", "urgency"};

const Json& nullJson() {
  static const Json value;
  return value;
}

std::optional<QString> actorKind(const ApiEvent& event) {
  return event.actorOrigin ? AiEffectRegistry::kindOf(*event.actorOrigin) : std::nullopt;
}

void writeOver(Json& target, const Json& source) {
  for (const auto& [key, value] : source.items()) target[key] = value;
}

// The list with the row at `index` replaced, or `value` appended without an
// index; the other rows are shared with the old list.
template <typename T>
RowList<T> upserted(const RowList<T>& list, std::optional<std::size_t> index, T value) {
  return index ? list.replaced(*index, std::move(value)) : list.appended(std::move(value));
}

// The user's own create still waits for its server id when a local row with
// a temporary id has the incoming title; a row of anyone else is never one.
template <typename T>
bool ownUnconfirmedCreate(const RowList<T>& list, const Json& data, const std::optional<DravelUser>& user) {
  const auto title = json::stringIfString(data, "title");
  if (!title) return false;
  const bool tmpTitle = list.find([&](const T& row) { return isTmp(row.id) && row.title == *title; });
  return tmpTitle && user && json::stringIfString(data, "userId") == user->id;
}

bool hasAll(const Json& data, std::initializer_list<const char*> keys) {
  return std::all_of(keys.begin(), keys.end(), [&](const char* key) { return data.contains(key); });
}

}  // namespace

// ---- Event table ----

DravelController::Remote DravelController::_applyRemoteEvent(const ApiEvent& event) {
  const QString& name = event.event;
  const Json& data = event.data ? *event.data : nullJson();
  try {
    if (name == QLatin1String("task:created")) {
      const auto creation = AiEffectRegistry::creationKind(data);
      const auto actor = actorKind(event);
      syncDiag(QStringLiteral("ai event=task:created creation=%1 actor=%2")
                   .arg(creation.value_or(kNone), actor.value_or(kNone)));
      if (const auto id = json::stringIfString(data, "id"); id && (creation == kAgent || actor == kAgent))
        _aiEffects->noteAgentTask(*id);
      return _remoteTaskUpsert(data);
    }
    if (name == QLatin1String("task:updated")) {
      if (data.is_object() && actorKind(event) == kAgent) {
        std::optional<SubtaskCounts> counts;
        if (const auto id = json::stringIfString(data, "id"))
          if (const auto* local = tasks.find([&](const TaskItem& task) { return task.id == *id; })) {
            SubtaskCounts found{0, 0};
            for (const auto& subtask : local->subtasks.value_or(std::vector<Subtask>{})) {
              if (subtask.status == QLatin1String("trash")) continue;
              ++found.second;
              if (subtask.status == QLatin1String("completed")) ++found.first;
            }
            counts = found;
          }
        (void)_aiEffects->markSubtaskProgress(data, *event.actorOrigin, counts);
      }
      return _remoteTaskUpsert(data);
    }
    if (name == QLatin1String("task:deleted")) return _remoteTaskDeleted(data);
    if (name == QLatin1String("document:created") || name == QLatin1String("document:updated"))
      return _remoteDocumentUpsert(data);
    if (name == QLatin1String("document:deleted")) return _remoteDocumentDeleted(data);
    if (name == QLatin1String("tag:created") || name == QLatin1String("tag:updated") ||
        name == QLatin1String("tag:deleted") || name == QLatin1String("tags:reordered"))
      return _remoteTag(name, data);
    if (name == QLatin1String("workflow:updated")) {
      syncDiag(QStringLiteral("ai event=workflow:updated actor=%1").arg(actorKind(event).value_or(kNone)));
      return _remoteWorkflow(data, event.actorOrigin);
    }
    if (name == QLatin1String("column:updated")) return _remoteColumn(data);
    if (name == QLatin1String("config:updated")) return _remoteConfig(data);
    if (name == QLatin1String("note:created")) {
      applyRemoteNoteCreated(data);
      return Remote::ignored;
    }
    if (name == QLatin1String("note:deleted")) {
      const auto id = json::stringIfString(data, "id");
      if (id && _expectedNoteDeletions.remove(*id)) return Remote::ignored;
      _latestNotesLoaded = false;
      return Remote::refresh;
    }
  } catch (const std::exception& failure) {
    syncDiag(QStringLiteral("remote event unusable event=%1 error=%2")
                 .arg(name, QString::fromUtf8(failure.what())));
    return Remote::refresh;
  } catch (...) {
    syncDiag(QStringLiteral("remote event unusable event=%1").arg(name));
    return Remote::refresh;
  }
  for (const char* prefix : {"task:", "document:", "tag:", "share:"})
    if (name.startsWith(QLatin1String(prefix))) return Remote::refresh;
  return name == QLatin1String("flashcards:updated") ? Remote::refresh : Remote::ignored;
}

// ---- Tasks ----

DravelController::Remote DravelController::_remoteTaskUpsert(const Json& data) {
  const auto id = json::stringIfString(data, "id");
  if (!id) return Remote::refresh;
  if (_remotelyDeletedTasks.contains(*id)) return Remote::ignored;
  if (json::stringIfString(data, "status") == QLatin1String("trash")) return _dropTaskLocal(*id);
  if (json::onlyTrue(data, "sharedWithMe") || pendingTaskWrites.contains(*id)) return Remote::refresh;
  if (_lifecycleHiddenIds().contains(*id)) return Remote::ignored;

  const auto index = tasks.indexOf(*id);
  const TaskItem* local = index ? &tasks[*index] : nullptr;
  if (local && local->sharedWithMe) return Remote::refresh;
  if (local && _olderThan(json::stringIfString(data, "updatedAt"), local->updatedAt)) return Remote::ignored;
  if (!local && ownUnconfirmedCreate(tasks, data, user)) {
    // The create's receipt replaces the temporary row; a refresh settles it
    // should the receipt never come.
    _scheduleEventRefresh(epoch);
    return Remote::ignored;
  }

  // The event's row over the local task, a full row clearing what it leaves
  // out; read in place, so the local task is not written out whole first.
  static const Json kKnownFlags = {{"recurrenceKnown", true}, {"dueDateKnown", true}};
  const bool fullRow = hasAll(data, {"title", "userId", "status"});
  const std::span<const char* const> cleared =
      fullRow ? std::span<const char* const>(kTaskClearedKeys) : std::span<const char* const>();
  json::LayeredRow::Base base{
      .field = [local](std::string_view key) { return local ? encodeTaskField(*local, key) : std::nullopt; },
      .whole = [local] { return local ? _taskRaw(*local) : Json::object(); }};
  const json::LayeredRow layered(kKnownFlags, data, cleared, std::move(base));
  std::shared_ptr<const TaskItem> next;
  if (queue && queue->overlays(PendingKind::task, *id)) {
    next = std::make_shared<const TaskItem>(
        TaskItem::fromJson(queue->overlay(PendingKind::task, *id, layered.merged())));
  } else {
    next = std::make_shared<const TaskItem>(TaskItem::read(json::LayeredRef(layered)));
  }
  // Every field the row holds is a field of the record, so equal records
  // mean equal rows, without encoding both once more.
  if (local && *next == *local) return Remote::ignored;
  tasks = index ? tasks.replaced(*index, next) : tasks.appended(next);
  _patchCalendarFromTask(*next);
  _patchWorkflowFromTask(*next);
  ++localRevision;
  return Remote::applied;
}

DravelController::Remote DravelController::_remoteTaskDeleted(const Json& data) {
  const auto id = json::stringIfString(data, "id");
  if (!id) return Remote::refresh;
  _remotelyDeletedTasks.insert(*id);
  return _dropTaskLocal(*id);
}

// ---- Documents ----

DravelController::Remote DravelController::_remoteDocumentUpsert(const Json& data) {
  const auto id = json::stringIfString(data, "id");
  if (!id || json::onlyTrue(data, "sharedWithMe")) return Remote::refresh;

  const auto index = documents.indexOf(*id);
  const TaskDocument* local = index ? &documents[*index] : nullptr;
  std::int64_t revision = 0;
  if (const auto* value = json::find(data, "contentRevision")) {
    const auto number = json::truncatedInteger(*value);
    if (!number) return Remote::refresh;
    revision = *number;
  }
  if (local && revision < local->contentRevision) return Remote::ignored;
  if (!local && ownUnconfirmedCreate(documents, data, user)) {
    _scheduleEventRefresh(epoch);
    return Remote::ignored;
  }

  const Json localJson = local ? _documentRaw(*local) : Json::object();
  Json merged = localJson;
  if (hasAll(data, {"title", "userId"}))
    for (const char* key : kDocumentClearedKeys) merged[key] = nullptr;
  writeOver(merged, data);

  Json shown = queue ? queue->overlay(PendingKind::document, *id, merged) : merged;
  if (const auto edits = _documentEditOverlay(*id)) writeOver(shown, *edits);
  TaskDocument next = TaskDocument::fromJson(shown);
  if (local && _documentRaw(next) == localJson) return Remote::ignored;

  TaskDocument server = TaskDocument::fromJson(merged);
  documents = upserted(documents, index, std::move(next));
  _lastDocuments = upserted(_lastDocuments, _lastDocuments.indexOf(*id), std::move(server));
  ++localRevision;
  return Remote::applied;
}

DravelController::Remote DravelController::_remoteDocumentDeleted(const Json& data) {
  const auto id = json::stringIfString(data, "id");
  if (!id) return Remote::refresh;
  const auto sameId = [&](const TaskDocument& document) { return document.id == *id; };
  const auto workflowMatch = [&](const WorkflowItem& item) {
    return item.workflowType == QLatin1String("document") && item.id == *id;
  };
  const auto keptDocuments = documents.without(sameId);
  const auto keptWorkflow = workflowItems.without(workflowMatch);
  if (keptDocuments.sameAs(documents) && keptWorkflow.sameAs(workflowItems)) return Remote::ignored;
  documents = keptDocuments;
  _lastDocuments = _lastDocuments.without(sameId);
  workflowItems = keptWorkflow;
  ++localRevision;
  return Remote::applied;
}

// ---- Tags ----

DravelController::Remote DravelController::_remoteTag(const QString& eventName, const Json& data) {
  if (!data.is_object()) return Remote::refresh;

  if (eventName == QLatin1String("tags:reordered")) {
    const auto* tagIds = json::find(data, "tagIds");
    if (!tagIds || !tagIds->is_array()) return Remote::refresh;
    RowList<FocusTag>::Rows ordered;
    ordered.reserve(tags.size());
    QSet<QString> named;
    for (const auto& entry : *tagIds) {
      if (!entry.is_string()) continue;
      const auto tagId = json::toQString(entry.get<std::string>());
      if (named.contains(tagId)) continue;
      for (const auto& row : tags.rows())
        if (row->id == tagId) {
          ordered.push_back(row);
          named.insert(tagId);
          break;
        }
    }
    for (const auto& row : tags.rows())
      if (!named.contains(row->id)) ordered.push_back(row);
    const bool same = std::equal(ordered.begin(), ordered.end(), tags.rows().begin(),
                                 [](const auto& a, const auto& b) { return a->id == b->id; });
    if (same) return Remote::ignored;
    tags = RowList<FocusTag>(std::move(ordered));
    return Remote::applied;
  }

  const auto id = json::stringIfString(data, "id");
  if (!id) return Remote::refresh;
  const auto index = tags.indexOf(*id);

  if (eventName == QLatin1String("tag:deleted")) {
    const auto carries = [&](const QStringList& ids) { return ids.contains(*id); };
    const auto taskCarries = [&](const TaskItem& task) { return carries(task.tagIds); };
    const auto documentCarries = [&](const TaskDocument& document) {
      return document.tagIds && carries(*document.tagIds);
    };
    const bool onTasks = tasks.find(taskCarries) != nullptr;
    const bool onDocuments = documents.find(documentCarries) != nullptr;
    if (!index && !onTasks && !onDocuments) return Remote::ignored;
    const auto withoutTag = [&](Json raw) {
      Json kept = Json::array();
      for (const auto& entry : raw["tagIds"])
        if (!(entry.is_string() && json::toQString(entry.get<std::string>()) == *id)) kept.push_back(entry);
      raw["tagIds"] = std::move(kept);
      return raw;
    };
    if (index) tags = tags.without([&](const FocusTag& tag) { return tag.id == *id; });
    if (onTasks) {
      auto rows = tasks.rows();
      for (auto& row : rows)
        if (taskCarries(*row))
          row = std::make_shared<const TaskItem>(TaskItem::fromJson(withoutTag(_taskRaw(*row))));
      tasks = RowList<TaskItem>(std::move(rows));
    }
    if (onDocuments) {
      auto rows = documents.rows();
      for (auto& row : rows)
        if (documentCarries(*row))
          row = std::make_shared<const TaskDocument>(TaskDocument::fromJson(withoutTag(_documentRaw(*row))));
      documents = RowList<TaskDocument>(std::move(rows));
    }
    ++localRevision;
    return Remote::applied;
  }

  if (eventName == QLatin1String("tag:created")) {
    if (index) return Remote::ignored;
    const auto name = json::stringIfString(data, "name");
    const auto color = json::stringIfString(data, "color");
    // Only the user's own create is in flight; a colleague's tag of the same
    // name and colour is theirs to show.
    const bool own = user && json::stringIfString(data, "userId") == user->id;
    const bool ownInFlight = own && tags.find([&](const FocusTag& tag) {
      return isTmp(tag.id) && tag.name == name && tag.color == color;
    });
    if (ownInFlight) {
      // The create's receipt replaces the temporary tag; a refresh settles it
      // should the receipt never come.
      _scheduleEventRefresh(epoch);
      return Remote::ignored;
    }
    tags = tags.appended(FocusTag::fromJson(data));
    return Remote::applied;
  }

  if (eventName == QLatin1String("tag:updated")) {
    if (!index) {
      tags = tags.appended(FocusTag::fromJson(data));
      return Remote::applied;
    }
    const Json before = tags[*index].toJson();
    Json merged = before;
    writeOver(merged, data);
    FocusTag next = FocusTag::fromJson(merged);
    if (next.toJson() == before) return Remote::ignored;
    tags = upserted(tags, index, std::move(next));
    return Remote::applied;
  }
  return Remote::refresh;
}

// ---- Workflow ----

DravelController::Remote DravelController::_remoteWorkflow(const Json& data,
                                                           const std::optional<Json>& actorOrigin) {
  const auto* items = json::find(data, "items");
  if (!items || !items->is_array()) return Remote::refresh;
  struct Entry {
    WorkflowRef ref;
    WorkflowSection section;
  };
  std::vector<Entry> entries;
  entries.reserve(items->size());
  for (const auto& entry : *items) {
    if (!entry.is_object()) return Remote::refresh;
    const bool watch =
        _workflowWatchEnabled && json::stringIfString(entry, "section") == QLatin1String("watch");
    entries.push_back(
        {WorkflowRef::fromJson(entry), watch ? WorkflowSection::watch : WorkflowSection::focus});
  }

  std::vector<WorkflowRef> present;
  present.reserve(workflowItems.size());
  for (const auto& item : workflowItems) present.push_back(WorkflowRef{item.workflowType, item.id});
  std::vector<Entry> live;
  live.reserve(entries.size());
  for (auto& entry : entries)
    if (!_workflowTombstoned(entry.ref)) live.push_back(std::move(entry));
  {
    std::vector<WorkflowRef> incoming;
    incoming.reserve(live.size());
    for (const auto& entry : live) incoming.push_back(entry.ref);
    _aiEffects->markWorkflowChange(present, incoming,
                                   actorOrigin ? AiEffectRegistry::kindOf(*actorOrigin) : std::nullopt);
  }

  static const QStringList kLocalTypes = {"task", "document", "group", "sprint"};
  RowList<WorkflowItem>::Rows rows;
  rows.reserve(live.size() + workflowItems.size());
  std::unordered_set<WorkflowRef> taken;
  bool unresolved = false;
  for (const auto& entry : live) {
    // A ref named twice would give two rows with one key.
    if (!taken.insert(entry.ref).second) continue;
    RowList<WorkflowItem>::Row row;
    for (const auto& existing : workflowItems.rows())
      if (existing->workflowType == entry.ref.type && existing->id == entry.ref.itemId) {
        row = existing;
        break;
      }
    if (!row) {
      auto made = _workflowItemFromLocal(entry.ref);
      if (!made) {
        if (_workflowSeenRefs.insert(entry.ref).second) unresolved = true;
        continue;
      }
      row = std::make_shared<const WorkflowItem>(_withLatestNotePreview(*made, true));
    }
    if (auto moved = row->withSection(entry.section))
      row = std::make_shared<const WorkflowItem>(std::move(*moved));
    rows.push_back(std::move(row));
  }
  for (const auto& existing : workflowItems.rows())
    if (!kLocalTypes.contains(existing->workflowType)) rows.push_back(existing);

  const bool same =
      rows.size() == workflowItems.size() &&
      std::equal(rows.begin(), rows.end(), workflowItems.rows().begin(), [](const auto& a, const auto& b) {
        return a->workflowType == b->workflowType && a->id == b->id && a->section == b->section;
      });
  if (!same) {
    workflowItems = RowList<WorkflowItem>(std::move(rows));
    ++localRevision;
  }
  if (unresolved) return Remote::refresh;
  return same ? Remote::ignored : Remote::applied;
}

// ---- Columns and settings ----

DravelController::Remote DravelController::_remoteColumn(const Json& data) {
  if (!data.is_object()) return Remote::refresh;
  CanvasColumn column = CanvasColumn::fromJson(data);
  const auto index = _serverColumns.indexOf(column.id);
  if (!index) {
    auto rows = _serverColumns.rows();
    rows.push_back(std::make_shared<const CanvasColumn>(std::move(column)));
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a->index < b->index; });
    _serverColumns = RowList<CanvasColumn>(std::move(rows));
  } else {
    const CanvasColumn& local = _serverColumns[*index];
    if (local.index == column.index && local.title == column.title && local.description == column.description)
      return Remote::ignored;
    _serverColumns = upserted(_serverColumns, index, std::move(column));
  }
  _replayColumns();
  return Remote::applied;
}

DravelController::Remote DravelController::_remoteConfig(const Json& data) {
  if (!data.is_object()) return Remote::refresh;
  if (settingsSaving) return Remote::ignored;
  bool changed = false;
  if (const auto next = json::stringIfString(data, "theme"); next && !next->isEmpty() && *next != theme) {
    theme = *next;
    changed = true;
  }
  if (const auto* config = json::find(data, "config"); config && config->is_object()) {
    Json merged = sharedConfig;
    writeOver(merged, *config);
    if (merged != sharedConfig) {
      sharedConfig = std::move(merged);
      changed = true;
    }
  }
  if (!changed) return Remote::ignored;
  ++_settingsRevision;
  return Remote::applied;
}

// ---- Notes ----

void DravelController::applyRemoteNoteCreated(const Json& data) {
  if (!data.is_object()) return;
  const WorkflowNote note = WorkflowNote::fromJson(data);
  const bool agent = note.originKind == kAgent;
  const auto previewKey = AiEffectRegistry::notePreviewKey(note.resourceType, note.resourceId);
  if (agent) {
    _aiEffects->mark(AiEffectRegistry::noteKey(note.id), AiEffectKind::note);
    _aiEffects->mark(previewKey, AiEffectKind::note);
  }
  std::optional<WorkflowNote> latest;
  if (const auto it = _latestNotes.find(note.resourceType + QLatin1Char(':') + note.resourceId);
      it != _latestNotes.end())
    latest = it->second;
  const bool newer = _isNewer(note, latest);
  if (agent && newer)
    _aiEffects->mark(AiEffectRegistry::focusNoteKey(note.resourceType, note.resourceId), AiEffectKind::note);
  const bool shown = setWorkflowNotePreview(note);
  if (agent && !shown) {
    _aiEffects->unmark(previewKey);
    _aiEffects->defer(previewKey, note.createdAt);
  }
  syncDiag(QStringLiteral("ai event=note:created origin=%1 preview=%2 focus=%3")
               .arg(note.originKind,
                    !agent  ? kNone
                    : shown ? QStringLiteral("marked")
                            : QStringLiteral("deferred"),
                    agent && newer ? QStringLiteral("marked") : kNone));
}

bool DravelController::_isNewer(const WorkflowNote& a, const std::optional<WorkflowNote>& b) {
  return noteSupersedes(a, b);
}

bool DravelController::_olderThan(const std::optional<QString>& a, const std::optional<QString>& b) {
  if (!a || !b) return false;
  const auto first = parseIso8601Ms(*a);
  const auto second = parseIso8601Ms(*b);
  return first && second && *first < *second;
}

// ---- Groups and sprints ----

QCoro::Task<bool> DravelController::_applyEntityEvent(ApiEvent event, std::uint64_t epoch_) {
  const bool group = event.event.startsWith(QLatin1String("group:"));
  const Json data = event.data.value_or(Json());
  const auto id = json::stringIfString(data, "id");
  if (!id) co_return false;
  const auto sharedLocal = [&] {
    if (group) {
      const auto* local = _serverGroups.find([&](const TaskGroup& g) { return g.id == *id; });
      return local && local->sharedWithMe;
    }
    const auto* local = sprints.find([&](const Sprint& s) { return s.id == *id; });
    return local && local->sharedWithMe;
  };
  const auto known = [&] {
    return group ? _serverGroups.find([&](const TaskGroup& g) { return g.id == *id; }) != nullptr
                 : sprints.find([&](const Sprint& s) { return s.id == *id; }) != nullptr;
  };

  if (event.event.endsWith(QLatin1String(":deleted"))) {
    if (sharedLocal()) co_return false;
    if (known()) {
      if (group)
        _removeGroupLocal(*id);
      else
        _removeSprintLocal(*id);
      _notify();
    }
    co_return true;
  }
  if (!event.event.endsWith(QLatin1String(":created")) && !event.event.endsWith(QLatin1String(":updated")))
    co_return false;
  if (json::onlyTrue(data, "sharedWithMe") || sharedLocal()) co_return false;

  const auto groupsBefore = _serverGroups;
  const auto sprintsBefore = sprints;
  const Merge merged = group ? _mergeGroupJson(data) : _mergeSprintJson(data);
  if (merged == Merge::failed) co_return false;
  const bool replaced = group ? !_serverGroups.sameAs(groupsBefore) : !sprints.sameAs(sprintsBefore);
  if (merged == Merge::added) {
    const auto alive = aliveToken();
    const QString kind = group ? QStringLiteral("groups") : QStringLiteral("sprints");
    const bool loaded = co_await _loadEntityCapabilities(kind, *id, epoch_);
    if (alive.expired()) co_return true;
    if (!loaded) co_return false;
  }
  if (epoch_ == epoch && (replaced || merged == Merge::added)) _notify();
  co_return true;
}

// ---- Workflow copies of remote rows ----

void DravelController::_patchWorkflowFromTask(const TaskItem& task) {
  // The entry is replaced in place, so a long flow is not copied for each change of a task.
  const QList<std::size_t> positions = _workflowPositions(task.id);
  const bool positionsHeld = _workflowRowsById && _workflowRowsById->first.sameAs(workflowItems);
  for (const std::size_t at : positions) {
    const WorkflowItem& row = workflowItems[at];
    if (row.workflowType != QLatin1String("task")) continue;
    if (row.title == task.title && row.status == task.status && row.groupId == task.groupId) continue;
    workflowItems = workflowItems.replaced(
        at, row.withLive(task.status, task.title).withPlacement(task.groupId, row.groupTitle, row.sprintTitle));
  }
  if (positionsHeld) _workflowRowsById->first = workflowItems;
}

bool DravelController::_workflowItemVisible(const WorkflowRef& ref) const {
  const auto sameId = [&](const auto& row) { return row.id == ref.itemId; };
  if (ref.type == QLatin1String("task")) return tasks.find(sameId) != nullptr;
  if (ref.type == QLatin1String("document")) return documents.find(sameId) != nullptr;
  if (ref.type == QLatin1String("group")) return groups.find(sameId) != nullptr;
  if (ref.type == QLatin1String("sprint")) return sprints.find(sameId) != nullptr;
  return false;
}

void DravelController::_pruneWorkflowToVisible() {
  static const QStringList kLocalTypes = {"task", "document", "group", "sprint"};
  workflowItems = workflowItems.without([&](const WorkflowItem& item) {
    return kLocalTypes.contains(item.workflowType) &&
           !_workflowItemVisible(WorkflowRef{item.workflowType, item.id});
  });
}

}  // namespace dravel
