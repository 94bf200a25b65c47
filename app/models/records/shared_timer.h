// The user's shared timer (a pomodoro cycle or a stopwatch) as the server
// keeps it, read against the caller's clock, and the local state machine of
// its actions for when the server keeps no timer.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/models/json/json.h"

namespace dravel {

enum class SharedTimerMode { stopwatch, pomodoro };
enum class SharedTimerStatus { idle, running, paused };
enum class PomodoroPhaseKind { work, rest };

[[nodiscard]] QString sharedTimerModeName(SharedTimerMode mode);
[[nodiscard]] QString sharedTimerStatusName(SharedTimerStatus status);
[[nodiscard]] QString pomodoroPhaseKindName(PomodoroPhaseKind kind);

inline constexpr std::int64_t kDefaultTimerWorkMs = 1'500'000;
inline constexpr std::int64_t kMinTimerWorkMs = 60'000;
inline constexpr std::int64_t kMaxTimerWorkMs = 10'800'000;
inline constexpr std::int64_t kDefaultTimerBreakMs = 300'000;
inline constexpr std::int64_t kMinTimerBreakMs = 60'000;
inline constexpr std::int64_t kMaxTimerBreakMs = 3'600'000;
inline constexpr std::int64_t kDefaultTimerSessions = 4;
inline constexpr std::int64_t kMinTimerSessions = 1;
inline constexpr std::int64_t kMaxTimerSessions = 12;
inline constexpr qsizetype kMaxTimerTasks = 50;

// The actions of the timer, compared exactly.
inline constexpr char kTimerActionStart[] = "start";
inline constexpr char kTimerActionPause[] = "pause";
inline constexpr char kTimerActionReset[] = "reset";
inline constexpr char kTimerActionSetMode[] = "setMode";
inline constexpr char kTimerActionConfigure[] = "configure";
inline constexpr char kTimerActionAdjust[] = "adjust";
inline constexpr char kTimerActionSetTasks[] = "setTasks";

struct SharedTimerConfig {
  std::int64_t workMs = kDefaultTimerWorkMs;
  std::int64_t breakMs = kDefaultTimerBreakMs;
  std::int64_t sessions = kDefaultTimerSessions;

  // Never fails: a missing or unusable field takes its default, a number is
  // cut toward zero and clamped to its range.
  [[nodiscard]] static SharedTimerConfig parse(const Json& value);
  [[nodiscard]] Json toJson() const;
  // `breakMs` for an odd phase index, `workMs` for an even one.
  [[nodiscard]] std::int64_t durationOf(std::int64_t phaseIndex) const;
  // The whole cycle: no break follows the last work session.
  [[nodiscard]] std::int64_t totalMs() const;
  // The index of the last phase, the last work session.
  [[nodiscard]] std::int64_t lastPhaseIndex() const;

  friend bool operator==(const SharedTimerConfig&, const SharedTimerConfig&) = default;
};

struct PomodoroPosition {
  std::int64_t phaseIndex = 0;
  std::int64_t durationMs = 0;
  std::int64_t elapsedMs = 0;
  std::int64_t session = 1;
  PomodoroPhaseKind kind = PomodoroPhaseKind::work;
  bool finished = false;

  // Time into the phase over its length, within 0..1; 1 for a phase without length.
  [[nodiscard]] double progress() const;

  friend bool operator==(const PomodoroPosition&, const PomodoroPosition&) = default;
};

struct PomodoroPhaseEnd {
  std::int64_t phaseIndex = 0;
  std::int64_t endsAtMs = 0;
  std::int64_t session = 1;
  PomodoroPhaseKind kind = PomodoroPhaseKind::work;
  bool last = false;

  friend bool operator==(const PomodoroPhaseEnd&, const PomodoroPhaseEnd&) = default;
};

// Fields a copy replaces; an empty member keeps the field. `startedAt` and
// `stopReason` hold an inner optional so a copy can clear them.
struct SharedTimerChanges {
  std::optional<std::int64_t> version{};
  std::optional<SharedTimerMode> mode{};
  std::optional<SharedTimerStatus> status{};
  std::optional<std::optional<std::int64_t>> startedAt{};
  std::optional<std::int64_t> accumulatedMs{};
  std::optional<SharedTimerConfig> config{};
  std::optional<QStringList> taskIds{};
  std::optional<std::optional<QString>> stopReason{};
};

struct SharedTimerState {
  std::int64_t version = 0;
  SharedTimerMode mode = SharedTimerMode::pomodoro;
  SharedTimerStatus status = SharedTimerStatus::idle;
  // Set only while running.
  std::optional<std::int64_t> startedAt;
  std::int64_t accumulatedMs = 0;
  SharedTimerConfig config;
  QStringList taskIds;
  std::optional<QString> stopReason;

  // None for a value that is not a valid state; throws FormatError only for
  // a `stopReason` that is neither text nor null.
  [[nodiscard]] static std::optional<SharedTimerState> parse(const Json& value);
  [[nodiscard]] Json toJson() const;
  [[nodiscard]] SharedTimerState copyWith(const SharedTimerChanges& changes) const;

  [[nodiscard]] std::int64_t elapsedAt(std::int64_t nowMs) const;
  [[nodiscard]] PomodoroPosition positionAt(std::int64_t nowMs) const;
  [[nodiscard]] bool finishedAt(std::int64_t nowMs) const;
  [[nodiscard]] bool activeAt(std::int64_t nowMs) const;
  // The ends still ahead of `nowMs` of a running pomodoro, in phase order.
  [[nodiscard]] std::vector<PomodoroPhaseEnd> upcomingPhaseEnds(std::int64_t nowMs) const;

  // The next state after `action`, or none when the action does not apply
  // (the caller then keeps this state).
  [[nodiscard]] std::optional<SharedTimerState> apply(const QString& action, const Json& arguments,
                                                      std::int64_t nowMs) const;

  friend bool operator==(const SharedTimerState&, const SharedTimerState&) = default;
};

[[nodiscard]] PomodoroPosition pomodoroPositionAt(const SharedTimerConfig& config, std::int64_t elapsedMs);

// "05:09" below one hour, "1:02:03" from one hour on.
[[nodiscard]] QString formatTimerClock(std::int64_t ms);

}  // namespace dravel
