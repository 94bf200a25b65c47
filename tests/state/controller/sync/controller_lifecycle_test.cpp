#include <gtest/gtest.h>

#include "tests/state/controller/drain_fixture.h"

namespace dravel::test {
namespace {

class ControllerLifecycleTest : public DrainFixture {
 protected:
  [[nodiscard]] TaskItem shown(const DravelController& controller, int n) const {
    const auto* task = taskOf(controller, taskId(n));
    EXPECT_TRUE(task) << n;
    return task ? *task : TaskItem{};
  }
  [[nodiscard]] static bool inTrash(const DravelController& controller, const QString& id) {
    return controller.trash.find([&](const TaskItem& t) { return t.id == id; }) != nullptr;
  }
  [[nodiscard]] static bool onCalendar(const DravelController& controller, const QString& id) {
    return controller.calendarItems.find([&](const CalendarItem& c) { return c.id == id; }) != nullptr;
  }
  [[nodiscard]] QString serverStatus(int n) {
    return QString::fromStdString(serverTask(taskId(n)).value("status", std::string()));
  }
  [[nodiscard]] int lifecycleRequests() const {
    int n = 0;
    for (const auto& request : server.requests())
      n += request.path.endsWith(QLatin1String("/lifecycle")) ? 1 : 0;
    return n;
  }
};

TEST_F(ControllerLifecycleTest, TrashAndRestoreKeepTheListsAndCalendarInStep) {
  auto controller = ready();
  int n = 1;
  while (n < kTaskCount && !onCalendar(*controller, taskId(n))) ++n;
  const auto task = shown(*controller, n);
  ASSERT_TRUE(onCalendar(*controller, task.id));
  ASSERT_TRUE(await(controller->trashTask(task)));
  EXPECT_FALSE(taskOf(*controller, task.id));
  EXPECT_FALSE(onCalendar(*controller, task.id));
  EXPECT_EQ(controller->trash[0].id, task.id);
  EXPECT_EQ(controller->trash[0].status, QStringLiteral("trash"));
  ASSERT_TRUE(waitUntil([&] { return serverStatus(n) == QLatin1String("trash"); }));
  ASSERT_TRUE(waitUntil([&] { return controller->queue->operations().empty(); }));
  // The trash entry carries the server's edit time, so the restore is not stale.
  EXPECT_EQ(controller->trash[0].updatedAt, json::stringIfString(serverTask(task.id), "updatedAt"));

  ASSERT_TRUE(await(controller->restoreTask(controller->trash[0])));
  EXPECT_FALSE(inTrash(*controller, task.id));
  EXPECT_EQ(controller->tasks[controller->tasks.size() - 1].id, task.id);
  EXPECT_EQ(controller->calendarItems[controller->calendarItems.size() - 1].id, task.id);
  ASSERT_TRUE(waitUntil([&] { return serverStatus(n) == QLatin1String("pending"); }));
}

TEST_F(ControllerLifecycleTest, ARestoreBeforeTheTrashLeftSendsNothingEvenAcrossARestart) {
  auto controller = ready();
  const auto task = shown(*controller, 1);
  serverDown();
  ASSERT_TRUE(await(controller->trashTask(task)));
  ASSERT_TRUE(waitUntil([&] { return controller->offline; }));
  ASSERT_TRUE(await(controller->restoreTask(controller->trash[0])));
  EXPECT_TRUE(taskOf(*controller, task.id));
  // Durable at once: the journal no longer holds the trash.
  EXPECT_TRUE(journalQueue(makeRepository())->operations().empty());

  controller.reset();
  ASSERT_NE(server.start(server.port()), 0);
  server.clearRequests();
  auto restarted = makeController(makeRepository());
  await(restarted->restoreSession());
  ASSERT_EQ(restarted->phase, DravelPhase::ready);
  ASSERT_TRUE(waitUntil([&] { return !restarted->_flushInFlight; }));
  EXPECT_TRUE(taskOf(*restarted, task.id));
  EXPECT_EQ(lifecycleRequests(), 0);
  EXPECT_NE(serverStatus(1), QStringLiteral("trash"));
}

TEST_F(ControllerLifecycleTest, ARestoreWaitingForASentTrashGoesWithTheServersEditTime) {
  auto controller = ready();
  const auto task = shown(*controller, 1);
  server.fail("POST", QStringLiteral("/api/tasks/:id/lifecycle"), Fault{.times = 1, .holdAnswer = true});
  ASSERT_TRUE(await(controller->trashTask(task)));
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() > 0; }));
  auto restoring = controller->restoreTask(controller->trash[0]);
  EXPECT_TRUE(waitUntil([&] { return taskOf(*controller, task.id) != nullptr; }));
  // Durable before the trash's answer: journaled behind it.
  const auto journaled = journalQueue(makeRepository())->operations();
  ASSERT_EQ(journaled.size(), 2U);
  EXPECT_EQ(json::stringIfString(journaled[1].patch, "action"), QStringLiteral("restore"));
  EXPECT_EQ(json::stringIfString(journaled[1].base["meta"], "follows"), journaled[0].id);
  server.releaseHeldAnswers();
  EXPECT_TRUE(await(std::move(restoring)));
  ASSERT_TRUE(waitUntil([&] { return controller->queue->operations().empty(); }));
  EXPECT_EQ(serverStatus(1), QStringLiteral("pending"));
  EXPECT_EQ(lifecycleRequests(), 2);
}

// The trash's success puts the server's edit time into the journaled restore
// at once, before another task's action is sent: a restart while that one is
// on its way still restores the task.
TEST_F(ControllerLifecycleTest, AFollowUpCarriesTheServersEditTimeInTheJournalAcrossARestart) {
  auto controller = ready();
  server.fail("POST", QStringLiteral("/api/tasks/:id/lifecycle"), Fault{.times = 2, .holdAnswer = true});
  ASSERT_TRUE(await(controller->trashTask(shown(*controller, 1))));
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() > 0; }));
  // Queued between the trash and its restore, so it leaves before the restore.
  ASSERT_TRUE(await(controller->trashTask(shown(*controller, 2))));
  const QString first = taskId(1);
  const TaskItem trashed = *controller->trash.find([&](const TaskItem& t) { return t.id == first; });
  auto restoring = controller->restoreTask(trashed);
  ASSERT_TRUE(waitUntil([&] { return actionsOf(*controller, QStringLiteral("lifecycle:")).size() == 3; }));
  server.releaseHeldAnswers();
  EXPECT_TRUE(await(std::move(restoring)));
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() > 0; }));
  ASSERT_EQ(serverStatus(1), QStringLiteral("trash"));
  const auto journaled = journalQueue(makeRepository())->operations();
  ASSERT_EQ(journaled.size(), 2U);
  EXPECT_EQ(json::stringIfString(journaled[1].patch, "action"), QStringLiteral("restore"));
  EXPECT_EQ(json::stringIfString(journaled[1].patch, "expectedUpdatedAt"),
            json::stringIfString(serverTask(taskId(1)), "updatedAt"));

  controller.reset();
  server.clearRequests();
  auto restarted = makeController(makeRepository());
  await(restarted->restoreSession());
  ASSERT_EQ(restarted->phase, DravelPhase::ready);
  ASSERT_TRUE(waitUntil([&] { return serverStatus(1) == QLatin1String("pending"); }));
  EXPECT_EQ(lifecycleRequests(), 1) << "the second trash's outcome waits for review";
  server.releaseHeldAnswers();
}

// A restart right after the trash succeeded, before its restore was
// rewritten: the restore goes with the old edit time and its refusal is
// reported, not lost.
TEST_F(ControllerLifecycleTest, AFollowUpLeftWithAStaleEditTimeIsReportedAsRefused) {
  auto controller = ready();
  const auto task = shown(*controller, 1);
  ASSERT_TRUE(await(controller->trashTask(task)));
  ASSERT_TRUE(waitUntil([&] { return controller->queue->operations().empty(); }));
  controller->offline = true;
  ActionOptions options;
  options.receipt = Json{{"ownerId", userId.toStdString()}, {"taskId", task.id.toStdString()}};
  options.meta = Json{{"follows", "sent-before-the-restart"}};
  static_cast<void>(await(controller->queue->enqueueAction(
      QStringLiteral("lifecycle:") + task.id, QStringLiteral("/api/tasks/%1/lifecycle").arg(task.id),
      Json{{"action", "restore"}, {"expectedUpdatedAt", task.updatedAt.value_or(QString()).toStdString()}},
      std::move(options))));

  controller.reset();
  auto restarted = makeController(makeRepository());
  await(restarted->restoreSession());
  ASSERT_TRUE(waitUntil([&] { return restarted->queue && restarted->queue->operations().empty(); }));
  EXPECT_EQ(restarted->error, QStringLiteral("No se pudo restaurar: El elemento cambió en el servidor."));
  EXPECT_EQ(serverStatus(1), QStringLiteral("trash"));
}

// A delete asked while the trash is still unsent is in the journal at once,
// behind the trash, and reaches the server with or without a restart.
TEST_F(ControllerLifecycleTest, ADeleteBehindAnUnsentTrashIsJournaledAtOnce) {
  for (const bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "with a restart" : "without a restart");
    server.clearRequests();
    auto controller = ready();
    const auto task = shown(*controller, restart ? 2 : 1);
    serverDown();
    ASSERT_TRUE(await(controller->trashTask(task)));
    ASSERT_TRUE(waitUntil([&] { return controller->offline; }));
    auto deleting = controller->deleteTaskForever(controller->trash[0]);
    ASSERT_TRUE(waitUntil([&] { return actionsOf(*controller, QStringLiteral("lifecycle:")).size() == 2; }));
    EXPECT_TRUE(waitUntil([&] { return !inTrash(*controller, task.id); }));
    const auto journaled = journalQueue(makeRepository())->operations();
    ASSERT_EQ(journaled.size(), 2U);
    EXPECT_EQ(json::stringIfString(journaled[0].patch, "action"), QStringLiteral("trash"));
    EXPECT_EQ(json::stringIfString(journaled[1].patch, "action"), QStringLiteral("delete"));
    EXPECT_EQ(journaled[1].resourceId, QStringLiteral("lifecycle:") + task.id);
    EXPECT_EQ(json::stringIfString(journaled[1].base["meta"], "follows"), journaled[0].id);

    if (restart) {
      // The session ends with the delete still waiting: it answers now.
      controller->_clear();
      EXPECT_FALSE(await(std::move(deleting)));
      EXPECT_TRUE(controller->_lifecycleCompleters.empty());
      controller.reset();
      ASSERT_NE(server.start(server.port()), 0);
      auto restarted = makeController(makeRepository());
      await(restarted->restoreSession());
      ASSERT_EQ(restarted->phase, DravelPhase::ready);
      ASSERT_TRUE(waitUntil([&] { return serverTask(task.id).is_null(); }));
      ASSERT_TRUE(waitUntil([&] { return restarted->queue->operations().empty(); }));
    } else {
      back(*controller);
      EXPECT_TRUE(await(std::move(deleting)));
      ASSERT_TRUE(waitUntil([&] { return serverTask(task.id).is_null(); }));
      ASSERT_TRUE(waitUntil([&] { return controller->queue->operations().empty(); }));
    }
    EXPECT_EQ(lifecycleRequests(), 2);
  }
}

// The restore or delete journaled behind a trash the server refuses leaves
// the journal unsent, and its call answers false.
TEST_F(ControllerLifecycleTest, ATrashRefusedWhileAFollowUpWaitsDropsTheFollowUp) {
  auto controller = ready();
  int n = 0;
  for (const bool restoring : {true, false}) {
    SCOPED_TRACE(restoring ? "restore" : "delete");
    server.clearRequests();
    const auto task = shown(*controller, ++n);
    server.fail("POST", QStringLiteral("/api/tasks/:id/lifecycle"),
                Fault{.answer = HttpAnswer::error(409, QStringLiteral("El elemento cambió en el servidor.")),
                      .times = 1,
                      .holdAnswer = true});
    ASSERT_TRUE(await(controller->trashTask(task)));
    ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() > 0; }));
    auto following = restoring ? controller->restoreTask(controller->trash[0])
                               : controller->deleteTaskForever(controller->trash[0]);
    ASSERT_TRUE(waitUntil([&] { return actionsOf(*controller, QStringLiteral("lifecycle:")).size() == 2; }));
    server.releaseHeldAnswers();
    EXPECT_FALSE(await(std::move(following)));
    EXPECT_TRUE(taskOf(*controller, task.id));
    EXPECT_FALSE(inTrash(*controller, task.id));
    EXPECT_TRUE(actionsOf(*controller, QStringLiteral("lifecycle:")).empty());
    EXPECT_TRUE(journalQueue(makeRepository())->operations().empty());
    EXPECT_EQ(controller->error,
              QStringLiteral("No se pudo enviar a la papelera: El elemento cambió en el servidor."));
    EXPECT_EQ(lifecycleRequests(), 1);
    EXPECT_NE(serverStatus(n), QStringLiteral("trash"));
  }
}

TEST_F(ControllerLifecycleTest, ARefusedRestoreGoesBackToTheTrash) {
  auto controller = ready();
  ASSERT_TRUE(await(controller->trashTask(shown(*controller, 1))));
  ASSERT_TRUE(waitUntil([&] { return controller->queue->operations().empty(); }));
  server.fail("POST", QStringLiteral("/api/tasks/:id/lifecycle"),
              Fault{.answer = HttpAnswer::error(403, QStringLiteral("Sin permiso.")), .times = 1});
  ASSERT_TRUE(await(controller->restoreTask(controller->trash[0])));
  ASSERT_TRUE(
      waitUntil([&] { return controller->queue->operations().empty() && inTrash(*controller, taskId(1)); }));
  EXPECT_FALSE(taskOf(*controller, taskId(1)));
  EXPECT_EQ(controller->error, QStringLiteral("No se pudo restaurar: Sin permiso."));
}

TEST_F(ControllerLifecycleTest, WhoeverWaitsForAnActionLearnsItsRefusalAndNothingForASuccess) {
  auto controller = ready();
  EXPECT_EQ(await(controller->lifecycleRefusal(taskId(1))), std::nullopt) << "nothing pending";
  const auto answered = [&](auto waiting) {
    EXPECT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
    server.releaseHeldAnswers();
    return await(std::move(waiting));
  };
  server.fail("POST", QStringLiteral("/api/tasks/:id/lifecycle"), Fault{.times = 1, .holdAnswer = true});
  ASSERT_TRUE(await(controller->trashTask(shown(*controller, 1))));
  EXPECT_EQ(answered(controller->lifecycleRefusal(taskId(1))), std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return controller->queue->operations().empty(); }));

  server.fail(
      "POST", QStringLiteral("/api/tasks/:id/lifecycle"),
      Fault{
          .answer = HttpAnswer::error(403, QStringLiteral("Sin permiso.")), .times = 1, .holdAnswer = true});
  ASSERT_TRUE(await(controller->restoreTask(controller->trash[0])));
  EXPECT_EQ(answered(controller->lifecycleRefusal(taskId(1))),
            QStringLiteral("No se pudo restaurar: Sin permiso."));
  EXPECT_TRUE(inTrash(*controller, taskId(1)));
}

TEST_F(ControllerLifecycleTest, TheTrashListLoadsWithoutRestoresAndKeepsUnsentTrashes) {
  auto controller = ready();
  server.collection(QStringLiteral("tasks"))[taskId(2).toStdString()]["status"] = "trash";
  server.collection(QStringLiteral("tasks"))[taskId(3).toStdString()]["status"] = "trash";
  controller->offline = true;
  ASSERT_TRUE(await(controller->trashTask(shown(*controller, 1))));
  TaskItem restoring = TaskItem::fromJson(serverTask(taskId(3)));
  ASSERT_TRUE(await(controller->restoreTask(restoring)));
  controller->offline = false;

  await(controller->loadTrash());
  EXPECT_FALSE(controller->trashLoading);
  EXPECT_FALSE(controller->trashError);
  EXPECT_TRUE(inTrash(*controller, taskId(1)));
  EXPECT_TRUE(inTrash(*controller, taskId(2)));
  EXPECT_FALSE(inTrash(*controller, taskId(3)));
  EXPECT_TRUE(controller->_trashCapabilities.contains(taskId(2)));

  server.fail("GET", QStringLiteral("/api/tasks/trash"),
              Fault{.answer = HttpAnswer::json(200, Json{{"success", true}, {"data", "nada"}}), .times = 1});
  await(controller->loadTrash());
  EXPECT_EQ(controller->trashError, QStringLiteral("No se pudo cargar la papelera."));
  EXPECT_TRUE(inTrash(*controller, taskId(2)));
}

TEST_F(ControllerLifecycleTest, DeleteForeverAfterTheTrashRemovesTheTask) {
  auto controller = ready();
  ASSERT_TRUE(await(controller->trashTask(shown(*controller, 1))));
  ASSERT_TRUE(waitUntil([&] { return controller->queue->operations().empty(); }));
  ASSERT_TRUE(await(controller->deleteTaskForever(controller->trash[0])));
  EXPECT_FALSE(inTrash(*controller, taskId(1)));
  ASSERT_TRUE(waitUntil([&] { return serverTask(taskId(1)).is_null(); }));
}

TEST_F(ControllerLifecycleTest, ASignOutCompletesAWaitingRestoreWithFalse) {
  auto controller = ready();
  server.fail("POST", QStringLiteral("/api/tasks/:id/lifecycle"), Fault{.neverAnswer = true, .times = 1});
  ASSERT_TRUE(await(controller->trashTask(shown(*controller, 1))));
  ASSERT_TRUE(waitUntil([&] { return lifecycleRequests() == 1; }));
  auto restoring = controller->restoreTask(controller->trash[0]);
  await(controller->logout());
  EXPECT_FALSE(await(std::move(restoring)));
  EXPECT_TRUE(controller->_lifecycleCompleters.empty());
}

}  // namespace
}  // namespace dravel::test
