// Groups and sprints: create, edit, duplicate, archive and delete through the
// structure action; whole-group task work; sprint order on the column chain;
// a group's configuration and performance; the state of a group, sprint or
// document.
#include <openssl/rand.h>

#include <QDateTime>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/data/queue/durable_queue.h"
#include "app/models/base/iso8601.h"
#include "app/models/logic/group_menu_texts.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"
#include "app/state/controller/writes/dravel_controller_structures.h"

namespace dravel {

using namespace controller_detail;
using namespace structure_detail;

namespace {

const QString kForeignStatus =
    QStringLiteral("El estado no pertenece al catálogo del dueño o su categoría no coincide.");
const QString kConfigurationUnread = QStringLiteral("No se pudo cargar la configuración.");
const QString kPerformanceUnread = QStringLiteral("No se pudo cargar el rendimiento.");
const QString kSprintOrderPrefix = QStringLiteral("sprint-order:");
constexpr int kSprintIdBytes = 12;
constexpr int kMaxSprintName = 100;

QString newSprintId() {
  unsigned char bytes[kSprintIdBytes];
  if (RAND_bytes(bytes, kSprintIdBytes) != 1) throw std::runtime_error("No hay datos aleatorios seguros");
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), kSprintIdBytes).toHex());
}

QString groupPath(const QString& id) { return QStringLiteral("/api/groups/") + pathSegment(id); }
QString sprintPath(const QString& id) { return QStringLiteral("/api/sprints/") + pathSegment(id); }

// The guarded update or delete of one group or sprint, or the common
// refusal when `allowed` is false.
QCoro::Task<bool> entityWrite(DravelController& c, bool allowed, QString kind, QString id, QString method,
                              Json body, std::optional<QString> updatedAt) {
  if (!allowed) {
    auto denied = c._structureDenied();
    co_return co_await std::move(denied);
  }
  const QString path = kind == QLatin1String("group") ? groupPath(id) : sprintPath(id);
  auto acting = c._structureAction(kind + QLatin1Char(':') + id, method, path, std::move(body), std::nullopt,
                                   false, {}, std::move(updatedAt));
  co_return co_await std::move(acting);
}

// A read of one group's figures: the demo's own answer, or a GET through
// the guarded client; a failure leaves its text in `error`. Nothing when the
// session moved on or the answer is not an object.
QCoro::Task<std::optional<Json>> groupRead(DravelController& c, std::optional<Json> demoAnswer, QString path,
                                           QString fallback) {
  const auto epoch_ = c.epoch;
  const auto alive = c.aliveToken();
  std::optional<Json> answer = std::move(demoAnswer);
  try {
    if (!c._demoMode()) {
      if (auto client = c.guardedApiClient()) {
        auto reading = client->request(QStringLiteral("GET"), path);
        answer = co_await std::move(reading);
      }
    }
  } catch (...) {
    if (!alive.expired() && c.epoch == epoch_) {
      const auto refusal = dravelError(std::current_exception());
      c.error = refusal ? refusal->message() : fallback;
      c._notify();
    }
    co_return std::nullopt;
  }
  if (alive.expired() || c.epoch != epoch_ || !answer || !answer->is_object()) co_return std::nullopt;
  co_return answer;
}

}  // namespace

// ---- Groups ----

QCoro::Task<bool> DravelController::createGroup(GroupDraft draft, QString draftContextId) {
  if (!canCreateGroup() || !_entityDraftAccess(QStringLiteral("group"), draftContextId) ||
      draft.title.trimmed().isEmpty()) {
    auto denied = _structureDenied();
    co_return co_await std::move(denied);
  }
  auto acting = _structureAction(QStringLiteral("group:create"), QStringLiteral("POST"),
                                 QStringLiteral("/api/groups"), draft.toJson(), draftContextId);
  co_return co_await std::move(acting);
}

QCoro::Task<std::optional<TaskGroup>> DravelController::createGroupNow(GroupDraft draft) {
  QSet<QString> before;
  for (const auto& group : groups) before.insert(group.id);
  const QString context = QStringLiteral("create");
  if (!canCreateGroup() || !_entityDraftAccess(QStringLiteral("group"), context) ||
      draft.title.trimmed().isEmpty()) {
    auto denied = _structureDenied();
    co_await std::move(denied);
    co_return std::nullopt;
  }
  auto recorded = std::make_shared<std::optional<QString>>();
  std::function<void(QString)> onCreated = [recorded](QString id) { *recorded = std::move(id); };
  auto acting = _structureAction(QStringLiteral("group:create"), QStringLiteral("POST"),
                                 QStringLiteral("/api/groups"), draft.toJson(), context, false, onCreated);
  const bool created = co_await std::move(acting);
  if (!created) co_return std::nullopt;
  std::optional<TaskGroup> found;
  for (const auto& group : groups)
    if (*recorded ? group.id == **recorded : !before.contains(group.id)) found = group;
  co_return found;
}

QCoro::Task<bool> DravelController::duplicateGroup(TaskGroup group) {
  const std::int64_t column = group.columnIndex.value_or(0);
  std::optional<std::int64_t> highest;
  for (const auto& shown : groups)
    if (shown.columnIndex.value_or(0) == column)
      highest =
          std::max(highest.value_or(shown.positionInColumn.value_or(0)), shown.positionInColumn.value_or(0));
  GroupDraft draft;
  draft.title = group.title + QStringLiteral(" (Copia)");
  draft.description = group.description;
  draft.color = group.color;
  draft.columnIndex = column;
  draft.positionInColumn = highest ? *highest + 1 : 0;
  auto creating = createGroup(std::move(draft), QStringLiteral("create"));
  co_return co_await std::move(creating);
}

QCoro::Task<bool> DravelController::updateGroup(TaskGroup group, GroupPatch patch) {
  Json body = patch.toJson();
  const bool allowed = canMutateEntityMetadata() && canEditGroup(group.id) && !body.empty();
  auto writing = entityWrite(*this, allowed, QStringLiteral("group"), group.id, QStringLiteral("PUT"),
                             std::move(body), group.updatedAt);
  co_return co_await std::move(writing);
}

QCoro::Task<bool> DravelController::archiveGroup(TaskGroup group, QString archiveStatus) {
  static const QStringList kStatuses = {QStringLiteral("completed"), QStringLiteral("paused"),
                                        QStringLiteral("cancelled"), QStringLiteral("postponed")};
  if (!kStatuses.contains(archiveStatus) || group.archived.value_or(false)) {
    auto denied = _structureDenied();
    co_return co_await std::move(denied);
  }
  auto putting = _groupPut(std::move(group), archiveGroupBody(archiveStatus, _clock.nowMs()));
  co_return co_await std::move(putting);
}

QCoro::Task<bool> DravelController::unarchiveGroup(TaskGroup group) {
  if (!group.archived.value_or(false)) {
    auto denied = _structureDenied();
    co_return co_await std::move(denied);
  }
  auto putting = _groupPut(std::move(group), unarchiveGroupBody());
  co_return co_await std::move(putting);
}

QCoro::Task<bool> DravelController::setGroupDueDate(TaskGroup group, QDate date) {
  Json body = Json::object();
  body["dueDate"] = json::toStd(apiDueDate(date));
  auto putting = _groupPut(std::move(group), std::move(body));
  co_return co_await std::move(putting);
}

QCoro::Task<bool> DravelController::clearGroupDueDate(TaskGroup group) {
  Json body = Json::object();
  body["dueDate"] = "";
  auto putting = _groupPut(std::move(group), std::move(body));
  co_return co_await std::move(putting);
}

QCoro::Task<bool> DravelController::_groupPut(TaskGroup group, Json body) {
  const bool allowed = canEditGroupMenu(group) && body.is_object() && !body.empty();
  auto writing = entityWrite(*this, allowed, QStringLiteral("group"), group.id, QStringLiteral("PUT"),
                             std::move(body), group.updatedAt);
  co_return co_await std::move(writing);
}

QCoro::Task<bool> DravelController::deleteGroup(TaskGroup group) {
  auto writing = entityWrite(*this, canDeleteGroup(group.id), QStringLiteral("group"), group.id,
                             QStringLiteral("DELETE"), Json::object(), group.updatedAt);
  co_return co_await std::move(writing);
}

std::vector<TaskItem> DravelController::tasksOfGroup(const QString& groupId) const {
  std::vector<TaskItem> found;
  for (const auto& task : tasks)
    if (task.groupId == groupId) found.push_back(task);
  return found;
}

QString DravelController::groupAiCopy(const TaskGroup& group) const {
  return groupAiCopyText(group, tasksOfGroup(group.id));
}

int DravelController::nextColumnIndex() const {
  std::optional<std::int64_t> highest;
  for (const auto& column : columns) highest = std::max(highest.value_or(column.index), column.index);
  for (const auto& group : groups)
    highest = std::max(highest.value_or(group.columnIndex.value_or(0)), group.columnIndex.value_or(0));
  return highest ? static_cast<int>(*highest + 1) : 0;
}

// ---- Work on every task of a group ----

namespace {

// Runs `step` for each task id of the group in turn; stops at the epoch's
// change or the first failed step; clears the running flag at the end.
struct GroupBulk {
  DravelController& c;
  std::uint64_t started;
  std::weak_ptr<bool> alive;

  [[nodiscard]] bool current() const { return !alive.expired() && c.epoch == started; }
  void finish() const {
    if (!current()) return;
    c._groupBulkRunning = false;
    c._notify();
  }
};

}  // namespace

QCoro::Task<int> DravelController::clearGroup(TaskGroup group) {
  if (_groupBulkRunning || !canEditGroup(group.id)) co_return 0;
  _groupBulkRunning = true;
  _notify();
  const GroupBulk bulk{*this, epoch, aliveToken()};
  QStringList ids;
  for (const auto& task : tasksOfGroup(group.id)) ids << task.id;
  int count = 0;
  try {
    for (const auto& id : ids) {
      if (!bulk.current()) break;
      const auto* task = tasks.find([&](const TaskItem& t) { return t.id == id; });
      if (!task || task->groupId != group.id || !canEditTask(*task)) continue;
      TaskPatch patch;
      patch.fields["groupId"] = nullptr;
      if (task->sprintId) patch.fields["sprintId"] = nullptr;
      auto updating = updateTask(*task, std::move(patch));
      const bool done = co_await std::move(updating);
      if (!done) break;
      ++count;
    }
  } catch (...) {
    bulk.finish();
    throw;
  }
  bulk.finish();
  co_return count;
}

QCoro::Task<int> DravelController::completeAllInGroup(TaskGroup group) {
  if (_groupBulkRunning || !canEditGroup(group.id)) co_return 0;
  _groupBulkRunning = true;
  _notify();
  const GroupBulk bulk{*this, epoch, aliveToken()};
  const QString completed = QStringLiteral("completed");
  QStringList ids;
  for (const auto& task : tasksOfGroup(group.id))
    if (task.status != completed) ids << task.id;
  int count = 0;
  try {
    for (const auto& id : ids) {
      if (!bulk.current()) break;
      const auto* task = tasks.find([&](const TaskItem& t) { return t.id == id; });
      if (!task || task->groupId != group.id || task->status == completed || !canEditTask(*task)) continue;
      if (task->stateCapabilitiesEnabled &&
          !task->stateCapabilitiesAllowed.value_or(QStringList{}).contains(completed))
        continue;
      const std::optional<QString> before = error;
      error.reset();
      auto updating = updateStatus(*task, completed);
      co_await std::move(updating);
      if (!bulk.current()) break;
      if (error) break;
      error = before;
      ++count;
    }
  } catch (...) {
    bulk.finish();
    throw;
  }
  bulk.finish();
  co_return count;
}

// ---- Sprints ----

QCoro::Task<bool> DravelController::createSprint(SprintDraft draft, std::optional<QString> sprintId) {
  auto creating = _createSprint(std::move(draft), std::move(sprintId));
  co_return co_await std::move(creating);
}

QCoro::Task<bool> DravelController::_createSprint(SprintDraft draft, std::optional<QString> sprintId) {
  const bool optimistic = _optimisticStructure();
  const bool ready = user && !_accessChanged && (optimistic || (!offline && !refreshing));
  const QString name = draft.name;
  if (!ready || !draft.groupId || !canEditGroup(*draft.groupId) || name.trimmed().isEmpty() ||
      name.size() > kMaxSprintName) {
    auto denied = _structureDenied();
    co_return co_await std::move(denied);
  }
  const QString id = sprintId.value_or(newSprintId());
  auto acting = _structureAction(QStringLiteral("sprint:") + id, QStringLiteral("POST"),
                                 QStringLiteral("/api/sprints"), draft.toJson(id));
  co_return co_await std::move(acting);
}

QCoro::Task<bool> DravelController::updateSprint(Sprint sprint, SprintPatch patch) {
  Json body = patch.toJson();
  const bool allowed = canEditSprint(sprint.id) && !body.empty();
  auto writing = entityWrite(*this, allowed, QStringLiteral("sprint"), sprint.id, QStringLiteral("PUT"),
                             std::move(body), sprint.updatedAt);
  co_return co_await std::move(writing);
}

QCoro::Task<bool> DravelController::deleteSprint(Sprint sprint) {
  auto writing = entityWrite(*this, canDeleteSprint(sprint.id), QStringLiteral("sprint"), sprint.id,
                             QStringLiteral("DELETE"), Json::object(), sprint.updatedAt);
  co_return co_await std::move(writing);
}

QCoro::Task<bool> DravelController::reorderSprints(QString groupId, int fromIndex, int toIndex) {
  auto step = [this, groupId, fromIndex, toIndex]() -> QCoro::Task<bool> {
    auto ordered = sprintsOf(groupId);
    const int count = static_cast<int>(ordered.size());
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= count || toIndex >= count) co_return false;
    if (fromIndex == toIndex) co_return true;
    const Sprint moving = ordered[fromIndex];
    ordered.erase(ordered.begin() + fromIndex);
    ordered.insert(ordered.begin() + toIndex, moving);
    std::vector<std::pair<Sprint, std::int64_t>> changed;
    for (int i = 0; i < count; ++i)
      if (ordered[i].order != std::optional<std::int64_t>(i)) changed.emplace_back(ordered[i], i);
    if (changed.empty()) co_return true;
    bool allowed = canManageColumns() && canEditGroup(groupId);
    for (const auto& [sprint, index] : changed)
      if (isTmp(sprint.id) || !_canEditSprintAccess(sprint.id)) allowed = false;
    if (!allowed) {
      auto denied = _structureDenied();
      co_return co_await std::move(denied);
    }
    std::map<QString, std::optional<std::int64_t>> oldOrders;
    for (const auto& sprint : sprints) oldOrders[sprint.id] = sprint.order;
    std::map<QString, std::int64_t> newOrders;
    for (const auto& [sprint, index] : changed) newOrders[sprint.id] = index;
    _setSprintOrders(newOrders);
    _notify();

    const auto alive = aliveToken();
    bool all = true;
    for (const auto& [sprint, index] : changed) {
      const QString id = sprint.id;
      Json body = Json::object();
      body["order"] = index;
      Json before = Json::object();
      before[json::toStd(QStringLiteral("sprint:") + id)] = oldOrders[id] ? Json(*oldOrders[id]) : Json();
      Json versions = Json::object();
      versions[json::toStd(QStringLiteral("sprint:") + id)] =
          sprint.updatedAt ? Json(json::toStd(*sprint.updatedAt)) : Json();
      std::function<bool()> still = [this, id] { return _canEditSprintAccess(id); };
      auto acting = _columnAction(kSprintOrderPrefix + id, QStringLiteral("PUT"), sprintPath(id), body, body,
                                  still, _columnMeta(QStringLiteral("sprint:order"), before, versions));
      const bool done = co_await std::move(acting);
      if (alive.expired()) co_return false;
      if (!done) all = false;
    }
    if (all) co_return true;
    // The queued ones keep their new order until the queue settles them.
    QSet<QString> queued;
    if (queue)
      for (const auto& op : queue->operations())
        if (op.kind == PendingKind::action && op.resourceId.startsWith(kSprintOrderPrefix))
          queued.insert(op.resourceId.mid(kSprintOrderPrefix.size()));
    auto rows = sprints.rows();
    bool restored = false;
    for (auto& row : rows) {
      const bool moved = newOrders.count(row->id) > 0;
      if (!moved || queued.contains(row->id)) continue;
      Sprint copy = *row;
      copy.order = oldOrders[row->id];
      row = std::make_shared<const Sprint>(std::move(copy));
      restored = true;
    }
    if (restored) sprints = RowList<Sprint>(std::move(rows));
    _notify();
    co_return false;
  };
  auto serial = _columnSerial(std::move(step));
  co_return co_await std::move(serial);
}

// ---- Configuration and performance ----

QCoro::Task<std::optional<Json>> DravelController::getGroupConfiguration(QString groupId) {
  const auto* group = groups.find([&](const TaskGroup& g) { return g.id == groupId; });
  if (!group || !user) co_return std::nullopt;
  std::optional<Json> demoAnswer;
  if (_demoMode()) {
    const bool own = group->userId == user->id;
    Json config = Json::object();
    config["groupId"] = json::toStd(group->id);
    config["groupTitle"] = json::toStd(group->title);
    config["canManage"] = own;
    config["canDelegateLifecycle"] = own;
    config["ownerId"] = json::toStd(group->userId);
    config["revision"] = 0;
    config["credits"] = {{"enabled", false}, {"defaultValue", 0}, {"timeZone", "America/Bogota"}};
    demoAnswer = std::move(config);
  }
  const auto alive = aliveToken();
  auto reading = groupRead(*this, std::move(demoAnswer),
                           groupPath(groupId) + QStringLiteral("/configuration"), kConfigurationUnread);
  std::optional<Json> answer = co_await std::move(reading);
  if (alive.expired() || !answer) co_return std::nullopt;
  _groupConfigurations.insert(groupId, *answer);
  _notify();
  co_return answer;
}

QCoro::Task<bool> DravelController::updateGroupConfiguration(QString groupId, Json body) {
  const bool shown = groups.find([&](const TaskGroup& g) { return g.id == groupId; }) != nullptr;
  const auto stored = _groupConfigurations.constFind(groupId);
  const bool manageable = stored != _groupConfigurations.constEnd() && json::onlyTrue(*stored, "canManage");
  const Json* expected = json::find(body, "expectedRevision");
  const Json* revision = manageable ? json::find(*stored, "revision") : nullptr;
  if (!shown || !manageable || !expected || !revision || *expected != *revision || !_shareMutationReady()) {
    auto denied = _structureDenied();
    co_return co_await std::move(denied);
  }
  if (_demoMode()) co_return true;
  const auto epoch_ = epoch;
  const auto alive = aliveToken();
  std::exception_ptr failure;
  try {
    auto acting = performGuardedAction(QStringLiteral("group-config:") + groupId,
                                       groupPath(groupId) + QStringLiteral("/configuration"), body,
                                       QStringLiteral("PUT"));
    co_await std::move(acting);
    if (alive.expired() || epoch != epoch_) co_return false;
    auto reading = getGroupConfiguration(groupId);
    co_await std::move(reading);
    co_return !alive.expired() && epoch == epoch_;
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired() || epoch != epoch_) co_return false;
  auto reporting = _writeFailure(failure);
  co_await std::move(reporting);
  if (!alive.expired()) _notify();
  co_return false;
}

QCoro::Task<std::optional<Json>> DravelController::getGroupPerformance(QString groupId, QDateTime start,
                                                                       QDateTime end,
                                                                       std::optional<QStringList> people,
                                                                       std::optional<QString> sprintId) {
  if (!user || !groups.find([&](const TaskGroup& g) { return g.id == groupId; })) co_return std::nullopt;
  const auto day = [](const QDateTime& instant) { return apiDueDate(instant.toUTC().date()).left(10); };
  QStringList query = {QStringLiteral("start=") + day(start), QStringLiteral("end=") + day(end)};
  if (people && !people->isEmpty())
    query << QStringLiteral("people=") + querySegment(people->join(QLatin1Char(',')));
  if (sprintId) query << QStringLiteral("sprintId=") + querySegment(*sprintId);
  std::optional<Json> demoAnswer;
  if (_demoMode()) demoAnswer = Json{{"groupId", json::toStd(groupId)}, {"people", Json::array()}};
  auto reading =
      groupRead(*this, std::move(demoAnswer),
                groupPath(groupId) + QStringLiteral("/performance?") + query.join(QLatin1Char('&')),
                kPerformanceUnread);
  std::optional<Json> answer = co_await std::move(reading);
  co_return answer;
}

// ---- Entity state ----

QCoro::Task<bool> DravelController::mutateEntityState(QString kind, QString id, QString status,
                                                      std::optional<QString> customStatusId) {
  static const QStringList kStates = {QStringLiteral("pending"), QStringLiteral("in_progress"),
                                      QStringLiteral("completed")};
  if (!canChangeEntityState(kind, id) || !kStates.contains(status) || guardedActionInFlight ||
      !uncertainActions().empty()) {
    auto denied = _structureDenied();
    co_return co_await std::move(denied);
  }
  const auto ownStatus = [&](const QString& owner) {
    return !customStatusId || statuses.find([&](const CustomStatus& s) {
      return s.id == *customStatusId && s.userId == owner && s.category == status;
    });
  };
  const auto foreign = [this] {
    error = kForeignStatus;
    _notify();
    return false;
  };
  if (kind == QLatin1String("document")) {
    const auto* document = documents.find([&](const TaskDocument& d) { return d.id == id; });
    if (!document) {
      auto denied = _structureDenied();
      co_return co_await std::move(denied);
    }
    if (!ownStatus(document->userId)) co_return foreign();
    DocumentPatch patch;
    patch.status = status;
    if (customStatusId)
      patch.customStatusId = customStatusId;
    else
      patch.clearCustomStatus = true;
    auto writing = _documentMetadataWrite(*document, std::move(patch));
    co_return co_await std::move(writing);
  }

  const bool group = kind == QLatin1String("group");
  std::optional<QString> owner;
  std::optional<QString> updatedAt;
  std::optional<QString> completedAt;
  if (group) {
    if (const auto* row = groups.find([&](const TaskGroup& g) { return g.id == id; })) {
      owner = row->userId;
      updatedAt = row->updatedAt;
      completedAt = row->completedAt;
    }
  } else if (const auto* row = sprints.find([&](const Sprint& s) { return s.id == id; })) {
    owner = row->userId;
    updatedAt = row->updatedAt;
    completedAt = row->completedAt;
  }
  if (!owner) {
    auto denied = _structureDenied();
    co_return co_await std::move(denied);
  }
  if (!ownStatus(*owner)) co_return foreign();

  const auto epoch_ = epoch;
  const auto alive = aliveToken();
  const bool demo = _demoMode();
  const QString key = kind + QLatin1Char(':') + id;
  const QString path = (group ? groupPath(id) : sprintPath(id));
  const Json customStatus = customStatusId ? Json(json::toStd(*customStatusId)) : Json();
  Json receipt = Json::object();
  receipt["ownerId"] = json::toStd(*owner);
  const bool webState = !demo && _apiClient() && !_capabilitiesLoaded;
  // The plain update compares against the last seen edit time like every
  // other update of these endpoints, so it never overwrites a change unseen.
  if (webState && (!updatedAt || !parseIso8601Ms(*updatedAt))) {
    error = QStringLiteral("Actualiza el recurso antes de continuar.");
    _notify();
    co_return false;
  }
  std::exception_ptr failure;
  try {
    Json result;
    if (demo) {
      auto* fixture = dynamic_cast<FixtureDravelRepository*>(repository.get());
      auto changing = fixture->mutateFixtureEntityState(kind, id, status, customStatusId);
      co_await std::move(changing);
      if (alive.expired() || epoch != epoch_) co_return false;
      auto refreshing_ = refresh();
      co_await std::move(refreshing_);
      co_return !alive.expired() && epoch == epoch_;
    }
    Json body = Json::object();
    body["status"] = json::toStd(status);
    body["customStatusId"] = customStatus;
    if (webState) {
      if (group) body["completed"] = status == QLatin1String("completed");
      if (status == QLatin1String("completed"))
        body["completedAt"] = json::toStd(completedAt.value_or(formatIso8601UtcMs(_clock.nowMs())));
      body["expectedUpdatedAt"] = json::toStd(*updatedAt);
      receipt["webState"] = true;
      auto sending = performGuardedAction(key, path, body, QStringLiteral("PUT"), receipt);
      result = co_await std::move(sending);
    } else {
      body["expectedUpdatedAt"] = updatedAt ? Json(json::toStd(*updatedAt)) : Json();
      auto sending =
          performGuardedAction(key, path + QStringLiteral("/state"), body, QStringLiteral("POST"), receipt);
      result = co_await std::move(sending);
    }
    if (alive.expired() || epoch != epoch_) co_return false;
    auto settling = settleStructureAnswer(*this, kind, QStringLiteral("PUT"), id, result, epoch_);
    co_return co_await std::move(settling);
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired() || epoch != epoch_) co_return false;
  auto reporting = reportStructureFailure(*this, failure, kind, id, epoch_);
  co_await std::move(reporting);
  co_return false;
}

}  // namespace dravel
