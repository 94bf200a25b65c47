// The share lists of the session and the own-tasks scope their grants give.
#include <algorithm>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/models/logic/task_ordering.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"

namespace dravel {

using namespace controller_detail;

namespace {

const QString kInvalidShares = QStringLiteral("Compartidos inválidos");
const QString kSharesLoadFailed = QStringLiteral("No se pudieron cargar los compartidos.");

QString sharesFingerprint(const std::vector<ShareInvitation>& owned,
                          const std::vector<ShareInvitation>& received) {
  const auto list = [](const std::vector<ShareInvitation>& shares) {
    Json rows = Json::array();
    for (const auto& share : shares) rows.push_back(share.toJson());
    return QString::fromStdString(json::compact(rows));
  };
  return list(owned) + QLatin1Char('|') + list(received);
}

}  // namespace

std::vector<ShareInvitation> DravelController::_parseShares(const Json& value) {
  if (!value.is_array()) throw FormatError(kInvalidShares.toStdString());
  std::vector<ShareInvitation> shares;
  shares.reserve(value.size());
  for (const auto& row : value) {
    if (!row.is_object()) throw FormatError(kInvalidShares.toStdString());
    shares.push_back(ShareInvitation::fromJson(row));
  }
  return shares;
}

const std::vector<ShareInvitation>& DravelController::_knownReceivedGrants() const {
  return _permissionGrants.empty() ? _receivedShares : _permissionGrants;
}

QCoro::Task<> DravelController::loadShares() {
  if (!user || _sharesLoading) co_return;
  const auto alive = aliveToken();
  const auto epoch_ = epoch;
  const auto fingerprint = sharesFingerprint(_ownedShares, _receivedShares);
  const auto previousError = _sharesError;
  const bool wereEmpty = _ownedShares.empty() && _receivedShares.empty();
  _sharesLoading = true;
  auto loadTurn = co_await _shareLoadChain.turn();
  _sharesError.reset();
  if (wereEmpty || previousError) _notify();

  std::vector<ShareInvitation> owned;
  std::vector<ShareInvitation> received;
  std::exception_ptr failure;
  try {
    if (auto* demo = dynamic_cast<FixtureDravelRepository*>(repository.get()); demo && _demoMode()) {
      owned = demo->fixtureOwnedShares();
      received = demo->fixtureReceivedShares();
    } else if (auto client = guardedApiClient()) {
      auto fetching = client->request(QStringLiteral("GET"), QStringLiteral("/api/shares"));
      const Json answer = co_await std::move(fetching);
      if (!answer.is_object()) throw FormatError(kInvalidShares.toStdString());
      owned = _parseShares(answer.contains("owned") ? answer["owned"] : Json());
      received = _parseShares(answer.contains("received") ? answer["received"] : Json());
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired() || epoch != epoch_) co_return;
  if (failure) {
    const auto refusal = dravelError(failure);
    _sharesError = refusal ? refusal->message() : kSharesLoadFailed;
  } else {
    _ownedShares = std::move(owned);
    _receivedShares = std::move(received);
  }
  _sharesLoading = false;
  if (!wereEmpty && _sharesError == previousError &&
      sharesFingerprint(_ownedShares, _receivedShares) == fingerprint)
    co_return;
  _notify();
}

DravelController::OwnOnlyScope DravelController::_ownOnlyScope(const std::optional<QString>& groupId,
                                                               const std::optional<QString>& ownerId) const {
  OwnOnlyScope scope;
  if (!groupId) return scope;
  for (const auto& grant : _knownReceivedGrants()) {
    if (grant.status != QLatin1String("active") || grant.resourceType != QLatin1String("group") ||
        grant.resourceId != *groupId)
      continue;
    if (ownerId && grant.ownerId != *ownerId) continue;
    if (!grant.viewOwnTasksOnly && !grant.editOwnTasksOnly) continue;
    if (grant.role != QLatin1String("editor") && grant.role != QLatin1String("admin")) continue;
    if (grant.createTasks.value_or(true)) scope.createTasks = true;
    if (grant.sprintScopeMode == QStringLiteral("all")) {
      scope.mode = QStringLiteral("all");
    } else if (grant.sprintScopeMode == QStringLiteral("selected") && scope.mode != QLatin1String("all")) {
      for (const auto& id : grant.sprintIds) scope.sprintIds.insert(id);
      scope.mode = QStringLiteral("selected");
    }
  }
  return scope;
}

bool DravelController::_inSprintScope(const OwnOnlyScope& scope, const std::optional<QString>& sprintId) {
  if (scope.mode == QLatin1String("none")) return false;
  if (!sprintId || scope.mode == QLatin1String("all")) return true;
  return scope.sprintIds.contains(*sprintId);
}

// ---- Focus, calendar and sprint reads ----

QString DravelController::resolveTaskId(const QString& id) const {
  const auto it = reboundIds.find(id);
  return it == reboundIds.end() ? id : it->second;
}

QString DravelController::resolveId(const QString& id) const { return resolveTaskId(id); }

std::vector<Sprint> DravelController::sprintsOf(const QString& groupId) const {
  return orderedSprints(sprints.values(), groupId);
}

std::vector<TaskItem> DravelController::orderedTasksOf(const QString& groupId) const {
  std::vector<TaskItem> own;
  for (const auto& task : tasks)
    if (task.groupId == groupId) own.push_back(task);
  const auto* group = groups.find([&](const TaskGroup& g) { return g.id == groupId; });
  auto ordered = orderTasksByIds(own, group ? group->taskIds : std::nullopt);
  return ordered ? std::move(*ordered) : own;
}

std::optional<QStringList> DravelController::taskSprintChoices(const TaskItem& task) const {
  if (!canEditTask(task)) return QStringList{};
  if ((user && task.userId == user->id) || canAssignTask(task)) return std::nullopt;
  const bool ownOnlyGrant = std::any_of(
      _knownReceivedGrants().begin(), _knownReceivedGrants().end(), [&](const ShareInvitation& grant) {
        return grant.status == QLatin1String("active") && grant.resourceType == QLatin1String("group") &&
               task.groupId && grant.resourceId == *task.groupId && grant.ownerId == task.userId &&
               (grant.viewOwnTasksOnly || grant.editOwnTasksOnly);
      });
  if (!ownOnlyGrant) return std::nullopt;
  const auto scope = _ownOnlyScope(task.groupId, task.userId);
  if (!_inSprintScope(scope, task.sprintId)) return QStringList{};
  QStringList choices;
  if (scope.mode == QLatin1String("none")) return choices;
  for (const auto& sprint : sprints) {
    if (sprint.groupId != *task.groupId) continue;
    if (scope.mode == QLatin1String("all") || scope.sprintIds.contains(sprint.id)) choices << sprint.id;
  }
  return choices;
}

}  // namespace dravel
