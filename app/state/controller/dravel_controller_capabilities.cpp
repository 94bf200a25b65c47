// What the signed-in user may do with each task, group, sprint and document,
// as the server answers it, and the rights taken away locally on a refusal.
#include <QHash>
#include <QPointer>
#include <algorithm>
#include <array>
#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

#include "app/data/queue/durable_queue.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"

namespace dravel {

using controller_detail::isTmp;

namespace {

using controller_detail::statusOf;

constexpr char kCapabilitiesPath[] = "/api/client-capabilities";
constexpr char kSharesPath[] = "/api/shares";
constexpr std::size_t kCapabilityBatch = 200;
constexpr int kUnauthorized = 401;
constexpr auto kInvalidCapabilities = "Capacidades inválidas";

constexpr char kTasks[] = "tasks";
constexpr char kGroups[] = "groups";
constexpr char kSprints[] = "sprints";
constexpr char kDocuments[] = "documents";
// The kinds every answer must carry, each as an array.
constexpr std::array<const char*, 4> kKinds = {kTasks, kGroups, kSprints, kDocuments};
// The protocol versions this client speaks, each at version 1.
constexpr std::array<const char*, 5> kVersionKeys = {"entityMutationVersion", "entityStateMutationVersion",
                                                     "focusTimeRegistrationVersion",
                                                     "workflowMutationVersion", "notesMutationVersion"};

// An entry the client keeps: an object with a string id whose canRead is exactly true.
std::optional<QString> readableEntryId(const Json& element) {
  if (!element.is_object()) return std::nullopt;
  const Json* id = json::find(element, "id");
  const Json* canRead = json::find(element, "canRead");
  if (id == nullptr || !id->is_string() || canRead == nullptr || !canRead->is_boolean() ||
      !canRead->get<bool>()) {
    return std::nullopt;
  }
  return json::toQString(id->get<std::string>());
}

bool versionIsOne(const Json& answer, const char* key) {
  const Json* value = answer.is_object() ? json::find(answer, key) : nullptr;
  return value != nullptr && json::integerOnly(*value) == 1;
}

// Batches out at once: as many as the network manager opens connections to one host.
constexpr std::size_t kBatchesInFlight = 6;

// The answers of the batches sent, shared with their senders: a load that
// stops early leaves the ones still out to end on their own.
struct CapabilityBatches {
  explicit CapabilityBatches(std::size_t count) : answers(count), failures(count) {}

  std::vector<std::optional<Json>> answers;
  std::vector<std::exception_ptr> failures;
  std::size_t running = 0;
  // Some batch failed: whatever its place, no further batch is worth sending.
  bool failed = false;
  std::coroutine_handle<> waiter;

  [[nodiscard]] bool ended(std::size_t batch) const {
    return answers[batch].has_value() || failures[batch] != nullptr;
  }
  void end() {
    --running;
    if (waiter) std::exchange(waiter, nullptr).resume();
  }

  // Resumes when the next batch still out ends.
  struct NextEnd {
    CapabilityBatches* batches;
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const noexcept { batches->waiter = handle; }
    void await_resume() const noexcept {}
  };
};

// Every answer carries each kind as an array.
void requireKindLists(const Json& answer) {
  for (const char* kind : kKinds) {
    const Json* list = json::find(answer, kind);
    if (list == nullptr || !list->is_array()) throw FormatError(kInvalidCapabilities);
  }
}

QCoro::Task<> sendCapabilityBatch(std::shared_ptr<DravelApiClient> api, Json body,
                                  std::shared_ptr<CapabilityBatches> batches, std::size_t batch) {
  try {
    auto sending =
        api->request(QStringLiteral("POST"), QString::fromLatin1(kCapabilitiesPath), std::move(body));
    Json answer = co_await std::move(sending);
    requireKindLists(answer);
    batches->answers[batch] = std::move(answer);
  } catch (...) {
    batches->failures[batch] = std::current_exception();
    batches->failed = true;
  }
  batches->end();
}

// One batch's checked answer: its version flags ANDed into `versions`, its
// readable entries moved into their kind's results, a later one for an id
// replacing an earlier one. Done as each batch is taken, so the results are
// built while later batches are still out.
void takeCapabilityAnswer(Json& answer, std::array<bool, kVersionKeys.size()>& versions,
                          std::array<QHash<QString, Json>, kKinds.size()>& results) {
  for (std::size_t v = 0; v < kVersionKeys.size(); ++v)
    versions[v] = versions[v] && versionIsOne(answer, kVersionKeys[v]);
  for (std::size_t k = 0; k < kKinds.size(); ++k) {
    Json& list = answer[kKinds[k]];
    results[k].reserve(results[k].size() + static_cast<qsizetype>(list.size()));
    for (Json& element : list) {
      if (std::optional<QString> id = readableEntryId(element))
        results[k].insert(std::move(*id), std::move(element));
    }
  }
}

}  // namespace

Json DravelController::_tmpCapability() {
  Json entry = Json::object();
  entry["id"] = "";
  entry["canRead"] = true;
  entry["canEdit"] = true;
  entry["canDelete"] = true;
  entry["canCreateTask"] = true;
  return entry;
}

void DravelController::_resetCapabilities() {
  _capabilitiesLoaded = false;
  _entityMutationSupported = false;
  _entityStateMutationSupported = false;
  _focusTimeRegistrationSupported = false;
  _workflowMutationSupported = false;
  _notesMutationSupported = false;
  _groupCapabilities.clear();
  _taskCapabilities.clear();
}

QCoro::Task<> DravelController::_loadCapabilities(std::uint64_t expectedEpoch) {
  const auto temporaryEntry = [](const QString& id) {
    Json entry = _tmpCapability();
    entry["id"] = json::toStd(id);
    return entry;
  };
  _resetCapabilities();
  if (!inTaskWindow()) {
    for (const TaskItem& task : tasks) {
      if (isTmp(task.id) && !reboundIds.contains(task.id))
        _taskCapabilities.insert(task.id, temporaryEntry(task.id));
    }
  }
  _sprintCapabilities.clear();
  _documentCapabilities.clear();
  _seedPendingStructureCapabilities();

  const std::shared_ptr<DravelApiClient> api = _sharedApiClient();
  if (!api) co_return;

  QSet<QString> queuedCreates;
  for (const PendingOperation& operation : _structureCreateOps()) {
    if (const std::optional<QString> tmpId = _createOpTmpId(operation)) queuedCreates.insert(*tmpId);
  }
  std::vector<std::pair<const char*, QString>> wanted;
  for (const TaskItem& task : tasks) {
    if (!isTmp(task.id)) wanted.emplace_back(kTasks, task.id);
  }
  const auto addUnqueued = [&](const char* kind, const QString& id) {
    if (!queuedCreates.contains(id)) wanted.emplace_back(kind, id);
  };
  for (const TaskDocument& document : documents) addUnqueued(kDocuments, document.id);
  for (const TaskGroup& group : groups) addUnqueued(kGroups, group.id);
  for (const Sprint& sprint : sprints) addUnqueued(kSprints, sprint.id);

  const std::weak_ptr<bool> alive = aliveToken();
  // One request with an empty object when there are no ids at all.
  const std::size_t batchCount =
      std::max<std::size_t>((wanted.size() + kCapabilityBatch - 1) / kCapabilityBatch, 1);
  const auto batchBody = [&wanted](std::size_t batch) {
    Json body = Json::object();
    const std::size_t end = std::min(wanted.size(), (batch + 1) * kCapabilityBatch);
    for (std::size_t i = batch * kCapabilityBatch; i < end; ++i)
      body[wanted[i].first].push_back(json::toStd(wanted[i].second));
    return body;
  };

  // Batches go out several at a time and are taken in the order they were
  // cut, whatever order they are answered in: a later entry for an id
  // replaces an earlier one, and the first failing batch is the one that counts.
  const auto batches = std::make_shared<CapabilityBatches>(batchCount);
  std::vector<QCoro::Task<>> senders;
  senders.reserve(batchCount);
  std::array<bool, kVersionKeys.size()> versions;
  versions.fill(true);
  std::array<QHash<QString, Json>, kKinds.size()> results;
  std::size_t sent = 0;
  std::size_t taken = 0;
  std::exception_ptr failure;
  while (taken < batchCount) {
    while (!failure && !batches->failed && sent < batchCount && batches->running < kBatchesInFlight) {
      ++batches->running;
      senders.push_back(sendCapabilityBatch(api, batchBody(sent), batches, sent));
      ++sent;
    }
    for (; !failure && taken < sent && batches->ended(taken); ++taken) {
      failure = std::exchange(batches->failures[taken], nullptr);
      if (failure) break;
      Json answer = std::move(*batches->answers[taken]);
      batches->answers[taken].reset();
      takeCapabilityAnswer(answer, versions, results);
    }
    // After a failure no batch is sent; those still out are awaited, since a
    // lost session among them is what the caller must hear of.
    if (failure ? batches->running == 0 : taken == batchCount) break;
    co_await CapabilityBatches::NextEnd{batches.get()};
    if (alive.expired() || epoch != expectedEpoch) co_return;
  }
  if (failure) {
    const auto lost = std::find_if(
        batches->failures.begin(), batches->failures.end(),
        [](const std::exception_ptr& other) { return other && statusOf(other) == kUnauthorized; });
    if (lost != batches->failures.end()) failure = *lost;
    // A lost session is the caller's to handle; any other failure leaves
    // capabilities off, and the rules fall back to the received grants.
    if (statusOf(failure) == kUnauthorized) std::rethrow_exception(failure);
    auto grants = _loadPermissionGrants(expectedEpoch);
    co_await std::move(grants);
    co_return;
  }

  QHash<QString, Json>* maps[] = {&_taskCapabilities, &_groupCapabilities, &_sprintCapabilities,
                                  &_documentCapabilities};
  // A server entry replaces a temporary one under the same id; every other
  // entry the map holds stays.
  for (std::size_t k = 0; k < kKinds.size(); ++k) {
    for (auto entry = maps[k]->cbegin(); entry != maps[k]->cend(); ++entry) {
      if (!results[k].contains(entry.key())) results[k].insert(entry.key(), entry.value());
    }
    *maps[k] = std::move(results[k]);
  }
  _seedPendingStructureCapabilities();
  _revokedGroupIds.clear();
  _revokedSprintIds.clear();
  _revokedDocumentIds.clear();
  _capabilitiesLoaded = true;
  _entityMutationSupported = versions[0];
  _entityStateMutationSupported = versions[1];
  _focusTimeRegistrationSupported = versions[2];
  _workflowMutationSupported = versions[3];
  _notesMutationSupported = versions[4];
}

QCoro::Task<> DravelController::_loadPermissionGrants(std::uint64_t expectedEpoch) {
  const std::shared_ptr<DravelApiClient> api = _sharedApiClient();
  if (!api) co_return;
  const std::weak_ptr<bool> alive = aliveToken();
  std::optional<Json> answer;
  std::exception_ptr failure;
  try {
    auto reading = api->request(QStringLiteral("GET"), QString::fromLatin1(kSharesPath));
    answer = co_await std::move(reading);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && statusOf(failure) == kUnauthorized) std::rethrow_exception(failure);
  if (alive.expired() || epoch != expectedEpoch) co_return;
  const Json* received = answer && answer->is_object() ? json::find(*answer, "received") : nullptr;
  _permissionGrants =
      received != nullptr && received->is_array() ? _parseShares(*received) : std::vector<ShareInvitation>{};
}

void DravelController::_seedPendingStructureCapabilities() {
  if (!queue) return;
  for (const PendingOperation& operation : _structureCreateOps()) {
    const std::optional<QString> tmpId = _createOpTmpId(operation);
    if (!tmpId) continue;
    const Json* meta = json::find(operation.base, "meta");
    const std::optional<QString> kind =
        meta != nullptr && meta->is_object() ? json::stringIfString(*meta, "kind") : std::nullopt;
    const QString resolved = kind.value_or(QStringLiteral("task"));
    QHash<QString, Json>& map = resolved == QLatin1String("group")      ? _groupCapabilities
                                : resolved == QLatin1String("document") ? _documentCapabilities
                                                                        : _sprintCapabilities;
    if (map.contains(*tmpId)) continue;
    Json entry = _tmpCapability();
    entry["id"] = json::toStd(*tmpId);
    map.insert(*tmpId, std::move(entry));
  }
}

QCoro::Task<bool> DravelController::_loadEntityCapabilities(QString kind, QString id,
                                                            std::uint64_t expectedEpoch) {
  const std::shared_ptr<DravelApiClient> api = _sharedApiClient();
  if (!_capabilitiesLoaded || !api) co_return true;
  const std::weak_ptr<bool> alive = aliveToken();
  Json body = Json::object();
  body[json::toStd(kind)] = Json::array({json::toStd(id)});
  std::optional<Json> answer;
  try {
    auto sending =
        api->request(QStringLiteral("POST"), QString::fromLatin1(kCapabilitiesPath), std::move(body));
    answer = co_await std::move(sending);
  } catch (...) {
    // Never fails: a refused or broken request answers false.
  }
  if (alive.expired() || !answer) co_return false;
  if (epoch != expectedEpoch) co_return true;
  const Json* list = answer->is_object() ? json::find(*answer, json::toStd(kind)) : nullptr;
  if (list == nullptr || !list->is_array()) co_return false;
  QHash<QString, Json>& map = kind == QLatin1String(kGroups)      ? _groupCapabilities
                              : kind == QLatin1String(kTasks)     ? _taskCapabilities
                              : kind == QLatin1String(kDocuments) ? _documentCapabilities
                                                                  : _sprintCapabilities;
  for (const Json& element : *list) {
    if (readableEntryId(element) == id) map.insert(id, element);
  }
  co_return map.contains(id);
}

void DravelController::_moveCapability(QHash<QString, Json>& map, const QString& fromId,
                                       const QString& toId) {
  if (fromId == toId || !map.contains(fromId)) return;
  Json entry = map.take(fromId);
  if (map.contains(toId)) return;
  entry["id"] = json::toStd(toId);
  map.insert(toId, std::move(entry));
}

void DravelController::invalidateGroupCapability(const QString& groupId) {
  _revokedGroupIds.insert(groupId);
  if (_capabilitiesLoaded) _groupCapabilities.remove(groupId);
  _notify();
}

void DravelController::invalidateTaskAssignment(const QString& taskId, bool revoked) {
  if (revoked) {
    invalidateFocusTaskAccess(taskId, true);
    return;
  }
  const auto entry = _taskCapabilities.find(taskId);
  if (entry != _taskCapabilities.end()) (*entry)["canAssign"] = false;
  _notify();
}

void DravelController::invalidateFocusTaskAccess(const QString& taskId, bool remove) {
  _revokeTaskEdit(taskId);
  if (remove) {
    tasks = tasks.without([&](const TaskItem& task) { return task.id == taskId; });
    calendarItems = calendarItems.without([&](const CalendarItem& item) { return item.id == taskId; });
    workflowItems = workflowItems.without([&](const WorkflowItem& item) {
      return item.workflowType == QLatin1String("task") && item.id == taskId;
    });
    ++localRevision;
  }
  _notify();
}

void DravelController::invalidateTaskTags(const QString& taskId, bool remove) {
  _confirmedTagCatalogs.remove(taskId);
  invalidateFocusTaskAccess(taskId, remove);
}

void DravelController::invalidateTaskTagCatalog(const QString& taskId) {
  _confirmedTagCatalogs.remove(taskId);
}

void DravelController::_revokeTaskEdit(const QString& taskId) {
  _taskCapabilities.remove(taskId);
  if (!calendarItems.find([&](const CalendarItem& item) { return item.id == taskId; })) return;
  RowList<CalendarItem>::Rows rows;
  rows.reserve(calendarItems.size());
  for (auto it = calendarItems.begin(); it != calendarItems.end(); ++it) {
    if (it->id != taskId) {
      rows.push_back(it.row());
      continue;
    }
    CalendarItem readOnly = *it;
    readOnly.canEdit = false;
    rows.push_back(std::make_shared<const CalendarItem>(std::move(readOnly)));
  }
  calendarItems = RowList<CalendarItem>(std::move(rows));
}

}  // namespace dravel
