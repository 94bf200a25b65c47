// The workflow list's local copies: live titles and statuses, tombstones,
// entries built from the local lists and latest-note previews.
#include <algorithm>

#include "app/models/base/iso8601.h"
#include "app/models/logic/note_preview.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"
#include "app/state/signals/ai_effect_registry.h"

namespace dravel {

namespace {

QString orEmpty(const std::optional<QString>& text) { return text.value_or(QString()); }

const TaskGroup* groupById(const RowList<TaskGroup>& groups, const std::optional<QString>& id) {
  const auto at = id ? groups.indexOf(*id) : std::nullopt;
  return at ? &groups[*at] : nullptr;
}

const Sprint* sprintById(const RowList<Sprint>& sprints, const std::optional<QString>& id) {
  const auto at = id ? sprints.indexOf(*id) : std::nullopt;
  return at ? &sprints[*at] : nullptr;
}

}  // namespace

void DravelController::_syncWorkflowCopies() {
  if (workflowItems.empty()) return;
  const bool documentsSame = _workflowSyncedDocuments && _workflowSyncedDocuments->sameAs(documents);
  // The group and sprint titles are copied too, so a rename of one is a change.
  const bool placesSame = _workflowSyncedGroups && _workflowSyncedGroups->sameAs(groups) && _workflowSyncedSprints &&
                          _workflowSyncedSprints->sameAs(sprints);
  if (_workflowSyncedTasks && _workflowSyncedTasks->sameAs(tasks) && documentsSame && placesSame) return;
  // When only some tasks and entries changed since the last walk (documents,
  // groups and sprints are the ones it read, and every entry kept its place
  // and id), only the entries of those tasks and the changed entries can change.
  std::optional<std::vector<std::size_t>> changedTasks;
  std::vector<std::size_t> changedRows;
  if (_workflowSyncedTasks && documentsSame && _workflowSyncedTasks->size() == tasks.size() &&
      _workflowSyncedFlow && _workflowSyncedFlow->size() == workflowItems.size() && placesSame) {
    const RowList<WorkflowItem>& before = *_workflowSyncedFlow;
    changedRows = workflowItems.changedSince(before);
    const bool placesKept = std::all_of(changedRows.begin(), changedRows.end(), [&](std::size_t i) {
      return workflowItems[i].id == before[i].id && workflowItems[i].workflowType == before[i].workflowType;
    });
    if (placesKept) {
      // The positions by id read for the flow before still hold for it now.
      if (_workflowRowsById && _workflowRowsById->first.sameAs(before)) _workflowRowsById->first = workflowItems;
      changedTasks = tasks.changedSince(*_workflowSyncedTasks);
    }
  }
  _workflowSyncedTasks = tasks;
  _workflowSyncedDocuments = documents;
  _workflowSyncedGroups = groups;
  _workflowSyncedSprints = sprints;
  // The lists' id indexes outlive a change of one row, so a long list is not
  // walked again for each change.
  const auto taskById = [&](const QString& id) -> const TaskItem* {
    const auto at = tasks.indexOf(id);
    return at ? &tasks[*at] : nullptr;
  };
  const auto documentById = [&](const QString& id) -> const TaskDocument* {
    const auto at = documents.indexOf(id);
    return at ? &documents[*at] : nullptr;
  };
  // The entry's copy brought up to date with its task or document; none when it is as it was.
  const auto updated = [&](const WorkflowItem& row) -> std::optional<WorkflowItem> {
    const TaskItem* task = taskById(row.id);
    const TaskDocument* document = task ? nullptr : documentById(row.id);
    if (!task && !document) return std::nullopt;
    // Most entries are as they were: copy one only when it changes.
    std::optional<WorkflowItem> item;
    const QString& title = task ? task->title : document->title;
    const auto status = task ? std::optional<QString>(task->status) : row.status;
    if (title != row.title || status != row.status) item = row.withLive(status, title);
    if (task && row.workflowType == QLatin1String("task")) {
      const WorkflowItem& now = item ? *item : row;
      const auto groupId = task->groupId;
      std::optional<QString> groupTitle;
      if (groupId) {
        const auto* group = groupById(groups, groupId);
        groupTitle = group ? std::optional<QString>(group->title) : now.groupTitle;
      }
      std::optional<QString> sprintTitle;
      if (task->sprintId) {
        const auto* sprint = sprintById(sprints, task->sprintId);
        sprintTitle = sprint ? std::optional<QString>(sprint->name) : now.sprintTitle;
      }
      if (groupId != now.groupId || orEmpty(groupTitle) != orEmpty(now.groupTitle) ||
          orEmpty(sprintTitle) != orEmpty(now.sprintTitle))
        item = now.withPlacement(groupId, groupTitle, sprintTitle);
    }
    return item;
  };

  if (changedTasks) {
    std::vector<std::size_t> touched = std::move(changedRows);
    for (const std::size_t t : *changedTasks)
      for (const std::size_t at : _workflowPositions(tasks[t].id)) touched.push_back(at);
    const bool positionsHeld = _workflowRowsById && _workflowRowsById->first.sameAs(workflowItems);
    RowList<WorkflowItem> next = workflowItems;
    for (const std::size_t at : touched) {
      if (std::optional<WorkflowItem> item = updated(next[at])) next = next.replaced(at, std::move(*item));
    }
    // Replaced copies keep their ids and places, so the positions by id still hold.
    workflowItems = std::move(next);
    if (positionsHeld) _workflowRowsById->first = workflowItems;
    _workflowSyncedFlow = workflowItems;
    return;
  }

  auto rows = workflowItems.rows();
  bool changedAny = false;
  for (auto& row : rows) {
    if (std::optional<WorkflowItem> item = updated(*row)) {
      row = std::make_shared<const WorkflowItem>(std::move(*item));
      changedAny = true;
    }
  }
  const bool positionsHeld = _workflowRowsById && _workflowRowsById->first.sameAs(workflowItems);
  if (changedAny) workflowItems = RowList<WorkflowItem>(std::move(rows));
  if (positionsHeld) _workflowRowsById->first = workflowItems;
  _workflowSyncedFlow = workflowItems;
}

QList<std::size_t> DravelController::_workflowPositions(const QString& id) {
  if (!_workflowRowsById || !_workflowRowsById->first.sameAs(workflowItems)) {
    QMultiHash<QString, std::size_t> byId;
    byId.reserve(static_cast<qsizetype>(workflowItems.size()));
    for (std::size_t i = 0; i < workflowItems.size(); ++i) byId.insert(workflowItems[i].id, i);
    _workflowRowsById.emplace(workflowItems, std::move(byId));
  }
  return _workflowRowsById->second.values(id);
}

bool DravelController::_workflowTombstoned(const WorkflowRef& ref) {
  const auto it = _workflowTombstones.find(ref);
  if (it == _workflowTombstones.end()) return false;
  if (it->second > _clock.nowMs()) return true;
  _workflowTombstones.erase(it);
  return false;
}

std::optional<WorkflowItem> DravelController::_workflowItemFromLocal(const WorkflowRef& ref) const {
  WorkflowItem item;
  item.workflowType = ref.type;
  item.id = ref.itemId;
  item.section = WorkflowSection::focus;
  if (ref.type == QLatin1String("task")) {
    const auto* task = tasks.find([&](const TaskItem& t) { return t.id == ref.itemId; });
    if (!task) return std::nullopt;
    item.title = task->title;
    item.groupId = task->groupId;
    if (const auto* group = groupById(groups, task->groupId)) item.groupTitle = group->title;
    if (const auto* sprint = sprintById(sprints, task->sprintId)) item.sprintTitle = sprint->name;
    item.status = task->status;
    return item;
  }
  if (ref.type == QLatin1String("document")) {
    const auto* document = documents.find([&](const TaskDocument& d) { return d.id == ref.itemId; });
    if (!document) return std::nullopt;
    item.title = document->title;
    item.status = document->status;
    return item;
  }
  if (ref.type == QLatin1String("group")) {
    const auto* group = groupById(groups, ref.itemId);
    if (!group) return std::nullopt;
    item.title = group->title;
    return item;
  }
  if (ref.type == QLatin1String("sprint")) {
    const auto* sprint = sprintById(sprints, ref.itemId);
    if (!sprint) return std::nullopt;
    item.title = sprint->name;
    item.groupId = sprint->groupId;
    if (const auto* group = groupById(groups, sprint->groupId)) item.groupTitle = group->title;
    return item;
  }
  return std::nullopt;
}

WorkflowItem DravelController::_withLatestNotePreview(const WorkflowItem& item, bool fill) const {
  static const QStringList kTypes = {"task", "document", "group", "sprint"};
  if (!kTypes.contains(item.workflowType)) return item;
  WorkflowItem result = item;
  const auto it = _latestNotes.find(item.workflowType + QLatin1Char(':') + item.id);
  if (it != _latestNotes.end()) {
    const WorkflowNote& note = it->second;
    const bool noText = !item.noteText || item.noteText->isEmpty();
    if (noText && fill) {
      result = withNotePreviewOf(item, note);
    } else if (!noText && !item.noteOriginKind && item.noteCreatedAt && note.createdAt) {
      const auto shown = parseIso8601Ms(*item.noteCreatedAt);
      const auto latest = parseIso8601Ms(*note.createdAt);
      if (shown && latest && *shown == *latest)
        result = item.withNotePreview(item.noteText, item.noteAuthor, item.noteCreatedAt, note.originKind,
                                      note.originChannel);
    }
  }
  // Whether a waiting preview became an effect does not change the row.
  if (result.noteText && !result.noteText->isEmpty() && _aiEffects)
    (void)_aiEffects->markIfDeferred(QStringLiteral("wfnote:%1:%2").arg(result.workflowType, result.id),
                                     result.noteCreatedAt);
  return result;
}

}  // namespace dravel
