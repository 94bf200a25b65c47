// Share writes as guarded actions, answers to invitations, the session's
// contacts and the people who may be assigned to a task about to be created.
#include <QUrl>
#include <algorithm>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"

namespace dravel {

using namespace controller_detail;

namespace {

const QString kShareNotReady = QStringLiteral("Espera o revisa las acciones pendientes.");
const QString kSharesPath = QStringLiteral("/api/shares");
const QString kContactsPath = QStringLiteral("/api/shares/contacts");
const QString kEmailKeyPrefix = QStringLiteral("email:");
const QStringList kShareResourceTypes = {QStringLiteral("task"), QStringLiteral("document"),
                                         QStringLiteral("group"), QStringLiteral("sprint")};
const QStringList kShareRoles = {QStringLiteral("viewer"), QStringLiteral("commenter"),
                                 QStringLiteral("editor"), QStringLiteral("admin")};

QString sharePath(const QString& shareId) {
  return kSharesPath + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(shareId));
}

QString shareKey(const QString& shareId) { return QStringLiteral("share:") + shareId; }

bool isOwned(const std::vector<ShareInvitation>& owned, const QString& shareId) {
  return std::any_of(owned.begin(), owned.end(), [&](const ShareInvitation& s) { return s.id == shareId; });
}

// An active grant of the owner on this group, or on this sprint.
bool coversCreate(const ShareInvitation& grant, const QString& ownerId, const std::optional<QString>& groupId,
                  const std::optional<QString>& sprintId) {
  if (grant.status != QLatin1String("active") || grant.ownerId != ownerId) return false;
  if (groupId && grant.resourceType == QLatin1String("group") && grant.resourceId == *groupId) return true;
  return sprintId && grant.resourceType == QLatin1String("sprint") && grant.resourceId == *sprintId;
}

std::optional<QString> nonEmpty(const std::optional<QString>& text) {
  return text && !text->isEmpty() ? text : std::nullopt;
}

// Candidates by id in the order first added; a known person fills what a
// candidate lacks.
class CandidateList {
 public:
  explicit CandidateList(std::map<QString, FocusAssignee> known) : _known(std::move(known)) {}

  void add(const QString& id, std::optional<QString> name, std::optional<QString> email,
           std::optional<QString> avatar) {
    const auto known = _known.find(id);
    if (known != _known.end()) {
      if (!nonEmpty(name)) name = nonEmpty(known->second.name);
      if (!nonEmpty(email)) email = nonEmpty(known->second.email);
      if (!avatar) avatar = known->second.avatar;
    }
    FocusAssignee person{id, name.value_or(QString()), email.value_or(QString()), avatar};
    const auto at =
        std::find_if(_people.begin(), _people.end(), [&](const FocusAssignee& p) { return p.id == id; });
    if (at != _people.end())
      *at = std::move(person);
    else
      _people.push_back(std::move(person));
  }
  [[nodiscard]] std::vector<FocusAssignee> take() { return std::move(_people); }

 private:
  std::map<QString, FocusAssignee> _known;
  std::vector<FocusAssignee> _people;
};

}  // namespace

// ---- Readiness and invitations ----

bool DravelController::_shareMutationReady() const {
  return user && !offline && !refreshing && !guardedActionInFlight && uncertainActions().empty();
}

std::vector<ShareInvitation> DravelController::pendingInvitations() const {
  std::vector<ShareInvitation> pending;
  for (const auto& share : _receivedShares)
    if (share.status == QLatin1String(kShareStatusPending)) pending.push_back(share);
  return pending;
}

bool DravelController::canRespondToShare(const ShareInvitation& share) const {
  if (!_shareMutationReady() || share.status != QLatin1String(kShareStatusPending)) return false;
  if (!isOwned(_receivedShares, share.id)) return false;
  return share.granteeEmail.toLower() == (user ? user->email : QString()).toLower();
}

// ---- Share writes ----

QCoro::Task<bool> DravelController::createShare(QString email, QString resourceType, QString resourceId,
                                                QString role, std::optional<bool> viewOwnTasksOnly,
                                                std::optional<bool> editOwnTasksOnly) {
  const QString address = email.trimmed();
  if (!address.contains(QLatin1Char('@')) || !kShareResourceTypes.contains(resourceType) ||
      resourceId.isEmpty() || !kShareRoles.contains(role))
    co_return co_await _structureDenied();
  Json body = Json::object();
  body["granteeEmail"] = json::toStd(address);
  body["resourceType"] = json::toStd(resourceType);
  body["resourceId"] = json::toStd(resourceId);
  body["role"] = json::toStd(role);
  if (viewOwnTasksOnly) body["viewOwnTasksOnly"] = *viewOwnTasksOnly;
  if (editOwnTasksOnly) body["editOwnTasksOnly"] = *editOwnTasksOnly;
  co_return co_await _shareAction(QStringLiteral("share:create"), QStringLiteral("POST"), kSharesPath,
                                  std::move(body));
}

QCoro::Task<bool> DravelController::updateShare(ShareInvitation share, std::optional<QString> role,
                                                std::optional<bool> viewOwnTasksOnly,
                                                std::optional<bool> editOwnTasksOnly) {
  Json body = Json::object();
  if (role) body["role"] = json::toStd(*role);
  if (viewOwnTasksOnly) body["viewOwnTasksOnly"] = *viewOwnTasksOnly;
  if (editOwnTasksOnly) body["editOwnTasksOnly"] = *editOwnTasksOnly;
  if (body.empty() || (role && !kShareRoles.contains(*role)) || !isOwned(_ownedShares, share.id))
    co_return co_await _structureDenied();
  co_return co_await _shareAction(shareKey(share.id), QStringLiteral("PUT"), sharePath(share.id),
                                  std::move(body));
}

QCoro::Task<bool> DravelController::revokeShare(ShareInvitation share) {
  if (!isOwned(_ownedShares, share.id)) co_return co_await _structureDenied();
  co_return co_await _shareAction(shareKey(share.id), QStringLiteral("DELETE"), sharePath(share.id),
                                  Json::object());
}

QCoro::Task<bool> DravelController::respondToShare(ShareInvitation share, bool accept) {
  if (!canRespondToShare(share)) co_return co_await _structureDenied();
  Json body = Json::object();
  body["decision"] = accept ? "accept" : "decline";
  co_return co_await _shareAction(shareKey(share.id), QStringLiteral("POST"),
                                  sharePath(share.id) + QStringLiteral("/respond"), std::move(body));
}

QCoro::Task<bool> DravelController::_shareAction(QString key, QString method, QString path, Json body) {
  if (!_shareMutationReady()) {
    error = kShareNotReady;
    _notify();
    co_return false;
  }
  const auto alive = aliveToken();
  const auto epoch_ = epoch;
  const QString userId = user->id;
  const auto current = [&] { return !alive.expired() && epoch == epoch_; };
  std::exception_ptr failure;
  try {
    auto* demo = dynamic_cast<FixtureDravelRepository*>(repository.get());
    if (demo && _demoMode()) {
      auto mutating = demo->mutateShare(method, path, body);
      co_await std::move(mutating);
    } else {
      auto sending = performGuardedAction(key, path, body, method);
      co_await std::move(sending);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!current()) co_return false;
  if (failure) {
    co_await _writeFailure(failure);
    if (current()) _notify();
    co_return false;
  }
  if (!user || user->id != userId) co_return false;
  co_await refresh();
  if (!current()) co_return false;
  co_await _loadSharesAfterRunning();
  co_return current();
}

QCoro::Task<> DravelController::_loadSharesAfterRunning() {
  const auto alive = aliveToken();
  if (_sharesLoading) {
    auto turn = co_await _shareLoadChain.turn();
  }
  if (alive.expired()) co_return;
  co_await loadShares();
}

// ---- Contacts and assignee candidates ----

QCoro::Task<std::map<QString, FocusAssignee>> DravelController::_shareContacts() {
  const auto epoch_ = epoch;
  if (_shareContactsCache && _shareContactsEpoch == static_cast<std::int64_t>(epoch_)) {
    auto cached = *_shareContactsCache;
    co_return cached;
  }
  const auto alive = aliveToken();
  std::map<QString, FocusAssignee> contacts;
  try {
    if (auto client = guardedApiClient()) {
      auto fetching = client->request(QStringLiteral("GET"), kContactsPath);
      const Json answer = co_await std::move(fetching);
      if (answer.is_array())
        for (const auto& row : answer) {
          const auto email = row.is_object() ? json::stringIfString(row, "email") : std::nullopt;
          if (!email) continue;
          FocusAssignee person{json::stringIfString(row, "id").value_or(QString()),
                               json::stringIfString(row, "name").value_or(QString()), *email,
                               nonEmpty(json::stringIfString(row, "avatar"))};
          if (!person.id.isEmpty()) contacts[person.id] = person;
          contacts[kEmailKeyPrefix + email->toLower()] = person;
        }
    }
  } catch (...) {
    // Without contacts the grantees keep the share's e-mail only.
  }
  if (alive.expired()) co_return contacts;
  if (epoch == epoch_) {
    _shareContactsCache = contacts;
    _shareContactsEpoch = static_cast<std::int64_t>(epoch_);
  }
  co_return contacts;
}

QCoro::Task<std::vector<FocusAssignee>> DravelController::createAssigneeCandidates(
    std::optional<QString> groupId, std::optional<QString> sprintId) {
  std::vector<FocusAssignee> none;
  if (!user) co_return none;
  if (_demoMode()) co_return FixtureDravelRepository::fixtureGroupAssigneeCandidates(groupId);
  const auto alive = aliveToken();
  const DravelUser me = *user;
  const auto groupOf = [&]() -> const TaskGroup* {
    return groupId ? groups.find([&](const TaskGroup& g) { return g.id == *groupId; }) : nullptr;
  };
  if (groupId && !groupOf()) co_return none;
  const QString ownerId = groupId ? groupOf()->userId : me.id;

  std::map<QString, FocusAssignee> known;
  for (const auto& task : tasks)
    for (const auto& person : task.assignees) known[person.id] = person;

  if (groupId && _ownedShares.empty() && _receivedShares.empty() && !_sharesLoading) {
    co_await loadShares();
    if (alive.expired() || !user || user->id != me.id) co_return none;
  }

  CandidateList candidates(std::move(known));
  if (ownerId == me.id) {
    candidates.add(me.id, me.name, me.email, std::nullopt);
    std::vector<ShareInvitation> grantees;
    for (const auto& share : _ownedShares)
      if (share.granteeUserId && *share.granteeUserId != me.id &&
          coversCreate(share, ownerId, groupId, sprintId))
        grantees.push_back(share);
    if (!grantees.empty()) {
      auto loading = _shareContacts();
      const auto contacts = co_await std::move(loading);
      if (alive.expired() || !user || user->id != me.id) co_return none;
      for (const auto& share : grantees) {
        auto found = contacts.find(*share.granteeUserId);
        if (found == contacts.end()) found = contacts.find(kEmailKeyPrefix + share.granteeEmail.toLower());
        const FocusAssignee* contact = found == contacts.end() ? nullptr : &found->second;
        candidates.add(*share.granteeUserId, contact ? std::optional(contact->name) : std::nullopt,
                       contact && !contact->email.isEmpty() ? contact->email : share.granteeEmail,
                       contact ? contact->avatar : std::nullopt);
      }
    }
    co_return candidates.take();
  }

  std::optional<ShareOwner> owner;
  if (const auto* group = groupOf(); group && group->owner) owner = group->owner;
  if (!owner)
    for (const auto& share : _receivedShares)
      if (share.ownerId == ownerId && share.owner) {
        owner = share.owner;
        break;
      }
  candidates.add(ownerId, owner ? owner->name : std::nullopt, owner ? owner->email : std::nullopt,
                 owner ? owner->avatar : std::nullopt);
  const auto& grants = _knownReceivedGrants();
  if (std::any_of(grants.begin(), grants.end(), [&](const ShareInvitation& grant) {
        return coversCreate(grant, ownerId, groupId, sprintId) &&
               (!grant.granteeUserId || *grant.granteeUserId == me.id);
      }))
    candidates.add(me.id, me.name, me.email, std::nullopt);
  co_return candidates.take();
}

}  // namespace dravel
