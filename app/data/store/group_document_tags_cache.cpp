#include "app/data/store/group_document_tags_cache.h"

#include <QHash>
#include <QUrl>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace dravel {

namespace {

// The key that stands for every group of a scope; no group id is empty.
const QString kAllGroupsKey = QString(QChar(u'\0'));

QString groupKey(const std::optional<QString>& groupId) { return groupId ? *groupId : kAllGroupsKey; }

bool isText(const Json& record, const char* key, const QString& expected) {
  const Json* value = json::find(record, key);
  return value != nullptr && value->is_string() && json::toQString(value->get<std::string>()) == expected;
}

}  // namespace

struct GroupDocumentTagsCache::Shared {
  SerialChain chain;
  QHash<QString, std::int64_t> generations;
  // Shared by all scopes of the store.
  std::int64_t counter = 0;
  // Scope key -> group key (a group id, or NUL for every group) -> token.
  QHash<QString, QHash<QString, std::int64_t>> blocks;
  // Scope key -> listeners in registration order.
  QHash<QString, std::vector<std::pair<const void*, Listener>>> listeners;
};

GroupDocumentTagsCache::GroupDocumentTagsCache(std::shared_ptr<EncryptedWorkspaceStore> store,
                                               WorkspaceScope scope)
    : _store(std::move(store)),
      _scope(std::move(scope)),
      _originText(originText(_scope.origin)),
      _scopeKey(_originText + QChar(u'\0') + _scope.userId),
      _shared(_sharedOf(_store)) {}

std::shared_ptr<GroupDocumentTagsCache::Shared> GroupDocumentTagsCache::_sharedOf(
    const std::shared_ptr<EncryptedWorkspaceStore>& store) {
  // Keyed by the store's ownership, so an entry neither keeps its store
  // alive nor passes to a later store that reuses the address.
  static std::map<std::weak_ptr<EncryptedWorkspaceStore>, std::shared_ptr<Shared>, std::owner_less<>> serials;
  std::erase_if(serials, [](const auto& entry) { return entry.first.expired(); });
  auto& shared = serials[store];
  if (!shared) shared = std::make_shared<Shared>();
  return shared;
}

SerialChain& GroupDocumentTagsCache::_chain() const { return _shared->chain; }

Json GroupDocumentTagsCache::_freshRecord() const {
  Json record = Json::object();
  record["version"] = kGroupDocumentTagsVersion;
  record["actor"] = json::toStd(_scope.userId);
  record["origin"] = json::toStd(_originText);
  record["epoch"] = 0;
  record["entries"] = Json::object();
  return record;
}

QCoro::Task<Json> GroupDocumentTagsCache::_readRecord() const {
  std::optional<Json> stored = co_await _store->read(_scope, QString::fromLatin1(kGroupDocumentTagsRecord));
  if (stored) {
    const Json* version = json::find(*stored, "version");
    if (version != nullptr && version->is_number() && *version == kGroupDocumentTagsVersion &&
        isText(*stored, "actor", _scope.userId) && isText(*stored, "origin", _originText)) {
      co_return std::move(*stored);
    }
  }
  co_return _freshRecord();
}

QCoro::Task<> GroupDocumentTagsCache::save(Json record) {
  return _store->writeAtomic(_scope, QString::fromLatin1(kGroupDocumentTagsRecord), std::move(record));
}

std::int64_t GroupDocumentTagsCache::generation() const { return _shared->generations.value(_scopeKey, 0); }

std::int64_t GroupDocumentTagsCache::invalidateGeneration(const std::optional<QString>& groupId,
                                                          const void* source) {
  Shared& shared = *_shared;
  shared.generations[_scopeKey] = generation() + 1;
  const std::int64_t token = ++shared.counter;
  shared.blocks[_scopeKey][groupKey(groupId)] = token;
  // A copy: a callback may listen or unlisten while it is told.
  const auto listeners = shared.listeners.value(_scopeKey);
  for (const auto& [listener, callback] : listeners) {
    if (listener != source && callback) callback(groupId);
  }
  return token;
}

void GroupDocumentTagsCache::completeInvalidation(const std::optional<QString>& groupId, std::int64_t token) {
  const auto scope = _shared->blocks.find(_scopeKey);
  if (scope == _shared->blocks.end()) return;
  const auto block = scope->find(groupKey(groupId));
  if (block != scope->end() && *block == token) scope->erase(block);
}

bool GroupDocumentTagsCache::blocked(const QString& groupId) const {
  const auto scope = _shared->blocks.constFind(_scopeKey);
  if (scope == _shared->blocks.constEnd()) return false;
  return scope->contains(kAllGroupsKey) || scope->contains(groupId);
}

GroupDocumentTagsCache::Listener GroupDocumentTagsCache::listen(const void* listener, Listener callback) {
  auto& listeners = _shared->listeners[_scopeKey];
  const auto found = std::find_if(listeners.begin(), listeners.end(),
                                  [&](const auto& entry) { return entry.first == listener; });
  if (found != listeners.end()) {
    found->second = callback;
  } else {
    listeners.emplace_back(listener, callback);
  }
  return callback;
}

std::optional<GroupDocumentTagsCache::Listener> GroupDocumentTagsCache::unlisten(const void* listener) {
  const auto scope = _shared->listeners.find(_scopeKey);
  if (scope == _shared->listeners.end()) return std::nullopt;
  const auto found =
      std::find_if(scope->begin(), scope->end(), [&](const auto& entry) { return entry.first == listener; });
  if (found == scope->end()) return std::nullopt;
  Listener removed = std::move(found->second);
  scope->erase(found);
  return removed;
}

}  // namespace dravel
