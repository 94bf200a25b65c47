#include "app/state/notes/notes_controller.h"

#include <QUrl>
#include <algorithm>
#include <cstdlib>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/models/base/errors.h"
#include "app/models/base/iso8601.h"
#include "app/state/controller/dravel_controller.h"

namespace dravel {

namespace {

const QString kSessionChanged = QStringLiteral("Sesión cambiada");
const QString kNoStore = QStringLiteral("Almacenamiento no disponible");
const QString kBadNotes = QStringLiteral("Notas inválidas");
const QString kForeignNotes = QStringLiteral("Notas de otro recurso");
const QString kLoadFailed = QStringLiteral("No se pudieron cargar las notas.");
const QString kResourceGone = QStringLiteral("El recurso ya no está disponible.");
const QString kDraftUnreadable = QStringLiteral("No se pudo leer el borrador local.");
const QString kDraftUnsaved = QStringLiteral("No se pudo guardar el borrador local.");
const QString kSaveBeforePublish = QStringLiteral("Guarda el borrador antes de publicar.");
const QString kPublishedDraftKept = QStringLiteral("La nota se publicó; el borrador local sigue disponible.");
const QString kCreateFailed = QStringLiteral("No se pudo crear la nota.");
const QString kLocalPrefix = QStringLiteral("pending-");
constexpr std::int64_t kMatchWindowMinutes = 10;
constexpr std::int64_t kMinuteMs = 60'000;

struct Failure : std::runtime_error {
  explicit Failure(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The chains of the drafts record and the demo's drafts, one per store (or
// repository): entries die with their owner, so nothing keeps a store alive.
template <typename Value>
struct WeakTable {
  struct Entry {
    std::weak_ptr<const void> owner;
    Value value;
  };
  std::map<const void*, Entry> entries;

  Value& of(const std::shared_ptr<const void>& owner, Value fresh) {
    for (auto it = entries.begin(); it != entries.end();) {
      if (it->second.owner.expired())
        it = entries.erase(it);
      else
        ++it;
    }
    auto it = entries.find(owner.get());
    if (it == entries.end()) it = entries.emplace(owner.get(), Entry{owner, std::move(fresh)}).first;
    return it->second.value;
  }
};

WeakTable<std::shared_ptr<SerialChain>>& tails() {
  static WeakTable<std::shared_ptr<SerialChain>> table;
  return table;
}

WeakTable<Json>& demoDrafts() {
  static WeakTable<Json> table;
  return table;
}

std::optional<QString> storedText(const Json& drafts, const QString& key) {
  const auto it = drafts.find(key.toStdString());
  if (it == drafts.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

std::optional<int> statusOf(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const DravelException& error) {
    return error.statusCode();
  } catch (...) {
  }
  return std::nullopt;
}

std::optional<QString> dravelMessage(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const DravelException& error) {
    return error.message();
  } catch (...) {
  }
  return std::nullopt;
}

bool sameNote(const std::optional<WorkflowNote>& a, const QString& id) { return a && a->id == id; }

}  // namespace

QString noteDeleteErrorMessage(std::exception_ptr failure, const WorkflowNote& note) {
  try {
    std::rethrow_exception(failure);
  } catch (const DravelException& error) {
    const auto status = error.statusCode();
    if (status == 403 && note.originKind == QLatin1String("agent"))
      return QStringLiteral(
          "No puedes eliminar esta nota de la IA: solo puede borrarla la cuenta con la que se conectó la IA "
          "que la escribió.");
    if (status == 403) return QStringLiteral("Solo quien escribió la nota puede eliminarla.");
    if (error.unconfirmed() || status == 409 || status == 401) return error.message();
    return QStringLiteral("No se pudo eliminar la nota. Inténtalo de nuevo.");
  } catch (...) {
  }
  return QStringLiteral("No se pudo eliminar la nota.");
}

NotesController::NotesController(DravelController& main, QString type, QString id, QObject* parent)
    : QObject(parent),
      mainController(main),
      resourceType(std::move(type)),
      resourceId(std::move(id)),
      sessionKey(main.sessionKey()),
      seenNoteEvents(main.noteEventCount) {
  _following = connect(&mainController, &DravelController::changed, this, [this] { _workspaceChanged(); });
}

NotesController::~NotesController() { *_alive = false; }

QString NotesController::threadKey() const { return resourceType + u':' + resourceId; }
QString NotesController::queueKey() const { return QStringLiteral("notes:") + threadKey(); }

bool NotesController::current() const {
  return !disposed && mainController.sessionKey() == sessionKey && mainController.user.has_value();
}

bool NotesController::resourceVisible() const {
  const auto& m = mainController;
  const auto same = [this](const auto& row) { return row.id == resourceId; };
  if (resourceType == QLatin1String("task")) return m.tasks.find(same) != nullptr;
  if (resourceType == QLatin1String("document")) return m.documents.find(same) != nullptr;
  if (resourceType == QLatin1String("group")) return m.groups.find(same) != nullptr;
  if (resourceType == QLatin1String("sprint")) return m.sprints.find(same) != nullptr;
  return false;
}

bool NotesController::demo() const { return mainController._demoMode(); }

void NotesController::_notifyIfCurrent() {
  if (current()) emit changed();
}

// ---- Access rules ----

bool NotesController::_ownerFallback() const {
  const auto& m = mainController;
  if (m._capabilitiesLoaded || m._notesMutationSupported) return false;
  const auto owner = m.notesResourceOwner(resourceType, resourceId);
  if (owner && m.user && *owner == m.user->id) return true;
  return m.canCommentNotesLocally(resourceType, resourceId);
}

bool NotesController::_notesReadable() const {
  const auto& m = mainController;
  return !m._capabilitiesLoaded || !m._notesMutationSupported || m.canReadNotes(resourceType, resourceId);
}

bool NotesController::canComment() const {
  const auto& m = mainController;
  if (!current() || !resourceVisible() || !loaded || commentForbidden || m.offline) return false;
  if (demo()) return true;
  if (!m.notesResourceOwner(resourceType, resourceId)) return false;
  if (m.canCommentNotes(resourceType, resourceId)) return true;
  return _ownerFallback();
}

bool NotesController::canDelete(const WorkflowNote& note) const {
  const auto& m = mainController;
  if (!current() || !resourceVisible() || !loaded || m.offline) return false;
  if (!demo() && (!m._notesMutationSupported || !m.canReadNotes(resourceType, resourceId)) &&
      !_ownerFallback())
    return false;
  if (deleteForbidden.contains(note.id)) return false;
  return m.user && note.authorUserId == m.user->id && note.updatedAt.has_value() &&
         note.resourceType == resourceType && note.resourceId == resourceId;
}

bool NotesController::needsReview() const {
  const auto key = queueKey();
  const auto uncertain = mainController.uncertainActions();
  return std::any_of(uncertain.begin(), uncertain.end(),
                     [&](const PendingOperation& op) { return op.resourceId == key; });
}

bool NotesController::reviewReady() const {
  return needsReview() && mainController.notesReviewReady(resourceType, resourceId);
}

// ---- The merged thread ----

std::optional<WorkflowNote> NotesController::_matchServer(const Pending& pending,
                                                          const QSet<QString>& claimed) const {
  for (const auto& server : serverNotes) {
    if (claimed.contains(server.id)) continue;
    if (pending.serverNote) {
      if (server.id == pending.serverNote->id) return server;
      continue;
    }
    if (pending.knownIds.contains(server.id)) continue;
    if (server.authorUserId != pending.note.authorUserId || server.content != pending.note.content) continue;
    const auto a = server.createdAt ? parseIso8601Ms(*server.createdAt) : std::nullopt;
    const auto b = pending.note.createdAt ? parseIso8601Ms(*pending.note.createdAt) : std::nullopt;
    if (!a || !b || std::llabs(*a - *b) / kMinuteMs < kMatchWindowMinutes) return server;
  }
  return std::nullopt;
}

std::vector<WorkflowNote> NotesController::notes() const {
  std::vector<WorkflowNote> shown;
  for (const auto& note : serverNotes)
    if (!pendingDeletes.contains(note.id)) shown.push_back(note);
  if (pendings.empty()) return shown;
  QSet<QString> claimed;
  for (const auto& pending : pendings) {
    if (pending->state == NoteSendState::failed) {
      shown.push_back(pending->note);
      continue;
    }
    if (const auto match = _matchServer(*pending, claimed)) {
      claimed.insert(match->id);
      aliases[match->id] = pending->note.id;
    } else {
      shown.push_back(pending->serverNote ? *pending->serverNote : pending->note);
    }
  }
  return shown;
}

std::shared_ptr<NotesController::Pending> NotesController::_pendingFor(const WorkflowNote& note) const {
  for (const auto& pending : pendings)
    if (pending->note.id == note.id || (pending->serverNote && pending->serverNote->id == note.id))
      return pending;
  return nullptr;
}

NoteSendState NotesController::sendState(const WorkflowNote& note) const {
  const auto pending = _pendingFor(note);
  if (!pending) return NoteSendState::sent;
  if (pending->state == NoteSendState::failed) return NoteSendState::failed;
  return pending->acknowledged ? NoteSendState::sent : NoteSendState::sending;
}

std::optional<QString> NotesController::sendError(const WorkflowNote& note) const {
  const auto pending = _pendingFor(note);
  return pending ? pending->error : std::nullopt;
}

QString NotesController::noteKey(const WorkflowNote& note) const {
  const auto it = aliases.find(note.id);
  return it != aliases.end() ? it->second : note.id;
}

// ---- Loading ----

QCoro::Task<> NotesController::load() { return _loadImpl(false); }

void NotesController::_clearNotes() {
  serverNotes.clear();
  pendings.clear();
  for (auto it = pendingDeletes.begin(); it != pendingDeletes.end();) {
    if (it->second->committed) {
      ++it;
    } else {
      it->second->timer.cancel();
      it = pendingDeletes.erase(it);
    }
  }
}

QCoro::Task<> NotesController::_loadImpl(bool silent) {
  if (!current() || !resourceVisible() || loading) co_return;
  const std::weak_ptr<bool> alive = _alive;
  const std::weak_ptr<bool> mainAlive = mainController.aliveToken();
  const auto gone = [&] { return alive.expired() || mainAlive.expired(); };

  const auto generation = draftGeneration;
  QSet<QString> acknowledgedBefore;
  for (const auto& pending : pendings)
    if (pending->acknowledged) acknowledgedBefore.insert(pending->note.id);
  loading = true;
  if (!silent) {
    error.reset();
    draftError.reset();
    _notifyIfCurrent();
  }

  bool readDraft = false;
  try {
    if (needsReview() && !mainController.reviewRefreshDone) {
      auto refreshing = mainController.refresh();
      co_await std::move(refreshing);
      if (gone()) co_return;
    }
    if (current() && resourceVisible()) {
      const auto counter = mainController.noteEventCount;
      auto client = mainController.guardedApiClient();
      if (client && mainController._notesMutationSupported &&
          !mainController.canReadNotes(resourceType, resourceId)) {
        _clearNotes();
        draft.clear();
        loaded = false;
        error = kResourceGone;
        loading = false;
        _notifyIfCurrent();
        co_return;
      }
      std::vector<WorkflowNote> fetched;
      bool answered = true;
      if (client) {
        const QString path = QStringLiteral("/api/notes?resourceType=") +
                             QString::fromLatin1(QUrl::toPercentEncoding(resourceType)) +
                             QStringLiteral("&resourceId=") +
                             QString::fromLatin1(QUrl::toPercentEncoding(resourceId));
        auto fetching = client->request(QStringLiteral("GET"), path);
        const Json answer = co_await std::move(fetching);
        if (gone()) co_return;
        answered = current() && resourceVisible();
        if (answered) {
          if (!answer.is_array()) throw Failure(kBadNotes);
          for (const auto& row : answer) {
            if (!row.is_object()) throw Failure(kBadNotes);
            fetched.push_back(WorkflowNote::fromJson(row));
          }
        }
      } else if (auto* fixture = dynamic_cast<FixtureDravelRepository*>(mainController.repository.get());
                 fixture && demo()) {
        fetched = fixture->fixtureNotes(resourceType, resourceId);
      }
      if (answered) {
        for (const auto& note : fetched)
          if (note.resourceType != resourceType || note.resourceId != resourceId)
            throw Failure(kForeignNotes);
        serverNotes = std::move(fetched);
        std::erase_if(pendings, [&](const std::shared_ptr<Pending>& pending) {
          return acknowledgedBefore.contains(pending->note.id);
        });
        loaded = true;
        commentForbidden = false;
        if (needsReview()) mainController.markNotesReviewed(resourceType, resourceId, counter);
        readDraft = true;
      }
    }
  } catch (...) {
    const auto failure = std::current_exception();
    // A load that fails after its thread was closed has no one to tell.
    if (gone()) co_return;
    if (current()) {
      error = dravelMessage(failure).value_or(kLoadFailed);
      const auto status = statusOf(failure);
      if (status == 403 || status == 404) {
        _clearNotes();
        draft.clear();
        loaded = false;
      }
    }
  }

  if (readDraft) {
    try {
      auto chain = _draftsChain();
      auto reading = chain->run([this, alive]() -> QCoro::Task<Json> {
        if (alive.expired()) throw Failure(kSessionChanged);
        co_return co_await _drafts();
      });
      const Json drafts = co_await std::move(reading);
      if (gone()) co_return;
      const QString stored = storedText(drafts, threadKey()).value_or(QString());
      if (current() && resourceVisible() && draftGeneration == generation) {
        const bool beingSent = std::any_of(pendings.begin(), pendings.end(),
                                           [&](const auto& pending) { return pending->draftText == stored; });
        if (!beingSent) draft = stored;
      }
    } catch (...) {
      if (gone()) co_return;
      if (current()) draftError = kDraftUnreadable;
    }
  }
  loading = false;
  _notifyIfCurrent();
}

// ---- Following the main controller ----

void NotesController::_workspaceChanged() {
  if (current() && mainController.refreshing) {
    reloadAfterRefresh = true;
    if (loaded || !serverNotes.empty()) {
      serverNotes.clear();
      loaded = false;
      emit changed();
    }
    return;
  }
  if (current() && resourceVisible() && _notesReadable()) {
    if (reloadAfterRefresh) {
      reloadAfterRefresh = false;
      if (!loading)
        _startWrite(
            [](NotesController* self) -> QCoro::Task<bool> {
              co_await self->load();
              co_return true;
            }(this),
            "notes reload");
    }
    if (mainController.noteEventCount != seenNoteEvents) {
      seenNoteEvents = mainController.noteEventCount;
      if (loaded && !loading)
        _startWrite(
            [](NotesController* self) -> QCoro::Task<bool> {
              co_await self->load();
              co_return true;
            }(this),
            "notes reload");
    }
    return;
  }
  if (!loaded && serverNotes.empty() && pendings.empty() && draft.isEmpty()) return;
  _clearNotes();
  draft.clear();
  loaded = false;
  if (!disposed) emit changed();
}

// ---- Drafts ----

std::shared_ptr<SerialChain> NotesController::_draftsChain() const {
  std::shared_ptr<const void> owner = mainController.workspaceStore;
  if (!owner) owner = mainController.repository;
  return tails().of(owner, std::make_shared<SerialChain>());
}

Json* NotesController::_demoDraftMap() const {
  return &demoDrafts().of(mainController.repository, Json::object());
}

QCoro::Task<Json> NotesController::_drafts() {
  if (!current()) throw Failure(kSessionChanged);
  const auto store = mainController.workspaceStore;
  const auto origin = mainController.workspaceOrigin;
  if (!store || !origin) {
    if (!demo()) throw Failure(kNoStore);
    co_return *_demoDraftMap();
  }
  const std::weak_ptr<bool> alive = _alive;
  auto reading =
      store->read(WorkspaceScope{*origin, mainController.user->id}, QString::fromLatin1(kDraftsRecord));
  const std::optional<Json> record = co_await std::move(reading);
  if (alive.expired() || !current()) throw Failure(kSessionChanged);
  Json drafts = Json::object();
  if (record && record->is_object()) {
    const auto it = record->find("drafts");
    if (it != record->end() && it->is_object()) drafts = *it;
  }
  co_return drafts;
}

QCoro::Task<> NotesController::_writeDrafts(Json drafts) {
  if (!current()) throw Failure(kSessionChanged);
  const auto store = mainController.workspaceStore;
  const auto origin = mainController.workspaceOrigin;
  if (!store || !origin) {
    if (!demo()) throw Failure(kNoStore);
    Json kept = Json::object();
    for (const auto& [key, value] : drafts.items())
      if (value.is_string()) kept[key] = value;
    *_demoDraftMap() = std::move(kept);
    co_return;
  }
  const std::weak_ptr<bool> alive = _alive;
  auto writing = store->writeAtomic(WorkspaceScope{*origin, mainController.user->id},
                                    QString::fromLatin1(kDraftsRecord), Json{{"drafts", std::move(drafts)}});
  co_await std::move(writing);
  if (alive.expired() || !current()) throw Failure(kSessionChanged);
}

QCoro::Task<bool> NotesController::saveDraft(QString text) {
  if (!current() || !resourceVisible() || !loaded) co_return false;
  ++draftGeneration;
  draft = text;
  draftError.reset();
  _notifyIfCurrent();
  const std::weak_ptr<bool> alive = _alive;
  try {
    auto chain = _draftsChain();
    auto saving = chain->run([this, alive, text]() -> QCoro::Task<bool> {
      if (alive.expired()) throw Failure(kSessionChanged);
      Json drafts = co_await _drafts();
      if (alive.expired()) throw Failure(kSessionChanged);
      drafts[threadKey().toStdString()] = text.toStdString();
      co_await _writeDrafts(std::move(drafts));
      co_return true;
    });
    co_return co_await std::move(saving);
  } catch (...) {
  }
  if (alive.expired()) co_return false;
  if (current()) {
    draftError = kDraftUnsaved;
    emit changed();
  }
  co_return false;
}

// ---- Writes ----

void NotesController::_startWrite(QCoro::Task<bool> write, const char* what) {
  [](QCoro::Task<bool> task, const char* label) -> QCoro::Task<> {
    try {
      co_await std::move(task);
    } catch (const std::exception& error) {
      qWarning("%s: %s", label, error.what());
    } catch (...) {
      qWarning("%s failed", label);
    }
  }(std::move(write), what);
}

QCoro::Task<bool> NotesController::create() {
  const QString text = draft.trimmed();
  if (!canComment() || needsReview() || draftError || text.isEmpty() || text.size() > kMaxNoteLength)
    co_return false;
  const auto generation = draftGeneration;
  const auto& user = *mainController.user;

  auto pending = std::make_shared<Pending>();
  pending->draftText = draft;
  auto& note = pending->note;
  note.id = kLocalPrefix + QString::number(++localCounter);
  note.authorUserId = user.id;
  note.authorName = user.name;
  note.authorEmail = user.email;
  note.resourceType = resourceType;
  note.resourceId = resourceId;
  note.content = text;
  note.createdAt = formatIso8601UtcMs(mainController._clock.nowMs());
  note.originKind = QStringLiteral("human");
  for (const auto& server : serverNotes) pending->knownIds.insert(server.id);
  const bool group = resourceType == QLatin1String("group");
  if (group) pending->previousGroupNote = mainController.lastNoteForGroup(resourceId);
  pending->workflowEntry = mainController.workflowEntry(resourceType, resourceId);
  pending->previousLatest = mainController.latestNote(resourceType, resourceId);

  pendings.push_back(pending);
  draft.clear();
  error.reset();
  ++sendsInFlight;
  sending = true;
  if (group) mainController.setGroupLastNote(resourceId, note);
  (void)mainController.setWorkflowNotePreview(note, true);
  _notifyIfCurrent();
  co_return co_await _enqueueSend(pending, generation, true);
}

QCoro::Task<bool> NotesController::_enqueueSend(std::shared_ptr<Pending> pending, std::uint64_t generation,
                                                bool checkDraft) {
  const std::weak_ptr<bool> alive = _alive;
  auto sending = _writeChain.run([this, alive, pending, generation, checkDraft]() -> QCoro::Task<bool> {
    if (alive.expired()) co_return false;
    co_return co_await _send(pending, generation, checkDraft);
  });
  co_return co_await std::move(sending);
}

void NotesController::_finishSend() {
  if (--sendsInFlight <= 0) {
    sendsInFlight = 0;
    sending = false;
  }
  _notifyIfCurrent();
}

std::optional<WorkflowNote> NotesController::_parseCreated(const Json& answer) const {
  if (!answer.is_object()) return std::nullopt;
  const Json* row = &answer;
  if (const auto it = answer.find("note"); it != answer.end() && it->is_object()) row = &*it;
  try {
    auto note = WorkflowNote::fromJson(*row);
    if (note.resourceType != resourceType || note.resourceId != resourceId) return std::nullopt;
    return note;
  } catch (...) {
    return std::nullopt;
  }
}

QCoro::Task<bool> NotesController::_send(std::shared_ptr<Pending> pending, std::uint64_t generation,
                                         bool checkDraft) {
  const std::weak_ptr<bool> alive = _alive;
  const std::weak_ptr<bool> mainAlive = mainController.aliveToken();
  const auto gone = [&] { return alive.expired() || mainAlive.expired(); };
  if (!current()) {
    _finishSend();
    co_return false;
  }
  std::optional<WorkflowNote> created;
  try {
    if (checkDraft) {
      auto chain = _draftsChain();
      auto reading = chain->run([this, alive]() -> QCoro::Task<Json> {
        if (alive.expired()) throw Failure(kSessionChanged);
        co_return co_await _drafts();
      });
      const Json drafts = co_await std::move(reading);
      if (gone()) co_return false;
      const QString stored = storedText(drafts, threadKey()).value_or(QString());
      if (stored != pending->draftText && draftGeneration == generation) {
        if (current()) draftError = kSaveBeforePublish;
        _dropPending(pending, true);
        _finishSend();
        co_return false;
      }
    }
    if (!current() || !canComment()) {
      _dropPending(pending, true);
      _finishSend();
      co_return false;
    }
    Json answer;
    if (demo()) {
      if (auto* fixture = dynamic_cast<FixtureDravelRepository*>(mainController.repository.get()))
        fixture->addFixtureNote(resourceType, resourceId, pending->note.content);
    } else {
      Json body = Json::object();
      body["resourceType"] = resourceType.toStdString();
      body["resourceId"] = resourceId.toStdString();
      body["content"] = pending->note.content.toStdString();
      Json receipt = Json::object();
      receipt["ownerId"] =
          mainController.notesResourceOwner(resourceType, resourceId).value_or(QString()).toStdString();
      auto publishing =
          mainController.performGuardedAction(queueKey(), QStringLiteral("/api/notes"), std::move(body),
                                              QStringLiteral("POST"), std::move(receipt));
      answer = co_await std::move(publishing);
      if (gone()) co_return false;
    }
    if (!current()) {
      _finishSend();
      co_return false;
    }
    created = _parseCreated(answer);
    if (std::find(pendings.begin(), pendings.end(), pending) != pendings.end()) {
      pending->acknowledged = true;
      pending->serverNote = created;
      if (created) {
        aliases[created->id] = pending->note.id;
        (void)mainController.setWorkflowNotePreview(*created, true);
      }
      if (resourceType == QLatin1String("group") &&
          sameNote(mainController.lastNoteForGroup(resourceId), pending->note.id))
        mainController.setGroupLastNote(resourceId, created.value_or(pending->note));
      emit changed();
    }
  } catch (...) {
    const auto failure = std::current_exception();
    if (gone()) co_return false;
    co_return _sendFailed(pending, failure);
  }

  auto clearing = _clearStoredDraft(pending->draftText, generation);
  const bool cleared = co_await std::move(clearing);
  if (gone()) co_return false;
  if (current() && (!created || !created->updatedAt))
    _startWrite(
        [](NotesController* self) -> QCoro::Task<bool> {
          co_await self->_loadImpl(true);
          co_return true;
        }(this),
        "notes silent reload");
  if (current() && !cleared) draftError = kPublishedDraftKept;
  const bool ok = current();
  _finishSend();
  co_return ok;
}

bool NotesController::_sendFailed(const std::shared_ptr<Pending>& pending, std::exception_ptr failure) {
  if (!current()) {
    _finishSend();
    return false;
  }
  const auto status = statusOf(failure);
  if (status == 403) commentForbidden = true;
  if (status == 404) {
    _clearNotes();
    draft.clear();
    loaded = false;
    error = dravelMessage(failure);
  } else if (std::find(pendings.begin(), pendings.end(), pending) != pendings.end()) {
    pending->state = NoteSendState::failed;
    pending->error = dravelMessage(failure).value_or(kCreateFailed);
    _revertGroupNote(*pending);
  }
  _finishSend();
  return false;
}

QCoro::Task<bool> NotesController::_clearStoredDraft(QString draftText, std::uint64_t generation) {
  const std::weak_ptr<bool> alive = _alive;
  try {
    auto chain = _draftsChain();
    auto clearing = chain->run([this, alive, draftText, generation]() -> QCoro::Task<bool> {
      if (alive.expired()) throw Failure(kSessionChanged);
      Json drafts = co_await _drafts();
      if (alive.expired()) throw Failure(kSessionChanged);
      const auto key = threadKey();
      if (!current() || storedText(drafts, key).value_or(QString()) != draftText) co_return true;
      const bool untouched = draftGeneration == generation;
      drafts.erase(key.toStdString());
      co_await _writeDrafts(std::move(drafts));
      if (alive.expired()) throw Failure(kSessionChanged);
      if (untouched && draftGeneration == generation) draft.clear();
      co_return true;
    });
    co_return co_await std::move(clearing);
  } catch (...) {
  }
  co_return false;
}

void NotesController::_dropPending(const std::shared_ptr<Pending>& pending, bool restoreDraft) {
  const auto it = std::find(pendings.begin(), pendings.end(), pending);
  if (it != pendings.end()) {
    pendings.erase(it);
    _revertGroupNote(*pending);
  }
  if (restoreDraft && draft.isEmpty()) draft = pending->draftText;
}

void NotesController::_revertGroupNote(const Pending& pending) {
  const auto& local = pending.note;
  if (resourceType == QLatin1String("group") &&
      sameNote(mainController.lastNoteForGroup(resourceId), local.id))
    mainController.setGroupLastNote(resourceId, pending.previousGroupNote);
  if (pending.workflowEntry)
    mainController.restoreWorkflowNotePreview(*pending.workflowEntry, local.createdAt.value_or(QString()));
  mainController.revertLatestNote(resourceType, resourceId, local.id, pending.previousLatest);
}

QCoro::Task<bool> NotesController::retry(WorkflowNote note) {
  const auto pending = _pendingFor(note);
  if (!pending || pending->state != NoteSendState::failed || !canComment() || needsReview()) co_return false;
  pending->state = NoteSendState::sending;
  pending->error.reset();
  error.reset();
  ++sendsInFlight;
  sending = true;
  if (resourceType == QLatin1String("group")) mainController.setGroupLastNote(resourceId, pending->note);
  (void)mainController.setWorkflowNotePreview(pending->note, true);
  _notifyIfCurrent();
  co_return co_await _enqueueSend(pending, draftGeneration, false);
}

void NotesController::discard(const WorkflowNote& note) {
  const auto pending = _pendingFor(note);
  if (!pending || pending->state != NoteSendState::failed) return;
  _dropPending(pending);
  _notifyIfCurrent();
  const std::weak_ptr<bool> alive = _alive;
  auto chain = _draftsChain();
  _startWrite(chain->run([this, alive, text = pending->draftText]() -> QCoro::Task<bool> {
    try {
      if (alive.expired()) co_return false;
      Json drafts = co_await _drafts();
      if (alive.expired()) co_return false;
      const auto key = threadKey();
      if (current() && storedText(drafts, key) == text && draft.isEmpty()) {
        drafts.erase(key.toStdString());
        co_await _writeDrafts(std::move(drafts));
      }
    } catch (...) {
    }
    co_return true;
  }),
              "notes discard");
}

// ---- Deletes ----

bool NotesController::_showLatestAfterRemoval(const WorkflowNote& note) {
  std::vector<WorkflowNote> rest;
  for (const auto& shown : notes())
    if (shown.id != note.id && sendState(shown) != NoteSendState::failed) rest.push_back(shown);
  std::stable_sort(rest.begin(), rest.end(), [](const WorkflowNote& a, const WorkflowNote& b) {
    return a.createdAt.value_or(QString()) < b.createdAt.value_or(QString());
  });
  std::optional<WorkflowNote> newest;
  if (!rest.empty()) newest = rest.back();
  const bool wasLatest = mainController.replaceLatestNote(resourceType, resourceId, note, newest);
  if (resourceType == QLatin1String("group") &&
      sameNote(mainController.lastNoteForGroup(resourceId), note.id))
    mainController.setGroupLastNote(resourceId, newest);
  return wasLatest;
}

bool NotesController::deleteLater(const WorkflowNote& note) {
  if (!canDelete(note) || needsReview() || pendingDeletes.contains(note.id)) return false;
  auto entry = std::make_shared<PendingDelete>();
  entry->note = note;
  entry->workflowEntry = mainController.workflowEntry(resourceType, resourceId);
  if (resourceType == QLatin1String("group")) entry->groupNote = mainController.lastNoteForGroup(resourceId);
  pendingDeletes[note.id] = entry;
  error.reset();
  entry->wasLatest = _showLatestAfterRemoval(note);
  const std::weak_ptr<bool> alive = _alive;
  const std::weak_ptr<PendingDelete> weakEntry = entry;
  entry->timer = mainController._clock.callAfter(kUndoDeleteMs, [this, alive, weakEntry] {
    if (alive.expired()) return;
    if (auto held = weakEntry.lock()) _startWrite(_commitDelete(held), "notes delete");
  });
  _notifyIfCurrent();
  return true;
}

QCoro::Task<bool> NotesController::_commitDelete(std::shared_ptr<PendingDelete> entry) {
  const auto it = pendingDeletes.find(entry->note.id);
  if (entry->committed || it == pendingDeletes.end() || it->second != entry) co_return false;
  entry->timer.cancel();
  entry->committed = true;
  const std::weak_ptr<bool> alive = _alive;
  auto deleting = _writeChain.run([this, alive, entry]() -> QCoro::Task<bool> {
    if (alive.expired()) co_return false;
    co_return co_await _sendDelete(entry);
  });
  co_return co_await std::move(deleting);
}

void NotesController::_forget(const QString& noteId) {
  pendingDeletes.erase(noteId);
  std::erase_if(serverNotes, [&](const WorkflowNote& note) { return note.id == noteId; });
}

QCoro::Task<bool> NotesController::_sendDelete(std::shared_ptr<PendingDelete> entry) {
  const QString id = entry->note.id;
  const auto removeEntry = [this, &entry, &id] {
    if (const auto it = pendingDeletes.find(id); it != pendingDeletes.end() && it->second == entry)
      pendingDeletes.erase(it);
  };
  if (mainController.sessionKey() != sessionKey || !mainController.user) {
    removeEntry();
    co_return false;
  }
  const std::weak_ptr<bool> alive = _alive;
  const std::weak_ptr<bool> mainAlive = mainController.aliveToken();
  const bool demoMode = demo();
  try {
    if (demoMode) {
      if (auto* fixture = dynamic_cast<FixtureDravelRepository*>(mainController.repository.get()))
        fixture->deleteFixtureNote(id);
    } else {
      mainController.expectNoteDeleted(id);
      const QString path =
          QStringLiteral("/api/notes/") + QString::fromLatin1(QUrl::toPercentEncoding(id)) +
          QStringLiteral("?expectedUpdatedAt=") +
          QString::fromLatin1(QUrl::toPercentEncoding(entry->note.updatedAt.value_or(QString())));
      auto deleting =
          mainController.performGuardedAction(queueKey(), path, Json::object(), QStringLiteral("DELETE"));
      co_await std::move(deleting);
      if (alive.expired() || mainAlive.expired()) co_return false;
    }
  } catch (...) {
    const auto failure = std::current_exception();
    if (alive.expired() || mainAlive.expired()) co_return false;
    if (statusOf(failure) != 404) {
      if (!demoMode) mainController.forgetExpectedNoteDeletion(id);
      removeEntry();
      _restoreLatest(*entry);
      if (statusOf(failure) == 403) deleteForbidden.insert(id);
      error = noteDeleteErrorMessage(failure, entry->note);
      if (!disposed) emit changed();
      co_return false;
    }
  }
  _forget(id);
  if (!disposed) emit changed();
  co_return true;
}

void NotesController::_restoreLatest(const PendingDelete& entry) {
  mainController.restoreLatestNote(entry.note, entry.workflowEntry, entry.wasLatest);
  if (resourceType == QLatin1String("group") &&
      !sameNote(mainController.lastNoteForGroup(resourceId), entry.note.id) &&
      sameNote(entry.groupNote, entry.note.id))
    mainController.setGroupLastNote(resourceId, entry.groupNote);
}

bool NotesController::undoDelete(const WorkflowNote& note) {
  const auto it = pendingDeletes.find(note.id);
  if (it == pendingDeletes.end() || it->second->committed) return false;
  const auto entry = it->second;
  entry->timer.cancel();
  pendingDeletes.erase(it);
  _restoreLatest(*entry);
  if (!disposed) emit changed();
  return true;
}

QCoro::Task<bool> NotesController::resolveAction() {
  if (!reviewReady() || !current() || !loaded) co_return false;
  std::vector<PendingOperation> mine;
  for (const auto& op : mainController.uncertainActions())
    if (op.resourceId == queueKey()) mine.push_back(op);
  if (mine.size() != 1) co_return false;
  const std::weak_ptr<bool> alive = _alive;
  auto resolving = mainController.resolveUncertainAction(mine.front().id);
  const bool resolved = co_await std::move(resolving);
  if (alive.expired()) co_return false;
  _notifyIfCurrent();
  co_return resolved;
}

void NotesController::dispose() {
  if (disposed) return;
  disposed = true;
  disconnect(_following);
  std::vector<std::shared_ptr<PendingDelete>> waiting;
  for (const auto& [id, entry] : pendingDeletes)
    if (!entry->committed) waiting.push_back(entry);
  for (const auto& entry : waiting) _startWrite(_commitDelete(entry), "notes delete at close");
}

QCoro::Task<> NotesController::whenIdle() { auto turn = co_await _writeChain.turn(); }

}  // namespace dravel
