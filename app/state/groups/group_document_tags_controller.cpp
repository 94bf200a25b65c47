#include "app/state/groups/group_document_tags_controller.h"

#include <QPointer>
#include <QSet>
#include <algorithm>

#include "app/models/base/errors.h"
#include "app/models/base/iso8601.h"
#include "app/platform/clock.h"

namespace dravel {

namespace {

constexpr char kGroupKind[] = "group";
constexpr char kDocumentKind[] = "document";
constexpr int kUnauthorized = 401;
constexpr int kForbidden = 403;
constexpr int kNotFound = 404;

std::optional<GroupTagKey> keyOf(const FocusTag& tag) {
  if (!tag.userId || tag.userId->isEmpty()) return std::nullopt;
  return GroupTagKey{*tag.userId, tag.id};
}

// A cached entry as far as a read needs it; none when it is damaged.
std::optional<GroupDocumentTagsEntry> entryFromJson(const Json& row) {
  if (!row.is_object()) return std::nullopt;
  try {
    GroupDocumentTagsEntry entry;
    entry.groupId = json::requiredString(row, "groupId");
    entry.groupOwner = json::requiredString(row, "groupOwner");
    entry.fetchedAt = json::stringOr(row, "fetchedAt", QString());
    entry.dependencyHash = json::requiredString(row, "dependencyHash");
    const Json* epoch = json::find(row, "accessEpoch");
    entry.accessEpoch = epoch != nullptr ? json::integerOnly(*epoch).value_or(0) : 0;
    const Json* tags = json::find(row, "tags");
    if (tags == nullptr || !tags->is_array()) return std::nullopt;
    for (const Json& tag : *tags) {
      if (!tag.is_object()) return std::nullopt;
      entry.tags.push_back(FocusTag::fromJson(tag));
    }
    return entry;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::int64_t recordEpoch(const Json& record) {
  const Json* epoch = json::find(record, "epoch");
  return epoch != nullptr ? json::integerOnly(*epoch).value_or(0) : 0;
}

Json& recordEntries(Json& record) {
  Json& entries = record["entries"];
  if (!entries.is_object()) entries = Json::object();
  return entries;
}

}  // namespace

GroupDocumentTagsController::GroupDocumentTagsController(
    UserIdProvider userId, std::shared_ptr<GroupDocumentTagsApi> repository, SessionKeyProvider sessionKey,
    AccessCheck accessCheck, Notify notify, OfflineTest isOffline, std::optional<QUrl> origin,
    std::shared_ptr<EncryptedWorkspaceStore> store, Logout logout, QObject* parent)
    : QObject(parent),
      _userId(std::move(userId)),
      _repository(std::move(repository)),
      _sessionKey(std::move(sessionKey)),
      _accessCheck(std::move(accessCheck)),
      _notify(std::move(notify)),
      _isOffline(std::move(isOffline)),
      _origin(std::move(origin)),
      _store(std::move(store)),
      _logout(std::move(logout)) {}

GroupDocumentTagsController::~GroupDocumentTagsController() { detach(); }

void GroupDocumentTagsController::updateProjection(const Workspace& workspace) {
  QHash<QString, QString> owners;
  for (const TaskGroup& group : workspace.groups) owners.insert(group.id, group.userId);
  _groupOwners = owners;
  if (!workspace.documentsError) _documents = workspace.documents;

  for (auto it = _views.begin(); it != _views.end();) {
    it = owners.contains(it->first) ? std::next(it) : _views.erase(it);
  }
  std::erase_if(_groups, [&](const auto& entry) { return !owners.contains(entry.first); });

  std::vector<QString> ownerChanged;
  std::vector<QString> documentsChanged;
  for (auto& [groupId, state] : _groups) {
    const std::optional<QString> previousOwner = state.owner;
    const QString previousFingerprint = state.fingerprint;
    _project(groupId);
    if (previousOwner && previousOwner != state.owner) {
      ownerChanged.push_back(groupId);
      continue;
    }
    _publish(groupId);
    if (!previousFingerprint.isEmpty() && previousFingerprint != state.fingerprint) {
      documentsChanged.push_back(groupId);
    }
  }
  for (const QString& groupId : ownerChanged) invalidate(groupId);
  if (_notify) _notify();
  for (const QString& groupId : documentsChanged) {
    // Runs on by itself; it reports through the view.
    auto reload = load(groupId);
  }
}

void GroupDocumentTagsController::seedDocuments(std::vector<TaskDocument> documents) {
  _documents = std::move(documents);
}

GroupDocumentTagsView& GroupDocumentTagsController::view(const QString& groupId) {
  const auto [it, created] = _views.try_emplace(groupId);
  if (created && _groups[groupId].fingerprint.isEmpty()) _project(groupId);
  return it->second;
}

std::vector<QString> GroupDocumentTagsController::viewGroupIds() const {
  std::vector<QString> ids;
  for (const auto& [groupId, view] : _views) ids.push_back(groupId);
  return ids;
}

void GroupDocumentTagsController::reloadAll() {
  for (const QString& groupId : viewGroupIds()) {
    auto reload = load(groupId);
  }
}

QCoro::Task<> GroupDocumentTagsController::load(QString groupId) {
  QPointer<GroupDocumentTagsController> self(this);
  (void)view(groupId);
  GroupState& started = _groups[groupId];
  const std::int64_t serial = ++started.serial;
  const std::int64_t viewGeneration = started.viewGeneration;
  _project(groupId);
  {
    GroupDocumentTagsView& shown = _views[groupId];
    shown.refreshing = true;
    shown.state = QString::fromLatin1(kTagsStateRefreshing);
    shown.error.reset();
  }
  if (_notify) _notify();

  // Ends the read on the view when it is still the group's latest.
  auto finish = [this, &groupId, serial, viewGeneration](const char* state, std::optional<QString> error) {
    if (!_latest(groupId, serial, viewGeneration)) return;
    GroupDocumentTagsView& shown = _views[groupId];
    shown.refreshing = false;
    shown.state = QString::fromLatin1(state);
    shown.error = std::move(error);
    if (_notify) _notify();
  };

  const std::optional<QString> userId = _userId ? _userId() : std::nullopt;
  if (!userId || userId->isEmpty()) {
    finish(kTagsStateStale, kTagsRefreshFailedMessage);
    co_return;
  }
  if (_accessCheck && !_accessCheck(QString::fromLatin1(kGroupKind), groupId)) {
    _dropViewsOf(groupId);
    if (_notify) _notify();
    co_return;
  }
  const GroupDocumentTagsReadToken token = _token(groupId, *userId);

  // The local copy first: it fills the view before the server answers and
  // stands in for it when the server cannot be reached.
  std::optional<GroupDocumentTagsCache> cache = _cache(*userId);
  std::optional<CachedRead> cached;
  bool copyFailed = false;
  if (cache && !cache->blocked(groupId)) {
    try {
      auto reading = _readCache(*cache, groupId);
      cached = co_await std::move(reading);
    } catch (...) {
      copyFailed = true;
    }
    if (!self) co_return;
    if (!_current(groupId, token)) {
      finish(kTagsStateStale, kTagsChangedMessage);
      co_return;
    }
  }
  bool hasCopy = false;
  if (cached && cached->entry && cached->entry->groupOwner == _groups[groupId].owner.value_or(QString()) &&
      cached->entry->dependencyHash == token.fingerprint) {
    hasCopy = true;
    _groups[groupId].readTags = cached->entry->tags;
    _publish(groupId);
    if (_notify) _notify();
  }

  std::optional<std::vector<FocusTag>> tags;
  std::optional<int> status;
  bool transportFailure = false;
  if (_repository) {
    try {
      auto fetching = _repository->loadGroupDocumentTags(groupId);
      tags = co_await std::move(fetching);
    } catch (const DravelException& error) {
      status = error.statusCode();
      transportFailure = !status.has_value();
    } catch (...) {
    }
    if (!self) co_return;
  }
  if (!_current(groupId, token)) {
    finish(kTagsStateStale, kTagsChangedMessage);
    co_return;
  }
  if (status == kUnauthorized) {
    finish(kTagsStateStale, kTagsRefreshFailedMessage);
    if (_logout) {
      auto signingOut = _logout();
    }
    co_return;
  }
  if (status == kForbidden || status == kNotFound) {
    invalidate(groupId);
    co_return;
  }
  if (!tags) {
    const bool offline = transportFailure || (_isOffline && _isOffline());
    finish(offline ? kTagsStateOffline : kTagsStateStale,
           hasCopy && !copyFailed ? kTagsRefreshFailedMessage : kTagsAndCopyFailedMessage);
    co_return;
  }

  GroupState& state = _groups[groupId];
  state.readTags = *tags;
  bool copySaved = !copyFailed;
  if (cache && cached && !cache->blocked(groupId)) {
    GroupDocumentTagsEntry entry{groupId,
                                 state.owner.value_or(QString()),
                                 formatIso8601UtcMs(SystemClock::instance().nowMs()),
                                 token.fingerprint,
                                 token.accessEpoch,
                                 state.refs,
                                 _filtered(groupId, *tags)};
    bool epochHeld = true;
    try {
      auto saving = _saveEntry(*cache, cached->epoch, std::move(entry));
      epochHeld = co_await std::move(saving);
    } catch (...) {
      copySaved = false;
    }
    if (!self) co_return;
    if (!epochHeld || !_current(groupId, token)) {
      finish(kTagsStateStale, kTagsChangedMessage);
      co_return;
    }
  }
  _publish(groupId);
  if (copySaved) {
    finish(kTagsStateCurrent, std::nullopt);
  } else {
    finish(kTagsStateStale, kTagsCopyWriteFailedMessage);
  }
}

void GroupDocumentTagsController::invalidate(const std::optional<QString>& groupId) {
  _dropViewsOf(groupId);
  if (_notify) _notify();
  // Starts at once (the invalidation is marked before this returns) and
  // runs on by itself.
  auto rewriting = _rewriteCache(groupId);
}

void GroupDocumentTagsController::detach() {
  if (_listenedCache) (void)_listenedCache->unlisten(this);
  _listenedCache.reset();
  _listenedScope.clear();
}

void GroupDocumentTagsController::select(const QString& groupId, const FocusTag& tag, bool flag) {
  const std::optional<GroupTagKey> key = keyOf(tag);
  if (!key) return;
  GroupDocumentTagsView& shown = view(groupId);
  if (flag) {
    shown.selected.insert(*key);
  } else {
    shown.selected.remove(*key);
  }
}

bool GroupDocumentTagsController::selected(const QString& groupId, const FocusTag& tag) const {
  const std::optional<GroupTagKey> key = keyOf(tag);
  const auto found = _views.find(groupId);
  return key && found != _views.end() && found->second.selected.contains(*key);
}

std::vector<FocusTag> GroupDocumentTagsController::tagsForDocument(const QString& groupId,
                                                                   const TaskDocument& document) const {
  std::vector<FocusTag> tags;
  const auto found = _views.find(groupId);
  if (found == _views.end()) return tags;
  for (const FocusTag& tag : found->second.tags) {
    const std::optional<GroupTagKey> key = keyOf(tag);
    if (key && _hasKey(groupId, document, *key)) tags.push_back(tag);
  }
  return tags;
}

bool GroupDocumentTagsController::matchesSelection(const QString& groupId,
                                                   const TaskDocument& document) const {
  const auto found = _views.find(groupId);
  if (found == _views.end()) return true;
  return std::all_of(found->second.selected.begin(), found->second.selected.end(),
                     [&](const GroupTagKey& key) { return _hasKey(groupId, document, key); });
}

std::optional<GroupDocumentTagsCache> GroupDocumentTagsController::_cache(const QString& userId) {
  if (!_store || !_origin || userId.isEmpty()) return std::nullopt;
  GroupDocumentTagsCache cache(_store, WorkspaceScope{*_origin, userId});
  _listen(cache, originText(*_origin) + QChar(u'\0') + userId);
  return cache;
}

void GroupDocumentTagsController::_listen(const GroupDocumentTagsCache& cache, const QString& scopeKey) {
  if (_listenedCache && _listenedScope == scopeKey) return;
  detach();
  _listenedCache = cache;
  _listenedScope = scopeKey;
  QPointer<GroupDocumentTagsController> self(this);
  (void)_listenedCache->listen(this, [self](const std::optional<QString>& groupId) {
    if (!self) return;
    self->_dropViewsOf(groupId);
    if (self->_notify) self->_notify();
  });
}

void GroupDocumentTagsController::_dropViewsOf(const std::optional<QString>& groupId) {
  ++_accessEpoch;
  std::vector<QString> targets;
  if (groupId) {
    targets.push_back(*groupId);
  } else {
    for (const auto& [id, state] : _groups) targets.push_back(id);
  }
  for (const QString& id : targets) {
    GroupState& state = _groups[id];
    ++state.viewGeneration;
    state.readTags.reset();
    const auto found = _views.find(id);
    if (found == _views.end()) continue;
    GroupDocumentTagsView& shown = found->second;
    shown.tags.clear();
    shown.selected.clear();
    shown.refreshing = false;
    shown.state = QString::fromLatin1(kTagsStateDenied);
    shown.error.reset();
  }
}

GroupDocumentTagsReadToken GroupDocumentTagsController::_token(const QString& groupId,
                                                               const QString& userId) const {
  const GroupState& state = _groups.at(groupId);
  std::int64_t generation = 0;
  if (_store && _origin)
    generation = GroupDocumentTagsCache(_store, WorkspaceScope{*_origin, userId}).generation();
  return GroupDocumentTagsReadToken{userId,
                                    _originText(),
                                    _sessionKey ? _sessionKey() : std::nullopt,
                                    state.fingerprint,
                                    _accessEpoch,
                                    state.serial,
                                    generation};
}

bool GroupDocumentTagsController::_current(const QString& groupId,
                                           const GroupDocumentTagsReadToken& token) const {
  const std::optional<QString> userId = _userId ? _userId() : std::nullopt;
  if (!userId || *userId != token.userId) return false;
  const auto found = _groups.find(groupId);
  if (found == _groups.end()) return false;
  return _token(groupId, *userId) == token && _views.contains(groupId);
}

bool GroupDocumentTagsController::_latest(const QString& groupId, std::int64_t serial,
                                          std::int64_t viewGeneration) const {
  const auto found = _groups.find(groupId);
  return found != _groups.end() && found->second.serial == serial &&
         found->second.viewGeneration == viewGeneration && _views.contains(groupId);
}

void GroupDocumentTagsController::_project(const QString& groupId) {
  GroupState& state = _groups[groupId];
  const auto owner = _groupOwners.constFind(groupId);
  if (owner != _groupOwners.constEnd()) state.owner = *owner;
  state.refs.clear();
  for (const TaskDocument& document : _documents) {
    if (document.linkedGroupIds.contains(groupId))
      state.refs.push_back(GroupDocumentTagRef::fromDocument(document));
  }
  state.fingerprint = groupDocumentTagsHash(groupId, state.owner.value_or(QString()), state.refs);
}

void GroupDocumentTagsController::_publish(const QString& groupId) {
  const auto state = _groups.find(groupId);
  const auto shown = _views.find(groupId);
  if (state == _groups.end() || shown == _views.end() || !state->second.readTags) return;
  if (shown->second.state == QLatin1String(kTagsStateDenied)) return;
  shown->second.tags = _filtered(groupId, *state->second.readTags);
}

std::vector<FocusTag> GroupDocumentTagsController::_filtered(const QString& groupId,
                                                             const std::vector<FocusTag>& tags) const {
  std::vector<FocusTag> kept;
  QSet<GroupTagKey> seen;
  for (const FocusTag& tag : tags) {
    const std::optional<GroupTagKey> key = keyOf(tag);
    if (!key || seen.contains(*key)) continue;
    const bool used = std::any_of(_documents.begin(), _documents.end(), [&](const TaskDocument& document) {
      return document.linkedGroupIds.contains(groupId) && document.userId == key->ownerId &&
             document.tagIds && document.tagIds->contains(key->tagId) &&
             (!_accessCheck || _accessCheck(QString::fromLatin1(kDocumentKind), document.id));
    });
    if (!used) continue;
    seen.insert(*key);
    kept.push_back(tag);
  }
  return kept;
}

bool GroupDocumentTagsController::_hasKey(const QString& groupId, const TaskDocument& document,
                                          const GroupTagKey& key) const {
  if (document.userId != key.ownerId || !document.tagIds || !document.tagIds->contains(key.tagId))
    return false;
  const auto state = _groups.find(groupId);
  if (state == _groups.end()) return false;
  return std::any_of(
      state->second.refs.begin(), state->second.refs.end(), [&](const GroupDocumentTagRef& ref) {
        return ref.id == document.id && ref.ownerId == document.userId && ref.tags.contains(key.tagId);
      });
}

QString GroupDocumentTagsController::_originText() const {
  return _origin ? originText(*_origin) : QString();
}

QCoro::Task<GroupDocumentTagsController::CachedRead> GroupDocumentTagsController::_readCache(
    GroupDocumentTagsCache cache, QString groupId) {
  auto body = [groupId](Json& record) {
    CachedRead result;
    result.epoch = recordEpoch(record);
    const Json* entries = json::find(record, "entries");
    const Json* entry =
        entries != nullptr && entries->is_object() ? json::find(*entries, json::toStd(groupId)) : nullptr;
    if (entry != nullptr) result.entry = entryFromJson(*entry);
    return result;
  };
  auto reading = cache.transact(std::move(body));
  CachedRead read = co_await std::move(reading);
  co_return read;
}

QCoro::Task<bool> GroupDocumentTagsController::_saveEntry(GroupDocumentTagsCache cache, std::int64_t epoch,
                                                          GroupDocumentTagsEntry entry) {
  auto body = [cache, epoch, entry = std::move(entry)](Json& record) mutable -> QCoro::Task<bool> {
    if (recordEpoch(record) != epoch) co_return false;
    recordEntries(record)[json::toStd(entry.groupId)] = entry.toJson();
    auto saving = cache.save(record);
    co_await std::move(saving);
    co_return true;
  };
  auto transaction = cache.transact(std::move(body));
  bool saved = co_await std::move(transaction);
  co_return saved;
}

QCoro::Task<> GroupDocumentTagsController::_rewriteCache(std::optional<QString> groupId) {
  const std::optional<QString> userId = _userId ? _userId() : std::nullopt;
  std::optional<GroupDocumentTagsCache> cache = userId ? _cache(*userId) : std::nullopt;
  if (!cache) co_return;
  QPointer<GroupDocumentTagsController> self(this);
  const std::int64_t token = cache->invalidateGeneration(groupId, this);
  bool failed = false;
  try {
    auto body = [handle = *cache, groupId](Json& record) mutable -> QCoro::Task<> {
      record["epoch"] = recordEpoch(record) + 1;
      Json& entries = recordEntries(record);
      if (groupId) {
        entries.erase(json::toStd(*groupId));
      } else {
        entries = Json::object();
      }
      auto saving = handle.save(record);
      co_await std::move(saving);
    };
    auto rewriting = cache->transact(std::move(body));
    co_await std::move(rewriting);
    cache->completeInvalidation(groupId, token);
  } catch (...) {
    failed = true;
  }
  if (!failed || !self) co_return;
  // The block stays until a later invalidation of the same groups completes.
  for (auto& [id, shown] : _views) {
    if (!groupId || id == *groupId) shown.error = kTagsCopyWriteFailedMessage;
  }
  if (_notify) _notify();
}

}  // namespace dravel
