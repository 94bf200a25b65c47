#include "app/editor/mentions/editor_projection.h"

#include <gtest/gtest.h>

#include "app/data/demo/fixture_dravel_repository.h"

namespace dravel {
namespace {

TaskItem task(const char* id, const char* status, std::optional<QString> updatedAt) {
  TaskItem t;
  t.id = QString::fromLatin1(id);
  t.userId = QStringLiteral("u1");
  t.title = QStringLiteral("Tarea ") + t.id;
  t.status = QString::fromLatin1(status);
  t.updatedAt = std::move(updatedAt);
  return t;
}

WorkflowItem entry(const char* type, const char* id) {
  WorkflowItem w;
  w.workflowType = QString::fromLatin1(type);
  w.id = QString::fromLatin1(id);
  return w;
}

class EditorProjectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TaskItem first = task("t1", "pending", QStringLiteral("2024-05-01T10:20:30.999Z"));
    first.groupId = QStringLiteral("g1");
    first.assigneeUserIds = {QStringLiteral("u1"), QStringLiteral("u2")};
    first.isBlocked = true;
    controller.tasks = RowList<TaskItem>::of(
        {first, task("t2", "trash", std::nullopt), task("t3", "completed", QStringLiteral("2024-13-01"))});
    TaskDocument withCreated;
    withCreated.id = QStringLiteral("d1");
    withCreated.title = QStringLiteral("Notas");
    withCreated.createdAt = QStringLiteral("1970-01-01T00:00:01Z");
    TaskDocument withUpdated = withCreated;
    withUpdated.id = QStringLiteral("d2");
    withUpdated.updatedAt = QStringLiteral("1970-01-01T00:00:02Z");
    controller.documents = RowList<TaskDocument>::of({withCreated, withUpdated});
    TaskGroup group;
    group.id = QStringLiteral("g1");
    group.title = QStringLiteral("Proyecto");
    controller.groups = RowList<TaskGroup>::of({group});
    Sprint sprint;
    sprint.id = QStringLiteral("s1");
    sprint.name = QStringLiteral("Sprint 1");
    sprint.groupId = QStringLiteral("g1");
    controller.sprints = RowList<Sprint>::of({sprint});
    CustomStatus status;
    status.id = QStringLiteral("c1");
    status.userId = QStringLiteral("u1");
    status.name = QStringLiteral("Revisión");
    status.category = QStringLiteral("in_progress");
    controller.statuses = RowList<CustomStatus>::of({status});
    controller.workflowItems = RowList<WorkflowItem>::of({entry("task", "t1"), entry("document", "d1")});
  }

  DravelController controller{std::make_shared<FixtureDravelRepository>()};
};

TEST_F(EditorProjectionTest, ListsEveryKindInOrderWithoutTrashedTasks) {
  const Json p = buildEditorProjection(controller);
  ASSERT_EQ(p["tasks"].size(), 2u);
  EXPECT_EQ(p["tasks"][0], (Json{{"id", "t1"},
                                 {"userId", "u1"},
                                 {"title", "Tarea t1"},
                                 {"status", "pending"},
                                 {"customStatusId", nullptr},
                                 {"groupId", "g1"},
                                 {"dueDate", nullptr},
                                 {"assigneeUserIds", {"u1", "u2"}},
                                 {"isBlocked", true},
                                 {"editedAt", 1714558830999}}));
  EXPECT_EQ(p["tasks"][1]["id"], "t3");
  // Not a valid instant (month 13): 0.
  EXPECT_EQ(p["tasks"][1]["editedAt"], 0);
  // A document without updatedAt falls back to createdAt.
  EXPECT_EQ(p["documents"], (Json{{{"id", "d1"}, {"title", "Notas"}, {"editedAt", 1000}},
                                  {{"id", "d2"}, {"title", "Notas"}, {"editedAt", 2000}}}));
  EXPECT_EQ(p["taskGroups"],
            (Json{{{"id", "g1"}, {"title", "Proyecto"}, {"archived", nullptr}, {"editedAt", 0}}}));
  EXPECT_EQ(p["sprints"], (Json{{{"id", "s1"}, {"name", "Sprint 1"}, {"groupId", "g1"}}}));
  EXPECT_EQ(p["customStatuses"][0]["color"], nullptr);
  EXPECT_EQ(p["customStatuses"][0]["category"], "in_progress");
  EXPECT_EQ(p["workflowItems"],
            (Json{{{"type", "task"}, {"itemId", "t1"}}, {{"type", "document"}, {"itemId", "d1"}}}));
  EXPECT_EQ(p["workflowTaskIds"], (Json{"t1"}));
}

TEST_F(EditorProjectionTest, TheSameValueWhileNothingChangedAndANewOneAfterAChange) {
  const auto first = editorProjection(controller);
  EXPECT_EQ(editorProjection(controller), first);

  // One task changed: the controller puts a new list in place.
  auto rows = controller.tasks.rows();
  TaskItem renamed = *rows[0];
  renamed.title = QStringLiteral("Otra");
  rows[0] = std::make_shared<const TaskItem>(renamed);
  controller.tasks = RowList<TaskItem>(rows);
  const auto second = editorProjection(controller);
  EXPECT_NE(second, first);
  EXPECT_EQ((*second)["tasks"][0]["title"], "Otra");
  EXPECT_EQ((*first)["tasks"][0]["title"], "Tarea t1");
  EXPECT_EQ(editorProjection(controller), second);

  // Another list replaced counts too.
  controller.sprints = RowList<Sprint>();
  EXPECT_NE(editorProjection(controller), second);
}

}  // namespace
}  // namespace dravel
