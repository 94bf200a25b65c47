// What the client never settles by itself, settled on the user's word:
// conflicts reloaded or re-applied, uncertain actions confirmed after a
// refresh, denied writes retried or dropped, failed creates retried or
// discarded; and the synchronisation state the top bar shows.
#include <QUrl>
#include <algorithm>

#include "app/data/queue/durable_queue.h"
#include "app/state/controller/conflict_view.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"

namespace dravel {

using namespace controller_detail;

namespace {

const QString kSyncUnavailable = QStringLiteral("La sincronización no está disponible.");
const QString kConflictUnavailable = QStringLiteral("El conflicto no está disponible.");
const QString kReviewDenied = QStringLiteral("No hay permiso confirmado para revisar este recurso.");
const QString kAccessChangedDuring = QStringLiteral("El acceso cambió durante la consulta.");
const QString kResourceUnchecked = QStringLiteral("No se pudo comprobar el recurso.");
const QString kVersionUnchecked = QStringLiteral("No se pudo comprobar la versión remota.");
const QString kNoConflict = QStringLiteral("No hay conflicto disponible.");
const QString kResourceChanged = QStringLiteral("El recurso cambió; vuelve a revisarlo.");
const QString kResolveFailed = QStringLiteral("No se pudo resolver el conflicto.");
const QString kDraftSaved = QStringLiteral("Borrador guardado; pendiente de sincronización.");
const QString kPermissionsUnchecked = QStringLiteral("No se pudo comprobar los permisos.");
const QString kTaskGone = QStringLiteral("La tarea ya no está disponible.");
const QString kAccessOrDraftChanged = QStringLiteral("El acceso o el borrador cambió; vuelve a revisar.");
const QString kReviewValues = QStringLiteral("Revisa los valores seleccionados.");
const QString kNoLongerAllowed = QStringLiteral("Ya no tienes permiso para aplicar este cambio.");
const QString kCatalogUnchecked = QStringLiteral("No se pudo comprobar el catálogo.");
const QString kTagsUnavailable = QStringLiteral("Hay etiquetas no disponibles; revisa la selección.");
const QString kAssigneesUnavailable = QStringLiteral("Hay responsables sin acceso; revisa la selección.");
const QString kRefreshFirst = QStringLiteral("Actualiza y revisa la información antes de confirmar.");
const QString kActionGone = QStringLiteral("La acción ya no está disponible.");
const QString kFocusTimeReview = QStringLiteral("Revisa el registro desde el temporizador.");
const QString kScheduleReview = QStringLiteral("Revisa el horario desde su comparación específica.");
const QString kRefreshTags = QStringLiteral("Actualiza el catálogo de etiquetas antes de confirmar.");
const QString kRefreshColumns = QStringLiteral("Actualiza las columnas antes de confirmar.");
const QString kRefreshCards = QStringLiteral("Actualiza las tarjetas antes de confirmar.");
const QString kRefreshNotes = QStringLiteral("Actualiza las notas antes de confirmar.");
const QString kRefreshWorkflow = QStringLiteral("Actualiza el flujo antes de confirmar.");
const QString kRefreshDocuments = QStringLiteral("Actualiza los documentos antes de confirmar.");
const QString kCreateHasDependents =
    QStringLiteral("Hay cambios pendientes que dependen de esta creación; reinténtala o descártala.");
const QString kConfirmNotStored = QStringLiteral("No se pudo guardar la confirmación local.");
const QString kRetryCreateFailed = QStringLiteral("No se pudo reintentar la creación.");
const QString kReviewNeeded = QStringLiteral("hay cambios que necesitan revisión");
const QString kReload = QStringLiteral("reload");
const QString kReapply = QStringLiteral("reapply");
constexpr qsizetype kNotesKeyOffset = 6;  // "notes:"

QString encoded(const QString& id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

// An array of distinct, non-empty strings.
std::optional<QStringList> distinctIds(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  QStringList ids;
  for (const auto& entry : value) {
    if (!entry.is_string()) return std::nullopt;
    const QString id = json::toQString(entry.get<std::string>());
    if (id.isEmpty() || ids.contains(id)) return std::nullopt;
    ids << id;
  }
  return ids;
}

// The ids of a catalogue answer; none when it is not an array of objects
// with a string id (for tags, each also the user's own).
std::optional<QSet<QString>> catalogIds(const Json& answer, const std::optional<QString>& ownerId) {
  if (!answer.is_array()) return std::nullopt;
  QSet<QString> ids;
  for (const auto& entry : answer) {
    const auto id = entry.is_object() ? json::stringIfString(entry, "id") : std::nullopt;
    if (!id) return std::nullopt;
    if (ownerId && json::stringIfString(entry, "userId") != *ownerId) return std::nullopt;
    ids.insert(*id);
  }
  return ids;
}

// Another queued operation that names the temporary id, as its resource or
// inside what it sends; confirming the create alone would strand it.
bool namesTemporaryId(const PendingOperation& op, const QString& tmpId) {
  return op.resourceId == tmpId || json::compact(op.patch).find(tmpId.toStdString()) != std::string::npos;
}

std::optional<PendingOperation> createCarrying(const std::vector<PendingOperation>& operations,
                                               const QString& tmpId) {
  for (const auto& op : operations)
    if (DravelController::_createOpTmpId(op) == tmpId) return op;
  return std::nullopt;
}

}  // namespace

// ---- Synchronisation state ----

std::vector<Json> DravelController::retiredSyncChanges() const {
  return queue ? queue->syncLog() : std::vector<Json>{};
}

bool DravelController::hasPendingWrites() const { return queue && !queue->operationList()->empty(); }

SyncState DravelController::syncState() const {
  if (offline) return SyncState::offline;
  if (refreshing || _flushInFlight || _creatingDrain) return SyncState::syncing;
  if (_hasReviewOperations() || _flushFailed) return SyncState::error;
  if (!createErrors.empty()) return SyncState::error;
  if (syncError && !hasPendingWrites()) return SyncState::error;
  if (hasPendingWrites() || !uncertainActions().empty()) return SyncState::pending;
  return SyncState::saved;
}

QString DravelController::syncLabel() const {
  switch (syncState()) {
    case SyncState::saved:
      return QStringLiteral("Todo guardado");
    case SyncState::syncing:
      return QStringLiteral("Sincronizando…");
    case SyncState::pending:
      return QStringLiteral("Cambios pendientes");
    case SyncState::error:
      return QStringLiteral("Error al sincronizar: ") + syncError.value_or(kReviewNeeded);
    case SyncState::offline:
      return QStringLiteral("Sin conexión");
  }
  return {};
}

// ---- Conflicts ----

QCoro::Task<ConflictView> DravelController::conflictViewFor(QString opId) {
  auto api = _sharedApiClient();
  if (!queue || !api) throw DravelException(kSyncUnavailable);
  std::optional<PendingOperation> conflicting;
  int matches = 0;
  for (const auto& op : queue->operations()) {
    if (op.id != opId || op.phase != PendingPhase::conflict || op.kind == PendingKind::action) continue;
    ++matches;
    conflicting = op;
  }
  if (matches != 1) throw DravelException(kConflictUnavailable, 404);
  const QString resourceId = conflicting->resourceId;
  const bool isTask = conflicting->kind == PendingKind::task;
  const auto mayEdit = [&] {
    if (!isTask) return canEditDocument(resourceId);
    const auto* task = tasks.find([&](const TaskItem& t) { return t.id == resourceId; });
    return task && canEditTask(*task);
  };
  if (!mayEdit()) throw DravelException(kReviewDenied, 403);
  const auto alive = aliveToken();
  const auto epoch_ = epoch;
  const QString path =
      (isTask ? QStringLiteral("/api/tasks/") : QStringLiteral("/api/documents/")) + encoded(resourceId);
  auto reading = api->request(QStringLiteral("GET"), path);
  const Json remote = co_await std::move(reading);
  if (alive.expired() || epoch != epoch_)
    throw DravelException(kSessionChangedMessage, kSessionChangedStatus);
  if (!mayEdit()) throw DravelException(kAccessChangedDuring, 403);
  if (!remote.is_object() || json::stringIfString(remote, "id") != resourceId)
    throw DravelException(kResourceUnchecked);
  const Json* version = json::find(remote, isTask ? "updatedAt" : "contentRevision");
  if (!version || (isTask ? !version->is_string() : !json::isInteger(*version)))
    throw DravelException(kVersionUnchecked);
  ConflictView view;
  view.operationId = opId;
  view.resourceId = resourceId;
  view.kind = pendingKindName(conflicting->kind);
  view.draft = queue->conflictDraft(opId);
  view.remote = remote;
  view.version = *version;
  co_return view;
}

QCoro::Task<bool> DravelController::resolveConflict(QString opId, Json version, QString choice) {
  if (!queue || (choice != kReload && choice != kReapply)) {
    error = kNoConflict;
    _notify();
    co_return false;
  }
  const auto alive = aliveToken();
  const auto epoch_ = epoch;
  auto held = queue;
  const bool reapply = choice == kReapply;
  try {
    auto viewing = conflictViewFor(opId);
    const ConflictView view = co_await std::move(viewing);
    if (alive.expired()) co_return false;
    if (epoch != epoch_ || view.version != version) throw DravelException(kResourceChanged, 409);
    const bool isTask = view.kind == pendingKindName(PendingKind::task);
    const QString resourceId = view.resourceId;
    _markLocal(resourceId);
    if (reapply && isTask) {
      auto validating = _validateTaskConflictReapply(resourceId, view.remote, view.draft, epoch_, held, opId);
      co_await std::move(validating);
      if (alive.expired()) co_return false;
    }
    if (epoch != epoch_ || queue != held) co_return false;
    const auto findTask = [this, resourceId]() -> const TaskItem* {
      return tasks.find([&](const TaskItem& t) { return t.id == resourceId; });
    };
    std::optional<TaskItem> before;
    if (const auto* task = findTask()) before = *task;
    const Json draft = view.draft;
    const auto stillAllowed = [this, alive, epoch_, held, reapply, isTask, before, draft, findTask] {
      if (alive.expired() || epoch != epoch_ || queue != held) return false;
      if (!reapply || !isTask) return true;
      const auto* now = findTask();
      if (!now || !before || now->userId != before->userId || now->groupId != before->groupId ||
          now->sprintId != before->sprintId)
        return false;
      if (draft.contains("assigneeUserIds") && !canAssignTask(*now)) return false;
      if (draft.contains("tagIds") && !canEditTaskTags(*now)) return false;
      return true;
    };
    std::optional<Json> sentDraft;
    if (reapply) sentDraft = draft;
    auto resolving = held->resolveConflict(opId, sentDraft, choice, view.remote, stillAllowed);
    co_await std::move(resolving);
    if (alive.expired() || epoch != epoch_) co_return false;

    const Json merged =
        held->overlay(isTask ? PendingKind::task : PendingKind::document, resourceId, view.remote);
    if (isTask) {
      const TaskItem updated = TaskItem::fromJson(merged);
      const auto shared = std::make_shared<const TaskItem>(updated);
      auto rows = tasks.rows();
      for (auto& row : rows)
        if (row->id == resourceId) row = shared;
      tasks = RowList<TaskItem>(std::move(rows));
      _patchCalendarFromTask(updated);
    } else {
      const auto shared = std::make_shared<const TaskDocument>(TaskDocument::fromJson(merged));
      auto rows = documents.rows();
      for (auto& row : rows)
        if (row->id == resourceId) row = shared;
      documents = RowList<TaskDocument>(std::move(rows));
    }
    ++localRevision;
    if (reapply)
      syncError = kDraftSaved;
    else
      syncError.reset();
    _notify();
    if (reapply) _start(_flushDurable(epoch_), "flush after re-apply");
    co_return true;
  } catch (...) {
    if (!alive.expired() && epoch == epoch_) {
      const auto refusal = dravelError(std::current_exception());
      error = refusal ? refusal->message() : kResolveFailed;
      _notify();
    }
  }
  co_return false;
}

QCoro::Task<> DravelController::_validateTaskConflictReapply(QString resourceId, Json remote, Json draft,
                                                             std::uint64_t epoch_,
                                                             std::shared_ptr<DurableQueue> held,
                                                             QString opId) {
  struct Field {
    const char* key;
    bool tags;
  };
  std::vector<Field> fields;
  for (const Field field : {Field{"assigneeUserIds", false}, Field{"tagIds", true}})
    if (draft.contains(field.key)) fields.push_back(field);
  if (fields.empty()) co_return;
  auto api = _sharedApiClient();
  if (!api) throw DravelException(kPermissionsUnchecked);
  const auto findTask = [&]() -> const TaskItem* {
    return tasks.find([&](const TaskItem& t) { return t.id == resourceId; });
  };
  const auto* task = findTask();
  if (!task) throw DravelException(kTaskGone, 403);
  if (json::stringIfString(remote, "userId") != task->userId)
    throw DravelException(kAccessOrDraftChanged, 409);
  const QString ownerId = task->userId;
  const auto groupId = task->groupId;
  const auto sprintId = task->sprintId;
  const auto alive = aliveToken();
  const QString draftText = QString::fromStdString(json::compact(draft));

  for (const Field& field : fields) {
    const auto ids = distinctIds(draft[field.key]);
    if (!ids) throw DravelException(kReviewValues);
    const auto holdsRight = [&] {
      const auto* current = findTask();
      return current && (field.tags ? canEditTaskTags(*current) : canAssignTask(*current));
    };
    if (!holdsRight()) throw DravelException(kNoLongerAllowed, 403);
    const QString path = field.tags ? QStringLiteral("/api/tags")
                                    : QStringLiteral("/api/shares/assignees?taskId=") + encoded(resourceId);
    Json answer;
    try {
      auto reading = api->request(QStringLiteral("GET"), path);
      answer = co_await std::move(reading);
    } catch (...) {
      const auto failure = std::current_exception();
      const auto status = statusOf(failure);
      if (!field.tags && !alive.expired() && epoch == epoch_ && (status == 403 || status == 404))
        invalidateTaskAssignment(resourceId, status == 404);
      std::rethrow_exception(failure);
    }
    if (alive.expired()) throw DravelException(kSessionChangedMessage, kSessionChangedStatus);
    const auto* current = findTask();
    bool unchanged = epoch == epoch_ && queue == held && current && current->userId == ownerId &&
                     current->groupId == groupId && current->sprintId == sprintId && holdsRight();
    if (unchanged) {
      try {
        unchanged = QString::fromStdString(json::compact(held->conflictDraft(opId))) == draftText;
      } catch (...) {
        unchanged = false;
      }
    }
    if (!unchanged) throw DravelException(kAccessOrDraftChanged, 409);
    const auto known = catalogIds(answer, field.tags && user ? std::optional(user->id) : std::nullopt);
    if (!known) throw DravelException(kCatalogUnchecked);
    for (const auto& id : *ids)
      if (!known->contains(id)) throw DravelException(field.tags ? kTagsUnavailable : kAssigneesUnavailable);
  }
}

// ---- Uncertain actions ----

QCoro::Task<bool> DravelController::resolveUncertainAction(QString opId) {
  const auto refuse = [this](const QString& text) {
    error = text;
    _notify();
    return false;
  };
  if (!reviewRefreshDone || offline || !queue || refreshing || !guardedResourcesInFlight.isEmpty() ||
      guardedActionInFlight)
    co_return refuse(kRefreshFirst);
  const auto uncertain = uncertainActions();
  const auto matching = std::count_if(uncertain.begin(), uncertain.end(),
                                      [&](const PendingOperation& op) { return op.id == opId; });
  if (matching != 1) co_return refuse(kActionGone);
  const PendingOperation action = *std::find_if(uncertain.begin(), uncertain.end(),
                                                [&](const PendingOperation& op) { return op.id == opId; });
  const QString path = json::stringIfString(action.base, "path").value_or(QString());
  if (hasKey(action.base, "focusGroupId") && !action.base["focusGroupId"].is_null())
    co_return refuse(kFocusTimeReview);
  if (action.resourceId.startsWith(QLatin1String("schedule:"))) co_return refuse(kScheduleReview);
  if (path == QLatin1String("/api/tags") && tagsError) co_return refuse(kRefreshTags);
  if ((path.startsWith(QLatin1String("/api/columns")) ||
       path == QLatin1String("/api/groups/reorder-columns")) &&
      columnsError)
    co_return refuse(kRefreshColumns);
  if (path == QLatin1String("/api/flashcards") && flashcardsError) co_return refuse(kRefreshCards);
  if (path.startsWith(QLatin1String("/api/notes")) &&
      !_reviewedNotesKeys.contains(action.resourceId.mid(kNotesKeyOffset)))
    co_return refuse(kRefreshNotes);
  if (path == QLatin1String("/api/workflow/native") && !workflowReviewReady)
    co_return refuse(kRefreshWorkflow);
  if (path.startsWith(QLatin1String("/api/documents")) && documentsError) co_return refuse(kRefreshDocuments);

  const auto tmpId = _createOpTmpId(action);
  if (tmpId) {
    // Confirming the create drops its optimistic object; what still names its
    // temporary id could then never be sent nor leave the queue.
    const auto operations = queue->operations();
    if (std::any_of(operations.begin(), operations.end(), [&](const PendingOperation& op) {
          return op.id != action.id && namesTemporaryId(op, *tmpId);
        }))
      co_return refuse(kCreateHasDependents);
  }

  const auto alive = aliveToken();
  const auto epoch_ = epoch;
  auto held = queue;
  bool stored = false;
  try {
    auto resolving = held->resolveAction(opId);
    co_await std::move(resolving);
    stored = true;
  } catch (...) {
  }
  if (alive.expired()) co_return false;
  if (!stored) {
    if (epoch == epoch_) refuse(kConfirmNotStored);
    co_return false;
  }
  if (epoch != epoch_) co_return false;
  if (tmpId) _dropLocalCreate(*tmpId);
  const auto remaining = held->operations();
  for (auto it = createErrors.begin(); it != createErrors.end();) {
    if (createCarrying(remaining, it->first))
      ++it;
    else
      it = createErrors.erase(it);
  }
  pendingReviewCardIds.clear();
  for (const auto& op : remaining)
    if (op.kind == PendingKind::action &&
        json::stringIfString(op.patch, "action") == QStringLiteral("review"))
      pendingReviewCardIds.insert(op.resourceId);
  _notify();
  co_return true;
}

// ---- Denied and parked operations ----

QCoro::Task<bool> DravelController::retryDeniedOperation(QString opId) {
  co_return co_await _settleDenied(std::move(opId), false);
}

QCoro::Task<bool> DravelController::discardDeniedOperation(QString opId) {
  co_return co_await _settleDenied(std::move(opId), true);
}

QCoro::Task<bool> DravelController::_settleDenied(QString opId, bool discard) {
  if (!queue) co_return false;
  const auto alive = aliveToken();
  auto held = queue;
  try {
    auto settling = discard ? held->discardDenied(opId) : held->retryDenied(opId);
    co_await std::move(settling);
  } catch (...) {
    co_return false;
  }
  if (alive.expired()) co_return false;
  co_await _flushDurable(epoch);
  if (alive.expired()) co_return false;
  _notify();
  if (!discard) co_return true;
  // What the server holds instead of the dropped change.
  co_await refresh();
  co_return !alive.expired();
}

// ---- Failed creates ----

QCoro::Task<> DravelController::retryCreate(QString tmpId) {
  const auto* document = documents.find([&](const TaskDocument& d) { return d.id == tmpId; });
  if (!queue || !_apiClient() || !document || createCarrying(queue->operations(), tmpId)) {
    co_await retryCreateTask(tmpId);
    co_return;
  }
  const TaskDocument held = *document;
  createErrors.erase(tmpId);
  _unconfirmedDocumentTitles.erase(tmpId);
  _notify();
  Json body = Json::object();
  body["title"] = json::toStd(held.title);
  body["status"] = held.status ? Json(json::toStd(*held.status)) : Json();
  body["urgency"] = held.urgency ? Json(json::toStd(*held.urgency)) : Json();
  Json tagIds = Json::array();
  for (const auto& id : held.tagIds.value_or(QStringList())) tagIds.push_back(json::toStd(id));
  body["tagIds"] = std::move(tagIds);
  Json linkedTasks = Json::array();
  for (const auto& id : held.linkedTaskIds.value_or(QStringList())) linkedTasks.push_back(json::toStd(id));
  body["linkedTaskIds"] = std::move(linkedTasks);
  Json linkedGroups = Json::array();
  for (const auto& id : held.linkedGroupIds) linkedGroups.push_back(json::toStd(id));
  body["linkedGroupIds"] = std::move(linkedGroups);
  Json meta = Json::object();
  meta["kind"] = "document";
  meta["tmpId"] = json::toStd(tmpId);
  meta["entity"] = _documentRaw(held);
  co_await _requeueCreate(tmpId, QStringLiteral("create-document"), QStringLiteral("/api/documents"),
                          std::move(body), std::move(meta));
}

QCoro::Task<> DravelController::retryCreateTask(QString tmpId) {
  createErrors.erase(tmpId);
  offline = false;
  _notify();
  if (!queue || !_apiClient()) {
    const auto draft = _createDrafts.find(tmpId);
    if (draft == _createDrafts.end()) co_return;
    auto running = std::make_shared<QCoro::Task<>>(_repositoryCreate(tmpId, draft->second, epoch));
    if (!running->isReady()) _repositoryCreates[tmpId] = running;
    co_return;
  }
  if (const auto queued = createCarrying(queue->operations(), tmpId)) {
    co_await _requeueCreate(tmpId, queued->id, std::nullopt, std::nullopt, std::nullopt);
    co_return;
  }
  const auto* task = tasks.find([&](const TaskItem& t) { return t.id == tmpId; });
  const auto draft = _createDrafts.find(tmpId);
  if (!task || draft == _createDrafts.end()) co_return;
  Json meta = Json::object();
  meta["tmpId"] = json::toStd(tmpId);
  meta["task"] = _taskJson(*task);
  co_await _requeueCreate(tmpId, QStringLiteral("create-task"), QStringLiteral("/api/tasks"),
                          draft->second.toJson(), std::move(meta));
}

QCoro::Task<> DravelController::_requeueCreate(QString tmpId, QString keyOrOpId, std::optional<QString> path,
                                               std::optional<Json> body, std::optional<Json> meta) {
  const auto alive = aliveToken();
  const auto epoch_ = epoch;
  auto held = queue;
  bool queued = false;
  try {
    if (path) {
      ActionOptions options;
      options.meta = std::move(meta);
      auto enqueueing = held->enqueueAction(keyOrOpId, *path, std::move(*body), std::move(options));
      co_await std::move(enqueueing);
    } else {
      auto requeueing = held->requeueCreate(keyOrOpId);
      co_await std::move(requeueing);
    }
    queued = true;
  } catch (...) {
  }
  if (alive.expired() || epoch != epoch_) co_return;
  if (!queued) {
    createErrors[tmpId] = kRetryCreateFailed;
    _notify();
    co_return;
  }
  co_await _drainCreateOps(epoch_);
}

QCoro::Task<> DravelController::discardCreate(QString tmpId) {
  _unconfirmedDocumentTitles.erase(tmpId);
  _documentTitleFocus.remove(tmpId);
  if (queue) {
    const auto alive = aliveToken();
    auto held = queue;
    const std::string needle = tmpId.toStdString();
    QStringList dependents;
    for (const auto& op : held->operations()) {
      const auto other = _createOpTmpId(op);
      if (other && *other != tmpId && op.jsonText().find(needle) != std::string::npos) dependents << *other;
    }
    for (const auto& dependent : dependents) {
      auto discarding = held->discardTemp(dependent);
      co_await std::move(discarding);
      if (alive.expired()) co_return;
      _dropLocalCreate(dependent);
    }
    auto discarding = held->discardTemp(tmpId);
    co_await std::move(discarding);
    if (alive.expired()) co_return;
  }
  _dropLocalCreate(tmpId);
  _notify();
}

}  // namespace dravel
