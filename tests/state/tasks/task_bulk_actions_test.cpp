#include "app/state/tasks/task_bulk_actions.h"

#include <gtest/gtest.h>

#include "tests/state/controller/drain_fixture.h"

namespace dravel::test {
namespace {

const TaskBulkVerbs kDone{QStringLiteral("completada"), QStringLiteral("completadas")};

TaskBulkResult counted(int changed, int unchanged, int skipped, QStringList failed = {}) {
  TaskBulkResult result;
  result.changed = changed;
  result.unchanged = unchanged;
  result.skipped = skipped;
  result.failedTitles = std::move(failed);
  return result;
}

TEST(TaskBulkMessage, JoinsThePartsThatApply) {
  struct Case {
    const char* name;
    TaskBulkResult result;
    int others;
    const char* expected;
  };
  const QStringList four{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
  const std::vector<Case> cases = {
      {"empty", counted(0, 0, 0), 0, "0 tareas completadas"},
      {"one changed", counted(1, 0, 0), 0, "1 tarea completada"},
      {"changed", counted(2, 0, 0), 0, "2 tareas completadas"},
      {"unchanged alone", counted(0, 2, 0), 0, "2 sin cambios"},
      {"skipped alone", counted(0, 0, 1), 0,
       "0 tareas completadas · 1 omitida (sin permiso o no disponible)"},
      {"skipped plural", counted(0, 0, 3), 0,
       "0 tareas completadas · 3 omitidas (sin permiso o no disponible)"},
      {"three failed", counted(0, 0, 0, four.mid(0, 3)), 0, "3 con error: A, B, C"},
      {"four failed", counted(0, 0, 0, four), 0, "4 con error: A, B, C…"},
      {"one other", counted(1, 0, 0), 1, "1 tarea completada · 1 elemento que no es tarea sin cambios"},
      {"two others", counted(0, 0, 0), 2, "0 tareas completadas · 2 elementos que no son tareas sin cambios"},
      {"all", counted(2, 1, 1, {QStringLiteral("X")}), 3,
       "2 tareas completadas · 1 sin cambios · 1 omitida (sin permiso o no disponible) · 1 con error: X · 3 "
       "elementos que no son tareas sin cambios"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(taskBulkMessage(kDone, c.result, c.others).toStdString(), c.expected) << c.name;
  EXPECT_EQ(taskBulkMessage({QStringLiteral("revertida"), QStringLiteral("revertidas")}, counted(1, 2, 0), 0,
                            QStringLiteral("cambiadas después, sin tocar")),
            QStringLiteral("1 tarea revertida · 2 cambiadas después, sin tocar"));
}

class TaskBulkActionsTest : public DrainFixture {
 protected:
  void SetUp() override {
    DrainFixture::SetUp();
    // Task 2 is completed under the owner's own "Hecho".
    server.collection(QStringLiteral("tasks"))[taskId(2).toStdString()]["customStatusId"] =
        (userId + QStringLiteral("-status-2")).toStdString();
    controller = ready();
    ASSERT_TRUE(controller);
  }

  [[nodiscard]] std::vector<TaskItem> tasksOf(std::initializer_list<int> numbers) const {
    std::vector<TaskItem> out;
    for (int n : numbers) {
      const TaskItem* task = taskOf(*controller, taskId(n));
      EXPECT_TRUE(task) << n;
      if (task) out.push_back(*task);
    }
    return out;
  }

  std::unique_ptr<DravelController> controller;
};

TEST_F(TaskBulkActionsTest, CompletingCountsATaskDoneUnderACustomStatusAsUnchanged) {
  TaskBulkActions actions(*controller);
  const TaskBulkResult result =
      await(actions.setStatus(tasksOf({1, 2, 3}), QStringLiteral("completed"), std::nullopt, true));
  EXPECT_EQ(result.changed, 2);
  EXPECT_EQ(result.unchanged, 1);
  EXPECT_EQ(result.skipped, 0);
  EXPECT_TRUE(result.failedTitles.isEmpty()) << result.failedTitles.join(u',').toStdString();
  ASSERT_TRUE(result.undo);
  ASSERT_TRUE(waitUntil([&] { return !controller->hasPendingWrites(); }));
  EXPECT_EQ(serverTask(taskId(1)).value("status", Json()), "completed");
  EXPECT_EQ(serverTask(taskId(3)).value("status", Json()), "completed");
  // The one done before keeps its custom status.
  EXPECT_EQ(serverTask(taskId(2)).value("customStatusId", Json()),
            (userId + QStringLiteral("-status-2")).toStdString());
}

TEST_F(TaskBulkActionsTest, AnUndoLeavesATaskChangedAgainSince) {
  TaskBulkActions actions(*controller);
  const TaskBulkResult result = await(actions.setUrgency(tasksOf({1, 3}), QStringLiteral("critical")));
  ASSERT_EQ(result.changed, 2);
  ASSERT_TRUE(waitUntil([&] { return !controller->hasPendingWrites(); }));
  // Task 3 is changed once more before the undo.
  TaskPatch patch;
  patch.fields["urgency"] = "low";
  ASSERT_TRUE(await(controller->updateTask(*taskOf(*controller, taskId(3)), patch)));
  const TaskBulkResult undone = await(result.undo());
  EXPECT_EQ(undone.changed, 1);
  EXPECT_EQ(undone.unchanged, 1);
  EXPECT_TRUE(undone.failedTitles.isEmpty());
  EXPECT_EQ(taskOf(*controller, taskId(1))->urgency, QStringLiteral("medium"));
  EXPECT_EQ(taskOf(*controller, taskId(3))->urgency, QStringLiteral("low"));
}

TEST_F(TaskBulkActionsTest, TrashingAndItsUndoRestoreEachTask) {
  TaskBulkActions actions(*controller);
  const TaskBulkResult result = await(actions.trash(tasksOf({1, 3})));
  EXPECT_EQ(result.changed, 2);
  EXPECT_FALSE(taskOf(*controller, taskId(1)));
  EXPECT_FALSE(taskOf(*controller, taskId(3)));
  ASSERT_TRUE(result.undo);
  const TaskBulkResult undone = await(result.undo());
  EXPECT_EQ(undone.changed, 2);
  EXPECT_TRUE(taskOf(*controller, taskId(1)));
  EXPECT_TRUE(taskOf(*controller, taskId(3)));
}

TEST_F(TaskBulkActionsTest, GoneAndTemporaryTasksAreSkippedAndARefusalFails) {
  TaskBulkActions actions(*controller);
  TaskItem gone = *taskOf(*controller, taskId(1));
  gone.id = QStringLiteral("no-such-task");
  TaskItem temporary = *taskOf(*controller, taskId(3));
  EXPECT_TRUE(actions.canEdit(temporary));
  temporary.id = QStringLiteral("tmp_0123456789abcdef0123456789abcdef");
  EXPECT_FALSE(actions.canEdit(temporary));
  EXPECT_FALSE(actions.canTrash(temporary));
  EXPECT_FALSE(actions.canPosition(temporary));
  const TaskBulkResult result = await(actions.setDueDate({gone}, QStringLiteral("2027-03-01")));
  EXPECT_EQ(result.skipped, 1);
  EXPECT_FALSE(result.undo);
  // The controller refuses the change while a guarded action runs: the title is kept.
  controller->guardedActionInFlight = true;
  const TaskBulkResult failed = await(actions.setStatus(tasksOf({3}), QStringLiteral("in_progress")));
  controller->guardedActionInFlight = false;
  EXPECT_EQ(failed.changed, 0);
  EXPECT_EQ(failed.failedTitles, QStringList{taskOf(*controller, taskId(3))->title});
  EXPECT_FALSE(failed.undo);
}

TEST_F(TaskBulkActionsTest, MovingPutsTheChosenTasksFirstInOneReorderPerGroup) {
  // Every sample task has a group of its own: gather three in one.
  const QString group = groupId(0);
  for (int n : {1, 3, 5}) {
    TaskItem task = *taskOf(*controller, taskId(n));
    ASSERT_TRUE(await(controller->placeTask(task, group, 9)));
  }
  ASSERT_TRUE(waitUntil([&] { return !controller->hasPendingWrites(); }));
  const std::vector<TaskItem> order = controller->orderedTasksOf(group);
  ASSERT_GE(order.size(), 3U);
  const TaskItem last = order.back();
  server.clearRequests();
  TaskBulkActions actions(*controller);
  const TaskBulkResult result = await(actions.moveInGroups({last}, true));
  EXPECT_EQ(result.changed, 1);
  EXPECT_EQ(controller->orderedTasksOf(group).front().id, last.id);
  ASSERT_TRUE(result.undo);
  const TaskBulkResult undone = await(result.undo());
  EXPECT_EQ(undone.changed, 1);
  EXPECT_EQ(controller->orderedTasksOf(group).back().id, last.id);
  // Already first: nothing is sent.
  const TaskBulkResult again = await(actions.moveInGroups({controller->orderedTasksOf(group).front()}, true));
  EXPECT_EQ(again.unchanged, 1);
  EXPECT_FALSE(again.undo);
}

}  // namespace
}  // namespace dravel::test
