#include "app/models/records/shared_timer.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <utility>

#include "app/models/base/errors.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kT = 1'700'000'000'000;

SharedTimerState runningPomodoro(std::int64_t startedAt, std::int64_t accumulated = 0) {
  SharedTimerState state;
  state.status = SharedTimerStatus::running;
  state.startedAt = startedAt;
  state.accumulatedMs = accumulated;
  return state;
}

SharedTimerState stopwatch(SharedTimerStatus status, std::int64_t accumulated,
                           std::optional<std::int64_t> startedAt = std::nullopt) {
  SharedTimerState state;
  state.mode = SharedTimerMode::stopwatch;
  state.status = status;
  state.accumulatedMs = accumulated;
  state.startedAt = startedAt;
  return state;
}

TEST(SharedTimerConfig, ParseTruncatesClampsAndDefaults) {
  struct Case {
    const char* json;
    SharedTimerConfig expected;
  };
  const Case cases[] = {
      {"null", {}},
      {"[1,2]", {}},
      {R"({"workMs":5})", {.workMs = 60'000}},
      {R"({"sessions":30})", {.sessions = 12}},
      {R"({"sessions":0})", {.sessions = 1}},
      {R"({"breakMs":"600000"})", {.breakMs = 300'000}},
      {R"({"breakMs":9e99})", {.breakMs = 3'600'000}},
      {R"({"workMs":600000.9,"breakMs":120000,"sessions":2.7})",
       {.workMs = 600'000, .breakMs = 120'000, .sessions = 2}},
      {R"({"workMs":99999999})", {.workMs = 10'800'000}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SharedTimerConfig::parse(Json::parse(c.json)), c.expected) << c.json;
  }
}

TEST(SharedTimerConfig, DurationsAndTotal) {
  const SharedTimerConfig config;
  EXPECT_EQ(config.totalMs(), 115 * kMinute);
  EXPECT_EQ(config.durationOf(0), 25 * kMinute);
  EXPECT_EQ(config.durationOf(3), 5 * kMinute);
  EXPECT_EQ(json::compact(config.toJson()), R"({"workMs":1500000,"breakMs":300000,"sessions":4})");
}

TEST(SharedTimerState, ParseRequiresTheCoreFields) {
  const char* invalid[] = {
      "[]",
      R"({"mode":"pomodoro","status":"idle","accumulatedMs":0})",
      R"({"version":1,"mode":"Pomodoro","status":"idle","accumulatedMs":0})",
      R"({"version":1,"mode":"pomodoro","status":"stopped","accumulatedMs":0})",
      R"({"version":1,"mode":"pomodoro","status":"idle","accumulatedMs":"0"})",
      R"({"version":1,"mode":"pomodoro","status":"running","accumulatedMs":0})",
      R"({"version":"1","mode":"pomodoro","status":"idle","accumulatedMs":0})",
  };
  for (const char* text : invalid) EXPECT_FALSE(SharedTimerState::parse(Json::parse(text))) << text;
}

TEST(SharedTimerState, ParseReadsAndWritesInOrder) {
  const auto state = SharedTimerState::parse(Json::parse(
      R"({"version":7.9,"mode":"stopwatch","status":"running","startedAt":1000.5,"accumulatedMs":20,
          "config":{"workMs":120000},"taskIds":["a",3,"b"],"stopReason":"finished","extra":1})"));
  ASSERT_TRUE(state);
  EXPECT_EQ(json::compact(state->toJson()),
            R"({"version":7,"mode":"stopwatch","status":"running","startedAt":1000,"accumulatedMs":20,)"
            R"("config":{"workMs":120000,"breakMs":300000,"sessions":4},"taskIds":["a","b"],)"
            R"("stopReason":"finished"})");
  EXPECT_EQ(SharedTimerState::parse(state->toJson()), state);
}

TEST(SharedTimerState, ParseDropsStartedAtUnlessRunning) {
  const auto paused = SharedTimerState::parse(
      Json::parse(R"({"version":1,"mode":"pomodoro","status":"paused","startedAt":5,"accumulatedMs":0})"));
  ASSERT_TRUE(paused);
  EXPECT_FALSE(paused->startedAt);
  EXPECT_EQ(paused->config, SharedTimerConfig{});
  EXPECT_TRUE(paused->taskIds.isEmpty());
  EXPECT_FALSE(paused->stopReason);
}

TEST(SharedTimerState, ParseRejectsAStopReasonOfAnotherType) {
  EXPECT_THROW((void)SharedTimerState::parse(Json::parse(
                   R"({"version":1,"mode":"pomodoro","status":"idle","accumulatedMs":0,"stopReason":3})")),
               FormatError);
}

TEST(SharedTimerState, ElapsedIsCappedForAFinishedPomodoro) {
  const SharedTimerState state = runningPomodoro(kT - 120 * kMinute);
  EXPECT_EQ(state.elapsedAt(kT), 115 * kMinute);
  EXPECT_TRUE(state.finishedAt(kT));
  EXPECT_FALSE(state.activeAt(kT));
  EXPECT_EQ(state.positionAt(kT).phaseIndex, 6);
}

TEST(SharedTimerState, ElapsedCountsFromStartAndNeverBelowZero) {
  EXPECT_EQ(stopwatch(SharedTimerStatus::running, 500, kT).elapsedAt(kT + 4 * 3'600'000),
            500 + 4 * 3'600'000);
  EXPECT_EQ(stopwatch(SharedTimerStatus::running, 0, kT).elapsedAt(kT - 10), 0);
  EXPECT_EQ(stopwatch(SharedTimerStatus::paused, 700).elapsedAt(kT), 700);
  EXPECT_FALSE(stopwatch(SharedTimerStatus::running, 0, kT).finishedAt(kT + 999 * kMinute));
  EXPECT_FALSE(SharedTimerState{}.activeAt(kT));
}

// Counters from a peer may hold anything: extreme values saturate, so a
// finished pomodoro never reads as a fresh one and no end wraps into the past.
TEST(SharedTimerState, ExtremeValuesSaturateInsteadOfWrapping) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(runningPomodoro(kMin, kMax).elapsedAt(kT), 115 * kMinute);
  EXPECT_TRUE(runningPomodoro(kMin, kMax).finishedAt(kT));
  EXPECT_EQ(runningPomodoro(kT, kMax).elapsedAt(kT + kMinute), 115 * kMinute);
  EXPECT_EQ(stopwatch(SharedTimerStatus::running, kMax, kT).elapsedAt(kT + 1), kMax);
  EXPECT_EQ(stopwatch(SharedTimerStatus::running, 5, kMin).elapsedAt(kT), kMax);
  EXPECT_EQ(stopwatch(SharedTimerStatus::running, kMin, kT).elapsedAt(kT - 1), 0);

  // Phase 0 began "never": every end is still ahead, none before now.
  for (const auto& [startedAt, accumulated] : {std::pair{kT, kMin}, std::pair{kMax, std::int64_t{0}}}) {
    const auto ends = runningPomodoro(startedAt, accumulated).upcomingPhaseEnds(kT);
    ASSERT_EQ(ends.size(), 7u);
    for (const PomodoroPhaseEnd& end : ends) EXPECT_GT(end.endsAtMs, kT);
  }

  SharedTimerState last = stopwatch(SharedTimerStatus::paused, 0);
  last.version = kMax;
  const auto next = last.apply(QString::fromLatin1(kTimerActionReset), Json::object(), kT);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->version, kMax);
}

TEST(PomodoroPosition, PhasesOfTheDefaultCycle) {
  struct Case {
    std::int64_t elapsed;
    PomodoroPosition expected;
  };
  const Case cases[] = {
      {-5, {0, 25 * kMinute, 0, 1, PomodoroPhaseKind::work, false}},
      {24 * kMinute, {0, 25 * kMinute, 24 * kMinute, 1, PomodoroPhaseKind::work, false}},
      {25 * kMinute, {1, 5 * kMinute, 0, 1, PomodoroPhaseKind::rest, false}},
      {30 * kMinute, {2, 25 * kMinute, 0, 2, PomodoroPhaseKind::work, false}},
      {114 * kMinute, {6, 25 * kMinute, 24 * kMinute, 4, PomodoroPhaseKind::work, false}},
      {115 * kMinute, {6, 25 * kMinute, 25 * kMinute, 4, PomodoroPhaseKind::work, true}},
      {500 * kMinute, {6, 25 * kMinute, 25 * kMinute, 4, PomodoroPhaseKind::work, true}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pomodoroPositionAt(SharedTimerConfig{}, c.elapsed), c.expected) << c.elapsed;
}

TEST(PomodoroPosition, ProgressIsClamped) {
  EXPECT_DOUBLE_EQ((PomodoroPosition{.durationMs = 200, .elapsedMs = 50}).progress(), 0.25);
  EXPECT_DOUBLE_EQ((PomodoroPosition{.durationMs = 200, .elapsedMs = 900}).progress(), 1.0);
  EXPECT_DOUBLE_EQ((PomodoroPosition{.durationMs = 0, .elapsedMs = 0}).progress(), 1.0);
  EXPECT_DOUBLE_EQ((PomodoroPosition{.durationMs = 200, .elapsedMs = -5}).progress(), 0.0);
}

TEST(UpcomingPhaseEnds, ListsEveryEndStillAhead) {
  const SharedTimerState state = runningPomodoro(kT);
  const auto ends = state.upcomingPhaseEnds(kT);
  const std::int64_t minutes[] = {25, 30, 55, 60, 85, 90, 115};
  ASSERT_EQ(ends.size(), 7u);
  for (std::size_t i = 0; i < ends.size(); ++i) {
    EXPECT_EQ(ends[i].phaseIndex, static_cast<std::int64_t>(i));
    EXPECT_EQ(ends[i].endsAtMs, kT + minutes[i] * kMinute);
    EXPECT_EQ(ends[i].session, static_cast<std::int64_t>(i / 2 + 1));
    EXPECT_EQ(ends[i].kind, i % 2 ? PomodoroPhaseKind::rest : PomodoroPhaseKind::work);
    EXPECT_EQ(ends[i].last, i == 6);
  }
  const auto later = state.upcomingPhaseEnds(kT + 25 * kMinute);
  ASSERT_EQ(later.size(), 6u);
  EXPECT_EQ(later.front().phaseIndex, 1);
}

TEST(UpcomingPhaseEnds, EmptyUnlessARunningPomodoro) {
  EXPECT_TRUE(stopwatch(SharedTimerStatus::running, 0, kT).upcomingPhaseEnds(kT).empty());
  SharedTimerState paused = runningPomodoro(kT);
  paused.status = SharedTimerStatus::paused;
  EXPECT_TRUE(paused.upcomingPhaseEnds(kT).empty());
  SharedTimerState noStart = runningPomodoro(kT);
  noStart.startedAt.reset();
  EXPECT_TRUE(noStart.upcomingPhaseEnds(kT).empty());
  EXPECT_TRUE(runningPomodoro(kT).upcomingPhaseEnds(kT + 115 * kMinute).empty());
}

TEST(UpcomingPhaseEnds, AccumulatedTimeMovesTheCycleBack) {
  const auto ends = runningPomodoro(kT, 26 * kMinute).upcomingPhaseEnds(kT);
  ASSERT_FALSE(ends.empty());
  EXPECT_EQ(ends.front().phaseIndex, 1);
  EXPECT_EQ(ends.front().endsAtMs, kT + 4 * kMinute);
}

// For any running, unfinished pomodoro, the phase the position reports ends
// exactly at the first end listed.
TEST(UpcomingPhaseEnds, FirstEndIsTheEndOfTheCurrentPhase) {
  std::mt19937 random(20240501);
  for (int i = 0; i < 400; ++i) {
    SharedTimerState state = runningPomodoro(0);
    state.config = SharedTimerConfig::parse(
        Json{{"workMs", std::uniform_int_distribution<std::int64_t>(60'000, 10'800'000)(random)},
             {"breakMs", std::uniform_int_distribution<std::int64_t>(60'000, 3'600'000)(random)},
             {"sessions", std::uniform_int_distribution<std::int64_t>(1, 12)(random)}});
    const std::int64_t total = state.config.totalMs();
    state.accumulatedMs = std::uniform_int_distribution<std::int64_t>(0, total - 1)(random);
    state.startedAt = std::uniform_int_distribution<std::int64_t>(0, 4'000'000'000'000)(random);
    const std::int64_t base = *state.startedAt - state.accumulatedMs;
    // Any instant from the cycle's start up to just before its end.
    const std::int64_t now = base + std::uniform_int_distribution<std::int64_t>(0, total - 1)(random);

    ASSERT_FALSE(state.finishedAt(now));
    const PomodoroPosition position = state.positionAt(now);
    const auto ends = state.upcomingPhaseEnds(now);
    ASSERT_FALSE(ends.empty());
    EXPECT_EQ(ends.front().phaseIndex, position.phaseIndex);
    EXPECT_EQ(ends.front().endsAtMs, now + position.durationMs - position.elapsedMs);
    EXPECT_EQ(ends.front().kind, position.kind);
    EXPECT_EQ(ends.front().session, position.session);
  }
}

TEST(FormatTimerClock, MinutesBelowAnHourHoursFromThere) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {-5, "00:00"},        {0, "00:00"},           {59'999, "00:59"},      {309'000, "05:09"},
      {3'599'999, "59:59"}, {3'600'000, "1:00:00"}, {3'723'000, "1:02:03"}, {36'125'000, "10:02:05"},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(formatTimerClock(ms), QString::fromLatin1(text)) << ms;
}

TEST(SharedTimerApply, StartResumesOrStartsOver) {
  const Json none = Json::object();
  SharedTimerState paused = stopwatch(SharedTimerStatus::paused, 4000);
  paused.version = 3;
  paused.stopReason = QStringLiteral("idle-timeout");
  const auto resumed = paused.apply("start", none, kT);
  ASSERT_TRUE(resumed);
  EXPECT_EQ(resumed->status, SharedTimerStatus::running);
  EXPECT_EQ(resumed->startedAt, kT);
  EXPECT_EQ(resumed->accumulatedMs, 4000);
  EXPECT_EQ(resumed->version, 4);
  EXPECT_FALSE(resumed->stopReason);

  const auto over = runningPomodoro(kT - 200 * kMinute, 0).apply("start", none, kT);
  ASSERT_TRUE(over);
  EXPECT_EQ(over->accumulatedMs, 0);
  EXPECT_EQ(over->startedAt, kT);

  EXPECT_FALSE(runningPomodoro(kT - kMinute).apply("start", none, kT));
  EXPECT_FALSE(stopwatch(SharedTimerStatus::running, 0, kT).apply("start", none, kT));
}

TEST(SharedTimerApply, PauseAndReset) {
  const Json none = Json::object();
  const auto paused = runningPomodoro(kT - 3 * kMinute, 1000).apply("pause", none, kT);
  ASSERT_TRUE(paused);
  EXPECT_EQ(paused->status, SharedTimerStatus::paused);
  EXPECT_EQ(paused->accumulatedMs, 3 * kMinute + 1000);
  EXPECT_FALSE(paused->startedAt);
  EXPECT_FALSE(paused->apply("pause", none, kT));

  const SharedTimerState idle;
  const auto reset = idle.apply("reset", none, kT);
  ASSERT_TRUE(reset);
  EXPECT_EQ(reset->version, 1);
  EXPECT_EQ(reset->status, SharedTimerStatus::idle);
  const auto resetRunning = runningPomodoro(kT - kMinute, 50).apply("reset", none, kT);
  ASSERT_TRUE(resetRunning);
  EXPECT_FALSE(resetRunning->startedAt);
  EXPECT_EQ(resetRunning->accumulatedMs, 0);
}

TEST(SharedTimerApply, SetModeOnlyWhenIdle) {
  const SharedTimerState idle;
  EXPECT_EQ(idle.apply("setMode", Json{{"mode", "stopwatch"}}, kT)->mode, SharedTimerMode::stopwatch);
  EXPECT_EQ(idle.apply("setMode", Json{{"mode", "Stopwatch"}}, kT)->mode, SharedTimerMode::pomodoro);
  EXPECT_EQ(stopwatch(SharedTimerStatus::idle, 0).apply("setMode", Json::object(), kT)->mode,
            SharedTimerMode::pomodoro);
  EXPECT_FALSE(stopwatch(SharedTimerStatus::paused, 5).apply("setMode", Json{{"mode", "pomodoro"}}, kT));
}

TEST(SharedTimerApply, AdjustOnlyAStopwatch) {
  const auto floor =
      stopwatch(SharedTimerStatus::paused, 300'000).apply("adjust", Json{{"deltaMs", -600000}}, kT);
  ASSERT_TRUE(floor);
  EXPECT_EQ(floor->accumulatedMs, 0);
  EXPECT_FALSE(floor->startedAt);

  const auto running =
      stopwatch(SharedTimerStatus::running, 1000, kT - 2000).apply("adjust", Json{{"deltaMs", 500.7}}, kT);
  ASSERT_TRUE(running);
  EXPECT_EQ(running->accumulatedMs, 3500);
  EXPECT_EQ(running->startedAt, kT);

  EXPECT_FALSE(SharedTimerState{}.apply("adjust", Json{{"deltaMs", 1000}}, kT));
  EXPECT_FALSE(stopwatch(SharedTimerStatus::paused, 0).apply("adjust", Json{{"deltaMs", "1000"}}, kT));
  EXPECT_FALSE(stopwatch(SharedTimerStatus::paused, 0).apply("adjust", Json::object(), kT));
}

TEST(SharedTimerApply, SetTasksDeduplicatesAndCaps) {
  const auto kept = SharedTimerState{}.apply("setTasks", Json::parse(R"({"taskIds":["a","b","a",7]})"), kT);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->taskIds, (QStringList{"a", "b"}));

  Json many = Json::array();
  for (int i = 0; i < 60; ++i) many.push_back("t" + std::to_string(i));
  const auto capped = SharedTimerState{}.apply("setTasks", Json{{"taskIds", many}}, kT);
  ASSERT_TRUE(capped);
  ASSERT_EQ(capped->taskIds.size(), 50);
  EXPECT_EQ(capped->taskIds.back(), "t49");

  EXPECT_FALSE(SharedTimerState{}.apply("setTasks", Json{{"taskIds", "a"}}, kT));
}

TEST(SharedTimerApply, UnknownActionsDoNotApply) {
  EXPECT_FALSE(SharedTimerState{}.apply("Start", Json::object(), kT));
  EXPECT_FALSE(SharedTimerState{}.apply("stop", Json::object(), kT));
}

TEST(SharedTimerApply, ConfigureKeepsThePhasePositionWithAMargin) {
  SharedTimerState paused;
  paused.status = SharedTimerStatus::paused;
  paused.accumulatedMs = 23 * kMinute + 20'000;
  const auto shorter = paused.apply("configure", Json{{"workMs", 600000}}, kT);
  ASSERT_TRUE(shorter);
  EXPECT_EQ(shorter->accumulatedMs, 9 * kMinute + 59'000);
  EXPECT_EQ(shorter->config, (SharedTimerConfig{.workMs = 600'000}));
  EXPECT_FALSE(shorter->startedAt);
  EXPECT_EQ(shorter->version, 1);
}

TEST(SharedTimerApply, ConfigureOfARunningPomodoroRestartsTheCountAtTheSamePoint) {
  // 32 minutes in is 2 minutes into session 2; with 10-minute work sessions and
  // 4-minute breaks session 2 starts at 14 minutes.
  const auto next =
      runningPomodoro(kT - 32 * kMinute)
          .apply("configure", Json{{"workMs", 600000}, {"breakMs", 240000}, {"sessions", 2}}, kT);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->accumulatedMs, 14 * kMinute + 2 * kMinute);
  EXPECT_EQ(next->startedAt, kT);
  EXPECT_EQ(next->positionAt(kT).phaseIndex, 2);
}

TEST(SharedTimerApply, ConfigureClampsThePhaseToTheNewCycle) {
  // Phase 5 (third break) does not exist in a two-session cycle: the last work phase, at its point.
  const auto next = runningPomodoro(kT - 87 * kMinute).apply("configure", Json{{"sessions", 2}}, kT);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->accumulatedMs, 30 * kMinute + 2 * kMinute);
}

TEST(SharedTimerApply, ConfigureOfAFinishedPomodoroGoesToTheStart) {
  const auto next = runningPomodoro(kT - 300 * kMinute).apply("configure", Json::object(), kT);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->accumulatedMs, 0);
  EXPECT_EQ(next->startedAt, kT);
}

TEST(SharedTimerApply, ConfigureOfAStopwatchOrIdleTimerKeepsTheElapsedTime) {
  const auto running =
      stopwatch(SharedTimerStatus::running, 1000, kT - 5000).apply("configure", Json{{"workMs", 600000}}, kT);
  ASSERT_TRUE(running);
  EXPECT_EQ(running->accumulatedMs, 6000);
  EXPECT_EQ(running->startedAt, kT);

  const auto pausedWatch =
      stopwatch(SharedTimerStatus::paused, 99 * kMinute).apply("configure", Json::object(), kT);
  ASSERT_TRUE(pausedWatch);
  EXPECT_EQ(pausedWatch->accumulatedMs, 99 * kMinute);

  SharedTimerState idle;
  idle.config.workMs = 10 * kMinute;
  const auto reconfigured = idle.apply("configure", Json{{"sessions", 6}}, kT);
  ASSERT_TRUE(reconfigured);
  // A key missing from the arguments takes its default, not the current value.
  EXPECT_EQ(reconfigured->config, (SharedTimerConfig{.sessions = 6}));
  EXPECT_EQ(reconfigured->accumulatedMs, 0);
}

}  // namespace
}  // namespace dravel
