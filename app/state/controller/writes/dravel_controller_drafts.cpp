// Entity form drafts: what a form held before its change was confirmed,
// kept per account so an interrupted edit can be restored.
#include <stdexcept>

#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"

namespace dravel {

using namespace controller_detail;

namespace {

constexpr char kDraftsRecord[] = "entity-form-drafts";
constexpr char kSessionChanged[] = "Sesión cambiada";
constexpr char kNoSecureStore[] = "Almacenamiento seguro no disponible";
const QString kSaveFailed = QStringLiteral("No se pudo guardar el borrador local.");
const QString kDiscardFailed = QStringLiteral("No se pudo descartar el borrador local.");

const QStringList kDraftKinds = {QStringLiteral("group"),           QStringLiteral("sprint"),
                                 QStringLiteral("document"),        QStringLiteral("task-assignees"),
                                 QStringLiteral("task-tags"),       QStringLiteral("task-date"),
                                 QStringLiteral("task-recurrence"), QStringLiteral("task-schedule")};
constexpr char kScheduleKind[] = "task-schedule";

std::string memberKey(const QString& kind, const QString& context) {
  return json::toStd(kind + QLatin1Char(':') + context);
}

// Encoded and decoded again, so nothing the caller keeps is shared; a value
// that does not encode fails here.
Json deepCopy(const Json& value) { return Json::parse(value.dump()); }

Json makeDraft(const Json& fields, const std::optional<Json>& base) {
  Json draft = Json::object();
  draft["fields"] = deepCopy(fields);
  draft["base"] = base ? deepCopy(*base) : Json(nullptr);
  return draft;
}

Json draftsOf(const std::optional<Json>& record) {
  const Json* drafts = record ? json::find(*record, "drafts") : nullptr;
  return drafts != nullptr && drafts->is_object() ? *drafts : Json::object();
}

Json toDraftsObject(const std::map<QString, Json>& map) {
  Json drafts = Json::object();
  for (const auto& [key, value] : map) drafts[json::toStd(key)] = value;
  return drafts;
}

void refill(std::map<QString, Json>& map, const Json& drafts) {
  map.clear();
  for (const auto& [key, value] : drafts.items()) map[json::toQString(key)] = value;
}

// The JSON text of a member, none encoding as null.
std::string textOf(const Json* member) { return member != nullptr ? member->dump() : Json(nullptr).dump(); }

}  // namespace

QString DravelController::_entityDraftMemoryKey(const std::optional<QUrl>& origin, const QString& userId,
                                                const QString& kind, const QString& context) {
  const QChar nul(u'\0');
  return (origin ? originText(*origin) : QStringLiteral("demo")) + nul + userId + nul + kind + nul + context;
}

QString DravelController::_entityDraftMemoryKey(const QString& userId, const QString& kind,
                                                const QString& context) {
  return _entityDraftMemoryKey(std::nullopt, userId, kind, context);
}

std::map<QString, Json>& DravelController::_demoEntityDrafts() {
  return _demoEntityDraftsByUser[user ? user->id : QString()];
}

bool DravelController::_entityDraftAccess(const QString& kind, const QString& context) const {
  if (!user || _accessChanged || !kDraftKinds.contains(kind) || context.isEmpty()) return false;
  const bool groupKind = kind == QLatin1String("group");
  if (context == QLatin1String("create")) return groupKind || kind == QLatin1String("document");
  static const QString kColumn = QStringLiteral("create:column:");
  static const QString kGroup = QStringLiteral("create:group:");
  static const QString kCreate = QStringLiteral("create:");
  if (context.startsWith(kColumn)) {
    bool integer = false;
    context.mid(kColumn.size()).toLongLong(&integer);
    return groupKind && integer;
  }
  if (isRelativeCreate(context)) {
    const auto relative = relativeCreateOf(context);
    if (!groupKind || !relative) return false;
    const QString& groupId = relative->anchorId;
    const QString& position = relative->direction;
    if (position != QLatin1String("right") && position != QLatin1String("below")) return false;
    if (!canCreateGroup() || !canEditGroup(groupId)) return false;
    const auto* group = groups.find([&](const TaskGroup& g) { return g.id == groupId; });
    return group != nullptr && !group->archived.value_or(false);
  }
  if (context.startsWith(kGroup)) {
    const QString groupId = context.mid(kGroup.size());
    const auto* group = groups.find([&](const TaskGroup& g) { return g.id == groupId; });
    return kind == QLatin1String("document") && group != nullptr && group->userId == user->id;
  }
  if (context.startsWith(kCreate))
    return kind == QLatin1String("sprint") && canEditGroup(context.mid(kCreate.size()));

  if (groupKind) return canEditGroup(context);
  if (kind == QLatin1String("sprint")) return _canEditSprintAccess(context);
  if (kind == QLatin1String("document")) return canEditDocument(context);
  const auto* task = tasks.find([&](const TaskItem& t) { return t.id == context; });
  if (!task) return false;
  if (kind == QLatin1String("task-tags")) return canEditTaskTags(*task);
  if (kind == QLatin1String("task-assignees")) return canAssignTask(*task);
  return canEditTask(*task);
}

QCoro::Task<Json> DravelController::_readEntityDraftMap(std::uint64_t expectedEpoch) {
  if (epoch != expectedEpoch || !user) throw std::runtime_error(kSessionChanged);
  const std::shared_ptr<WorkspaceStore> store = workspaceStore;
  if (store && workspaceOrigin) {
    const std::weak_ptr<bool> alive = aliveToken();
    auto reading =
        store->read(WorkspaceScope{*workspaceOrigin, user->id}, QString::fromLatin1(kDraftsRecord));
    const std::optional<Json> stored = co_await std::move(reading);
    if (alive.expired() || epoch != expectedEpoch) throw std::runtime_error(kSessionChanged);
    Json drafts = draftsOf(stored);
    co_return drafts;
  }
  if (_apiClient() != nullptr) throw std::runtime_error(kNoSecureStore);
  Json drafts = toDraftsObject(_demoEntityDrafts());
  co_return drafts;
}

QCoro::Task<> DravelController::_writeEntityDraftMap(Json drafts, std::uint64_t expectedEpoch) {
  if (epoch != expectedEpoch || !user) throw std::runtime_error(kSessionChanged);
  const std::shared_ptr<WorkspaceStore> store = workspaceStore;
  if (!store || !workspaceOrigin) {
    if (_apiClient() != nullptr) throw std::runtime_error(kNoSecureStore);
    refill(_demoEntityDrafts(), drafts);
    co_return;
  }
  const std::weak_ptr<bool> alive = aliveToken();
  auto writing = store->writeAtomic(WorkspaceScope{*workspaceOrigin, user->id},
                                    QString::fromLatin1(kDraftsRecord), Json{{"drafts", std::move(drafts)}});
  co_await std::move(writing);
  if (alive.expired() || epoch != expectedEpoch) throw std::runtime_error(kSessionChanged);
}

QCoro::Task<std::optional<Json>> DravelController::getEntityFormDraftOrThrow(QString kind, QString context) {
  const std::uint64_t started = epoch;
  if (!_entityDraftAccess(kind, context)) co_return std::nullopt;
  const std::weak_ptr<bool> alive = aliveToken();
  auto step = [this, alive, started, kind, context]() -> QCoro::Task<std::optional<Json>> {
    const auto current = [&] {
      return !alive.expired() && epoch == started && _entityDraftAccess(kind, context);
    };
    std::optional<Json> draft;
    if (!current()) co_return draft;
    const auto cached =
        _entityDraftCache.find(_entityDraftMemoryKey(workspaceOrigin, user->id, kind, context));
    if (cached != _entityDraftCache.end()) {
      draft = deepCopy(cached->second);
      co_return draft;
    }
    auto reading = _readEntityDraftMap(started);
    const Json drafts = co_await std::move(reading);
    if (!current()) co_return draft;
    const Json* member = json::find(drafts, memberKey(kind, context));
    if (member != nullptr && member->is_object()) draft = deepCopy(*member);
    co_return draft;
  };
  auto running = _entityDraftChain.run(std::move(step));
  auto draft = co_await std::move(running);
  co_return draft;
}

QCoro::Task<std::optional<Json>> DravelController::getEntityFormDraft(QString kind, QString context) {
  entityDraftError.reset();
  const std::uint64_t started = epoch;
  const std::weak_ptr<bool> alive = aliveToken();
  std::optional<Json> draft;
  try {
    auto reading = getEntityFormDraftOrThrow(std::move(kind), std::move(context));
    draft = co_await std::move(reading);
  } catch (...) {
    if (!alive.expired() && epoch == started) {
      entityDraftError = kDraftUnreadable;
      error = kDraftUnreadable;
      _notify();
    }
    draft.reset();
  }
  co_return draft;
}

QCoro::Task<bool> DravelController::saveEntityFormDraft(QString kind, QString context, Json fields,
                                                        std::optional<Json> base) {
  const std::uint64_t started = epoch;
  if (!_entityDraftAccess(kind, context)) co_return false;
  const std::weak_ptr<bool> alive = aliveToken();
  const std::shared_ptr<WorkspaceStore> store = workspaceStore;
  const std::optional<QUrl> origin = workspaceOrigin;
  const QString userId = user->id;
  const bool apiClient = _apiClient() != nullptr;
  const QString memoryKey = _entityDraftMemoryKey(origin, userId, kind, context);
  const bool stored = store && origin;
  std::map<QString, Json>* demoMap = !stored && !apiClient ? &_demoEntityDrafts() : nullptr;

  bool answer = false;
  try {
    const Json draft = makeDraft(fields, base);
    auto step = [this, alive, started, store, origin, userId, demoMap, memoryKey, draft, kind,
                 context]() -> QCoro::Task<bool> {
      try {
        if (!(store && origin) && demoMap == nullptr) throw std::runtime_error(kNoSecureStore);
        // No epoch check before the write: a save queued before a sign-out
        // still lands in the record of the account it was made for.
        const WorkspaceScope scope{origin.value_or(QUrl()), userId};
        Json drafts;
        if (demoMap != nullptr) {
          drafts = toDraftsObject(*demoMap);
        } else {
          auto reading = store->read(scope, QString::fromLatin1(kDraftsRecord));
          const std::optional<Json> record = co_await std::move(reading);
          drafts = draftsOf(record);
        }
        drafts[memberKey(kind, context)] = draft;
        if (demoMap != nullptr) {
          if (alive.expired()) co_return false;
          refill(*demoMap, drafts);
        } else {
          auto writing = store->writeAtomic(scope, QString::fromLatin1(kDraftsRecord),
                                            Json{{"drafts", std::move(drafts)}});
          co_await std::move(writing);
        }
        if (alive.expired()) co_return false;
        _entityDraftCache.erase(memoryKey);
      } catch (...) {
        // Kept for this run, so the typing is not lost with the store.
        if (!alive.expired()) _entityDraftCache[memoryKey] = draft;
        throw;
      }
      co_return epoch == started&& _entityDraftAccess(kind, context);
    };
    auto running = _entityDraftChain.run(std::move(step));
    answer = co_await std::move(running);
  } catch (...) {
    if (!alive.expired() && epoch == started && user && user->id == userId) {
      entityDraftError = kSaveFailed;
      error = kSaveFailed;
      _notify();
    }
    answer = false;
  }
  co_return answer;
}

QCoro::Task<bool> DravelController::compareAndSaveEntityFormDraft(QString taskId, Json base,
                                                                  std::optional<Json> expected, Json fields) {
  const QString kind = QString::fromLatin1(kScheduleKind);
  const std::uint64_t started = epoch;
  if (!_entityDraftAccess(kind, taskId)) co_return false;
  const std::weak_ptr<bool> alive = aliveToken();
  bool answer = false;
  try {
    const std::string expectedText = expected ? deepCopy(*expected).dump() : Json(nullptr).dump();
    const Json draft = makeDraft(fields, base);
    auto step = [this, alive, started, kind, taskId, expectedText, draft]() -> QCoro::Task<bool> {
      auto reading = _readEntityDraftMap(started);
      Json drafts = co_await std::move(reading);
      if (alive.expired() || epoch != started || !_entityDraftAccess(kind, taskId)) co_return false;
      const std::string key = memberKey(kind, taskId);
      if (textOf(json::find(drafts, key)) != expectedText) co_return false;
      drafts[key] = draft;
      auto writing = _writeEntityDraftMap(std::move(drafts), started);
      co_await std::move(writing);
      if (alive.expired()) co_return false;
      _entityDraftCache.erase(_entityDraftMemoryKey(workspaceOrigin, user->id, kind, taskId));
      co_return epoch == started&& _entityDraftAccess(kind, taskId);
    };
    auto running = _entityDraftChain.run(std::move(step));
    answer = co_await std::move(running);
  } catch (...) {
    if (!alive.expired() && epoch == started) {
      entityDraftError = kSaveFailed;
      _notify();
    }
    answer = false;
  }
  co_return answer;
}

QCoro::Task<bool> DravelController::discardEntityFormDraft(QString kind, QString context) {
  const std::uint64_t started = epoch;
  if (!_entityDraftAccess(kind, context)) co_return false;
  const std::weak_ptr<bool> alive = aliveToken();
  bool answer = false;
  try {
    auto step = [this, alive, started, kind, context]() -> QCoro::Task<bool> {
      auto reading = _readEntityDraftMap(started);
      Json drafts = co_await std::move(reading);
      if (alive.expired() || epoch != started || !_entityDraftAccess(kind, context)) co_return false;
      drafts.erase(memberKey(kind, context));
      auto writing = _writeEntityDraftMap(std::move(drafts), started);
      co_await std::move(writing);
      if (alive.expired()) co_return false;
      _entityDraftCache.erase(_entityDraftMemoryKey(workspaceOrigin, user->id, kind, context));
      co_return true;
    };
    auto running = _entityDraftChain.run(std::move(step));
    answer = co_await std::move(running);
  } catch (...) {
    if (!alive.expired() && epoch == started) {
      entityDraftError = kDiscardFailed;
      error = kDiscardFailed;
      _notify();
    }
    answer = false;
  }
  co_return answer;
}

QCoro::Task<> DravelController::_clearAcknowledgedEntityDraft(QString kind, QString id,
                                                              std::optional<Json> formDraft,
                                                              std::uint64_t expectedEpoch) {
  if (!formDraft || epoch != expectedEpoch) co_return;
  const std::weak_ptr<bool> alive = aliveToken();
  const std::string formText = formDraft->dump();
  auto step = [this, alive, expectedEpoch, kind, id, formText]() -> QCoro::Task<> {
    auto reading = _readEntityDraftMap(expectedEpoch);
    Json drafts = co_await std::move(reading);
    if (alive.expired() || epoch != expectedEpoch) co_return;
    const std::string key = memberKey(kind, id);
    // A draft the user changed after the write was queued stays.
    const Json* stored = json::find(drafts, key);
    if (stored == nullptr || stored->dump() != formText) co_return;
    drafts.erase(key);
    auto writing = _writeEntityDraftMap(std::move(drafts), expectedEpoch);
    co_await std::move(writing);
  };
  auto running = _entityDraftChain.run(std::move(step));
  co_await std::move(running);
}

}  // namespace dravel
