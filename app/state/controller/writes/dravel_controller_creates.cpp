// Optimistic creates: a new task shows at once under a temporary id, its
// create waits in the durable queue, and the server's receipt later puts the
// server id in every place that still names the temporary one.
#include <openssl/rand.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include "app/data/queue/durable_queue.h"
#include "app/platform/diagnostics.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"
#include "app/state/local/recent_items.h"

namespace dravel {

using namespace controller_detail;

namespace {

const QString kNoCreateRight = QStringLiteral("No hay permiso confirmado para crear en este destino.");
const QString kForeignStatus = QStringLiteral(
    "El estado seleccionado no pertenece al catálogo de la cuenta o no coincide con la categoría.");
const QString kCreateNotStored = QStringLiteral("No se pudo guardar la tarea en el dispositivo.");
const QString kRepositoryCreateFailed = QStringLiteral("No se pudo crear la tarea.");
constexpr int kTmpIdBytes = 16;

QString serverIdOf(const Json& row) {
  auto id = json::stringIfString(row, "id");
  if (!id) throw FormatError("Respuesta de creación sin id");
  return *id;
}

// `base` with every key of `row` laid over it.
Json laidOver(Json base, const Json& row) {
  for (const auto& [key, value] : row.items()) base[key] = value;
  return base;
}

// `rows` with the optimistic entity merged with the server's row and any
// other copy under the server id dropped.
template <typename T>
RowList<T> confirmedRows(const RowList<T>& rows, const QString& tmpId, const QString& serverId,
                         const Json& row) {
  typename RowList<T>::Rows kept;
  for (const auto& entry : rows.rows()) {
    if (entry->id == tmpId) {
      Json merged = laidOver(entry->toJson(), row);
      merged["sharedWithMe"] = false;
      kept.push_back(std::make_shared<const T>(T::fromJson(merged)));
    } else if (entry->id != serverId) {
      kept.push_back(entry);
    }
  }
  return RowList<T>(std::move(kept));
}

WorkflowItem withId(WorkflowItem item, const QString& id) {
  item.id = id;
  return item;
}

}  // namespace

QString DravelController::_newTmpId() {
  unsigned char bytes[kTmpIdBytes];
  if (RAND_bytes(bytes, kTmpIdBytes) != 1) throw std::runtime_error("No hay datos aleatorios seguros");
  return QStringLiteral("tmp_") +
         QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), kTmpIdBytes).toHex());
}

// Structure creates go through the queue only when it exists and the
// repository is the server's; otherwise they wait for the server's answer.
bool DravelController::_optimisticStructure() const { return queue != nullptr && _apiClient() != nullptr; }

// ---- Task creation ----

QCoro::Task<std::optional<TaskItem>> DravelController::createTaskNow(TaskDraft draft) {
  QElapsedTimer stopwatch;
  stopwatch.start();
  const auto refuse = [this](const QString& text) {
    error = text;
    _notify();
  };
  if (!canCreateTaskIn(draft.groupId, draft.sprintId)) {
    refuse(kNoCreateRight);
    co_return std::nullopt;
  }
  std::optional<QString> ownerId;
  if (!draft.groupId) {
    if (user) ownerId = user->id;
  } else if (const auto* group = groups.find([&](const TaskGroup& g) { return g.id == *draft.groupId; })) {
    ownerId = group->userId;
  }
  if (!draft.assigneeUserIds.isEmpty() && !canAssignOnCreate(draft.groupId, draft.sprintId)) {
    refuse(kNoAssignRight);
    co_return std::nullopt;
  }
  if (draft.customStatusId) {
    const bool known = statuses.find([&](const CustomStatus& s) {
      return s.id == *draft.customStatusId && ownerId && s.userId == *ownerId && s.category == draft.status;
    });
    if (!known) {
      refuse(kForeignStatus);
      co_return std::nullopt;
    }
  }
  try {
    validateTaskDraft(draft);
  } catch (const DravelException& invalid) {
    refuse(invalid.message());
    co_return std::nullopt;
  }
  const bool guarded = _apiClient() != nullptr;
  if (guarded && !queue) {
    refuse(kSecureStoreMissing);
    co_return std::nullopt;
  }

  const auto epoch_ = epoch;
  const QString tmpId = _newTmpId();
  if (!ownerId && user) ownerId = user->id;
  TaskItem task;
  task.id = tmpId;
  task.userId = ownerId.value_or(QString());
  task.title = draft.title;
  task.description = draft.description;
  task.urgency = draft.urgency;
  task.status = draft.status;
  task.customStatusId = draft.customStatusId;
  task.dueDate = draft.dueDate;
  task.groupId = draft.groupId;
  task.sprintId = draft.sprintId;
  task.updatedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  task.recurrenceKnown = true;
  task.dueDateKnown = true;
  task.tagIdsKnown = true;
  task.subtasks = std::vector<Subtask>{};
  task.assigneeUserIds = draft.assigneeUserIds;
  for (const auto& assignee : draft.assignees)
    if (draft.assigneeUserIds.contains(assignee.id)) task.assignees.push_back(assignee);

  _markLocal(tmpId);
  Json capability = _tmpCapability();
  capability["id"] = json::toStd(tmpId);
  _taskCapabilities.insert(tmpId, capability);
  _createDrafts[tmpId] = draft;
  _createStopwatches[tmpId] = stopwatch;
  tasks = tasks.appended(task);
  _patchCalendarFromTask(task);
  ++localRevision;
  error.reset();
  RecentItems::instance().add(QStringLiteral("task"), tmpId);
  _notify();
  _createPaintMs[tmpId] = stopwatch.elapsed();

  if (!guarded) {
    auto running = std::make_shared<QCoro::Task<>>(_repositoryCreate(tmpId, draft, epoch_));
    // The create may already be over when it never had to wait.
    if (!running->isReady()) _repositoryCreates[tmpId] = running;
    co_return task;
  }

  const auto alive = aliveToken();
  auto held = queue;
  bool stored = false;
  try {
    ActionOptions options;
    Json meta = Json::object();
    meta["tmpId"] = json::toStd(tmpId);
    meta["task"] = _taskJson(task);
    options.meta = std::move(meta);
    auto enqueueing = held->enqueueAction(QStringLiteral("create-task"), QStringLiteral("/api/tasks"),
                                          draft.toJson(), std::move(options));
    co_await std::move(enqueueing);
    stored = true;
  } catch (...) {
  }
  if (alive.expired() || epoch != epoch_) co_return std::nullopt;
  if (!stored) {
    _dropLocalCreate(tmpId);
    error = kCreateNotStored;
    _notify();
    co_return std::nullopt;
  }
  _start(_drainCreateOps(epoch_), "create drain");
  co_return task;
}

QCoro::Task<> DravelController::_repositoryCreate(QString tmpId, TaskDraft draft, std::uint64_t epoch_) {
  const auto alive = aliveToken();
  std::exception_ptr failure;
  try {
    auto creating = repository->createTask(draft);
    const TaskItem created = co_await std::move(creating);
    if (alive.expired()) co_return;
    if (epoch == epoch_) _applyCreated(tmpId, _taskJson(created), epoch_);
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired()) co_return;
  if (failure && epoch == epoch_) {
    const auto refusal = dravelError(failure);
    if (refusal && refusal->statusCode() == 401) {
      co_await _writeFailure(failure);
      if (alive.expired()) co_return;
    } else {
      createErrors[tmpId] = refusal ? refusal->message() : kRepositoryCreateFailed;
      _notify();
    }
  }
  _repositoryCreates.erase(tmpId);
}

// ---- Receipts ----

void DravelController::_applyCreated(QString tmpId, Json row, std::uint64_t epoch_) {
  const QString serverId = serverIdOf(row);
  reboundIds[tmpId] = serverId;
  if (const auto* optimistic = tasks.find([&](const TaskItem& t) { return t.id == tmpId; })) {
    Json merged = laidOver(_taskJson(*optimistic), row);
    if (!merged.contains("subtasks") || merged["subtasks"].is_null()) merged["subtasks"] = Json::array();
    if (queue) merged = queue->overlay(PendingKind::task, serverId, merged);
    const auto created = std::make_shared<const TaskItem>(TaskItem::fromJson(merged));
    RowList<TaskItem>::Rows rows;
    rows.reserve(tasks.size());
    for (const auto& entry : tasks.rows()) {
      if (entry->id == tmpId) {
        rows.push_back(created);
        continue;
      }
      if (entry->id == serverId) continue;
      const bool namesParent =
          entry->subtasks &&
          std::any_of(entry->subtasks->begin(), entry->subtasks->end(),
                      [&](const Subtask& subtask) { return subtask.parentTaskId == tmpId; });
      if (!namesParent) {
        rows.push_back(entry);
        continue;
      }
      Json json = _taskJson(*entry);
      for (auto& subtask : json["subtasks"])
        if (json::stringIfString(subtask, "parentTaskId") == tmpId)
          subtask["parentTaskId"] = json::toStd(serverId);
      rows.push_back(std::make_shared<const TaskItem>(TaskItem::fromJson(json)));
    }
    tasks = RowList<TaskItem>(std::move(rows));
    calendarItems = calendarItems.without(
        [&](const CalendarItem& item) { return item.id == tmpId || item.id == serverId; });
    _patchCalendarFromTask(*created);
  }
  {
    auto rows = workflowItems.rows();
    bool changed = false;
    for (auto& entry : rows)
      if (entry->workflowType == QLatin1String("task") && entry->id == tmpId) {
        entry = std::make_shared<const WorkflowItem>(withId(*entry, serverId));
        changed = true;
      }
    if (changed) workflowItems = RowList<WorkflowItem>(std::move(rows));
  }
  if (_taskCapabilities.contains(tmpId)) {
    Json entry = _taskCapabilities.take(tmpId);
    if (!_taskCapabilities.contains(serverId)) {
      entry["id"] = json::toStd(serverId);
      _taskCapabilities.insert(serverId, entry);
    }
  }
  for (auto* writes : {&pendingTaskWrites, &uncertainTaskWrites})
    if (writes->remove(tmpId)) writes->insert(serverId);
  _createDrafts.erase(tmpId);
  createErrors.erase(tmpId);
  RecentItems::instance().replaceId(QStringLiteral("task"), tmpId, serverId);
  _settleCreateReceipt(tmpId, serverId, QStringLiteral("tasks"), QStringLiteral("PERF create"), epoch_);
}

void DravelController::_applyCreatedStructure(QString kind, QString tmpId, Json row, std::uint64_t epoch_) {
  const QString serverId = serverIdOf(row);
  const auto stdServerId = json::toStd(serverId);
  QString capabilityKind = QStringLiteral("sprints");
  if (kind == QLatin1String("group")) {
    capabilityKind = QStringLiteral("groups");
    _serverGroups = confirmedRows(_serverGroups, tmpId, serverId, row);
    _replayColumns();
    // Tasks of the group and their calendar copies follow it.
    std::vector<TaskItem> moved;
    auto taskRows = tasks.rows();
    for (auto& task : taskRows) {
      if (task->groupId != tmpId) continue;
      Json json = _taskJson(*task);
      json["groupId"] = stdServerId;
      task = std::make_shared<const TaskItem>(TaskItem::fromJson(json));
      moved.push_back(*task);
    }
    if (!moved.empty()) tasks = RowList<TaskItem>(std::move(taskRows));
    for (const auto& task : moved) _patchCalendarFromTask(task);
    auto sprintRows = sprints.rows();
    bool sprintsChanged = false;
    for (auto& sprint : sprintRows) {
      if (sprint->groupId != tmpId) continue;
      Json json = sprint->toJson();
      json["groupId"] = stdServerId;
      sprint = std::make_shared<const Sprint>(Sprint::fromJson(json));
      sprintsChanged = true;
    }
    if (sprintsChanged) sprints = RowList<Sprint>(std::move(sprintRows));
    auto documentRows = documents.rows();
    bool documentsChanged = false;
    for (auto& document : documentRows) {
      if (!document->linkedGroupIds.contains(tmpId)) continue;
      Json json = _documentRaw(*document);
      for (auto& id : json["linkedGroupIds"])
        if (id.is_string() && id.get<std::string>() == json::toStd(tmpId)) id = stdServerId;
      document = std::make_shared<const TaskDocument>(TaskDocument::fromJson(json));
      documentsChanged = true;
    }
    if (documentsChanged) documents = RowList<TaskDocument>(std::move(documentRows));
    auto workflowRows = workflowItems.rows();
    bool workflowChanged = false;
    for (auto& entry : workflowRows) {
      const bool self = entry->workflowType == QLatin1String("group") && entry->id == tmpId;
      const bool member = entry->groupId == tmpId;
      if (!self && !member) continue;
      WorkflowItem copy = *entry;
      if (self) copy.id = serverId;
      if (member) copy.groupId = serverId;
      entry = std::make_shared<const WorkflowItem>(std::move(copy));
      workflowChanged = true;
    }
    if (workflowChanged) workflowItems = RowList<WorkflowItem>(std::move(workflowRows));
    _moveCapability(_groupCapabilities, tmpId, serverId);
    RecentItems::instance().replaceId(QStringLiteral("group"), tmpId, serverId);
  } else if (kind == QLatin1String("document")) {
    capabilityKind = QStringLiteral("documents");
    if (documents.find([&](const TaskDocument& d) { return d.id == tmpId; })) {
      RowList<TaskDocument>::Rows rows;
      for (const auto& document : documents.rows()) {
        if (document->id == tmpId)
          rows.push_back(std::make_shared<const TaskDocument>(
              TaskDocument::fromJson(laidOver(_documentRaw(*document), row))));
        else if (document->id != serverId)
          rows.push_back(document);
      }
      documents = RowList<TaskDocument>(std::move(rows));
    }
    auto workflowRows = workflowItems.rows();
    bool workflowChanged = false;
    for (auto& entry : workflowRows) {
      if (entry->workflowType != QLatin1String("document") || entry->id != tmpId) continue;
      WorkflowItem copy =
          withId(*entry, serverId)
              .withNotePreview(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
      entry = std::make_shared<const WorkflowItem>(std::move(copy));
      workflowChanged = true;
    }
    if (workflowChanged) workflowItems = RowList<WorkflowItem>(std::move(workflowRows));
    _moveCapability(_documentCapabilities, tmpId, serverId);
    RecentItems::instance().replaceId(QStringLiteral("document"), tmpId, serverId);
    if (_documentTitleFocus.remove(tmpId)) _documentTitleFocus.insert(serverId);
    if (const auto title = _unconfirmedDocumentTitles.find(tmpId);
        title != _unconfirmedDocumentTitles.end()) {
      const QString wanted = title->second;
      _unconfirmedDocumentTitles.erase(title);
      if (json::stringIfString(row, "title") != wanted) {
        QTimer::singleShot(0, this, [this, serverId, wanted, alive = aliveToken()] {
          if (alive.expired()) return;
          DocumentPatch patch;
          patch.title = wanted;
          _start(
              [](DravelController* self, QString id, DocumentPatch patch) -> QCoro::Task<> {
                auto updating = self->updateDocumentFields(id, patch);
                co_await std::move(updating);
              }(this, serverId, patch),
              "title after create");
        });
      }
    }
  } else {
    sprints = confirmedRows(sprints, tmpId, serverId, row);
    _moveCapability(_sprintCapabilities, tmpId, serverId);
  }
  createErrors.erase(tmpId);
  _settleCreateReceipt(tmpId, serverId, capabilityKind, QStringLiteral("PERF create ") + kind, epoch_);
}

void DravelController::_settleCreateReceipt(const QString& tmpId, const QString& serverId,
                                            const QString& capabilityKind, const QString& perfLabel,
                                            std::uint64_t epoch_) {
  _markLocal(serverId);
  ++localRevision;
  if (const auto watch = _createStopwatches.find(tmpId); watch != _createStopwatches.end()) {
    const auto paint = _createPaintMs.contains(tmpId) ? _createPaintMs[tmpId] : 0;
    perf(QStringLiteral("%1 ui=%2 server=%3").arg(perfLabel).arg(paint).arg(watch->second.elapsed()));
    _createStopwatches.erase(watch);
  }
  _createPaintMs.erase(tmpId);
  _notify();
  _start(
      [](DravelController* self, std::weak_ptr<bool> alive, QString kind, QString id,
         std::uint64_t epoch_) -> QCoro::Task<> {
        auto loading = self->_loadEntityCapabilities(kind, id, epoch_);
        co_await std::move(loading);
        if (!alive.expired() && self->epoch == epoch_) self->_notify();
      }(this, aliveToken(), capabilityKind, serverId, epoch_),
      "created entity capabilities");
  if (queue) _start(_flushDurable(epoch_), "flush after create");
}

// ---- Dropping ----

void DravelController::_dropLocalCreate(const QString& id) {
  tasks = tasks.without([&](const TaskItem& t) { return t.id == id; });
  calendarItems = calendarItems.without([&](const CalendarItem& c) { return c.id == id; });
  const auto sameGroup = [&](const TaskGroup& g) { return g.id == id; };
  if (_serverGroups.find(sameGroup) || groups.find(sameGroup)) {
    _serverGroups = _serverGroups.without(sameGroup);
    _replayColumns();
    groups = groups.without(sameGroup);
  }
  sprints = sprints.without([&](const Sprint& s) { return s.id == id; });
  documents = documents.without([&](const TaskDocument& d) { return d.id == id; });
  for (auto* map : {&_taskCapabilities, &_groupCapabilities, &_sprintCapabilities, &_documentCapabilities})
    map->remove(id);
  _createDrafts.erase(id);
  _createStopwatches.erase(id);
  _createPaintMs.erase(id);
  createErrors.erase(id);
  _repositoryCreates.erase(id);
  auto& recent = RecentItems::instance();
  for (const char* kind : {"task", "document", "group"}) recent.remove(QString::fromLatin1(kind), id);
  ++localRevision;
}

}  // namespace dravel
