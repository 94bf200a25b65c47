// The owner's answers to the queue's callbacks and hook, driven directly.
#include "app/data/queue/queue_owner_hooks.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace dravel {
namespace {

PendingOperation operation(const char* id, PendingKind kind, const char* resourceId, const char* patch,
                           const char* base = "{}") {
  PendingOperation op;
  op.id = QString::fromLatin1(id);
  op.kind = kind;
  op.resourceId = QString::fromLatin1(resourceId);
  op.patch = Json::parse(patch);
  op.base = Json::parse(base);
  return op;
}

TEST(SessionEpochTest, ACheckHoldsUntilTheEpochMovesOn) {
  auto epoch = std::make_unique<SessionEpoch>();
  const auto first = epoch->currentCheck();
  EXPECT_TRUE(first());
  epoch->advance();
  const auto second = epoch->currentCheck();
  EXPECT_FALSE(first());
  EXPECT_TRUE(second());
  epoch.reset();
  EXPECT_FALSE(second()) << "an owner that is gone holds no session";
}

TEST(BlockedByTempTest, APatchWaitsForTheCreationItNames) {
  const auto createGroup =
      operation("c1", PendingKind::action, "create-group", R"({"title":"G"})",
                R"({"path":"/api/groups","method":"POST","meta":{"kind":"group","tmpId":"tmp_g1"}})");
  const auto createTask = operation("c2", PendingKind::action, "create-task", R"({"title":"T"})",
                                    R"({"path":"/api/tasks","meta":{"tmpId":"tmp_t1","task":{}}})");
  // A lifecycle action is no creation, whatever its meta says.
  const auto lifecycle = operation("l1", PendingKind::action, "lifecycle:t9", R"({"action":"trash"})",
                                   R"({"meta":{"tmpId":"tmp_x"}})");
  const std::vector<PendingOperation> queue = {createGroup, createTask, lifecycle};
  struct Case {
    const char* name;
    PendingOperation op;
    bool blocked;
  };
  const std::vector<Case> cases = {
      {"patch naming the new group", operation("p1", PendingKind::task, "task-1", R"({"groupId":"tmp_g1"})"),
       true},
      {"patch of the new task", operation("p2", PendingKind::task, "tmp_t1", R"({"title":"B"})"), true},
      {"id inside a longer text",
       operation("p3", PendingKind::task, "task-1", R"({"description":"see tmp_g1!"})"), true},
      {"unrelated patch", operation("p4", PendingKind::task, "task-1", R"({"groupId":"g2"})"), false},
      {"a non-creation's temporary id",
       operation("p5", PendingKind::task, "task-1", R"({"groupId":"tmp_x"})"), false},
      {"the creation itself", createGroup, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dependsOnUnconfirmedCreation(queue, c.op), c.blocked);
  }
}

TEST(AcknowledgedDraftsTest, ClearsTagAndAssigneeDraftsOnlyWithTheirIds) {
  auto op = operation("p", PendingKind::task, "task-1", R"({"dueDate":"2024-05-01","tagIds":[]})");
  op.formDrafts = Json::parse(R"({"task-date":{},"task-recurrence":{},"task-tags":{},"task-assignees":{}})");
  EXPECT_EQ(formDraftsToClear(op),
            (QStringList{QStringLiteral("task-date"), QStringLiteral("task-recurrence"),
                         QStringLiteral("task-tags")}));
  op.formDrafts.reset();
  EXPECT_TRUE(formDraftsToClear(op).isEmpty());
}

TEST(DeniedAccessTest, WithdrawsWhatTheRefusedPatchNeeded) {
  const auto tags = operation("p", PendingKind::task, "task-1", R"({"tagIds":[],"assigneeUserIds":[]})");
  const auto people = operation("p", PendingKind::task, "task-1", R"({"assigneeUserIds":["u"]})");
  const auto title = operation("p", PendingKind::task, "task-1", R"({"title":"B"})");
  const auto document = operation("p", PendingKind::document, "doc-1", R"({"tagIds":[]})");

  const auto forTags = deniedAccess(tags, 403);
  ASSERT_TRUE(forTags);
  EXPECT_TRUE(forTags->tagEdit);
  EXPECT_FALSE(forTags->assign);
  EXPECT_FALSE(forTags->dropTask);
  const auto forPeople = deniedAccess(people, 404);
  ASSERT_TRUE(forPeople);
  EXPECT_FALSE(forPeople->tagEdit);
  EXPECT_TRUE(forPeople->assign);
  EXPECT_TRUE(forPeople->dropTask);
  EXPECT_FALSE(deniedAccess(title, 404));
  EXPECT_FALSE(deniedAccess(document, 403));
}

}  // namespace
}  // namespace dravel
