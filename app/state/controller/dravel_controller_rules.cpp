// Access rules: synchronous checks that never write, notify or throw. A
// missing record, capability entry or value answers false.
#include <QDateTime>
#include <algorithm>

#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"

namespace dravel {

using controller_detail::isTmp;

namespace {

constexpr char kActive[] = "active";
const QString kNone = QStringLiteral("none");
const QString kViewer = QStringLiteral("viewer");
const QString kEditor = QStringLiteral("editor");
const QString kOwner = QStringLiteral("owner");

// Weakest first; anything else ranks below "viewer".
int roleRank(const QString& role) {
  static const QStringList kRanking = {QStringLiteral("viewer"), QStringLiteral("commenter"),
                                       QStringLiteral("editor"), QStringLiteral("admin"),
                                       QStringLiteral("owner")};
  return static_cast<int>(kRanking.indexOf(role));
}

bool roleCanEdit(const QString& role) {
  return role == kOwner || role == QLatin1String("admin") || role == kEditor;
}

bool editorOrAdmin(const ShareInvitation& grant) {
  return grant.role == kEditor || grant.role == QLatin1String("admin");
}

bool ownTasksOnly(const ShareInvitation& grant) { return grant.viewOwnTasksOnly || grant.editOwnTasksOnly; }

// A key allows an action only when its value is exactly true.
bool allows(const Json& entry, const char* key) {
  const Json* value = entry.is_object() ? json::find(entry, key) : nullptr;
  return value != nullptr && value->is_boolean() && value->get<bool>();
}

bool capability(const QHash<QString, Json>& map, const QString& id, const char* key) {
  const auto it = map.constFind(id);
  return it != map.cend() && allows(*it, key);
}

bool notEmpty(const std::optional<QString>& error) { return error && !error->isEmpty(); }

// A server instant in UTC, written with its trailing "Z".
bool utcInstant(const std::optional<QString>& text) {
  if (!text || !text->endsWith(QLatin1Char('Z'))) return false;
  return QDateTime::fromString(*text, Qt::ISODateWithMs).isValid();
}

QString strongestRole(const QStringList& roles) {
  QString best = kNone;
  for (const auto& role : roles)
    if (roleRank(role) > roleRank(best)) best = role;
  return best;
}

// An own-tasks-only group grant applied to one task.
QString effectiveTaskGrantRole(const ShareInvitation& grant, bool assigned) {
  if (grant.viewOwnTasksOnly && !assigned) return kNone;
  if (grant.editOwnTasksOnly && !assigned) return kViewer;
  if (ownTasksOnly(grant) && grant.role == QLatin1String("admin")) return kEditor;
  return grant.role;
}

// The resource a local role is asked for, with what can cover it.
struct RoleTarget {
  QString kind;
  QString id;
  std::optional<QString> ownerId;
  std::optional<QString> groupId;
  std::optional<QString> sprintId;
  QStringList assignees;
  QStringList linkedGroupIds;
  std::optional<QString> sharedVia;
};

// Reads the controller's public state only; kept out of the class so the
// class keeps one declaration per rule the screens call.
class Rules {
 public:
  explicit Rules(const DravelController& c) : c(c) {}

  [[nodiscard]] bool signedIn() const { return c.user.has_value(); }
  [[nodiscard]] QString userId() const { return c.user ? c.user->id : QString(); }
  [[nodiscard]] bool isUser(const QString& ownerId) const {
    return c.user && !c.user->id.isEmpty() && ownerId == c.user->id;
  }
  [[nodiscard]] bool api() const { return c._apiClient() != nullptr; }
  [[nodiscard]] bool demo() const { return c._demoMode(); }
  [[nodiscard]] bool localPerms() const { return api() && !c._capabilitiesLoaded; }
  [[nodiscard]] bool optimisticStructure() const { return c._optimisticStructure(); }
  [[nodiscard]] bool unconfirmedDocument(const QString& id) const {
    return c.isCreatePending(id) || c.isCreateFailed(id);
  }

  [[nodiscard]] const TaskGroup* group(const QString& id) const {
    return c.groups.find([&](const TaskGroup& g) { return g.id == id; });
  }
  [[nodiscard]] const Sprint* sprint(const QString& id) const {
    return c.sprints.find([&](const Sprint& s) { return s.id == id; });
  }
  [[nodiscard]] const TaskDocument* document(const QString& id) const {
    return c.documents.find([&](const TaskDocument& d) { return d.id == id; });
  }
  // Through the list's id index: the rules run for every task a screen shows.
  [[nodiscard]] const TaskItem* task(const QString& id) const { return c.tasks.byId(id); }
  [[nodiscard]] bool ownsGroup(const QString& id) const {
    const auto* found = group(id);
    return found != nullptr && isUser(found->userId);
  }
  [[nodiscard]] bool ownsDocument(const QString& id) const {
    const auto* found = document(id);
    return found != nullptr && isUser(found->userId);
  }

  [[nodiscard]] QString localRole(const RoleTarget& target) const {
    if (userId().isEmpty() || !target.ownerId || target.ownerId->isEmpty()) return kNone;
    if (*target.ownerId == userId()) return kOwner;
    const bool assigned = target.assignees.contains(userId());
    QStringList yielded;
    for (const auto& grant : c._permissionGrants) {
      if (grant.status != QLatin1String(kActive) || grant.ownerId != *target.ownerId) continue;
      const bool direct = grant.resourceType == target.kind && grant.resourceId == target.id;
      const bool groupGrant = grant.resourceType == QLatin1String("group");
      if (target.kind == QLatin1String("document") && groupGrant &&
          target.linkedGroupIds.contains(grant.resourceId)) {
        // A linked group lets its members read the document, never more.
        yielded << kViewer;
        continue;
      }
      const bool viaGroup = groupGrant && target.groupId && grant.resourceId == *target.groupId &&
                            (target.kind == QLatin1String("task") || target.kind == QLatin1String("sprint"));
      const bool viaSprint = target.kind == QLatin1String("task") &&
                             grant.resourceType == QLatin1String("sprint") && target.sprintId &&
                             grant.resourceId == *target.sprintId;
      if (!direct && !viaGroup && !viaSprint) continue;
      if (groupGrant && ownTasksOnly(grant)) {
        yielded << (target.kind == QLatin1String("task") ? effectiveTaskGrantRole(grant, assigned) : kViewer);
      } else {
        yielded << grant.role;
      }
    }
    const QString role = strongestRole(yielded);
    if (role == kNone && target.kind == QLatin1String("group") && target.sharedVia == QLatin1String("sprint"))
      return kViewer;
    return role;
  }

  [[nodiscard]] QString taskRole(const TaskItem& t) const {
    return localRole(
        {QStringLiteral("task"), t.id, t.userId, t.groupId, t.sprintId, t.assigneeUserIds, {}, {}});
  }
  [[nodiscard]] QString groupRole(const QString& id) const {
    const auto* g = group(id);
    if (!g) return kNone;
    return localRole({QStringLiteral("group"), g->id, g->userId, {}, {}, {}, {}, g->sharedVia});
  }
  [[nodiscard]] QString sprintRole(const QString& id) const {
    const auto* s = sprint(id);
    if (!s) return kNone;
    return localRole({QStringLiteral("sprint"), s->id, s->userId, s->groupId, {}, {}, {}, {}});
  }
  [[nodiscard]] QString documentRole(const QString& id) const {
    const auto* d = document(id);
    if (!d) return kNone;
    return localRole({QStringLiteral("document"), d->id, d->userId, {}, {}, {}, d->linkedGroupIds, {}});
  }

  [[nodiscard]] bool localTaskCanEdit(const TaskItem& t) const {
    if (!notEmpty(c.calendarError)) {
      if (const auto* item = c.calendarItems.byId(t.id))
        return item->canEdit;
    }
    return localPerms() && roleCanEdit(taskRole(t));
  }

  [[nodiscard]] bool localCanAssign(const TaskItem& t) const {
    if (userId().isEmpty() || !localPerms()) return false;
    if (t.userId == userId()) return true;
    return std::any_of(c._permissionGrants.begin(), c._permissionGrants.end(), [&](const ShareInvitation& g) {
      if (g.status != QLatin1String(kActive) || g.ownerId != t.userId || ownTasksOnly(g) || !editorOrAdmin(g))
        return false;
      if (g.resourceType == QLatin1String("task")) return g.resourceId == t.id;
      if (g.resourceType == QLatin1String("group")) return t.groupId && g.resourceId == *t.groupId;
      if (g.resourceType == QLatin1String("sprint")) return t.sprintId && g.resourceId == *t.sprintId;
      return false;
    });
  }

  [[nodiscard]] std::optional<QString> createOwnerId(const std::optional<QString>& groupId) const {
    if (!groupId) return c.user ? std::optional<QString>(c.user->id) : std::nullopt;
    const auto* g = group(*groupId);
    return g ? std::optional<QString>(g->userId) : std::nullopt;
  }

  [[nodiscard]] static bool grantCoversCreate(const ShareInvitation& grant, const QString& ownerId,
                                              const std::optional<QString>& groupId,
                                              const std::optional<QString>& sprintId) {
    if (grant.status != QLatin1String(kActive) || grant.ownerId != ownerId) return false;
    if (groupId) return grant.resourceType == QLatin1String("group") && grant.resourceId == *groupId;
    if (sprintId && grant.resourceType == QLatin1String("sprint")) return grant.resourceId == *sprintId;
    return false;
  }

  [[nodiscard]] const QHash<QString, Json>* notesCapabilities(const QString& type) const {
    if (type == QLatin1String("task")) return &c._taskCapabilities;
    if (type == QLatin1String("document")) return &c._documentCapabilities;
    if (type == QLatin1String("group")) return &c._groupCapabilities;
    if (type == QLatin1String("sprint")) return &c._sprintCapabilities;
    return nullptr;
  }

  // The checks that open deleting a group, sprint or document.
  [[nodiscard]] bool deleteGuards(const QSet<QString>& revoked, const QString& id) const {
    return !revoked.contains(id) && signedIn() && !c._accessChanged && !c.offline && !c.refreshing &&
           c._structureCas();
  }

 private:
  const DravelController& c;
};

}  // namespace

// ---- Helpers of other areas that the rules read ----

bool DravelController::_structureCas() const {
  if (_demoMode() || _entityMutationSupported) return true;
  return _apiClient() != nullptr && !_capabilitiesLoaded;
}

TaskItem DravelController::_liveTask(const TaskItem& task) const {
  if (const auto* same = tasks.find([&](const TaskItem& t) { return t.id == task.id; })) return *same;
  const QString resolved = resolveTaskId(task.id);
  if (const auto* rebound = tasks.find([&](const TaskItem& t) { return t.id == resolved; })) return *rebound;
  return task;
}

const CanvasColumn* DravelController::_columnAt(int index) const {
  return columns.find([&](const CanvasColumn& column) { return column.index == index; });
}

// ---- Checks without an entity ----

bool DravelController::canCreateGroup() const {
  const Rules rules(*this);
  if (!user || _accessChanged) return false;
  return rules.optimisticStructure() || (!offline && !refreshing);
}

bool DravelController::canCreateDocument() const { return canCreateGroup(); }

bool DravelController::canMutateEntityMetadata() const {
  return user && !_accessChanged && !offline && !refreshing && _structureCas();
}

bool DravelController::canManageColumns() const {
  if (!user || _accessChanged || notEmpty(columnsError)) return false;
  if (!_demoMode() && !queue) return false;
  return uncertainActions().empty();
}

bool DravelController::canManageTags() const {
  if (!user || offline) return false;
  return _apiClient() != nullptr || _demoMode();
}

bool DravelController::canMutateWorkflow() const {
  if (!user || offline || _accessChanged || notEmpty(workflowError)) return false;
  // The support flag chooses the write path, not whether one exists.
  return _demoMode() || _workflowMutationSupported || _apiClient() != nullptr;
}

// ---- Task checks ----

bool DravelController::canEditTask(const TaskItem& task) const {
  if (_accessChanged) return false;
  if (!isTaskCreatePending(task.id) && !_capabilitiesLoaded) return Rules(*this).localTaskCanEdit(task);
  return capability(_taskCapabilities, task.id, "canEdit");
}

bool DravelController::canAssignTask(const TaskItem& task) const {
  const Rules rules(*this);
  const auto* listed = rules.task(task.id);
  if (!listed || listed->userId != task.userId) return false;
  if (!canEditTask(task)) return false;
  if (_demoMode()) return true;
  if (!_capabilitiesLoaded) return rules.localCanAssign(task);
  return capability(_taskCapabilities, task.id, "canAssign");
}

bool DravelController::canEditTaskTags(const TaskItem& task) const {
  const Rules rules(*this);
  if (!rules.isUser(task.userId) || !task.tagIdsKnown) return false;
  const auto* listed = rules.task(task.id);
  if (!listed || listed->userId != task.userId || !listed->tagIdsKnown) return false;
  return canEditTask(task);
}

bool DravelController::canWriteTaskTags(const TaskItem& task) const {
  if (refreshing || notEmpty(tagsError)) return false;
  return canEditTaskTags(task) && _confirmedTagCatalogs.contains(task.id);
}

bool DravelController::canTrashTask(const TaskItem& task) const {
  const Rules rules(*this);
  if (!user || _accessChanged || task.status == QLatin1String("trash")) return false;
  if (_demoMode()) return true;
  if (!queue || !rules.api() || !task.updatedAt || isTmp(task.id)) return false;
  if (rules.isUser(task.userId)) return true;
  const Json* lifecycle = nullptr;
  const auto entry = _taskCapabilities.constFind(task.id);
  if (entry != _taskCapabilities.cend() && entry->is_object()) {
    const Json* fromEntry = json::find(*entry, "lifecycleCapabilities");
    if (fromEntry != nullptr && !fromEntry->is_null()) lifecycle = fromEntry;
  }
  if (lifecycle == nullptr && task.lifecycleCapabilities) lifecycle = &*task.lifecycleCapabilities;
  return lifecycle != nullptr && allows(*lifecycle, "canTrash");
}

namespace {

bool trashedAllows(const DravelController& c, const TaskItem& item, const char* key) {
  if (!c.user) return false;
  if (c._demoMode() || Rules(c).isUser(item.userId)) return true;
  return capability(c._trashCapabilities, item.id, key);
}

}  // namespace

bool DravelController::canRestoreTrashed(const TaskItem& task) const {
  return trashedAllows(*this, task, "canRestore");
}

bool DravelController::canDeleteTrashed(const TaskItem& task) const {
  return trashedAllows(*this, task, "canPermanentlyDelete");
}

bool DravelController::canPlaceTask(const TaskItem& task, const QString& targetGroupId) const {
  const Rules rules(*this);
  const auto* target = rules.group(targetGroupId);
  const TaskItem live = _liveTask(task);
  const bool crossing = live.groupId != targetGroupId;
  if (!target || target->archived.value_or(false)) return false;
  if (!canManageColumns() || guardedActionInFlight) return false;
  if (isTmp(targetGroupId) || (crossing && isTmp(live.id))) return false;
  if (pendingTaskWrites.contains(live.id) || uncertainTaskWrites.contains(live.id)) return false;
  if (!canEditGroup(targetGroupId)) return false;
  if (!crossing) return true;
  // Another owner's group would hand the task over; that is never a move.
  return canEditTask(live) && target->userId == live.userId;
}

bool DravelController::canPlaceTaskInSprint(const TaskItem& task, const QString& sprintId) const {
  const auto choices = taskSprintChoices(task);
  if (!choices) return _canEditSprintAccess(sprintId);
  return choices->contains(sprintId);
}

// ---- Group, sprint and document checks ----

bool DravelController::canEditGroup(const QString& groupId) const {
  if (_accessChanged || _revokedGroupIds.contains(groupId)) return false;
  if (_capabilitiesLoaded) return capability(_groupCapabilities, groupId, "canEdit");
  const Rules rules(*this);
  if (!user) return false;
  if (rules.localPerms()) return roleCanEdit(rules.groupRole(groupId));
  return _demoMode() && rules.ownsGroup(groupId);
}

bool DravelController::canEditGroupMenu(const TaskGroup& group) const {
  if (!canMutateEntityMetadata() || guardedActionInFlight || !uncertainActions().empty()) return false;
  return canEditGroup(group.id) && Rules(*this).group(group.id) != nullptr;
}

bool DravelController::canDeleteGroup(const QString& groupId) const {
  const Rules rules(*this);
  if (!rules.deleteGuards(_revokedGroupIds, groupId)) return false;
  if (_capabilitiesLoaded) return capability(_groupCapabilities, groupId, "canDelete");
  if (rules.api()) return rules.groupRole(groupId) == kOwner;
  return _demoMode() && rules.ownsGroup(groupId);
}

bool DravelController::canMoveGroup(const TaskGroup& group) const {
  if (!canManageColumns() || !user) return false;
  if (!Rules(*this).isUser(group.userId) || group.archived.value_or(false)) return false;
  return canEditGroup(group.id);
}

bool DravelController::canDeleteColumn(int columnIndex) const {
  if (!canManageColumns() || _columnAt(columnIndex) == nullptr) return false;
  if (columns.size() > 1) return true;
  return !groups.find([&](const TaskGroup& g) { return g.columnIndex.value_or(0) == columnIndex; });
}

bool DravelController::_canEditSprintAccess(const QString& sprintId) const {
  if (_revokedSprintIds.contains(sprintId) || _accessChanged || !user) return false;
  if (_capabilitiesLoaded) return capability(_sprintCapabilities, sprintId, "canEdit");
  const Rules rules(*this);
  if (rules.api()) return roleCanEdit(rules.sprintRole(sprintId));
  if (!_demoMode()) return false;
  const auto* sprint = rules.sprint(sprintId);
  return sprint != nullptr &&
         ((sprint->userId && rules.isUser(*sprint->userId)) || canEditGroup(sprint->groupId));
}

bool DravelController::canEditSprint(const QString& sprintId) const {
  if (!user || _accessChanged || offline || refreshing || !_structureCas()) return false;
  return _canEditSprintAccess(sprintId);
}

bool DravelController::canDeleteSprint(const QString& sprintId) const {
  const Rules rules(*this);
  if (!rules.deleteGuards(_revokedSprintIds, sprintId)) return false;
  if (_capabilitiesLoaded) return capability(_sprintCapabilities, sprintId, "canDelete");
  if (rules.api()) return rules.sprintRole(sprintId) == kOwner;
  return _demoMode() && _canEditSprintAccess(sprintId);
}

bool DravelController::canEditDocument(const QString& documentId) const {
  if (_accessChanged || _revokedDocumentIds.contains(documentId)) return false;
  if (_capabilitiesLoaded) return capability(_documentCapabilities, documentId, "canEdit");
  const Rules rules(*this);
  if (!user) return false;
  if (rules.api()) return roleCanEdit(rules.documentRole(documentId));
  return _demoMode() && rules.ownsDocument(documentId);
}

bool DravelController::canEditDocumentTitle(const QString& documentId) const {
  if (!canEditDocument(documentId)) return false;
  // An unconfirmed create keeps its title locally until the server has it.
  if (Rules(*this).unconfirmedDocument(documentId)) return true;
  return _structureCas() && !offline;
}

bool DravelController::canDeleteDocument(const QString& documentId) const {
  const Rules rules(*this);
  if (!rules.deleteGuards(_revokedDocumentIds, documentId)) return false;
  if (_capabilitiesLoaded) return capability(_documentCapabilities, documentId, "canDelete");
  if (rules.api()) return rules.documentRole(documentId) == kOwner;
  return _demoMode() && rules.ownsDocument(documentId);
}

bool DravelController::canManageDocumentAccess(const QString& documentId) const {
  const Rules rules(*this);
  if (!user || isCreatePending(documentId)) return false;
  const auto* document = rules.document(documentId);
  if (!document) return false;
  if (rules.isUser(document->userId)) return true;
  return rules.localPerms() && rules.documentRole(documentId) == QLatin1String("admin");
}

bool DravelController::canChangeEntityState(const QString& kind, const QString& id) const {
  const Rules rules(*this);
  if (kind == QLatin1String("document"))
    return canMutateEntityMetadata() && canEditDocument(id) && rules.document(id) != nullptr;
  if (!user || _accessChanged || offline || refreshing) return false;
  QString owner;
  std::optional<QString> updatedAt;
  QString role;
  const Json* entry = nullptr;
  if (kind == QLatin1String("group")) {
    const auto* group = rules.group(id);
    if (!group || group->archived.value_or(false) || _revokedGroupIds.contains(id)) return false;
    owner = group->userId;
    updatedAt = group->updatedAt;
    if (rules.localPerms()) role = rules.groupRole(id);
    if (const auto it = _groupCapabilities.constFind(id); it != _groupCapabilities.cend()) entry = &*it;
  } else if (kind == QLatin1String("sprint")) {
    const auto* sprint = rules.sprint(id);
    if (!sprint || _revokedSprintIds.contains(id)) return false;
    owner = sprint->userId.value_or(QString());
    updatedAt = sprint->updatedAt;
    if (rules.localPerms()) role = rules.sprintRole(id);
    if (const auto it = _sprintCapabilities.constFind(id); it != _sprintCapabilities.cend()) entry = &*it;
  } else {
    return false;
  }
  if (_demoMode()) return rules.isUser(owner);
  if (rules.localPerms()) return roleCanEdit(role);
  // The state write carries the entity's instant for compare-and-set.
  return _capabilitiesLoaded && _entityStateMutationSupported && entry != nullptr &&
         allows(*entry, "canChangeState") && !owner.isEmpty() && utcInstant(updatedAt);
}

// ---- Task creation checks ----

bool DravelController::canCreateTaskIn(const std::optional<QString>& groupId,
                                       const std::optional<QString>& sprintId) const {
  if (_accessChanged || !user || (sprintId && !groupId)) return false;
  if (groupId && _revokedGroupIds.contains(*groupId)) return false;
  if (!groupId) return true;
  const Rules rules(*this);
  const auto sprintInGroup = [&] {
    const auto* sprint = rules.sprint(*sprintId);
    return sprint != nullptr && sprint->groupId == *groupId;
  };
  if (_capabilitiesLoaded) {
    if (!sprintId) return capability(_groupCapabilities, *groupId, "canCreateTask");
    return sprintInGroup() && capability(_sprintCapabilities, *sprintId, "canCreateTask");
  }
  if (!rules.api()) {
    if (!rules.ownsGroup(*groupId)) return false;
    return !sprintId || sprintInGroup();
  }
  const auto ownerId = rules.createOwnerId(groupId);
  const auto scope = _ownOnlyScope(groupId, ownerId);
  if (!sprintId) {
    if (roleCanEdit(rules.groupRole(*groupId)) || scope.createTasks) return true;
    return std::any_of(sprints.begin(), sprints.end(), [&](const Sprint& sprint) {
      return sprint.groupId == *groupId && roleCanEdit(rules.sprintRole(sprint.id));
    });
  }
  if (!sprintInGroup()) return false;
  if (roleCanEdit(rules.sprintRole(*sprintId))) return true;
  return scope.createTasks && _inSprintScope(scope, sprintId);
}

bool DravelController::canAssignOnCreate(const std::optional<QString>& groupId,
                                         const std::optional<QString>& sprintId) const {
  const Rules rules(*this);
  if (rules.userId().isEmpty() || !canCreateTaskIn(groupId, sprintId)) return false;
  if (_demoMode()) return true;
  const auto ownerId = rules.createOwnerId(groupId);
  if (!ownerId) return false;
  if (_capabilitiesLoaded && groupId) {
    const auto entry = _groupCapabilities.constFind(*groupId);
    const Json* value =
        entry != _groupCapabilities.cend() && entry->is_object() ? json::find(*entry, "canAssign") : nullptr;
    if (value != nullptr && value->is_boolean()) return value->get<bool>();
  }
  if (*ownerId == rules.userId()) return true;
  const auto& grants = _knownReceivedGrants();
  return std::any_of(grants.begin(), grants.end(), [&](const ShareInvitation& grant) {
    return Rules::grantCoversCreate(grant, *ownerId, groupId, sprintId) && !ownTasksOnly(grant) &&
           editorOrAdmin(grant);
  });
}

// ---- Notes checks ----

bool DravelController::canReadNotes(const QString& resourceType, const QString& resourceId) const {
  if (_accessChanged || !_capabilitiesLoaded) return false;
  const auto* map = Rules(*this).notesCapabilities(resourceType);
  return map != nullptr && capability(*map, resourceId, "canReadNotes");
}

bool DravelController::canCommentNotes(const QString& resourceType, const QString& resourceId) const {
  if (!_notesMutationSupported || !canReadNotes(resourceType, resourceId)) return false;
  return capability(*Rules(*this).notesCapabilities(resourceType), resourceId, "canComment");
}

bool DravelController::canCommentNotesLocally(const QString& resourceType, const QString& resourceId) const {
  if (!Rules(*this).localPerms() || _accessChanged) return false;
  const QString role = localNotesRole(resourceType, resourceId);
  return roleCanEdit(role) || role == QLatin1String("commenter");
}

QString DravelController::localNotesRole(const QString& resourceType, const QString& resourceId) const {
  const Rules rules(*this);
  if (resourceType == QLatin1String("task")) {
    const auto* task = rules.task(resourceId);
    return task ? rules.taskRole(*task) : rules.taskRole(TaskItem{});
  }
  if (resourceType == QLatin1String("group")) return rules.groupRole(resourceId);
  if (resourceType == QLatin1String("sprint")) return rules.sprintRole(resourceId);
  if (resourceType == QLatin1String("document")) return rules.documentRole(resourceId);
  return kNone;
}

std::optional<QString> DravelController::notesResourceOwner(const QString& resourceType,
                                                            const QString& resourceId) const {
  const Rules rules(*this);
  if (resourceType == QLatin1String("task")) {
    if (const auto* task = rules.task(resourceId)) return task->userId;
  } else if (resourceType == QLatin1String("document")) {
    if (const auto* document = rules.document(resourceId)) return document->userId;
  } else if (resourceType == QLatin1String("group")) {
    if (const auto* group = rules.group(resourceId)) return group->userId;
  } else if (resourceType == QLatin1String("sprint")) {
    if (const auto* sprint = rules.sprint(resourceId)) return sprint->userId;
  }
  return std::nullopt;
}

}  // namespace dravel
