// The workflow view's changes against the local workspace server and the
// real encrypted store: what the server's list and the task hold after a
// move, a removal, a completion taken back with "Deshacer", and a clear.
#include "app/presentation/features/workflow/workflow_operations.h"
#include "app/presentation/features/workflow/workflow_view.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/presentation/workspace/workspace_server_fixture.h"

namespace dravel::test {
namespace {

class WorkflowOperationsServerTest : public WorkspaceServerFixture {
 protected:
  void SetUp() override {
    WorkspaceServerFixture::SetUp();
    screen->session().fields().view = 1;
    screen->sync();
    QCoreApplication::processEvents();
    ASSERT_NE(screen->workflowView(), nullptr);
  }
  [[nodiscard]] WorkflowOperations& ops() const { return screen->workflowView()->operations(); }
  // Seeded: task-0 to task-4 in that order.
  [[nodiscard]] WorkflowRef ref(int n) const { return {QStringLiteral("task"), taskId(n)}; }
  // "n" for task-n on the server's list, in its order.
  [[nodiscard]] QStringList onServer() {
    QStringList names;
    for (const auto& [id, row] : server.collection(QStringLiteral("workflow")).items())
      if (json::stringIfString(row, "userId") == userId &&
          json::stringIfString(row, "type") == QStringLiteral("task"))
        names << json::stringIfString(row, "itemId")->mid(taskId(0).size() - 1);
    return names;
  }
  [[nodiscard]] QString serverStatus(int n) {
    return json::stringIfString(server.collection(QStringLiteral("tasks"))[taskId(n).toStdString()], "status")
        .value_or(QString());
  }
  [[nodiscard]] const TaskItem& localTask(int n) const { return *controller->tasks.byId(taskId(n)); }
};

TEST_F(WorkflowOperationsServerTest, AMoveAndARemovalReachTheServersList) {
  ASSERT_EQ(onServer(), QStringList({"0", "1", "2", "3", "4"}));
  await(ops().moveWorkflow(ref(4), ref(0), false));
  EXPECT_EQ(onServer(), QStringList({"4", "0", "1", "2", "3"}));
  await(ops().removeWorkflow({ref(2)}));
  EXPECT_EQ(onServer(), QStringList({"4", "0", "1", "3"}));
  EXPECT_TRUE(server.collection(QStringLiteral("tasks")).contains(taskId(2).toStdString()))
      << "the task itself stays";
  EXPECT_EQ(DvToast::current(screen.get()), nullptr);
}

TEST_F(WorkflowOperationsServerTest, ACompletionTakenBackWithDeshacer) {
  const QString before = serverStatus(1);
  ASSERT_NE(before, QStringLiteral("completed"));
  await(ops().setTaskStatus(localTask(1), QStringLiteral("completed"), std::nullopt));
  EXPECT_EQ(onServer(), QStringList({"0", "2", "3", "4"}));
  ASSERT_TRUE(waitUntil([&] { return serverStatus(1) == QStringLiteral("completed"); }));
  DvToastCard* toast = DvToast::current(screen.get());
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->message(), QStringLiteral("Completada y quitada del flujo"));

  toast->triggerAction();
  ASSERT_TRUE(waitUntil([&] { return onServer().size() == 5; }));
  EXPECT_EQ(onServer(), QStringList({"0", "1", "2", "3", "4"})) << "back at its former index";
  ASSERT_TRUE(waitUntil([&] { return serverStatus(1) == before; }));
  EXPECT_EQ(localTask(1).status, before);
}

TEST_F(WorkflowOperationsServerTest, AConfirmedClearEmptiesTheServersList) {
  const QString before = serverStatus(0);
  auto asking = ops().confirmClearWorkflow();
  ASSERT_TRUE(
      waitUntil([&] { return screen->findChild<DvButton*>(QStringLiteral("dv-confirm")) != nullptr; }));
  screen->findChild<DvButton*>(QStringLiteral("dv-confirm"))->activate();
  await(std::move(asking));
  EXPECT_TRUE(onServer().isEmpty());
  EXPECT_TRUE(controller->workflowItems.empty());
  // The tasks stay as they were.
  EXPECT_TRUE(server.collection(QStringLiteral("tasks")).contains(taskId(0).toStdString()));
  EXPECT_EQ(serverStatus(0), before);
}

}  // namespace
}  // namespace dravel::test
