#include "app/state/focus_timer/focus_timer_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/data/write_drafts.h"
#include "tests/state/focus_timer/focus_timer_fixture.h"

namespace dravel::test {
namespace {

constexpr std::int64_t kBooked = kBookedMs;

class FocusTimerTest : public FocusTimerFixture {};

// ---- Persistence ----

TEST_F(FocusTimerTest, EachPersistencePointWritesTheJournalOnceAndTicksNever) {
  auto controller = ready();
  auto timer = timerFor(*controller);
  const auto writesOnce = [&](const char* name, const std::function<bool()>& step) {
    SCOPED_TRACE(name);
    const int before = counting->journalWrites;
    EXPECT_TRUE(step());
    EXPECT_EQ(counting->journalWrites, before + 1);
  };
  writesOnce("setMode", [&] { return await(timer->setMode(QStringLiteral("pomodoro"))); });
  writesOnce("setTask", [&] { return await(timer->setTask(bareTask())); });
  writesOnce("toggle", [&] { return await(timer->toggle()); });

  const int beforeTicks = counting->journalWrites;
  for (int i = 0; i < 60; ++i) {
    clock.advance(1000);
    timer->tick();
  }
  EXPECT_EQ(counting->journalWrites, beforeTicks);
  EXPECT_EQ(timer->session.remainingMs, kFocusWorkMs - 60'000);
  EXPECT_TRUE(timer->dirty);

  writesOnce("flush", [&] { return await(timer->flush()); });
  writesOnce("phase end seen by tick", [&] {
    clock.advance(kFocusWorkMs);
    timer->tick();
    return waitUntil([&] { return !timer->saving && !timer->dirty; });
  });
  EXPECT_EQ(timer->session.phase, QLatin1String(kFocusPhaseBreak));
  EXPECT_EQ(timer->session.rounds, 1);
  EXPECT_FALSE(timer->session.running);
  writesOnce("reset", [&] { return await(timer->reset(true)); });
  EXPECT_EQ(timer->session.workMs, 0);
  EXPECT_EQ(timer->session.phase, QLatin1String(kFocusPhaseWork));
}

TEST_F(FocusTimerTest, AFreeSessionStoredRunningCountsTheTimeTheAppWasClosed) {
  std::int64_t stored = 0;
  {
    auto controller = ready();
    auto timer = timerFor(*controller);
    work(*timer, bareTask(), 5'000);
    ASSERT_TRUE(await(timer->toggle()));
    stored = timer->session.workMs;
  }
  clock.advance(60'000);
  auto controller = ready();
  auto timer = timerFor(*controller);
  EXPECT_EQ(timer->session.workMs, stored + 60'000);
  EXPECT_TRUE(timer->session.running);
  EXPECT_FALSE(timer->dirty);
}

TEST_F(FocusTimerTest, APomodoroLoadedAnHourLaterEndsItsWorkPhaseOnly) {
  std::int64_t stored = 0;
  {
    auto controller = ready();
    auto timer = timerFor(*controller);
    ASSERT_TRUE(await(timer->setMode(QStringLiteral("pomodoro"))));
    ASSERT_TRUE(await(timer->setTask(bareTask())));
    ASSERT_TRUE(await(timer->toggle()));
    clock.advance(kFocusWorkMs - 10'000);
    ASSERT_TRUE(await(timer->flush()));
    ASSERT_EQ(timer->session.remainingMs, 10'000);
    stored = timer->session.workMs;
  }
  clock.advance(3'600'000);
  auto controller = ready();
  auto timer = timerFor(*controller);
  EXPECT_FALSE(timer->session.running);
  EXPECT_EQ(timer->session.phase, QLatin1String(kFocusPhaseBreak));
  EXPECT_EQ(timer->session.remainingMs, kFocusBreakMs);
  EXPECT_EQ(timer->session.rounds, 1);
  EXPECT_EQ(timer->session.workMs, stored + 10'000);
}

TEST_F(FocusTimerTest, ANewGroupLoadsTheDefaultSessionAndItsFirstSaveStoresVersionOne) {
  auto controller = ready();
  auto timer = timerFor(*controller, groupId(3));
  EXPECT_EQ(timer->session, defaultFocusSession());
  ASSERT_TRUE(await(timer->toggle()));
  EXPECT_EQ(timer->session.version, 1);
  EXPECT_EQ(controller->queue->focusSession(groupId(3))->version, 1);
}

// ---- Refusals ----

TEST_F(FocusTimerTest, OperationsThatAreNotAllowedNowChangeNothing) {
  auto controller = ready();
  auto timer = timerFor(*controller);

  // A toggle while a save runs.
  auto first = timer->toggle();
  EXPECT_TRUE(timer->saving);
  EXPECT_FALSE(await(timer->toggle()));
  EXPECT_TRUE(await(std::move(first)));

  // The mode while running, then with worked time.
  EXPECT_FALSE(await(timer->setMode(QStringLiteral("pomodoro"))));
  clock.advance(1'000);
  ASSERT_TRUE(await(timer->toggle()));
  ASSERT_GE(timer->session.workMs, 1);
  EXPECT_FALSE(await(timer->setMode(QStringLiteral("pomodoro"))));
  EXPECT_EQ(timer->session.mode, QLatin1String(kFocusModeFree));
  EXPECT_FALSE(await(timer->reset(false)));
  EXPECT_EQ(timer->session.workMs, 1'000);

  ASSERT_TRUE(await(timer->reset(true)));
  EXPECT_FALSE(await(timer->setTask(taskId(1))));  // another group's
  EXPECT_FALSE(await(timer->setTask(QStringLiteral("no-such-task"))));
  EXPECT_FALSE(await(timer->setMode(QStringLiteral("countdown"))));
  EXPECT_TRUE(timer->session.taskId.isEmpty());
}

TEST_F(FocusTimerTest, WorkedTimeMovesToAnotherTaskOnlyOnceTheFirstLostItsEditRight) {
  auto controller = ready();
  auto timer = timerFor(*controller);
  work(*timer, taskId(0), 4'000);
  EXPECT_FALSE(await(timer->setTask(bareTask())));
  controller->invalidateFocusTaskAccess(taskId(0), false);
  ASSERT_TRUE(await(timer->setTask(bareTask())));
  EXPECT_EQ(timer->session.taskId, bareTask());
  EXPECT_EQ(timer->session.workMs, 4'000);
}

TEST_F(FocusTimerTest, AStaleVersionIsRefusedAndBlocksBookingUntilASaveSucceeds) {
  auto controller = ready();
  auto timer = timerFor(*controller);
  work(*timer, bareTask(), kBooked);
  EXPECT_TRUE(timer->canRegister());
  auto elsewhere = controller->queue->saveFocusSession(group(), timer->session, timer->session.version);
  static_cast<void>(await(std::move(elsewhere)));

  EXPECT_FALSE(await(timer->toggle()));
  EXPECT_EQ(timer->error, kFocusSaveFailedText);
  EXPECT_TRUE(timer->saveFailed);
  EXPECT_TRUE(timer->dirty);
  EXPECT_FALSE(timer->canRegister());

  // Read again, the next save succeeds and booking is open again.
  await(timer->load());
  ASSERT_TRUE(await(timer->flush()));
  EXPECT_FALSE(timer->saveFailed);
  EXPECT_TRUE(timer->canRegister());
}

TEST_F(FocusTimerTest, TheSelectedTasksTotalMustBeANonNegativeNumberOrNone) {
  auto controller = ready();
  auto timer = timerFor(*controller);
  ASSERT_TRUE(await(timer->setTask(bareTask())));
  const struct {
    const char* name;
    std::optional<Json> value;
    bool invalid;
  } cases[] = {
      {"minus one", Json(-1), true},
      {"nan", Json(std::numeric_limits<double>::quiet_NaN()), true},
      {"infinity", Json(std::numeric_limits<double>::infinity()), true},
      {"none", std::nullopt, false},
      {"null", Json(), false},
      {"zero", Json(0), false},
      {"a fraction", Json(1.5), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setElapsed(*controller, bareTask(), c.value);
    EXPECT_EQ(timer->invalidTaskTotal(), c.invalid);
  }
}

TEST_F(FocusTimerTest, AfterSignOutTheSessionIsTheDefaultAndNothingIsWritten) {
  auto controller = ready();
  auto timer = timerFor(*controller);
  work(*timer, bareTask(), 3'000);
  await(controller->logout());
  EXPECT_EQ(timer->session, defaultFocusSession());
  const int before = counting->journalWrites;
  EXPECT_FALSE(await(timer->toggle()));
  EXPECT_FALSE(await(timer->flush()));
  EXPECT_FALSE(await(timer->registerTime()));
  EXPECT_EQ(counting->journalWrites, before);
  EXPECT_FALSE(timer->error);
}

TEST_F(FocusTimerTest, AGroupThatLeavesAndComesBackIsLoadedAgainAndStoresTheNextToggle) {
  auto controller = ready();
  auto timer = timerFor(*controller);
  work(*timer, bareTask(), 2'000);
  const auto groups = controller->groups;
  controller->groups = controller->groups.without([&](const TaskGroup& g) { return g.id == group(); });
  controller->_notify();
  EXPECT_EQ(timer->session, defaultFocusSession());

  controller->groups = groups;
  controller->_notify();
  ASSERT_TRUE(waitUntil([&] { return !timer->loading; }));
  EXPECT_EQ(timer->session.workMs, 2'000);
  ASSERT_TRUE(await(timer->toggle()));
  EXPECT_TRUE(controller->queue->focusSession(group())->running);
}

// ---- Booking ----

TEST_F(FocusTimerTest, BookingSendsTheTimeFormAndFreezesNothingOnceApplied) {
  auto controller = ready();
  auto timer = timerFor(*controller);
  work(*timer, bareTask(), kBooked);
  server.clearRequests();
  ASSERT_TRUE(await(timer->registerTime()));
  const auto posts = server.requestsTo("POST", timePath());
  ASSERT_EQ(posts.size(), 1);
  const Json body = posts[0].json().value();
  EXPECT_EQ(body["groupId"], group().toStdString());
  EXPECT_EQ(body["deltaMs"], kBooked);
  EXPECT_EQ(body["operationId"].get<std::string>().size(), 32u);
  EXPECT_FALSE(timer->hasPendingRecord());
  EXPECT_EQ(timer->session.workMs, 0);
  EXPECT_FALSE(timer->session.running);
  EXPECT_FALSE(timer->error);
  EXPECT_EQ(server.collection(QStringLiteral("tasks"))[bareTask().toStdString()]["timerElapsed"], kBooked);
}

TEST_F(FocusTimerTest, WithoutCapabilitiesTheBookingIsATaskUpdateWithTheExpectedTotal) {
  auto controller = ready();
  controller->_capabilitiesLoaded = false;
  controller->_focusTimeRegistrationSupported = false;
  auto timer = timerFor(*controller);
  work(*timer, bareTask(), kBooked);
  server.clearRequests();
  static_cast<void>(await(timer->registerTime()));
  const auto puts = server.requestsTo("PUT", QStringLiteral("/api/tasks/") + encodePathComponent(bareTask()));
  ASSERT_EQ(puts.size(), 1);
  const Json body = puts[0].json().value();
  EXPECT_EQ(body["timerElapsed"], kBooked);
  EXPECT_EQ(body["expectedFields"], (Json{{"timerElapsed", 0}}));
}

struct SendCase {
  const char* name;
  int status;
  PendingPhase phase;
  QString text;
  bool taskRemoved;
};

void PrintTo(const SendCase& c, std::ostream* os) { *os << c.name; }

class FocusTimerSendTest : public FocusTimerTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(FocusTimerSendTest, AFailedSendKeepsTheBookingInItsPhaseWithItsText) {
  const SendCase& c = GetParam();
  auto controller = ready();
  auto timer = timerFor(*controller);
  work(*timer, bareTask(), kBooked);
  server.fail("POST", timePath(), Fault{.answer = HttpAnswer::error(c.status, QStringLiteral("No.")), .times = 1});
  EXPECT_TRUE(await(timer->registerTime()));
  EXPECT_EQ(timer->error, c.text);
  const auto op = controller->queue->focusTimeForGroup(group());
  ASSERT_TRUE(op);
  EXPECT_EQ(op->phase, c.phase);
  EXPECT_EQ(taskOf(*controller, bareTask()) == nullptr, c.taskRemoved);
  EXPECT_EQ(timer->session.workMs, 0);
  EXPECT_FALSE(timer->saving);

  // The session is frozen while its booking waits.
  const FocusSession frozen = timer->session;
  clock.advance(5'000);
  timer->tick();
  EXPECT_FALSE(await(timer->toggle()));
  EXPECT_FALSE(await(timer->reset(true)));
  EXPECT_EQ(timer->session, frozen);
  EXPECT_FALSE(timer->canRegister());
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, FocusTimerSendTest,
    ::testing::Values(SendCase{"not_found", 404, PendingPhase::denied, kFocusPendingReviewText, true},
                      SendCase{"conflict", 409, PendingPhase::conflict, kFocusNeedsReviewText, false},
                      // A refused booking keeps its time: parked, never dropped.
                      SendCase{"bad_request", 400, PendingPhase::parked, kFocusPendingReviewText, false},
                      SendCase{"unavailable", 503, PendingPhase::uncertain, kFocusPendingReviewText, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FocusTimerTest, AQueuedBookingReviewsUnsentAndResolveReturnsItsTime) {
  auto controller = ready();
  auto timer = timerFor(*controller);
  work(*timer, bareTask(), kBooked);
  auto booking = controller->queue->enqueueFocusTime(group(), bareTask(), userId, Json(), timer->session, false);
  const QString opId = await(std::move(booking));
  // A timer that loads while offline sends nothing.
  controller->offline = true;
  auto reopened = timerFor(*controller);
  controller->offline = false;
  EXPECT_EQ(reopened->pendingOperation()->id, opId);
  EXPECT_EQ(reopened->pendingOperation()->phase, PendingPhase::queued);
  EXPECT_FALSE(await(reopened->resolve()));  // not reviewed yet

  server.clearRequests();
  ASSERT_TRUE(await(reopened->review()));
  EXPECT_EQ(reopened->reviewStatus, QStringLiteral("unsent"));
  EXPECT_TRUE(server.requestsTo("GET", QStringLiteral("/api/task-time/") + opId).isEmpty());
  EXPECT_TRUE(reopened->reviewReady());
  EXPECT_FALSE(reopened->reviewedElapsed);

  ASSERT_TRUE(await(reopened->resolve()));
  EXPECT_EQ(reopened->reviewStatus, QStringLiteral("cancelled"));
  EXPECT_FALSE(reopened->hasPendingRecord());
  EXPECT_EQ(reopened->session.workMs, kBooked);
  EXPECT_FALSE(reopened->session.running);
}

TEST_F(FocusTimerTest, ALiveTaskEventAfterAReviewMakesItStale) {
  auto controller = ready();
  auto timer = timerFor(*controller);
  work(*timer, bareTask(), kBooked);
  auto booking = controller->queue->enqueueFocusTime(group(), bareTask(), userId, Json(), timer->session, false);
  static_cast<void>(await(std::move(booking)));
  controller->offline = true;
  auto reopened = timerFor(*controller);
  controller->offline = false;
  ASSERT_TRUE(await(reopened->review()));
  ASSERT_TRUE(reopened->reviewReady());
  controller->_onEvent(controller->epoch,
                       ApiEvent{QStringLiteral("task:updated"), Json{{"id", taskId(2).toStdString()}}, std::nullopt});
  EXPECT_FALSE(reopened->reviewReady());
  EXPECT_FALSE(await(reopened->resolve()));
  EXPECT_TRUE(reopened->hasPendingRecord());
}

TEST_F(FocusTimerTest, AnAppliedReceiptFoundByTheReviewRetiresTheBooking) {
  auto controller = ready();
  auto timer = timerFor(*controller);
  work(*timer, bareTask(), kBooked);
  // Applied by the server, its answer lost on the way.
  server.fail("POST", timePath(), Fault{.closeInBody = true, .times = 1});
  EXPECT_TRUE(await(timer->registerTime()));
  ASSERT_EQ(controller->queue->focusTimeForGroup(group())->phase, PendingPhase::uncertain);

  ASSERT_TRUE(await(timer->review()));
  EXPECT_EQ(timer->reviewStatus, QStringLiteral("applied"));
  EXPECT_FALSE(timer->reviewed);
  EXPECT_FALSE(timer->hasPendingRecord());
  EXPECT_EQ(timer->session.workMs, 0);
}

TEST_F(FocusTimerTest, APendingPatchOfTheTaskRefusesTheBooking) {
  auto controller = ready();
  auto timer = timerFor(*controller);
  work(*timer, bareTask(), kBooked);
  auto patching = controller->queue->enqueueTask(bareTask(), Json{{"title", "Otro"}}, Json{{"title", "Informe"}});
  static_cast<void>(await(std::move(patching)));
  EXPECT_FALSE(timer->canRegister());
  EXPECT_FALSE(await(timer->registerTime()));
  EXPECT_EQ(timer->error, kFocusCannotRegisterText);
  EXPECT_EQ(timer->session.workMs, kBooked);
}

TEST_F(FocusTimerTest, AnInvalidTotalNamesItselfWhenBookingIsRefused) {
  auto controller = ready();
  auto timer = timerFor(*controller);
  work(*timer, bareTask(), kBooked);
  setElapsed(*controller, bareTask(), Json(-1));
  EXPECT_FALSE(await(timer->registerTime()));
  EXPECT_EQ(timer->error, kFocusInvalidTotalText);
}

// ---- Demo ----

class FocusTimerDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    repository = std::make_shared<FixtureDravelRepository>(clock);
    controller = std::make_unique<DravelController>(repository, DravelControllerOptions{.clock = &clock});
    await(controller->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
    ASSERT_EQ(controller->phase, DravelPhase::ready);
  }

  [[nodiscard]] std::unique_ptr<FocusTimerController> timer() {
    auto made = std::make_unique<FocusTimerController>(*controller, QStringLiteral("group-1"));
    await(made->load());
    return made;
  }

  [[nodiscard]] std::optional<Json> demoTotal(const QString& id) {
    const Workspace workspace = await(repository->loadWorkspace());
    for (const auto& task : workspace.tasks)
      if (task.id == id) return task.timerElapsed;
    return std::nullopt;
  }

  ManualClock clock;
  std::shared_ptr<FixtureDravelRepository> repository;
  std::unique_ptr<DravelController> controller;
};

TEST_F(FocusTimerDemoTest, ABookingLandsOnTheDemoTask) {
  auto timer = this->timer();
  ASSERT_TRUE(timer->queue);
  EXPECT_TRUE(timer->queue->synthetic());
  ASSERT_TRUE(await(timer->setTask(QStringLiteral("task-1"))));
  ASSERT_TRUE(await(timer->toggle()));
  clock.advance(kBooked);
  ASSERT_TRUE(await(timer->toggle()));
  const double before = demoTotal(QStringLiteral("task-1")).value_or(Json(0)).get<double>();
  ASSERT_TRUE(await(timer->registerTime()));
  EXPECT_EQ(demoTotal(QStringLiteral("task-1"))->get<double>(), before + kBooked);
  EXPECT_FALSE(timer->hasPendingRecord());
  EXPECT_EQ(timer->session.workMs, 0);
  EXPECT_FALSE(timer->error);
}

TEST_F(FocusTimerDemoTest, AMismatchingTotalStaysQueuedAndItsTimeCanBeReturned) {
  auto timer = this->timer();
  ASSERT_TRUE(await(timer->setTask(QStringLiteral("task-1"))));
  ASSERT_TRUE(await(timer->toggle()));
  clock.advance(kBooked);
  ASSERT_TRUE(await(timer->toggle()));
  // The demo task's total moves behind the controller's back.
  const auto* task = controller->tasks.find([](const TaskItem& t) { return t.id == QLatin1String("task-1"); });
  ASSERT_TRUE(task);
  static_cast<void>(await(repository->updateTask(*task, TaskPatch{Json{{"timerElapsed", 123}}})));

  EXPECT_FALSE(await(timer->registerTime()));
  EXPECT_EQ(timer->error, kFocusRegisterFailedText);
  ASSERT_TRUE(timer->pendingOperation());
  EXPECT_EQ(timer->pendingOperation()->phase, PendingPhase::queued);

  ASSERT_TRUE(await(timer->review()));
  EXPECT_EQ(timer->reviewStatus, QStringLiteral("unsent"));
  ASSERT_TRUE(await(timer->resolve()));
  EXPECT_EQ(timer->session.workMs, kBooked);
  EXPECT_FALSE(timer->hasPendingRecord());
}

TEST_F(FocusTimerDemoTest, ASecondBoardAfterTheFirstClosedReusesTheDemoQueue) {
  std::shared_ptr<DurableQueue> first;
  {
    auto timer = this->timer();
    first = timer->queue;
    ASSERT_TRUE(await(timer->setTask(QStringLiteral("task-1"))));
    ASSERT_TRUE(await(timer->toggle()));
    timer->dispose();
  }
  auto second = this->timer();
  EXPECT_EQ(second->queue, first);
  EXPECT_TRUE(second->session.running);
  clock.advance(kBooked);
  ASSERT_TRUE(await(second->toggle()));
  EXPECT_TRUE(await(second->registerTime()));
}

}  // namespace
}  // namespace dravel::test
