// The workspace screen's handling of tasks handed over by the operating
// system, against the local workspace server with the real encrypted store.
#include <gtest/gtest.h>

#include <QTest>

#include "app/data/write_drafts.h"
#include "app/platform/external_actions.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/presentation/workspace/workspace_shared_timer.h"
#include "app/state/timers/shared_timer_controller.h"
#include "app/ui/foundation/dv_environment.h"
#include "tests/presentation/workspace/workspace_device_files.h"
#include "tests/presentation/workspace/workspace_server_fixture.h"

namespace dravel::test {
namespace {

class WorkspaceScreenServerTest : public WorkspaceServerFixture {
 protected:
  void SetUp() override {
    WorkspaceServerFixture::SetUp();
    server.clearRequests();
  }
  void receiveTrusted(const char* id, const char* text) {
    externalActions.receive(Json{{"id", id}, {"kind", "create_task"}, {"text", text}, {"trusted", true}});
  }
  [[nodiscard]] const TaskItem* taskTitled(const QString& title) const {
    return controller->tasks.find([&](const TaskItem& task) { return task.title == title; });
  }
  // What a handed-over text creates: that title and nothing else chosen.
  [[nodiscard]] static Json draftOf(const QString& title) {
    TaskDraft draft;
    draft.title = title;
    draft.urgency = QStringLiteral("medium");
    draft.status = QStringLiteral("pending");
    return draft.toJson();
  }
};

TEST_F(WorkspaceScreenServerTest, TheSharedTimerIsSharedThroughTheServerAndGoesWithTheScreen) {
  WorkspaceSharedTimer* shared = screen->sharedTimer();
  ASSERT_TRUE(shared);
  SharedTimerController& timer = shared->controller();
  ASSERT_TRUE(waitUntil([&] { return timer.synced(); }));
  auto* floating = screen->findChild<QWidget*>(QStringLiteral("workspace-floating"));
  ASSERT_TRUE(shared->button());
  EXPECT_EQ(shared->button()->parentWidget(), floating);
  EXPECT_TRUE(shared->button()->isVisibleTo(screen.get()));

  await(timer.act(QStringLiteral("start")));
  EXPECT_EQ(server.requestsTo("POST", QStringLiteral("/api/timer")).size(), 1);
  EXPECT_EQ(timer.timer().status, SharedTimerStatus::running);
  ASSERT_TRUE(waitUntil([&] { return floating->width() == 148; })) << "the column follows the pill";
  EXPECT_EQ(floating->geometry().right(), floating->parentWidget()->width() - 16 - 1);

  const auto listeners = controller->realtimeListeners.size();
  QPointer<SharedTimerController> gone(&timer);
  screen.reset();
  EXPECT_EQ(controller->realtimeListeners.size(), listeners - 1);
  EXPECT_FALSE(gone);
}

TEST_F(WorkspaceScreenServerTest, TrustedTasksAreCreatedAsHandedOverAndOpenedOldestFirst) {
  receiveTrusted("x1", "Llamar a Rosa");
  receiveTrusted("x2", "Enviar el informe");
  EXPECT_EQ(taskTitled(QStringLiteral("Llamar a Rosa")), nullptr) << "nothing before the frame";
  ASSERT_TRUE(waitUntil([&] { return recorded.opened.size() == 2; }));
  const TaskItem* first = taskTitled(QStringLiteral("Llamar a Rosa"));
  const TaskItem* second = taskTitled(QStringLiteral("Enviar el informe"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(recorded.opened, (QStringList{QStringLiteral("task-with-tab:") + first->id,
                                          QStringLiteral("task-with-tab:") + second->id}));
  for (const TaskItem* task : {first, second}) {
    EXPECT_EQ(task->urgency, QStringLiteral("medium"));
    EXPECT_EQ(task->status, QStringLiteral("pending"));
    EXPECT_FALSE(task->groupId.has_value());
  }
  ASSERT_TRUE(waitUntil([&] { return server.requestsTo("POST", QStringLiteral("/api/tasks")).size() == 2; }));
  const auto sent = server.requestsTo("POST", QStringLiteral("/api/tasks"));
  EXPECT_EQ(sent[0].json().value(), draftOf(QStringLiteral("Llamar a Rosa")));
  EXPECT_EQ(sent[1].json().value(), draftOf(QStringLiteral("Enviar el informe")));
}

TEST_F(WorkspaceScreenServerTest, ATaskCreatedAfterTheScreenIsGoneOpensNothing) {
  receiveTrusted("x1", "Tarde");
  // The drain runs and starts the create, which waits for the encrypted store.
  QCoreApplication::sendPostedEvents(screen.get(), QEvent::MetaCall);
  EXPECT_NE(taskTitled(QStringLiteral("Tarde")), nullptr) << "shown at once";
  EXPECT_TRUE(recorded.opened.isEmpty()) << "not stored yet";
  screen.reset();
  ASSERT_TRUE(waitUntil([&] { return server.requestsTo("POST", QStringLiteral("/api/tasks")).size() == 1; }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(recorded.opened.isEmpty());
}

}  // namespace
}  // namespace dravel::test
