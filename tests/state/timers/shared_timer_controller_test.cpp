#include "app/state/timers/shared_timer_controller.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/state/prefs/timer_sound_prefs.h"
#include "tests/state/controller/link_fixture.h"
#include "tests/support/timer_recorders.h"
#include "tests/support/timer_routes.h"

namespace dravel::test {
namespace {

const auto kTimerPath = QStringLiteral("/api/timer");
constexpr std::int64_t kServerAhead = 10'000;
constexpr std::int64_t kMin = 60'000;

class SharedTimerControllerTest : public LinkFixture {
 protected:
  void SetUp() override {
    LinkFixture::SetUp();
    setTimerClock(server, [this] { return clock.nowMs() + kServerAhead; });
    main = linked();
  }

  void TearDown() override {
    timers.clear();
    main.reset();
    LinkFixture::TearDown();
  }

  // A timer of the signed-in account; `server` false keeps it on this device.
  SharedTimerController& makeTimer(bool viaServer = true) {
    notifications = std::make_shared<RecordingTimerNotifications>(clock);
    player = std::make_shared<RecordingSoundPlayer>();
    SharedTimerControllerOptions options;
    options.store = std::make_shared<WorkspaceSharedTimerStore>(store, scope());
    options.notifications = notifications;
    if (viaServer) options.request = main->sharedTimerRequest();
    options.player = player;
    options.prefs = &prefs;
    options.clock = &clock;
    timers.push_back(std::make_unique<SharedTimerController>(std::move(options)));
    SharedTimerController& made = *timers.back();
    QObject::connect(&made, &SharedTimerController::changed, [this] { ++changes; });
    return made;
  }

  SharedTimerController& started(bool viaServer = true) {
    SharedTimerController& made = makeTimer(viaServer);
    await(made.start());
    EXPECT_TRUE(made.decided());
    return made;
  }

  [[nodiscard]] std::optional<Json> record() {
    return await(store->read(scope(), QString::fromLatin1(kSharedTimerLocalRecord)));
  }

  [[nodiscard]] int gets() const { return server.requestsTo("GET", kTimerPath).size(); }
  [[nodiscard]] int posts() const { return server.requestsTo("POST", kTimerPath).size(); }

  // Waits until the server holds one more answer.
  void awaitHeld(int count = 1) {
    ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == count; }));
  }

  void holdNext(const char* method) {
    server.fail(method, kTimerPath, Fault{.times = 1, .holdAnswer = true});
  }

  [[nodiscard]] static Json serverTimer(std::int64_t version) {
    SharedTimerState state;
    state.version = version;
    state.config.sessions = 3;
    return state.toJson();
  }

  QTemporaryDir prefsDir;
  TimerSoundPrefs prefs{[path = prefsDir.path()]() -> QCoro::Task<QString> { co_return path; }};
  std::unique_ptr<DravelController> main;
  std::shared_ptr<RecordingTimerNotifications> notifications;
  std::shared_ptr<RecordingSoundPlayer> player;
  std::vector<std::unique_ptr<SharedTimerController>> timers;
  int changes = 0;
};

// ---- Where the timer lives ----

TEST_F(SharedTimerControllerTest, WithoutAServerTimerItRunsOnThisDeviceAndSurvivesARestart) {
  setTimerMissing(server, true);
  SharedTimerController& timer = started();
  EXPECT_FALSE(timer.synced());
  EXPECT_EQ(player->preloads, 1);
  await(timer.act(QStringLiteral("start")));
  EXPECT_EQ(timer.timer().status, SharedTimerStatus::running);
  EXPECT_EQ(timer.timer().startedAt, clock.nowMs());
  EXPECT_EQ(posts(), 0);
  ASSERT_TRUE(waitUntil([&] { return record() == timer.timer().toJson(); }));

  const SharedTimerState before = timer.timer();
  timers.clear();
  SharedTimerController& again = started();
  EXPECT_FALSE(again.synced());
  EXPECT_EQ(again.timer(), before);
}

TEST_F(SharedTimerControllerTest, WithoutARequestTheRecordIsReadAndNoServerIsAsked) {
  SharedTimerState stored;
  stored.version = 4;
  stored.config.sessions = 2;
  await(store->writeAtomic(scope(), QString::fromLatin1(kSharedTimerLocalRecord), stored.toJson()));
  server.clearRequests();
  SharedTimerController& timer = started(false);
  EXPECT_EQ(timer.timer(), stored);
  EXPECT_EQ(gets(), 0);
}

TEST_F(SharedTimerControllerTest, A404AfterBeingSyncedRereadsTheRecordOrFallsBackToTheDefault) {
  storedTimer(server, userId) = serverTimer(6);
  SharedTimerController& timer = started();
  ASSERT_TRUE(timer.synced());
  EXPECT_EQ(timer.timer().version, 6);

  setTimerMissing(server, true);
  await(timer.refresh());
  EXPECT_FALSE(timer.synced());
  EXPECT_EQ(timer.offsetMs(), 0);
  EXPECT_EQ(timer.timer(), SharedTimerState{});

  SharedTimerState stored;
  stored.version = 2;
  stored.config.workMs = 40 * kMin;
  await(store->writeAtomic(scope(), QString::fromLatin1(kSharedTimerLocalRecord), stored.toJson()));
  setTimerMissing(server, false);
  await(timer.refresh());
  ASSERT_TRUE(timer.synced());
  setTimerMissing(server, true);
  await(timer.refresh());
  EXPECT_EQ(timer.timer(), stored);
}

TEST_F(SharedTimerControllerTest, AnActionAnswered404IsCarriedOutOnThisDevice) {
  SharedTimerController& timer = started();
  ASSERT_TRUE(timer.synced());
  setTimerMissing(server, true);
  await(timer.act(QStringLiteral("start")));
  EXPECT_FALSE(timer.synced());
  EXPECT_FALSE(timer.busy());
  EXPECT_EQ(timer.timer().status, SharedTimerStatus::running);
  ASSERT_TRUE(waitUntil([&] { return record() == timer.timer().toJson(); }));
}

TEST_F(SharedTimerControllerTest, AFailedRefreshWhileSyncedKeepsTheStateSilently) {
  storedTimer(server, userId) = serverTimer(3);
  SharedTimerController& timer = started();
  server.fail("GET", kTimerPath,
              Fault{.answer = HttpAnswer::error(500, QStringLiteral("Fallo.")), .times = 1});
  await(timer.refresh());
  EXPECT_TRUE(timer.synced());
  EXPECT_EQ(timer.timer().version, 3);
  EXPECT_FALSE(timer.error());
}

TEST_F(SharedTimerControllerTest, AnUnusableEnvelopeSendsARefreshToThisDeviceButAnActionIgnoresIt) {
  SharedTimerController& timer = started();
  server.fail("POST", kTimerPath, Fault{.answer = HttpAnswer::ok(Json{{"timer", "x"}}), .times = 1});
  await(timer.act(QStringLiteral("start")));
  EXPECT_TRUE(timer.synced());
  EXPECT_EQ(timer.timer().status, SharedTimerStatus::idle);
  EXPECT_FALSE(timer.error());

  server.fail("GET", kTimerPath,
              Fault{.answer = HttpAnswer::ok(Json{{"timer", serverTimer(9)}}), .times = 1});
  await(timer.refresh());
  EXPECT_FALSE(timer.synced());
}

// ---- Server actions ----

TEST_F(SharedTimerControllerTest, AStaleVersionShowsItsTextAndRefreshes) {
  SharedTimerController& timer = started();
  storedTimer(server, userId) = serverTimer(5);
  await(timer.act(QStringLiteral("start")));
  EXPECT_EQ(timer.error(), kTimerConflictText);
  ASSERT_TRUE(waitUntil([&] { return timer.timer().version == 5; }));
  EXPECT_EQ(timer.error(), kTimerConflictText);

  server.fail("POST", kTimerPath,
              Fault{.answer = HttpAnswer::error(500, QStringLiteral("Fallo.")), .times = 1});
  await(timer.act(QStringLiteral("start")));
  EXPECT_EQ(timer.error(), kTimerFailedText);
  await(timer.act(QStringLiteral("start")));
  EXPECT_FALSE(timer.error());
  EXPECT_EQ(timer.timer().status, SharedTimerStatus::running);
}

TEST_F(SharedTimerControllerTest, TheOffsetComesFromTheFastestExchangeOfARefresh) {
  holdNext("GET");
  SharedTimerController& timer = makeTimer();
  auto starting = timer.start();
  awaitHeld();
  clock.advance(400);
  server.releaseHeldAnswers();
  await(std::move(starting));
  EXPECT_EQ(timer.offsetMs(), kServerAhead - 200);

  const auto exchange = [&](const char* action, std::int64_t roundTrip) {
    holdNext("POST");
    auto acting = timer.act(QString::fromLatin1(action));
    awaitHeld();
    clock.advance(roundTrip);
    server.releaseHeldAnswers();
    await(std::move(acting));
  };
  exchange("start", 100);
  EXPECT_EQ(timer.offsetMs(), kServerAhead - 50);
  exchange("pause", 300);
  EXPECT_EQ(timer.offsetMs(), kServerAhead - 50);
  EXPECT_EQ(timer.serverNow(), clock.nowMs() + kServerAhead - 50);

  holdNext("GET");
  auto refreshing = timer.refresh();
  awaitHeld();
  clock.advance(300);
  server.releaseHeldAnswers();
  await(std::move(refreshing));
  EXPECT_EQ(timer.offsetMs(), kServerAhead - 150);
}

TEST_F(SharedTimerControllerTest, AFetchedEnvelopeOfEqualVersionReplacesButAnEventDoesNot) {
  storedTimer(server, userId) = serverTimer(4);
  SharedTimerController& timer = started();
  ASSERT_EQ(timer.timer().config.sessions, 3);

  Json same = serverTimer(4);
  same["config"]["sessions"] = 5;
  timer.applyRemote(ApiEvent::make(QStringLiteral("timer:updated"), Json{{"timer", same}}, nullptr));
  EXPECT_EQ(timer.timer().config.sessions, 3);
  storedTimer(server, userId) = same;
  await(timer.refresh());
  EXPECT_EQ(timer.timer().config.sessions, 5);

  Json older = serverTimer(2);
  storedTimer(server, userId) = older;
  await(timer.refresh());
  EXPECT_EQ(timer.timer().version, 4);

  Json newer = serverTimer(5);
  timer.applyRemote(ApiEvent::make(QStringLiteral("timer:updated"), Json{{"timer", newer}}, nullptr));
  EXPECT_EQ(timer.timer().version, 5);
  timer.applyRemote(ApiEvent::make(QStringLiteral("timer:updated"), Json{{"timer", 3}}, nullptr));
  EXPECT_EQ(timer.timer().version, 5);
}

TEST_F(SharedTimerControllerTest, AnEventFromTheLiveLinkEndsLocalModeAndClearsTheError) {
  setTimerMissing(server, true);
  SharedTimerController& timer = started();
  ASSERT_FALSE(timer.synced());
  const auto handle =
      main->addRealtimeListener([&timer](const ApiEvent& event) { timer.applyRemote(event); });
  publish(QStringLiteral("timer:updated"), Json{{"timer", serverTimer(1)}});
  EXPECT_TRUE(timer.synced());
  EXPECT_EQ(timer.timer().config.sessions, 3);
  main->removeRealtimeListener(handle);

  // Another device's action reaches this one through the server's push.
  setTimerMissing(server, false);
  storedTimer(server, userId) = serverTimer(1);
  const auto again = main->addRealtimeListener([&timer](const ApiEvent& event) { timer.applyRemote(event); });
  SharedTimerController& other = started();
  await(other.act(QStringLiteral("start")));
  ASSERT_EQ(other.timer().version, 2);
  ASSERT_TRUE(waitUntil([&] { return timer.timer().version == 2; }));
  EXPECT_EQ(timer.timer().status, SharedTimerStatus::running);
  main->removeRealtimeListener(again);
}

TEST_F(SharedTimerControllerTest, ASecondActionWhileOneIsInFlightIsDropped) {
  SharedTimerController& timer = started();
  holdNext("POST");
  auto first = timer.act(QStringLiteral("start"));
  awaitHeld();
  EXPECT_TRUE(timer.busy());
  await(timer.act(QStringLiteral("reset")));
  server.releaseHeldAnswers();
  await(std::move(first));
  EXPECT_FALSE(timer.busy());
  EXPECT_EQ(posts(), 1);
  EXPECT_EQ(timer.timer().status, SharedTimerStatus::running);
}

TEST_F(SharedTimerControllerTest, AStartPressedBeforeTheFirstRefreshDecidedIsNotAppliedAndLost) {
  holdNext("GET");
  SharedTimerController& timer = makeTimer();
  auto starting = timer.start();
  awaitHeld();
  EXPECT_FALSE(timer.decided());
  await(timer.act(QStringLiteral("start")));
  EXPECT_EQ(timer.timer().status, SharedTimerStatus::idle);
  EXPECT_EQ(posts(), 0);
  server.releaseHeldAnswers();
  await(std::move(starting));
  EXPECT_FALSE(record());

  await(timer.act(QStringLiteral("start")));
  EXPECT_EQ(posts(), 1);
  EXPECT_EQ(timer.timer().status, SharedTimerStatus::running);
  await(timer.refresh());
  EXPECT_EQ(timer.timer().status, SharedTimerStatus::running);
}

TEST_F(SharedTimerControllerTest, PermissionIsAskedOnceAndOnlyForAPomodoroStart) {
  SharedTimerController& timer = started(false);
  await(timer.act(QStringLiteral("setMode"), Json{{"mode", "stopwatch"}}));
  await(timer.act(QStringLiteral("start")));
  EXPECT_EQ(notifications->permissions, 0);
  await(timer.act(QStringLiteral("reset")));
  await(timer.act(QStringLiteral("setMode"), Json{{"mode", "pomodoro"}}));
  await(timer.act(QStringLiteral("start")));
  await(timer.act(QStringLiteral("pause")));
  await(timer.act(QStringLiteral("start")));
  EXPECT_EQ(notifications->permissions, 1);
}

// ---- Notifications ----

TEST_F(SharedTimerControllerTest, AStartedPomodoroSchedulesEveryPhaseEnd) {
  SharedTimerController& timer = started();
  await(timer.act(QStringLiteral("start")));
  ASSERT_FALSE(notifications->lists.isEmpty());
  const auto list = notifications->lists.last();
  ASSERT_EQ(list.size(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(list[i].id, i);
  EXPECT_EQ(list[0].title, QStringLiteral("Sesión terminada"));
  EXPECT_EQ(list[0].body, QStringLiteral("¿Cómo te fue? Descansa 5 min."));
  EXPECT_EQ(list[1].title, QStringLiteral("Descanso terminado"));
  EXPECT_EQ(list[1].body, QStringLiteral("¿Cómo te fue? Sigue la sesión 2 de 4."));
  EXPECT_EQ(list[6].title, QStringLiteral("Pomodoro completado"));
  EXPECT_EQ(list[6].body, QStringLiteral("¿Cómo te fue?"));
  // Server time brought to the local clock.
  const std::int64_t startedAt = *timer.timer().startedAt;
  EXPECT_EQ(list[0].instant.toMSecsSinceEpoch(), startedAt + 25 * kMin - timer.offsetMs());
  EXPECT_FALSE(list[0].sound);
  EXPECT_EQ(list[1].sound, TimerSound::breakEnd);
  EXPECT_EQ(list[6].sound, TimerSound::complete);
  EXPECT_EQ(notifications->desktop->shown.size(), 0u);

  const int handed = notifications->lists.size();
  clock.advance(3000);
  EXPECT_EQ(notifications->lists.size(), handed) << "an unchanged schedule is handed over again";

  timer.setLifecycle(AppLifecycleState::hidden);
  EXPECT_EQ(notifications->lists.last()[0].sound, TimerSound::sessionEnd);
  timer.setLifecycle(AppLifecycleState::resumed);
  await(timer.act(QStringLiteral("pause")));
  EXPECT_TRUE(notifications->lists.last().isEmpty());
}

TEST_F(SharedTimerControllerTest, AHiddenWindowShowsTheEndItDidNotSound) {
  SharedTimerController& timer = started(false);
  await(timer.act(QStringLiteral("configure"), Json{{"workMs", kMin}, {"breakMs", kMin}, {"sessions", 1}}));
  await(timer.act(QStringLiteral("start")));
  timer.setLifecycle(AppLifecycleState::hidden);
  player->played.clear();
  clock.advance(kMin);
  ASSERT_TRUE(waitUntil([&] { return !notifications->desktop->shown.empty(); }));
  EXPECT_EQ(notifications->desktop->shown[0].second.title, QStringLiteral("Pomodoro completado"));
  EXPECT_EQ(notifications->desktop->shown[0].second.sound, TimerSound::complete);
  EXPECT_TRUE(player->played.empty());
}

// ---- Lifecycle ----

TEST_F(SharedTimerControllerTest, ComingBackFromHiddenRefreshesOnce) {
  SharedTimerController& timer = started();
  const int before = gets();
  timer.setLifecycle(AppLifecycleState::inactive);
  timer.setLifecycle(AppLifecycleState::resumed);
  timer.setLifecycle(AppLifecycleState::hidden);
  timer.setLifecycle(AppLifecycleState::paused);
  timer.setLifecycle(AppLifecycleState::inactive);
  timer.setLifecycle(AppLifecycleState::resumed);
  ASSERT_TRUE(waitUntil([&] { return gets() == before + 1; }));
  timer.setLifecycle(AppLifecycleState::inactive);
  timer.setLifecycle(AppLifecycleState::resumed);
  QCoreApplication::processEvents();
  EXPECT_EQ(gets(), before + 1);
}

// ---- Sounds ----

struct SoundPrefsCase {
  const char* name;
  bool enabled;
  double volume;
  bool plays;
  bool notificationSounds;
};

void PrintTo(const SoundPrefsCase& c, std::ostream* os) { *os << c.name; }

class SharedTimerSoundPrefs : public SharedTimerControllerTest,
                              public ::testing::WithParamInterface<SoundPrefsCase> {};

TEST_P(SharedTimerSoundPrefs, DecideWhatPlaysAndWhatNotificationsCarry) {
  prefs.setEnabled(GetParam().enabled);
  prefs.setVolume(GetParam().volume);
  SharedTimerController& timer = started(false);
  await(timer.act(QStringLiteral("start")));
  timer.previewSound();
  EXPECT_EQ(player->played.empty(), !GetParam().plays);
  if (GetParam().plays) {
    EXPECT_EQ(player->names(), (QStringList{QStringLiteral("sessionStart"), QStringLiteral("sessionEnd")}));
    EXPECT_DOUBLE_EQ(player->played[0].second, GetParam().volume);
  }
  EXPECT_EQ(notifications->lists.last()[1].sound.has_value(), GetParam().notificationSounds);
}

INSTANTIATE_TEST_SUITE_P(Table, SharedTimerSoundPrefs,
                         ::testing::Values(SoundPrefsCase{"on", true, 0.5, true, true},
                                           SoundPrefsCase{"off", false, 0.5, false, false},
                                           SoundPrefsCase{"volume_zero", true, 0.0, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SharedTimerControllerTest, TicksAlternateOnlyWithThePreferenceAndInFront) {
  SharedTimerController& timer = started(false);
  await(timer.act(QStringLiteral("start")));
  clock.advance(2000);
  EXPECT_EQ(player->names(), QStringList{QStringLiteral("sessionStart")});

  prefs.setTick(true);
  clock.advance(3000);
  EXPECT_EQ(player->names(), (QStringList{QStringLiteral("sessionStart"), QStringLiteral("tick"),
                                          QStringLiteral("tock"), QStringLiteral("tick")}));
  timer.setLifecycle(AppLifecycleState::inactive);
  clock.advance(2000);
  EXPECT_EQ(player->played.size(), 4u);
}

TEST_F(SharedTimerControllerTest, NoTickPlaysInTheSecondOfATransitionSound) {
  prefs.setTick(true);
  SharedTimerController& timer = started(false);
  await(timer.act(QStringLiteral("configure"), Json{{"workMs", kMin}, {"breakMs", kMin}, {"sessions", 2}}));
  await(timer.act(QStringLiteral("start")));
  clock.advance(kMin);
  const QStringList names = player->names();
  ASSERT_GE(names.size(), 2);
  EXPECT_EQ(names.last(), QStringLiteral("sessionEnd"));
  EXPECT_EQ(names.count(QStringLiteral("tick")) + names.count(QStringLiteral("tock")), 59);
}

TEST_F(SharedTimerControllerTest, TheLastWorkPhaseCompletesAndStopsTheTicker) {
  SharedTimerController& timer = started(false);
  await(timer.act(QStringLiteral("configure"), Json{{"workMs", kMin}, {"breakMs", kMin}, {"sessions", 1}}));
  await(timer.act(QStringLiteral("start")));
  EXPECT_TRUE(timer.ticking());
  clock.advance(kMin);
  EXPECT_EQ(player->names().last(), QStringLiteral("complete"));
  EXPECT_FALSE(timer.ticking());
  EXPECT_FALSE(timer.active());
  EXPECT_EQ(timer.timer().status, SharedTimerStatus::running);
  const auto played = player->played.size();
  clock.advance(10'000);
  EXPECT_EQ(player->played.size(), played);
}

TEST_F(SharedTimerControllerTest, AfterDisposeNothingMovesOrNotifies) {
  SharedTimerController& timer = started(false);
  await(timer.act(QStringLiteral("start")));
  timer.dispose();
  const int before = changes;
  await(timer.act(QStringLiteral("pause")));
  prefs.setTick(true);
  clock.advance(5000);
  timer.applyRemote(
      ApiEvent::make(QStringLiteral("timer:updated"), Json{{"timer", serverTimer(9)}}, nullptr));
  EXPECT_EQ(changes, before);
  EXPECT_EQ(timer.timer().status, SharedTimerStatus::running);
  EXPECT_FALSE(timer.ticking());
}

}  // namespace
}  // namespace dravel::test
