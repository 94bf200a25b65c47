#include "app/platform/clock.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace dravel {
namespace {

// The suite is run in several zones; a zone that never reached the tests
// would leave them all in the machine's own.
TEST(TestZone, TheProcessRunsInTheZoneTheSuiteGaveIt) {
  const QByteArray zone = qgetenv("TZ");
  ASSERT_FALSE(zone.isEmpty()) << "TZ did not reach the test";
  const QTimeZone named(zone);
  ASSERT_TRUE(named.isValid()) << zone.constData();
  const QDateTime now = QDateTime::currentDateTime();
  EXPECT_EQ(now.offsetFromUtc(), named.offsetFromUtc(now)) << zone.constData();
}

TEST(ManualClock, FiresDueTimersInDeadlineOrderAtTheirDeadlines) {
  ManualClock clock(1000);
  std::vector<std::pair<int, std::int64_t>> fired;
  auto late = clock.callAfter(300, [&] { fired.emplace_back(3, clock.nowMs()); });
  auto early = clock.callAfter(100, [&] { fired.emplace_back(1, clock.nowMs()); });
  auto cancelled = clock.callAfter(200, [&] { fired.emplace_back(2, clock.nowMs()); });
  cancelled.cancel();
  clock.advance(250);
  EXPECT_EQ(fired, (std::vector<std::pair<int, std::int64_t>>{{1, 1100}}));
  EXPECT_EQ(clock.nowMs(), 1250);
  clock.advance(100);
  EXPECT_EQ(fired.back(), (std::pair<int, std::int64_t>{3, 1300}));
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(ManualClock, DroppingTheHandleCancelsAndSleepResumesOnAdvance) {
  ManualClock clock;
  bool fired = false;
  {
    auto handle = clock.callAfter(10, [&] { fired = true; });
  }
  clock.advance(20);
  EXPECT_FALSE(fired);

  bool woke = false;
  auto sleeper = [&]() -> QCoro::Task<> {
    co_await clock.sleep(5000);
    woke = true;
  };
  auto task = sleeper();
  clock.advance(4999);
  EXPECT_FALSE(woke);
  clock.advance(1);
  EXPECT_TRUE(woke);
}

}  // namespace
}  // namespace dravel
