// Access rules in their three modes: server capabilities, local roles from
// the received share grants, and the demo's ownership.
#include <gtest/gtest.h>

#include <functional>

#include "app/data/queue/durable_queue.h"
#include "app/data/store/memory_workspace_store.h"
#include "tests/state/controller/demo_controller.h"
#include "tests/state/controller/signed_in_controller.h"

namespace dravel {
namespace {

using test::Fault;
using test::HttpAnswer;

const QString kBob = QStringLiteral("bob");
const QString kStamp = QStringLiteral("2026-03-01T10:00:00.000Z");

TaskItem task(const char* id, const QString& owner, std::optional<QString> groupId,
              std::optional<QString> sprintId = std::nullopt, QStringList assignees = {}) {
  TaskItem item;
  item.id = QString::fromLatin1(id);
  item.userId = owner;
  item.groupId = std::move(groupId);
  item.sprintId = std::move(sprintId);
  item.assigneeUserIds = std::move(assignees);
  item.updatedAt = kStamp;
  item.tagIdsKnown = true;
  return item;
}

TaskGroup group(const char* id, const QString& owner, std::optional<std::int64_t> column = 0) {
  TaskGroup made;
  made.id = QString::fromLatin1(id);
  made.userId = owner;
  made.title = made.id;
  made.updatedAt = kStamp;
  made.columnIndex = column;
  return made;
}

Sprint sprint(const char* id, const char* groupId, const QString& owner) {
  Sprint made;
  made.id = QString::fromLatin1(id);
  made.groupId = QString::fromLatin1(groupId);
  made.name = made.id;
  made.userId = owner;
  made.updatedAt = kStamp;
  return made;
}

TaskDocument document(const char* id, const QString& owner, QStringList linked = {}) {
  TaskDocument made;
  made.id = QString::fromLatin1(id);
  made.userId = owner;
  made.title = made.id;
  made.linkedGroupIds = std::move(linked);
  made.linkedGroupIdsKnown = true;
  return made;
}

CanvasColumn column(std::int64_t index) {
  CanvasColumn made;
  made.id = QStringLiteral("c%1").arg(index);
  made.index = index;
  return made;
}

struct Case {
  const char* name;
  std::function<bool(const DravelController&)> check;
  bool expected;
};

void expectAll(const DravelController& controller, const std::vector<Case>& cases) {
  for (const auto& row : cases) EXPECT_EQ(row.check(controller), row.expected) << row.name;
}

// One workspace seen by Ana, most of it owned by Bob:
//   g-own (Ana), g-admin (Bob, group grant "admin"), g-own-only (Bob, an
//   own-tasks-only "admin" grant), g-via-sprint (Bob, seen through its sprint
//   s-shared, sprint grant "editor"), g-none (Bob, no grant).
class RulesTest : public test::SignedInControllerTest {
 protected:
  void SetUp() override {
    SignedInControllerTest::SetUp();
    controller = make(repository);
    me = userId;
    auto viaSprint = group("g-via-sprint", kBob, 1);
    viaSprint.sharedVia = QStringLiteral("sprint");
    controller->groups =
        RowList<TaskGroup>::of({group("g-own", me), group("g-admin", kBob), group("g-own-only", kBob),
                                viaSprint, group("g-none", kBob)});
    controller->sprints =
        RowList<Sprint>::of({sprint("s-own", "g-own", me), sprint("s-shared", "g-via-sprint", kBob),
                             sprint("s-own-only", "g-own-only", kBob), sprint("s-admin", "g-admin", kBob)});
    controller->tasks = RowList<TaskItem>::of({
        task("t-own", me, QStringLiteral("g-own")),
        task("t-admin", kBob, QStringLiteral("g-admin")),
        task("t-assigned", kBob, QStringLiteral("g-own-only"), std::nullopt, {me}),
        task("t-unassigned", kBob, QStringLiteral("g-own-only")),
        task("t-sprint", kBob, QStringLiteral("g-via-sprint"), QStringLiteral("s-shared")),
        task("t-none", kBob, QStringLiteral("g-none")),
    });
    controller->documents = RowList<TaskDocument>::of(
        {document("d-own", me), document("d-linked", kBob, {QStringLiteral("g-admin")}),
         document("d-direct", kBob)});
    controller->columns = RowList<CanvasColumn>::of({column(0), column(1)});
    queue = std::make_shared<DurableQueue>(
        repository, [] { return true; }, scope(), std::make_shared<MemoryWorkspaceStore>());
    test::await(queue->restore());
  }

  void share(const char* id, const char* type, const char* resource, const char* role, Json extra = {}) {
    Json row = {{"id", id},
                {"ownerId", kBob.toStdString()},
                {"granteeEmail", "ana@example.com"},
                {"resourceType", type},
                {"resourceId", resource},
                {"role", role},
                {"status", "active"}};
    if (extra.is_object())
      for (const auto& [key, value] : extra.items()) row[key] = value;
    server.collection(QStringLiteral("shares"))[id] = row;
  }

  // The grants the local roles read, as the server answers them.
  void seedGrants() {
    share("sh-admin", "group", "g-admin", "admin");
    share("sh-own-only", "group", "g-own-only", "admin", {{"viewOwnTasksOnly", true}});
    share("sh-sprint", "sprint", "s-shared", "editor");
    share("sh-doc", "document", "d-direct", "commenter");
    share("sh-pending", "group", "g-none", "admin", {{"status", "pending"}});
  }

  // Local roles: the capability load fails and the grants are read instead.
  void loadLocalRoles() {
    seedGrants();
    server.fail("POST", QStringLiteral("/api/client-capabilities"),
                Fault{HttpAnswer::error(500, QStringLiteral("fallo"))});
    test::await(controller->_loadCapabilities(1));
    ASSERT_FALSE(controller->_capabilitiesLoaded);
    ASSERT_FALSE(controller->_permissionGrants.empty());
  }

  void entry(const char* kind, const char* id, Json value) {
    value["id"] = id;
    value["canRead"] = true;
    server.collection(QStringLiteral("capabilities"))[kind][id] = std::move(value);
  }

  // Capabilities: every entity has full rights unless scripted here.
  void loadCapabilities() {
    seedGrants();
    entry("groups", "g-admin",
          {{"canEdit", true}, {"canDelete", false}, {"canCreateTask", false}, {"canAssign", false}});
    entry("tasks", "t-none", {{"canEdit", false}, {"lifecycleCapabilities", {{"canTrash", false}}}});
    entry("tasks", "t-admin",
          {{"canEdit", true}, {"canAssign", "yes"}, {"lifecycleCapabilities", {{"canTrash", true}}}});
    entry("documents", "d-linked", {{"canEdit", true}, {"canDelete", true}, {"canReadNotes", true}});
    entry("sprints", "s-admin", {{"canEdit", false}, {"canDelete", true}, {"canCreateTask", true}});
    test::await(controller->_loadCapabilities(1));
    ASSERT_TRUE(controller->_capabilitiesLoaded);
  }

  [[nodiscard]] TaskItem listed(const char* id) const {
    return *controller->tasks.find([&](const TaskItem& t) { return t.id == QLatin1String(id); });
  }

  std::unique_ptr<DravelController> controller;
  std::shared_ptr<DurableQueue> queue;
  QString me;
};

TEST_F(RulesTest, LocalRolesComeFromTheReceivedGrants) {
  loadLocalRoles();
  const auto role = [&](const char* type, const char* id) {
    return controller->localNotesRole(QString::fromLatin1(type), QString::fromLatin1(id)).toStdString();
  };
  const std::vector<std::tuple<const char*, const char*, const char*>> roles = {
      {"group", "g-own", "owner"},
      {"group", "g-admin", "admin"},
      {"task", "t-admin", "admin"},
      {"sprint", "s-admin", "admin"},
      // Own-tasks-only: "none" beside others' tasks, "editor" on one's own,
      // "viewer" on the group itself and its sprints.
      {"task", "t-unassigned", "none"},
      {"task", "t-assigned", "editor"},
      {"group", "g-own-only", "viewer"},
      {"sprint", "s-own-only", "viewer"},
      // Seen only through a sprint share.
      {"group", "g-via-sprint", "viewer"},
      {"sprint", "s-shared", "editor"},
      {"task", "t-sprint", "editor"},
      // A linked group's "admin" lets the document be read, nothing more.
      {"document", "d-linked", "viewer"},
      {"document", "d-direct", "commenter"},
      // A pending invitation grants nothing.
      {"group", "g-none", "none"},
      {"task", "t-none", "none"},
      {"task", "missing", "none"},
      {"note", "g-own", "none"},
  };
  for (const auto& [type, id, expected] : roles) EXPECT_EQ(role(type, id), expected) << type << " " << id;
}

TEST_F(RulesTest, OwnTasksOnlyWithEditOnlyLeavesOthersTasksReadable) {
  share("sh-edit-only", "group", "g-own-only", "editor", {{"editOwnTasksOnly", true}});
  share("sh-odd", "group", "g-none", "superuser");
  server.fail("POST", QStringLiteral("/api/client-capabilities"),
              Fault{HttpAnswer::error(500, QStringLiteral("x"))});
  test::await(controller->_loadCapabilities(1));
  EXPECT_EQ(controller->localNotesRole(QStringLiteral("task"), QStringLiteral("t-unassigned")), "viewer");
  EXPECT_EQ(controller->localNotesRole(QStringLiteral("task"), QStringLiteral("t-assigned")), "editor");
  EXPECT_EQ(controller->localNotesRole(QStringLiteral("group"), QStringLiteral("g-none")), "none")
      << "a role outside the ranking gives no access";
}

TEST_F(RulesTest, ChecksUnderLocalRoles) {
  loadLocalRoles();
  controller->queue = queue;
  const auto& c = *controller;
  expectAll(
      c,
      {
          {"create group", [](auto& c) { return c.canCreateGroup(); }, true},
          {"edit own group", [](auto& c) { return c.canEditGroup("g-own"); }, true},
          {"edit admin group", [](auto& c) { return c.canEditGroup("g-admin"); }, true},
          {"edit own-only group", [](auto& c) { return c.canEditGroup("g-own-only"); }, false},
          {"edit group seen through a sprint", [](auto& c) { return c.canEditGroup("g-via-sprint"); }, false},
          {"edit unknown group", [](auto& c) { return c.canEditGroup("missing"); }, false},
          {"delete own group", [](auto& c) { return c.canDeleteGroup("g-own"); }, true},
          {"delete admin group: owner only", [](auto& c) { return c.canDeleteGroup("g-admin"); }, false},
          {"edit shared sprint", [](auto& c) { return c.canEditSprint("s-shared"); }, true},
          {"delete shared sprint: owner only", [](auto& c) { return c.canDeleteSprint("s-shared"); }, false},
          {"edit own-only sprint", [](auto& c) { return c.canEditSprint("s-own-only"); }, false},
          {"edit direct commenter document", [](auto& c) { return c.canEditDocument("d-direct"); }, false},
          {"edit linked document", [](auto& c) { return c.canEditDocument("d-linked"); }, false},
          {"edit own document", [](auto& c) { return c.canEditDocument("d-own"); }, true},
          {"comment locally on direct document",
           [](auto& c) { return c.canCommentNotesLocally("document", "d-direct"); }, true},
          {"comment locally on linked document",
           [](auto& c) { return c.canCommentNotesLocally("document", "d-linked"); }, false},
          {"read notes needs capabilities", [](auto& c) { return c.canReadNotes("group", "g-own"); }, false},
          {"edit admin task", [&](auto& c) { return c.canEditTask(listed("t-admin")); }, true},
          {"edit assigned own-only task", [&](auto& c) { return c.canEditTask(listed("t-assigned")); }, true},
          {"edit unassigned own-only task", [&](auto& c) { return c.canEditTask(listed("t-unassigned")); },
           false},
          {"edit task through sprint", [&](auto& c) { return c.canEditTask(listed("t-sprint")); }, true},
          {"assign admin task", [&](auto& c) { return c.canAssignTask(listed("t-admin")); }, true},
          {"assign own-only task", [&](auto& c) { return c.canAssignTask(listed("t-assigned")); }, false},
          {"assign through sprint grant", [&](auto& c) { return c.canAssignTask(listed("t-sprint")); }, true},
          {"assign a copy with another owner",
           [&](auto& c) {
             auto copy = listed("t-admin");
             copy.userId = QStringLiteral("someone");
             return c.canAssignTask(copy);
           },
           false},
          {"tags of another's task", [&](auto& c) { return c.canEditTaskTags(listed("t-admin")); }, false},
          {"tags of own task", [&](auto& c) { return c.canEditTaskTags(listed("t-own")); }, true},
          {"write tags without a confirmed catalogue",
           [&](auto& c) { return c.canWriteTaskTags(listed("t-own")); }, false},
          {"trash own task", [&](auto& c) { return c.canTrashTask(listed("t-own")); }, true},
          {"trash other's task without lifecycle rights",
           [&](auto& c) { return c.canTrashTask(listed("t-admin")); }, false},
          {"create in own group", [](auto& c) { return c.canCreateTaskIn(QStringLiteral("g-own")); }, true},
          {"create in admin group", [](auto& c) { return c.canCreateTaskIn(QStringLiteral("g-admin")); },
           true},
          {"create in group through an editable sprint",
           [](auto& c) { return c.canCreateTaskIn(QStringLiteral("g-via-sprint")); }, true},
          {"create in group without grant",
           [](auto& c) { return c.canCreateTaskIn(QStringLiteral("g-none")); }, false},
          {"create in own-only group (createTasks absent)",
           [](auto& c) { return c.canCreateTaskIn(QStringLiteral("g-own-only")); }, true},
          {"create in own-only sprint without sprint scope",
           [](auto& c) {
             return c.canCreateTaskIn(QStringLiteral("g-own-only"), QStringLiteral("s-own-only"));
           },
           false},
          {"create in sprint of another group",
           [](auto& c) { return c.canCreateTaskIn(QStringLiteral("g-own"), QStringLiteral("s-shared")); },
           false},
          {"create outside any group", [](auto& c) { return c.canCreateTaskIn(std::nullopt); }, true},
          {"sprint without a group",
           [](auto& c) { return c.canCreateTaskIn(std::nullopt, QStringLiteral("s-own")); }, false},
          {"assign on create in admin group",
           [](auto& c) { return c.canAssignOnCreate(QStringLiteral("g-admin"), std::nullopt); }, true},
          {"assign on create in own-only group",
           [](auto& c) { return c.canAssignOnCreate(QStringLiteral("g-own-only"), std::nullopt); }, false},
          {"assign on create in unknown group",
           [](auto& c) { return c.canAssignOnCreate(QStringLiteral("missing"), std::nullopt); }, false},
          {"manage access of own document", [](auto& c) { return c.canManageDocumentAccess("d-own"); }, true},
          {"manage access of commenter document",
           [](auto& c) { return c.canManageDocumentAccess("d-direct"); }, false},
          {"group state by local role", [](auto& c) { return c.canChangeEntityState("group", "g-admin"); },
           true},
          {"sprint state by local role",
           [](auto& c) { return c.canChangeEntityState("sprint", "s-own-only"); }, false},
          {"state of another kind", [](auto& c) { return c.canChangeEntityState("task", "t-own"); }, false},
          {"workflow through any API client", [](auto& c) { return c.canMutateWorkflow(); }, true},
      });
}

TEST_F(RulesTest, OwnTasksOnlyScopeDecidesCreatesInSprints) {
  share("sh-a", "group", "g-own-only", "editor", {{"viewOwnTasksOnly", true}, {"createTasks", false}});
  server.fail("POST", QStringLiteral("/api/client-capabilities"),
              Fault{HttpAnswer::error(500, QStringLiteral("x"))});
  test::await(controller->_loadCapabilities(1));
  EXPECT_FALSE(controller->canCreateTaskIn(QStringLiteral("g-own-only"))) << "createTasks false";

  share("sh-b", "group", "g-own-only", "editor",
        {{"editOwnTasksOnly", true}, {"sprintScope", {{"mode", "selected"}, {"sprintIds", {"s-other"}}}}});
  share("sh-c", "group", "g-own-only", "admin",
        {{"viewOwnTasksOnly", true}, {"sprintScope", {{"mode", "all"}}}});
  test::await(controller->_loadCapabilities(1));
  EXPECT_TRUE(controller->canCreateTaskIn(QStringLiteral("g-own-only")));
  EXPECT_TRUE(controller->canCreateTaskIn(QStringLiteral("g-own-only"), QStringLiteral("s-own-only")))
      << "one grant in mode \"all\" opens every sprint of the group";
  const auto scope = controller->_ownOnlyScope(QStringLiteral("g-own-only"), kBob);
  EXPECT_EQ(scope.mode, "all");
  EXPECT_TRUE(scope.createTasks);
}

TEST_F(RulesTest, ChecksWithCapabilities) {
  loadCapabilities();
  controller->queue = queue;
  const auto& c = *controller;
  expectAll(
      c,
      {
          {"edit group by entry", [](auto& c) { return c.canEditGroup("g-admin"); }, true},
          {"delete group refused by entry", [](auto& c) { return c.canDeleteGroup("g-admin"); }, false},
          {"group without entry", [](auto& c) { return c.canEditGroup("missing"); }, false},
          {"delete own group by entry", [](auto& c) { return c.canDeleteGroup("g-own"); }, true},
          {"create task refused by group entry",
           [](auto& c) { return c.canCreateTaskIn(QStringLiteral("g-admin")); }, false},
          {"create task by sprint entry",
           [](auto& c) { return c.canCreateTaskIn(QStringLiteral("g-admin"), QStringLiteral("s-admin")); },
           true},
          {"assign on create: the group entry's boolean decides",
           [](auto& c) { return c.canAssignOnCreate(QStringLiteral("g-admin"), QStringLiteral("s-admin")); },
           false},
          {"edit sprint refused by entry", [](auto& c) { return c.canEditSprint("s-admin"); }, false},
          {"delete sprint by entry", [](auto& c) { return c.canDeleteSprint("s-admin"); }, true},
          {"edit task refused by entry although grant says admin",
           [&](auto& c) { return c.canEditTask(listed("t-none")); }, false},
          {"a task without an entry is not editable",
           [](auto& c) { return c.canEditTask(task("t-ghost", kBob, std::nullopt)); }, false},
          {"assign is not exactly true", [&](auto& c) { return c.canAssignTask(listed("t-admin")); }, false},
          {"trash by the entry's lifecycle", [&](auto& c) { return c.canTrashTask(listed("t-admin")); },
           true},
          {"trash refused by the entry over the task's own",
           [&](auto& c) {
             auto copy = listed("t-none");
             copy.lifecycleCapabilities = Json{{"canTrash", true}};
             return c.canTrashTask(copy);
           },
           false},
          {"trash a temporary id",
           [&](auto& c) {
             auto copy = listed("t-admin");
             copy.id = QStringLiteral("tmp_1");
             return c.canTrashTask(copy);
           },
           false},
          {"trash without updatedAt",
           [&](auto& c) {
             auto copy = listed("t-admin");
             copy.updatedAt.reset();
             return c.canTrashTask(copy);
           },
           false},
          {"edit linked document by entry", [](auto& c) { return c.canEditDocument("d-linked"); }, true},
          {"document access never reads the map",
           [](auto& c) { return c.canManageDocumentAccess("d-linked"); }, false},
          {"read notes by entry", [](auto& c) { return c.canReadNotes("document", "d-linked"); }, true},
          {"comment refused: no canComment",
           [](auto& c) { return c.canCommentNotes("document", "d-linked"); }, false},
          {"comment on full rights", [](auto& c) { return c.canCommentNotes("group", "g-own"); }, true},
          {"notes of another type", [](auto& c) { return c.canReadNotes("note", "g-own"); }, false},
          {"no local comments with capabilities",
           [](auto& c) { return c.canCommentNotesLocally("group", "g-own"); }, false},
          {"group state by entry and instant",
           [](auto& c) { return c.canChangeEntityState("group", "g-own"); }, true},
          {"sprint state refused by missing canChangeState",
           [](auto& c) { return c.canChangeEntityState("sprint", "s-admin"); }, false},
      });
}

TEST_F(RulesTest, EntityStateNeedsAnInstantEndingInZ) {
  loadCapabilities();
  const std::vector<std::pair<std::optional<QString>, bool>> stamps = {
      {QStringLiteral("2026-03-01T10:00:00.000Z"), true},
      {QStringLiteral("2026-03-01T10:00:00Z"), true},
      {QStringLiteral("2026-03-01T10:00:00.000+00:00"), false},
      {QStringLiteral("2026-03-01T10:00:00.000"), false},
      {QStringLiteral("ayerZ"), false},
      {std::nullopt, false},
  };
  for (const auto& [stamp, expected] : stamps) {
    auto own = group("g-own", me);
    own.updatedAt = stamp;
    controller->groups = RowList<TaskGroup>::of({own});
    EXPECT_EQ(controller->canChangeEntityState("group", "g-own"), expected)
        << stamp.value_or("none").toStdString();
  }
  controller->_entityStateMutationSupported = false;
  EXPECT_FALSE(controller->canChangeEntityState("group", "g-own"));
}

TEST_F(RulesTest, PendingCreatesFollowTheirTemporaryEntryEvenWithoutCapabilities) {
  loadLocalRoles();
  auto pending = task("tmp_new", me, QStringLiteral("g-own"));
  EXPECT_FALSE(controller->canEditTask(pending)) << "no temporary entry yet";
  controller->_taskCapabilities.insert(QStringLiteral("tmp_new"), DravelController::_tmpCapability());
  EXPECT_TRUE(controller->canEditTask(pending));
  controller->reboundIds[QStringLiteral("tmp_new")] = QStringLiteral("t-new");
  controller->_taskCapabilities.clear();
  EXPECT_TRUE(controller->canEditTask(pending)) << "confirmed: the local role decides again";
}

TEST_F(RulesTest, AccessChangedTurnsOffAllButFourChecks) {
  loadCapabilities();
  controller->queue = queue;
  auto trashed = listed("t-own");
  trashed.status = QStringLiteral("trash");
  const std::vector<Case> cases = {
      {"create group", [](auto& c) { return c.canCreateGroup(); }, true},
      {"create document", [](auto& c) { return c.canCreateDocument(); }, true},
      {"metadata", [](auto& c) { return c.canMutateEntityMetadata(); }, true},
      {"columns", [](auto& c) { return c.canManageColumns(); }, true},
      {"workflow", [](auto& c) { return c.canMutateWorkflow(); }, true},
      {"edit task", [&](auto& c) { return c.canEditTask(listed("t-own")); }, true},
      {"assign task", [&](auto& c) { return c.canAssignTask(listed("t-own")); }, true},
      {"trash task", [&](auto& c) { return c.canTrashTask(listed("t-own")); }, true},
      {"edit group", [](auto& c) { return c.canEditGroup("g-own"); }, true},
      {"delete group", [](auto& c) { return c.canDeleteGroup("g-own"); }, true},
      {"move group", [&](auto& c) { return c.canMoveGroup(group("g-own", me)); }, true},
      {"edit sprint", [](auto& c) { return c.canEditSprint("s-own"); }, true},
      {"edit document", [](auto& c) { return c.canEditDocument("d-own"); }, true},
      {"entity state", [](auto& c) { return c.canChangeEntityState("group", "g-own"); }, true},
      {"create task", [](auto& c) { return c.canCreateTaskIn(QStringLiteral("g-own")); }, true},
      {"place task", [&](auto& c) { return c.canPlaceTask(listed("t-own"), QStringLiteral("g-own")); }, true},
      {"read notes", [](auto& c) { return c.canReadNotes("group", "g-own"); }, true},
      {"comment notes", [](auto& c) { return c.canCommentNotes("group", "g-own"); }, true},
      {"sprint access", [](auto& c) { return c._canEditSprintAccess("s-own"); }, true},
      {"place in sprint",
       [&](auto& c) { return c.canPlaceTaskInSprint(listed("t-own"), QStringLiteral("s-own")); }, true},
      {"delete sprint", [](auto& c) { return c.canDeleteSprint("s-own"); }, true},
      {"delete document", [](auto& c) { return c.canDeleteDocument("d-own"); }, true},
      {"document title", [](auto& c) { return c.canEditDocumentTitle("d-own"); }, true},
      {"group menu", [&](auto& c) { return c.canEditGroupMenu(group("g-own", me)); }, true},
      {"task tags", [&](auto& c) { return c.canEditTaskTags(listed("t-own")); }, true},
      {"write task tags", [&](auto& c) { return c.canWriteTaskTags(listed("t-own")); }, true},
      {"assign on create", [](auto& c) { return c.canAssignOnCreate(QStringLiteral("g-own"), std::nullopt); },
       true},
  };
  const std::vector<Case> unaffected = {
      {"tags", [](auto& c) { return c.canManageTags(); }, true},
      {"restore trashed", [&](auto& c) { return c.canRestoreTrashed(trashed); }, true},
      {"delete trashed", [&](auto& c) { return c.canDeleteTrashed(trashed); }, true},
      {"document access", [](auto& c) { return c.canManageDocumentAccess("d-own"); }, true},
  };
  controller->_confirmedTagCatalogs.insert(QStringLiteral("t-own"));
  expectAll(*controller, cases);
  expectAll(*controller, unaffected);
  controller->_accessChanged = true;
  for (const auto& row : cases) EXPECT_FALSE(row.check(*controller)) << row.name;
  expectAll(*controller, unaffected);
}

TEST_F(RulesTest, PlacingTasksOnTheCanvas) {
  loadCapabilities();
  controller->queue = queue;
  auto archived = group("g-archived", me);
  archived.archived = true;
  auto tmpGroup = group("tmp_g", me);
  auto groups = controller->groups.values();
  groups.push_back(archived);
  groups.push_back(tmpGroup);
  controller->groups = RowList<TaskGroup>::of(groups);
  auto tmpTask = task("tmp_t", me, QStringLiteral("g-own"));
  expectAll(
      *controller,
      {
          {"within the group",
           [&](auto& c) { return c.canPlaceTask(listed("t-own"), QStringLiteral("g-own")); }, true},
          {"a temporary task within its group",
           [&](auto& c) { return c.canPlaceTask(tmpTask, QStringLiteral("g-own")); }, true},
          {"a temporary task across groups",
           [&](auto& c) { return c.canPlaceTask(tmpTask, QStringLiteral("g-admin")); }, false},
          {"into a temporary group",
           [&](auto& c) { return c.canPlaceTask(listed("t-own"), QStringLiteral("tmp_g")); }, false},
          {"into an archived group",
           [&](auto& c) { return c.canPlaceTask(listed("t-own"), QStringLiteral("g-archived")); }, false},
          {"into a missing group",
           [&](auto& c) { return c.canPlaceTask(listed("t-own"), QStringLiteral("missing")); }, false},
          {"into another owner's group",
           [&](auto& c) { return c.canPlaceTask(listed("t-own"), QStringLiteral("g-admin")); }, false},
          {"between two of the owner's groups",
           [&](auto& c) { return c.canPlaceTask(listed("t-admin"), QStringLiteral("g-none")); }, true},
      });
  controller->pendingTaskWrites.insert(QStringLiteral("t-own"));
  EXPECT_FALSE(controller->canPlaceTask(listed("t-own"), QStringLiteral("g-own"))) << "a write in flight";
  controller->pendingTaskWrites.clear();
  controller->guardedActionInFlight = true;
  EXPECT_FALSE(controller->canPlaceTask(listed("t-own"), QStringLiteral("g-own"))) << "a guarded action";
  controller->guardedActionInFlight = false;
  // A former temporary id is read through its server id.
  controller->reboundIds[QStringLiteral("tmp_t")] = QStringLiteral("t-own");
  EXPECT_TRUE(controller->canPlaceTask(tmpTask, QStringLiteral("g-own")));
  EXPECT_EQ(controller->_liveTask(tmpTask).id, "t-own");
}

TEST_F(RulesTest, ColumnsAndTheirDeletion) {
  loadCapabilities();
  EXPECT_FALSE(controller->canManageColumns()) << "an API client without a queue";
  controller->queue = queue;
  EXPECT_TRUE(controller->canDeleteColumn(1)) << "another column exists";
  EXPECT_FALSE(controller->canDeleteColumn(7)) << "no such column";
  controller->columns = RowList<CanvasColumn>::of({column(0)});
  EXPECT_FALSE(controller->canDeleteColumn(0)) << "groups stand in the only column";
  auto unplaced = group("g-own", me, std::nullopt);
  controller->groups = RowList<TaskGroup>::of({unplaced});
  EXPECT_FALSE(controller->canDeleteColumn(0)) << "no column index counts as column 0";
  controller->groups = RowList<TaskGroup>::of({group("g-own", me, 3)});
  EXPECT_TRUE(controller->canDeleteColumn(0));
  controller->columnsError = QStringLiteral("No se pudieron cargar las columnas.");
  EXPECT_FALSE(controller->canManageColumns());
}

TEST_F(RulesTest, StateGuardsComeFirst) {
  loadCapabilities();
  controller->queue = queue;
  controller->offline = true;
  EXPECT_TRUE(controller->canCreateGroup()) << "optimistic structure works offline";
  EXPECT_FALSE(controller->canEditSprint("s-own"));
  EXPECT_FALSE(controller->canDeleteGroup("g-own"));
  EXPECT_FALSE(controller->canMutateWorkflow());
  EXPECT_FALSE(controller->canManageTags());
  EXPECT_TRUE(controller->canEditGroup("g-own")) << "editing a group reads no state guard";
  controller->queue.reset();
  EXPECT_FALSE(controller->canCreateGroup()) << "without a queue creates need the server";
  controller->offline = false;
  controller->refreshing = true;
  EXPECT_FALSE(controller->canMutateEntityMetadata());
  controller->refreshing = false;
  controller->_entityMutationSupported = false;
  EXPECT_FALSE(controller->canMutateEntityMetadata()) << "no compare-and-set with capabilities loaded";
  EXPECT_FALSE(controller->_structureCas());
  controller->_revokedGroupIds.insert(QStringLiteral("g-own"));
  EXPECT_FALSE(controller->canEditGroup("g-own")) << "revocation overrides the entry";
  controller->user.reset();
  EXPECT_FALSE(controller->canCreateTaskIn(std::nullopt));
  EXPECT_FALSE(controller->canRestoreTrashed(listed("t-own")));
}

TEST_F(RulesTest, TrashCapabilitiesDecideForOthersItems) {
  loadCapabilities();
  auto item = listed("t-admin");
  item.status = QStringLiteral("trash");
  EXPECT_FALSE(controller->canRestoreTrashed(item));
  controller->_trashCapabilities.insert(item.id, Json{{"canRestore", true}, {"canPermanentlyDelete", false}});
  EXPECT_TRUE(controller->canRestoreTrashed(item));
  EXPECT_FALSE(controller->canDeleteTrashed(item));
  EXPECT_TRUE(controller->canDeleteTrashed(listed("t-own"))) << "the owner";
  controller->queue = queue;
  EXPECT_FALSE(controller->canTrashTask(item)) << "already in the trash";
}

TEST_F(RulesTest, SprintChoicesBoundPlacementInSprints) {
  loadLocalRoles();
  EXPECT_TRUE(controller->canPlaceTaskInSprint(listed("t-own"), QStringLiteral("s-own"))) << "unrestricted";
  EXPECT_FALSE(controller->canPlaceTaskInSprint(listed("t-own"), QStringLiteral("s-own-only")));
  EXPECT_FALSE(controller->canPlaceTaskInSprint(listed("t-assigned"), QStringLiteral("s-own-only")))
      << "an own-tasks-only grant without a sprint scope offers no sprint";
}

// The demo's repository: ownership and the calendar flag decide.
class DemoRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = test::demoController(clock, QStringLiteral("demo"));
    const QString me = QStringLiteral("demo");
    controller->groups = RowList<TaskGroup>::of({group("g-own", me), group("g-other", kBob)});
    controller->sprints =
        RowList<Sprint>::of({sprint("s-own", "g-own", kBob), sprint("s-other", "g-other", kBob)});
    controller->documents = RowList<TaskDocument>::of({document("d-own", me), document("d-other", kBob)});
    controller->tasks = RowList<TaskItem>::of(
        {task("t-cal", me, QStringLiteral("g-own")), task("t-plain", me, QStringLiteral("g-own"))});
    CalendarItem item;
    item.id = QStringLiteral("t-cal");
    item.canEdit = true;
    controller->calendarItems = RowList<CalendarItem>::of({item});
    controller->columns = RowList<CanvasColumn>::of({column(0)});
  }
  ManualClock clock;
  std::unique_ptr<DravelController> controller;
};

TEST_F(DemoRulesTest, OwnershipDecides) {
  ASSERT_TRUE(controller->_demoMode());
  const auto listed = [&](const char* id) {
    return *controller->tasks.find([&](const TaskItem& t) { return t.id == QLatin1String(id); });
  };
  expectAll(
      *controller,
      {
          {"edit task with a calendar item", [&](auto& c) { return c.canEditTask(listed("t-cal")); }, true},
          {"edit task without one", [&](auto& c) { return c.canEditTask(listed("t-plain")); }, false},
          {"assign follows the edit rule", [&](auto& c) { return c.canAssignTask(listed("t-cal")); }, true},
          {"trash in the demo", [&](auto& c) { return c.canTrashTask(listed("t-plain")); }, true},
          {"edit own group", [](auto& c) { return c.canEditGroup("g-own"); }, true},
          {"edit another's group", [](auto& c) { return c.canEditGroup("g-other"); }, false},
          {"delete own group", [](auto& c) { return c.canDeleteGroup("g-own"); }, true},
          {"sprint of an editable group", [](auto& c) { return c.canEditSprint("s-own"); }, true},
          {"sprint of another's group", [](auto& c) { return c.canEditSprint("s-other"); }, false},
          {"delete sprint as its access", [](auto& c) { return c.canDeleteSprint("s-own"); }, true},
          {"edit own document", [](auto& c) { return c.canEditDocument("d-own"); }, true},
          {"edit another's document", [](auto& c) { return c.canEditDocument("d-other"); }, false},
          {"create in own group",
           [](auto& c) { return c.canCreateTaskIn(QStringLiteral("g-own"), QStringLiteral("s-own")); }, true},
          {"create in another's group", [](auto& c) { return c.canCreateTaskIn(QStringLiteral("g-other")); },
           false},
          {"assign on create",
           [](auto& c) { return c.canAssignOnCreate(QStringLiteral("g-own"), std::nullopt); }, true},
          {"columns without a queue", [](auto& c) { return c.canManageColumns(); }, true},
          {"only column with a group in it", [](auto& c) { return c.canDeleteColumn(0); }, false},
          {"group state by ownership", [](auto& c) { return c.canChangeEntityState("group", "g-own"); },
           true},
          {"sprint state by ownership", [](auto& c) { return c.canChangeEntityState("sprint", "s-own"); },
           false},
          {"workflow", [](auto& c) { return c.canMutateWorkflow(); }, true},
          {"tags", [](auto& c) { return c.canManageTags(); }, true},
          {"no local comments in the demo",
           [](auto& c) { return c.canCommentNotesLocally("group", "g-own"); }, false},
          {"compare-and-set", [](auto& c) { return c._structureCas(); }, true},
      });
}

}  // namespace
}  // namespace dravel
