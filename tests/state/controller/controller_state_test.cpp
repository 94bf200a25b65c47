#include <gtest/gtest.h>

#include <QRegularExpression>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/state/controller/dravel_controller.h"

namespace dravel {
namespace {

TEST(ControllerStateTest, NewControllerStartsSignedOutWithInitialSettings) {
  auto repository = std::make_shared<FixtureDravelRepository>();
  DravelController first(repository);
  DravelController second(repository);

  EXPECT_EQ(first.phase, DravelPhase::signedOut);
  EXPECT_FALSE(first.user);
  EXPECT_TRUE(first.tasks.empty());
  EXPECT_EQ(first.theme, "dark");
  EXPECT_EQ(first.workflowLayout, "cards");
  EXPECT_EQ(first.sharedConfig, DravelController::initialSharedConfig());
  EXPECT_EQ(first.sharedConfig["urgencyDaysThreshold"], 7);
  EXPECT_EQ(first.linkState, WsLinkState::disconnected);
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(first.clientId).hasMatch());
  EXPECT_NE(first.clientId, second.clientId);
  EXPECT_TRUE(first.pendingOperations().empty());
  EXPECT_TRUE(first._demoMode());
}

}  // namespace
}  // namespace dravel

namespace dravel {
namespace {

class ControllerTimersTest : public ::testing::Test {
 protected:
  ManualClock clock;
  std::unique_ptr<DravelController> controller = [this] {
    DravelControllerOptions options;
    options.clock = &clock;
    return std::make_unique<DravelController>(std::make_shared<FixtureDravelRepository>(clock),
                                              std::move(options));
  }();
};

TEST_F(ControllerTimersTest, AnEchoWindowLastsThreeSecondsAndASecondWriteExtendsIt) {
  controller->_markLocal(QStringLiteral("task-1"));
  clock.advance(2000);
  controller->_markLocal(QStringLiteral("task-1"));
  clock.advance(2999);
  EXPECT_TRUE(controller->_isRecentLocal(QStringLiteral("task-1")));
  clock.advance(1);
  EXPECT_FALSE(controller->_isRecentLocal(QStringLiteral("task-1")));
  EXPECT_FALSE(controller->_isRecentLocal(QStringLiteral("task-2")));
  controller->_markLocal(QString());
  EXPECT_TRUE(controller->_localWrites.isEmpty());
}

TEST_F(ControllerTimersTest, ABurstOfEventRefreshesWaitsAtMost800MsAndEndsWithinThreeSeconds) {
  const auto start = clock.nowMs();
  controller->_scheduleEventRefresh(controller->epoch);
  EXPECT_EQ(clock.nextDeadline(), start + 800);
  clock.advance(500);
  controller->_scheduleEventRefresh(controller->epoch);
  EXPECT_EQ(clock.nextDeadline(), start + 1300);
  EXPECT_EQ(clock.pendingTimers(), 1u);
  clock.advance(700);
  controller->_scheduleEventRefresh(controller->epoch);
  clock.advance(700);
  controller->_scheduleEventRefresh(controller->epoch);
  clock.advance(700);
  controller->_scheduleEventRefresh(controller->epoch);
  EXPECT_EQ(clock.nextDeadline(), start + 3000);

  // Another session's request and a request during a refresh start no timer.
  controller->_eventRefreshTimer.cancel();
  controller->_scheduleEventRefresh(controller->epoch + 1);
  EXPECT_EQ(clock.pendingTimers(), 0u);
  controller->refreshing = true;
  controller->_scheduleEventRefresh(controller->epoch);
  EXPECT_EQ(clock.pendingTimers(), 0u);
  EXPECT_TRUE(controller->_deferredRefresh);
}

TEST_F(ControllerTimersTest, TheOfflineRefreshBacksOffUpToThirtySecondsAndStopsOnceOnline) {
  controller->phase = DravelPhase::ready;
  controller->offline = true;
  for (const std::int64_t delay : {3000, 6000, 12000, 24000, 30000, 30000}) {
    controller->_syncOfflineRetry();
    EXPECT_EQ(clock.nextDeadline(), clock.nowMs() + delay);
    controller->_syncOfflineRetry();
    EXPECT_EQ(clock.pendingTimers(), 1u) << "one timer at a time";
    controller->_offlineRetryTimer = ClockTimer();
  }
  controller->_syncOfflineRetry();
  controller->offline = false;
  controller->_notify();
  EXPECT_EQ(clock.pendingTimers(), 0u);
  EXPECT_EQ(controller->_offlineRetryAttempt, 0);
}

TEST_F(ControllerTimersTest, ClearKeepsTheSessionFieldsItMustKeep) {
  controller->epoch = 4;
  controller->phase = DravelPhase::ready;
  controller->error = QStringLiteral("Algo");
  controller->offline = true;
  controller->tasks = RowList<TaskItem>::of({TaskItem{.id = QStringLiteral("task-1")}});
  controller->_accessChanged = true;
  const auto revision = ++controller->localRevision;
  int notified = 0;
  QObject::connect(controller.get(), &DravelController::changed, [&] { ++notified; });
  controller->_clear();
  EXPECT_EQ(controller->epoch, 4u);
  EXPECT_EQ(controller->phase, DravelPhase::ready);
  EXPECT_EQ(controller->error, QStringLiteral("Algo"));
  EXPECT_EQ(controller->localRevision, revision);
  EXPECT_FALSE(controller->offline);
  EXPECT_FALSE(controller->_accessChanged);
  EXPECT_TRUE(controller->tasks.empty());
  EXPECT_EQ(notified, 0);
}

}  // namespace
}  // namespace dravel
