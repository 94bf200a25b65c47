// Documents: metadata edits painted at once and sent one write at a time per
// document, each carrying every field edited since the previous one, then
// kept or put back field by field; the title of a document whose create is
// still unconfirmed; create, delete, content through the durable queue, the
// viewed mark, the title focus of a new document and the groups' document tags.
#include <algorithm>

#include "app/data/queue/durable_queue.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"
#include "app/state/controller/dravel_controller_waits.h"
#include "app/state/controller/writes/dravel_controller_structures.h"
#include "app/state/groups/group_document_tags_controller.h"
#include "app/state/local/recent_items.h"

namespace dravel {

using namespace controller_detail;
using namespace structure_detail;

namespace {

const QString kNoDocumentEditRight = QStringLiteral("No hay permiso confirmado para editar este documento.");
const QString kNoSecureStore = QStringLiteral("El almacenamiento seguro no está disponible.");
const QString kContentNotStored = QStringLiteral("No se pudo guardar el borrador en el dispositivo.");
const QString kSavedOnDevice =
    QStringLiteral("Cambio guardado en este dispositivo; pendiente de sincronización.");
const QString kDocumentKind = QStringLiteral("document");

QString documentPath(const QString& id) { return QStringLiteral("/api/documents/") + pathSegment(id); }
QString documentKey(const QString& id) { return QStringLiteral("document:") + id; }

Json orNull(const std::optional<QString>& text) { return text ? Json(json::toStd(*text)) : Json(); }
Json orNull(const std::optional<bool>& flag) { return flag ? Json(*flag) : Json(); }
Json listOrNull(const std::optional<QStringList>& list) {
  if (!list) return Json();
  Json items = Json::array();
  for (const QString& item : *list) items.push_back(json::toStd(item));
  return items;
}

// Sent on its own, so that neither its answer nor its failure reaches anyone.
QCoro::Task<> sendViewed(std::shared_ptr<DravelRepository> repository, QString path) {
  try {
    auto* client = dynamic_cast<DravelApiClient*>(repository.get());
    if (!client) co_return;
    auto sending = client->request(QStringLiteral("POST"), std::move(path), Json::object());
    co_await std::move(sending);
  } catch (...) {
  }
}

}  // namespace

// ---- Metadata edits ----

QCoro::Task<bool> DravelController::updateDocumentFields(QString documentId, DocumentPatch patch) {
  const Json fields = patch.toJson();
  if (!fields.is_object() || fields.empty()) co_return true;
  const TaskDocument* document = documents.find([&](const TaskDocument& d) { return d.id == documentId; });
  if (document && patch.title && fields.size() == 1 && _unconfirmedDocument(documentId)) {
    auto renaming = _renameUnconfirmedDocument(documentId, *patch.title);
    co_return co_await std::move(renaming);
  }
  if (!document || offline) co_return false;
  if (patch.linkedGroupIds && (!user || document->userId != user->id || !document->linkedGroupIdsKnown)) {
    auto denied = _structureDenied();
    co_return co_await std::move(denied);
  }

  auto& slot = _documentEdits[documentId];
  if (!slot) slot = std::make_shared<DocumentEdits>();
  const auto edits = slot;
  const Json shown = _documentRaw(*document);
  for (const auto& [key, value] : fields.items()) {
    if (!edits->baseValues.contains(key)) edits->baseValues[key] = shown.value(key, Json());
    edits->queuedFields[key] = value;
  }
  auto outcome = std::make_shared<Completion<bool>>();
  edits->waiters.push_back([outcome](bool saved) { outcome->complete(saved); });
  _paintDocumentFields(documentId, fields);
  if (!edits->draining) {
    edits->draining = true;
    _start(_drainDocumentFields(documentId, edits), "document edits");
  }
  Completion<bool>::Awaiter waiting{outcome.get()};
  const bool saved = co_await waiting;
  co_return saved;
}

QCoro::Task<> DravelController::_drainDocumentFields(QString id, std::shared_ptr<DocumentEdits> edits) {
  const auto alive = aliveToken();
  const auto epoch_ = epoch;
  std::exception_ptr escaped;
  try {
    while (!edits->queuedFields.empty()) {
      // Offline nothing is awaited: the write's own checks answer at once.
      std::function<bool()> blocked = [this] {
        return !offline &&
               (refreshing || guardedActionInFlight || !guardedResourcesInFlight.isEmpty() || _accessChanged);
      };
      auto turn = _waitTextTurn(std::move(blocked));
      co_await std::move(turn);
      if (alive.expired()) co_return;

      // Edits arriving from here on form the next write.
      const Json sent = std::exchange(edits->queuedFields, Json::object());
      edits->inFlightFields = sent;
      auto waiters = std::exchange(edits->waiters, {});

      bool ok = false;
      const TaskDocument* document = documents.find([&](const TaskDocument& d) { return d.id == id; });
      if (epoch == epoch_ && document) {
        try {
          auto writing = _documentMetadataWrite(*document, DocumentPatch::fromJson(sent), true);
          ok = co_await std::move(writing);
        } catch (...) {
          ok = false;
        }
        if (alive.expired()) co_return;
      }
      edits->inFlightFields = Json::object();
      if (epoch == epoch_) _settleDocumentFields(id, *edits, sent, ok);
      for (auto& complete : waiters) complete(ok);
    }
  } catch (...) {
    escaped = std::current_exception();
  }
  if (alive.expired()) co_return;
  edits->draining = false;
  if (const auto it = _documentEdits.find(id); it != _documentEdits.end() && it->second == edits)
    _documentEdits.erase(it);
  if (escaped) std::rethrow_exception(escaped);
}

void DravelController::_settleDocumentFields(const QString& id, DocumentEdits& edits, const Json& sent,
                                             bool ok) {
  const TaskDocument* document = documents.find([&](const TaskDocument& d) { return d.id == id; });
  const Json shown = document ? _documentRaw(*document) : Json::object();
  Json putBack = Json::object();
  for (const auto& [key, value] : sent.items()) {
    const bool queuedAgain = edits.queuedFields.contains(key);
    if (ok && !queuedAgain) {
      edits.baseValues.erase(key);
    } else if (ok) {
      // A failure of the newer edit returns to what the server confirmed.
      edits.baseValues[key] = value;
    } else if (!queuedAgain) {
      const Json base = edits.baseValues.value(key, Json());
      edits.baseValues.erase(key);
      // Something else changed the field meanwhile: what it shows now stays.
      if (shown.value(key, Json()).dump() == value.dump()) putBack[key] = base;
    }
    // Refused but edited again: the newer write decides.
  }
  if (!putBack.empty()) _paintDocumentFields(id, putBack);
}

void DravelController::_paintDocumentFields(const QString& id, const Json& fields) {
  if (const auto index = documents.indexOf(id)) {
    Json raw = _documentRaw(documents[*index]);
    for (const auto& [key, value] : fields.items()) raw[key] = value;
    documents = documents.replaced(*index, TaskDocument::fromJson(raw));
  }
  ++localRevision;
  _notify();
}

QCoro::Task<bool> DravelController::_renameUnconfirmedDocument(QString tmpId, QString title) {
  const auto alive = aliveToken();
  const Json fields = Json{{"title", json::toStd(title)}};
  _paintDocumentFields(tmpId, fields);
  bool updated = false;
  try {
    if (auto held = queue) {
      auto updating = held->updateQueuedCreate(tmpId, fields);
      updated = co_await std::move(updating);
    }
  } catch (...) {
    co_return false;
  }
  if (alive.expired()) co_return false;
  const auto rebound = reboundIds.find(tmpId);
  if (rebound == reboundIds.end()) {
    // The confirmation sends a parked title as a normal edit.
    if (updated)
      _unconfirmedDocumentTitles.erase(tmpId);
    else
      _unconfirmedDocumentTitles[tmpId] = title;
    co_return true;
  }
  const QString serverId = rebound->second;
  DocumentPatch patch;
  patch.title = title;
  auto updating = updateDocumentFields(serverId, std::move(patch));
  co_return co_await std::move(updating);
}

QCoro::Task<bool> DravelController::_documentMetadataWrite(TaskDocument document, DocumentPatch patch,
                                                           bool mergeResult) {
  Json body = patch.toJson();
  const bool allowed =
      canMutateEntityMetadata() && canEditDocument(document.id) && body.is_object() && !body.empty() &&
      (!patch.linkedGroupIds || (user && document.userId == user->id && document.linkedGroupIdsKnown &&
                                 _ownDocumentGroups(patch.linkedGroupIds)));
  if (!allowed) {
    auto denied = _structureDenied();
    co_return co_await std::move(denied);
  }
  auto acting = _structureAction(documentKey(document.id), QStringLiteral("PUT"), documentPath(document.id),
                                 std::move(body), std::nullopt, mergeResult, {}, document.updatedAt);
  co_return co_await std::move(acting);
}

bool DravelController::_unconfirmedDocument(const QString& id) const {
  return _isPendingStructure(id) || isCreateFailed(id);
}

bool DravelController::_ownDocumentGroups(const std::optional<QStringList>& groupIds) const {
  if (!groupIds) return true;
  if (!user) return false;
  return std::all_of(groupIds->begin(), groupIds->end(), [&](const QString& id) {
    const TaskGroup* group = groups.find([&](const TaskGroup& g) { return g.id == id; });
    return group && group->userId == user->id;
  });
}

Json DravelController::_docJson(const TaskDocument& document) {
  Json map = Json::object();
  map["id"] = json::toStd(document.id);
  map["userId"] = json::toStd(document.userId);
  map["title"] = json::toStd(document.title);
  map["content"] = json::toStd(document.content);
  map["contentRevision"] = document.contentRevision;
  map["status"] = orNull(document.status);
  map["urgency"] = orNull(document.urgency);
  map["customStatusId"] = orNull(document.customStatusId);
  map["updatedAt"] = orNull(document.updatedAt);
  map["createdAt"] = orNull(document.createdAt);
  map["isFavorite"] = orNull(document.isFavorite);
  map["skipWorkflowCheck"] = orNull(document.skipWorkflowCheck);
  map["isBlocked"] = orNull(document.isBlocked);
  map["blockingReason"] = orNull(document.blockingReason);
  map["tagIds"] = listOrNull(document.tagIds);
  map["linkedTaskIds"] = listOrNull(document.linkedTaskIds);
  if (document.linkedGroupIdsKnown) map["linkedGroupIds"] = listOrNull(document.linkedGroupIds);
  return map;
}

// ---- Create and delete ----

QCoro::Task<std::optional<TaskDocument>> DravelController::createBlankDocument(QString title) {
  DocumentDraft draft;
  draft.title = std::move(title);
  draft.status = QStringLiteral("pending");
  draft.urgency = QStringLiteral("low");
  auto creating = createDocumentNow(std::move(draft));
  std::optional<TaskDocument> created = co_await std::move(creating);
  if (created) _documentTitleFocus.insert(created->id);
  co_return created;
}

QCoro::Task<std::optional<TaskDocument>> DravelController::createDocumentNow(DocumentDraft draft) {
  const auto alive = aliveToken();
  QSet<QString> before;
  for (const auto& document : documents) before.insert(document.id);
  auto recorded = std::make_shared<std::optional<QString>>();
  std::function<void(QString)> onCreated = [recorded](QString id) { *recorded = std::move(id); };
  auto creating = _createDocument(std::move(draft), std::move(onCreated));
  const bool created = co_await std::move(creating);
  if (!created || alive.expired()) co_return std::nullopt;
  // The demo creates without the queue and hands over no id: the new one is the unknown one.
  const std::optional<QString> wanted = *recorded ? std::optional(resolveTaskId(**recorded)) : std::nullopt;
  std::optional<TaskDocument> found;
  for (const auto& document : documents)
    if (wanted ? document.id == *wanted : !before.contains(document.id)) found = document;
  if (found) RecentItems::instance().add(kDocumentKind, found->id);
  co_return found;
}

QCoro::Task<bool> DravelController::_createDocument(DocumentDraft draft,
                                                    std::function<void(QString)> onCreated) {
  const QString context = QStringLiteral("create");
  if (!canCreateGroup() || !_entityDraftAccess(kDocumentKind, context) || draft.title.trimmed().isEmpty() ||
      !_ownDocumentGroups(draft.linkedGroupIds)) {
    auto denied = _structureDenied();
    co_return co_await std::move(denied);
  }
  auto acting = _structureAction(QStringLiteral("document:create"), QStringLiteral("POST"),
                                 QStringLiteral("/api/documents"), draft.toJson(), context, false,
                                 std::move(onCreated));
  co_return co_await std::move(acting);
}

QCoro::Task<bool> DravelController::deleteDocument(TaskDocument document) {
  if (!canDeleteDocument(document.id)) {
    auto denied = _structureDenied();
    co_return co_await std::move(denied);
  }
  auto acting =
      _structureAction(documentKey(document.id), QStringLiteral("DELETE"), documentPath(document.id),
                       Json::object(), std::nullopt, false, {}, document.updatedAt);
  co_return co_await std::move(acting);
}

// ---- Content, viewed mark and title focus ----

QCoro::Task<bool> DravelController::enqueueDocument(QString documentId, QString html,
                                                    std::int64_t contentRevision) {
  const auto refuse = [this](const QString& text) {
    error = text;
    _notify();
    return false;
  };
  if (!canEditDocument(documentId)) co_return refuse(kNoDocumentEditRight);
  if (!queue) co_return refuse(kNoSecureStore);
  const auto alive = aliveToken();
  const auto epoch_ = epoch;
  _markLocal(documentId);
  const TaskDocument* local = documents.find([&](const TaskDocument& d) { return d.id == documentId; });
  // A stale editor never sends a revision older than the one shown.
  const std::int64_t revision = std::max(contentRevision, local ? local->contentRevision : 0);
  auto held = queue;
  try {
    auto enqueueing = held->enqueueDocument(documentId, html, revision);
    co_await std::move(enqueueing);
  } catch (...) {
    if (!alive.expired() && epoch == epoch_) {
      error = kContentNotStored;
      _notify();
    }
    co_return false;
  }
  if (alive.expired() || epoch != epoch_) co_return false;
  if (const auto index = documents.indexOf(documentId)) {
    TaskDocument written = documents[*index];
    written.content = html;
    documents = documents.replaced(*index, std::move(written));
  }
  ++localRevision;
  syncError = kSavedOnDevice;
  _notify();
  _start(_flushDurable(epoch_), "document content flush");
  co_return true;
}

void DravelController::markDocumentViewed(const QString& documentId) {
  if (!_apiClient() || offline || isCreatePending(documentId)) return;
  _start(sendViewed(repository, documentPath(documentId) + QStringLiteral("/viewed")), "document viewed");
}

bool DravelController::takeDocumentTitleFocus(const QString& documentId) {
  if (_documentTitleFocus.remove(documentId)) return true;
  return _documentTitleFocus.remove(resolveTaskId(documentId));
}

// ---- The groups' document tags ----

GroupDocumentTagsController& DravelController::groupDocumentTags() {
  if (_groupDocumentTags) return *_groupDocumentTags;
  auto api = std::dynamic_pointer_cast<GroupDocumentTagsApi>(repository);
  auto store = std::dynamic_pointer_cast<EncryptedWorkspaceStore>(workspaceStore);
  _groupDocumentTags = std::make_unique<GroupDocumentTagsController>(
      [this]() -> std::optional<QString> { return user ? std::optional<QString>(user->id) : std::nullopt; },
      std::move(api),
      [this]() -> std::optional<QString> { return clientId + QLatin1Char(':') + QString::number(epoch); },
      [this](const QString& kind, const QString& id) {
        if (_accessChanged) return false;
        const bool group = kind == QLatin1String("group");
        if (group ? _revokedGroupIds.contains(id) : _revokedDocumentIds.contains(id)) return false;
        if (!_capabilitiesLoaded) return true;
        return group ? _groupCapabilities.contains(id) : _documentCapabilities.contains(id);
      },
      [this] { _notify(); }, [this] { return offline; }, workspaceOrigin, std::move(store),
      [this]() -> QCoro::Task<> { return logout(); });
  _groupDocumentTags->seedDocuments(_lastDocuments.values());
  if (_lastWorkspace) _groupDocumentTags->updateProjection(*_lastWorkspace);
  return *_groupDocumentTags;
}

}  // namespace dravel
