// Work on a group's tasks through the real task writes: clearing a group,
// completing all its tasks and placing a task into another group, checked in
// what the controller shows and in what reaches the local workspace server.
#include <gtest/gtest.h>

#include "tests/state/controller/drain_fixture.h"

namespace dravel::test {
namespace {

class ControllerGroupTasksTest : public DrainFixture {
 public:
  // Moves seeded tasks into group `g` on the server before the sign-in loads them.
  void intoGroup(int g, std::initializer_list<int> tasks) {
    for (const int n : tasks)
      server.collection(QStringLiteral("tasks"))[taskId(n).toStdString()]["groupId"] =
          groupId(g).toStdString();
  }
  [[nodiscard]] TaskItem shownTask(const DravelController& controller, int n) const {
    const auto* task = taskOf(controller, taskId(n));
    EXPECT_TRUE(task) << n;
    return task ? *task : TaskItem{};
  }
  // The bodies of the task writes that reached the server for task `n`.
  [[nodiscard]] std::vector<Json> taskWrites(int n) const {
    std::vector<Json> bodies;
    for (const auto& request : server.requestsTo("PUT", QStringLiteral("/api/tasks/") + taskId(n)))
      bodies.push_back(request.json().value_or(Json()));
    return bodies;
  }
  void sent(DravelController& controller) {
    ASSERT_TRUE(waitUntil([&] { return controller.queue->operations().empty(); }));
  }
};

TEST_F(ControllerGroupTasksTest, ClearingAGroupTakesEachTaskOutAndItsSprintOnlyWhenItHasOne) {
  // Tasks 0 and 2 carry a sprint, task 1 none.
  intoGroup(0, {1, 2});
  auto controller = ready();
  ASSERT_TRUE(shownTask(*controller, 0).sprintId && !shownTask(*controller, 1).sprintId);

  controller->_groupBulkRunning = true;
  EXPECT_EQ(await(controller->clearGroup(shown(*controller, groupId(0)))), 0);
  controller->_groupBulkRunning = false;

  EXPECT_EQ(await(controller->clearGroup(shown(*controller, groupId(0)))), 3);
  EXPECT_FALSE(controller->_groupBulkRunning);
  EXPECT_TRUE(controller->tasksOfGroup(groupId(0)).empty());
  for (const int n : {0, 1, 2}) EXPECT_FALSE(shownTask(*controller, n).sprintId) << n;

  sent(*controller);
  for (const int n : {0, 1, 2}) {
    SCOPED_TRACE(n);
    const auto bodies = taskWrites(n);
    ASSERT_EQ(bodies.size(), 1U);
    EXPECT_TRUE(bodies[0].contains("groupId") && bodies[0]["groupId"].is_null());
    EXPECT_EQ(bodies[0].contains("sprintId"), n != 1);
    EXPECT_TRUE(serverTask(taskId(n))["groupId"].is_null());
    EXPECT_TRUE(serverTask(taskId(n))["sprintId"].is_null());
  }
  // Nothing left to clear.
  EXPECT_EQ(await(controller->clearGroup(shown(*controller, groupId(0)))), 0);
}

TEST_F(ControllerGroupTasksTest, CompletingAllSkipsCompletedTasksAndThoseThatMayNotBeCompleted) {
  // Task 0 pending, 1 in progress but barred from "completed", 2 completed, 4 in progress.
  intoGroup(0, {1, 2, 4});
  server.collection(QStringLiteral("tasks"))[taskId(1).toStdString()]["stateCapabilities"] =
      Json{{"enabled", true}, {"allowed", {"pending", "in_progress"}}};
  auto controller = ready();
  ASSERT_EQ(shownTask(*controller, 2).status, QStringLiteral("completed"));
  // An error already shown is put back once every task went through.
  controller->error = QStringLiteral("Aviso anterior");

  EXPECT_EQ(await(controller->completeAllInGroup(shown(*controller, groupId(0)))), 2);
  EXPECT_EQ(controller->error, QStringLiteral("Aviso anterior"));
  EXPECT_FALSE(controller->_groupBulkRunning);
  for (const int n : {0, 4}) EXPECT_EQ(shownTask(*controller, n).status, QStringLiteral("completed")) << n;
  EXPECT_EQ(shownTask(*controller, 1).status, QStringLiteral("in_progress"));

  sent(*controller);
  for (const int n : {0, 4}) {
    SCOPED_TRACE(n);
    ASSERT_EQ(taskWrites(n).size(), 1U);
    EXPECT_EQ(taskWrites(n)[0]["status"], "completed");
    EXPECT_EQ(serverTask(taskId(n))["status"], "completed");
    // The task stays in its group.
    EXPECT_EQ(serverTask(taskId(n))["groupId"], groupId(0).toStdString());
  }
  EXPECT_TRUE(taskWrites(1).empty());
  EXPECT_TRUE(taskWrites(2).empty());
}

TEST_F(ControllerGroupTasksTest, CompletingAllStopsAtTheFirstTaskWhoseWriteIsRefused) {
  intoGroup(0, {1});
  auto controller = ready();
  // An earlier write of task 0 was lost on its way: its status change is refused.
  controller->uncertainTaskWrites.insert(taskId(0));
  controller->error = QStringLiteral("Aviso anterior");
  EXPECT_EQ(await(controller->completeAllInGroup(shown(*controller, groupId(0)))), 0);
  EXPECT_EQ(controller->error,
            QStringLiteral("Actualiza la lista y revisa el estado antes de volver a intentarlo."));
  EXPECT_FALSE(controller->_groupBulkRunning);
  // The next task was not tried.
  EXPECT_NE(shownTask(*controller, 1).status, QStringLiteral("completed"));
  EXPECT_TRUE(controller->queue->operations().empty());
}

TEST_F(ControllerGroupTasksTest, PlacingATaskInAnotherGroupMovesItThenOrdersBothGroups) {
  // Group 0 holds task 0; group 1 holds tasks 1 and 3.
  intoGroup(1, {3});
  auto controller = ready();

  ASSERT_TRUE(await(controller->placeTask(shownTask(*controller, 1), groupId(0), 0)));
  EXPECT_EQ(shownTask(*controller, 1).groupId, groupId(0));
  QStringList target;
  for (const auto& task : controller->orderedTasksOf(groupId(0))) target << task.id;
  EXPECT_EQ(target, (QStringList{taskId(1), taskId(0)}));

  const auto toTarget = actionsOf(*controller, QStringLiteral("group-order:") + groupId(0));
  const auto fromSource = actionsOf(*controller, QStringLiteral("group-order:") + groupId(1));
  if (!toTarget.empty()) EXPECT_EQ(json::stringItems(toTarget.back().patch, "taskIds"), target);
  if (!fromSource.empty())
    EXPECT_EQ(json::stringItems(fromSource.back().patch, "taskIds"), QStringList{taskId(3)});

  sent(*controller);
  const auto bodies = taskWrites(1);
  ASSERT_EQ(bodies.size(), 1U);
  EXPECT_EQ(bodies[0]["groupId"], groupId(0).toStdString());
  EXPECT_EQ(serverTask(taskId(1))["groupId"], groupId(0).toStdString());
  const auto targetOrder = server.requestsTo("PUT", QStringLiteral("/api/groups/%1/reorder").arg(groupId(0)));
  const auto sourceOrder = server.requestsTo("PUT", QStringLiteral("/api/groups/%1/reorder").arg(groupId(1)));
  ASSERT_EQ(targetOrder.size(), 1);
  ASSERT_EQ(sourceOrder.size(), 1);
  EXPECT_EQ(json::stringItems(targetOrder[0].json().value_or(Json()), "taskIds"), target);
  EXPECT_EQ(json::stringItems(sourceOrder[0].json().value_or(Json()), "taskIds"), QStringList{taskId(3)});
  // Within its new group the task writes no group again.
  ASSERT_TRUE(await(controller->placeTask(shownTask(*controller, 1), groupId(0), 5)));
  sent(*controller);
  EXPECT_EQ(taskWrites(1).size(), 1U);
}

}  // namespace
}  // namespace dravel::test
