#include <gtest/gtest.h>

#include "tests/state/controller/controller_fixture.h"

namespace dravel::test {
namespace {

class ControllerRefreshTest : public ControllerFixture {
 protected:
  // Lets the debounced snapshot write run and waits until it is on disk.
  void writePendingSnapshot(DravelController& controller) {
    clock.advance(controller._snapshotDelayMs);
    await(controller.flushSnapshot());
  }

  void renameOnServer(const QString& id, const char* title) {
    server.collection(QStringLiteral("tasks"))[id.toStdString()]["title"] = title;
  }
};

TEST_F(ControllerRefreshTest, TwoRefreshCallsSendOneLoad) {
  auto controller = signedIn();
  server.clearRequests();
  auto first = controller->refresh();
  auto second = controller->refresh();
  await(std::move(first));
  await(std::move(second));
  EXPECT_EQ(loadsOfTasks(), 1);
  EXPECT_FALSE(controller->refreshing);
  EXPECT_TRUE(controller->reviewRefreshDone);
}

TEST_F(ControllerRefreshTest, ARefreshAskedDuringAGuardedActionRunsOnceAfterIt) {
  auto controller = signedIn();
  server.fail("POST", QStringLiteral("/api/documents"), Fault{.holdAnswer = true});
  auto action = controller->performGuardedAction(QStringLiteral("create-document"),
                                                 QStringLiteral("/api/documents"), Json{{"title", "Plan"}});
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() > 0; }));
  server.clearRequests();

  await(controller->refresh());
  await(controller->refresh());
  EXPECT_EQ(loadsOfTasks(), 0);
  EXPECT_TRUE(controller->_deferredRefresh);

  server.releaseHeldAnswers();
  static_cast<void>(await(std::move(action)));
  EXPECT_FALSE(controller->guardedActionInFlight);
  clock.advance(controller->_eventRefreshDelayMs);
  ASSERT_TRUE(waitUntil([&] { return loadsOfTasks() == 1 && !controller->refreshing; }));
  clock.advance(controller->_eventRefreshWindowMs);
  EXPECT_EQ(loadsOfTasks(), 1);
}

TEST_F(ControllerRefreshTest, TwoLoadsWithinTheDelayWriteOneSnapshotOfTheSecond) {
  auto controller = signedIn();
  renameOnServer(taskId(0), "Renombrada en el servidor");
  await(controller->refresh());
  EXPECT_EQ(counting->snapshotWrites, 0);

  writePendingSnapshot(*controller);
  EXPECT_EQ(counting->snapshotWrites, 1);
  const auto snapshot = storedSnapshot();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(storedTask(*snapshot, taskId(0))["title"], "Renombrada en el servidor");
}

TEST_F(ControllerRefreshTest, ALogoutWithinTheDelayWritesNoSnapshot) {
  auto controller = signedIn();
  await(controller->logout());
  clock.advance(controller->_snapshotDelayMs * 2);
  await(controller->flushSnapshot());
  EXPECT_EQ(counting->snapshotWrites, 0);
  EXPECT_FALSE(storedSnapshot());
}

TEST_F(ControllerRefreshTest, AFailedDocumentsLoadKeepsThePreviousDocumentsInTheSnapshot) {
  for (const bool sameController : {true, false}) {
    SCOPED_TRACE(sameController ? "documents of the last good load" : "documents of the stored snapshot");
    auto controller = signedIn();
    writePendingSnapshot(*controller);
    const auto documentsBefore = (*storedSnapshot())["documents"];
    ASSERT_FALSE(documentsBefore.empty());
    if (!sameController) {
      controller = makeController(makeRepository());
      await(controller->restoreSession());
    }
    server.fail(
        "GET", QStringLiteral("/api/documents"),
        Fault{.answer = HttpAnswer::error(500, QStringLiteral("Error.")), .times = sameController ? 1 : -1});
    if (!sameController) {
      await(controller->logout());
      await(controller->login(kAnaEmail, kAnaPassword));
    } else {
      await(controller->refresh());
    }
    ASSERT_TRUE(controller->documentsError);
    writePendingSnapshot(*controller);
    const auto snapshot = storedSnapshot();
    EXPECT_EQ((*snapshot)["documents"], documentsBefore);
    EXPECT_TRUE((*snapshot)["documentsError"].is_null());
    server.clearFaults();
  }
}

TEST_F(ControllerRefreshTest, ALoadOvertakenByALocalChangeIsNotAppliedAndKeepsAccessRevoked) {
  auto controller = signedIn();
  controller->_accessChanged = true;
  renameOnServer(taskId(0), "Del servidor");
  server.fail("GET", QStringLiteral("/api/tasks"), Fault{.times = 1, .holdAnswer = true});
  auto refreshing = controller->refresh();
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() > 0; }));
  ++controller->localRevision;  // a local change lands while the load runs
  server.releaseHeldAnswers();
  await(std::move(refreshing));

  EXPECT_NE(taskOf(*controller, taskId(0))->title, QStringLiteral("Del servidor"));
  EXPECT_TRUE(controller->_accessChanged);
  EXPECT_FALSE(controller->refreshing);

  // The follow-up refresh applies a fresh load and only then clears the flag.
  clock.advance(controller->_eventRefreshDelayMs);
  ASSERT_TRUE(waitUntil([&] { return !controller->_accessChanged && !controller->refreshing; }));
  EXPECT_EQ(taskOf(*controller, taskId(0))->title, QStringLiteral("Del servidor"));
}

TEST_F(ControllerRefreshTest, ATransportFailureGoesOfflineWithoutFlushingAndTheOfflineRetryTakesOver) {
  auto controller = signedIn();
  server.fail("GET", QStringLiteral("/api/auth/me"), Fault{.closeAfterRequest = true});
  await(controller->refresh());
  EXPECT_TRUE(controller->offline);
  EXPECT_EQ(controller->phase, DravelPhase::ready);
  EXPECT_TRUE(controller->error);
  EXPECT_TRUE(controller->_offlineRetryTimer.active());

  server.clearFaults();
  clock.advance(3000);
  ASSERT_TRUE(waitUntil([&] { return !controller->offline && !controller->refreshing; }));
  EXPECT_FALSE(controller->_offlineRetryTimer.active());
  EXPECT_EQ(controller->_offlineRetryAttempt, 0);
}

}  // namespace
}  // namespace dravel::test
