#include "app/state/timers/timer_sound_tracker.h"

#include <gtest/gtest.h>

#include <vector>

namespace dravel {
namespace {

constexpr std::int64_t kT0 = 1'700'000'000'000;
constexpr std::int64_t kMin = 60'000;
constexpr std::int64_t kWork = 25 * kMin;
constexpr std::int64_t kBreak = 5 * kMin;

SharedTimerState pomodoro(std::int64_t version, SharedTimerStatus status,
                          std::optional<std::int64_t> startedAt, std::int64_t accumulatedMs = 0) {
  SharedTimerState state;
  state.version = version;
  state.status = status;
  state.startedAt = startedAt;
  state.accumulatedMs = accumulatedMs;
  return state;
}

SharedTimerState idle(std::int64_t version) {
  return pomodoro(version, SharedTimerStatus::idle, std::nullopt);
}
SharedTimerState running(std::int64_t version, std::int64_t startedAt = kT0, std::int64_t accumulatedMs = 0) {
  return pomodoro(version, SharedTimerStatus::running, startedAt, accumulatedMs);
}
SharedTimerState paused(std::int64_t version, std::int64_t accumulatedMs) {
  return pomodoro(version, SharedTimerStatus::paused, std::nullopt, accumulatedMs);
}
SharedTimerState stopwatch(SharedTimerState state) {
  state.mode = SharedTimerMode::stopwatch;
  return state;
}
SharedTimerState withReason(SharedTimerState state, const char* reason) {
  state.stopReason = QString::fromLatin1(reason);
  return state;
}
SharedTimerState configured(SharedTimerState state, std::int64_t workMs) {
  state.config.workMs = workMs;
  return state;
}
SharedTimerState withTasks(SharedTimerState state) {
  state.taskIds = QStringList{QStringLiteral("task-1")};
  return state;
}

struct Step {
  SharedTimerState state;
  std::int64_t now;
  bool live;
  std::optional<TimerSound> expected;
};

struct TrackerCase {
  const char* name;
  std::vector<Step> steps;
};

void PrintTo(const TrackerCase& c, std::ostream* os) { *os << c.name; }

class TrackerTable : public ::testing::TestWithParam<TrackerCase> {};

TEST_P(TrackerTable, SoundsEachTransitionOnceAndOnlyWhenFresh) {
  TimerSoundTracker tracker;
  int index = 0;
  for (const Step& step : GetParam().steps) {
    const auto sound = tracker.observe(step.state, step.now, step.live);
    EXPECT_EQ(sound.has_value(), step.expected.has_value()) << "step " << index;
    if (sound && step.expected)
      EXPECT_EQ(timerSoundName(*sound), timerSoundName(*step.expected)) << "step " << index;
    ++index;
  }
}

using enum TimerSound;
constexpr auto kNone = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Cases, TrackerTable,
    ::testing::Values(
        TrackerCase{"first_state_is_silent", {{running(3), kT0 + 1000, true, kNone}}},
        TrackerCase{"first_state_finished_is_silent", {{running(3, kT0 - 10 * kWork), kT0, true, kNone}}},
        TrackerCase{"start_learnt_3s_late",
                    {{idle(1), kT0, false, kNone}, {running(2), kT0 + 3000, false, sessionStart}}},
        TrackerCase{"start_learnt_5s_late_still_sounds",
                    {{idle(1), kT0, false, kNone}, {running(2), kT0 + 5000, false, sessionStart}}},
        TrackerCase{"start_learnt_6s_late",
                    {{idle(1), kT0, false, kNone}, {running(2), kT0 + 6000, false, kNone}}},
        TrackerCase{"end_learnt_4s_late",
                    {{running(2), kT0 + kWork - 1000, true, kNone},
                     {running(2), kT0 + kWork + 4000, true, sessionEnd}}},
        TrackerCase{"end_learnt_6s_late",
                    {{running(2), kT0 + kWork - 1000, true, kNone},
                     {running(2), kT0 + kWork + 6000, true, kNone},
                     {running(2), kT0 + kWork + 7000, true, kNone}}},
        TrackerCase{"break_start_waits_1_5s",
                    {{running(2), kT0 + kWork - 1000, true, kNone},
                     {running(2), kT0 + kWork, true, sessionEnd},
                     {running(2), kT0 + kWork + 1000, true, kNone},
                     {running(2), kT0 + kWork + 2000, true, breakStart},
                     {running(2), kT0 + kWork + 3000, true, kNone}}},
        TrackerCase{"break_start_after_5s_is_dropped",
                    {{running(2), kT0 + kWork - 1000, true, kNone},
                     {running(2), kT0 + kWork, true, sessionEnd},
                     {running(2), kT0 + kWork + 6000, true, kNone},
                     {running(2), kT0 + kWork + 7000, true, kNone}}},
        TrackerCase{"break_end_then_silent_session",
                    {{running(2), kT0 + kWork + kBreak - 1000, true, kNone},
                     {running(2), kT0 + kWork + kBreak, true, breakEnd},
                     {running(2), kT0 + kWork + kBreak + 2000, true, kNone}}},
        TrackerCase{"last_work_end_completes",
                    {{running(2), kT0 + 4 * kWork + 3 * kBreak - 1000, true, kNone},
                     {running(2), kT0 + 4 * kWork + 3 * kBreak, true, complete},
                     {running(2), kT0 + 4 * kWork + 3 * kBreak + 2000, true, kNone}}},
        TrackerCase{
            "pause_by_the_user",
            {{running(2), kT0 + 60'000, true, kNone}, {paused(3, 60'000), kT0 + 60'000, true, pause}}},
        TrackerCase{
            "pause_learnt_by_a_refresh",
            {{running(2), kT0 + 60'000, true, kNone}, {paused(3, 60'000), kT0 + 60'000, false, kNone}}},
        TrackerCase{"resume_within_5s",
                    {{paused(3, 60'000), kT0, true, kNone},
                     {running(4, kT0 + 1000, 60'000), kT0 + 3000, true, resume}}},
        TrackerCase{"resume_after_5s",
                    {{paused(3, 60'000), kT0, true, kNone},
                     {running(4, kT0 + 1000, 60'000), kT0 + 7000, true, kNone}}},
        TrackerCase{"reset_by_the_user",
                    {{running(2), kT0 + 60'000, true, kNone}, {idle(3), kT0 + 61'000, true, stop}}},
        TrackerCase{"reset_of_a_pause", {{paused(2, 9000), kT0, true, kNone}, {idle(3), kT0, true, stop}}},
        TrackerCase{"stop_without_devices",
                    {{running(2), kT0 + 60'000, true, kNone},
                     {withReason(idle(3), "no-devices"), kT0 + 61'000, true, kNone}}},
        TrackerCase{"reset_learnt_by_a_refresh",
                    {{running(2), kT0 + 60'000, true, kNone}, {idle(3), kT0 + 61'000, false, kNone}}},
        TrackerCase{"configure_while_running",
                    {{running(2), kT0 + 60'000, true, kNone},
                     {configured(running(3), 30 * kMin), kT0 + 61'000, true, kNone}}},
        TrackerCase{"configure_back_in_phase",
                    {{running(2), kT0 + kWork + 60'000, true, kNone},
                     {configured(running(3), 30 * kMin), kT0 + kWork + 61'000, true, kNone}}},
        TrackerCase{
            "set_tasks_while_running",
            {{running(2), kT0 + 60'000, true, kNone}, {withTasks(running(3)), kT0 + 61'000, true, kNone}}},
        TrackerCase{"set_mode_while_idle",
                    {{idle(2), kT0, true, kNone}, {stopwatch(idle(3)), kT0, true, kNone}}},
        TrackerCase{"adjust_on_a_running_stopwatch",
                    {{stopwatch(running(2)), kT0 + 60'000, true, kNone},
                     {stopwatch(running(3, kT0, 900'000)), kT0 + 61'000, true, kNone}}},
        TrackerCase{"the_same_state_again",
                    {{running(2), kT0 + 1000, true, kNone}, {running(2), kT0 + 1000, true, kNone}}},
        TrackerCase{"stopwatch_sounds",
                    {{stopwatch(idle(1)), kT0, true, kNone},
                     {stopwatch(running(2)), kT0 + 1000, true, stopwatchStart},
                     {stopwatch(running(2)), kT0 + 2 * kWork, true, kNone},
                     {stopwatch(paused(3, 2 * kWork)), kT0 + 2 * kWork, true, stopwatchPause},
                     {stopwatch(running(4, kT0 + 2 * kWork + 500, 2 * kWork)), kT0 + 2 * kWork + 1000, true,
                      stopwatchResume},
                     {stopwatch(idle(5)), kT0 + 2 * kWork + 2000, true, stopwatchStop}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A 25/5/4 pomodoro seen once a second from its start to past its end.
TEST(TimerSoundTrackerRun, APomodoroSecondBySecondSoundsEachTransitionOnce) {
  TimerSoundTracker tracker;
  ASSERT_FALSE(tracker.observe(idle(1), kT0 - 1000, true));
  std::vector<std::pair<std::int64_t, QString>> heard;
  const SharedTimerState state = running(2);
  const std::int64_t total = 4 * kWork + 3 * kBreak;
  for (std::int64_t at = kT0; at <= kT0 + total + 10'000; at += 1000) {
    if (const auto sound = tracker.observe(state, at, true))
      heard.emplace_back(at - kT0, timerSoundName(*sound));
  }
  std::vector<std::pair<std::int64_t, QString>> expected{{0, QStringLiteral("sessionStart")}};
  for (int session = 0; session < 3; ++session) {
    const std::int64_t workEnds = (session + 1) * kWork + session * kBreak;
    expected.emplace_back(workEnds, QStringLiteral("sessionEnd"));
    expected.emplace_back(workEnds + 2000, QStringLiteral("breakStart"));
    expected.emplace_back(workEnds + kBreak, QStringLiteral("breakEnd"));
  }
  expected.emplace_back(total, QStringLiteral("complete"));
  EXPECT_EQ(heard, expected);
}

}  // namespace
}  // namespace dravel
