#include "app/state/timers/timer_sound_tracker.h"

namespace dravel {

namespace {

QString configKeyOf(const SharedTimerConfig& config) {
  return QStringLiteral("%1/%2/%3").arg(config.workMs).arg(config.breakMs).arg(config.sessions);
}

}  // namespace

std::optional<TimerSound> TimerSoundTracker::observe(const SharedTimerState& state, std::int64_t now,
                                                     bool live) {
  const bool finished = state.finishedAt(now);
  const bool stopwatch = state.mode == SharedTimerMode::stopwatch;
  const PomodoroPosition position = state.positionAt(now);
  std::int64_t phase = 0;
  if (!stopwatch) phase = finished ? 2 * state.config.sessions - 1 : position.phaseIndex;
  const QString configKey = configKeyOf(state.config);
  const bool first = !_lastVersion.has_value();
  const bool versionChanged = !_lastVersion || state.version != *_lastVersion;

  if (state.status != SharedTimerStatus::running || !_pendingBreakPhase || phase != *_pendingBreakPhase)
    _pendingBreakPhase.reset();

  std::optional<TimerSound> sound;
  if (first || state.status == SharedTimerStatus::idle ||
      (versionChanged && (phase < _lastPhase || configKey != _lastConfigKey))) {
    _lastPhase = phase;
  } else if (phase > _lastPhase) {
    if (_endedRecently(state, phase, now)) {
      if (finished) {
        sound = TimerSound::complete;
      } else if (phase % 2 == 1) {
        sound = TimerSound::sessionEnd;
        _pendingBreakPhase = phase;
      } else {
        sound = TimerSound::breakEnd;
      }
    }
    _lastPhase = phase;
  } else if (_pendingBreakPhase) {
    const std::int64_t elapsed = position.elapsedMs;
    if (elapsed >= kBreakStartDelayMs) {
      if (elapsed <= kRecentWindowMs) sound = TimerSound::breakStart;
      _pendingBreakPhase.reset();
    }
  }
  if (!sound && !first && versionChanged) sound = _transition(state, finished, now, live);

  _lastVersion = state.version;
  _lastConfigKey = configKey;
  _lastStatus = state.status;
  _lastFinished = finished;
  return sound;
}

std::optional<TimerSound> TimerSoundTracker::_transition(const SharedTimerState& state, bool finished,
                                                         std::int64_t now, bool live) const {
  const bool stopwatch = state.mode == SharedTimerMode::stopwatch;
  const auto pick = [stopwatch](TimerSound forStopwatch, TimerSound forPomodoro) {
    return stopwatch ? forStopwatch : forPomodoro;
  };
  switch (state.status) {
    case SharedTimerStatus::idle:
      if (_lastStatus != SharedTimerStatus::idle && live && !state.stopReason)
        return pick(TimerSound::stopwatchStop, TimerSound::stop);
      return std::nullopt;
    case SharedTimerStatus::paused:
      if (_lastStatus == SharedTimerStatus::running && !_lastFinished && live)
        return pick(TimerSound::stopwatchPause, TimerSound::pause);
      return std::nullopt;
    case SharedTimerStatus::running:
      if (finished) return std::nullopt;
      if (_lastStatus == SharedTimerStatus::idle || _lastFinished) {
        if (state.elapsedAt(now) <= kRecentWindowMs)
          return pick(TimerSound::stopwatchStart, TimerSound::sessionStart);
        return std::nullopt;
      }
      if (_lastStatus == SharedTimerStatus::paused && state.startedAt &&
          now - *state.startedAt <= kRecentWindowMs)
        return pick(TimerSound::stopwatchResume, TimerSound::resume);
      return std::nullopt;
  }
  return std::nullopt;
}

bool TimerSoundTracker::_endedRecently(const SharedTimerState& state, std::int64_t phase, std::int64_t now) {
  if (state.status != SharedTimerStatus::running || !state.startedAt) return false;
  const SharedTimerConfig& config = state.config;
  const std::int64_t begins =
      (phase / 2) * config.workMs + ((phase - 1) / 2) * config.breakMs + config.durationOf(phase - 1);
  return (now - *state.startedAt + state.accumulatedMs) - begins <= kRecentWindowMs;
}

}  // namespace dravel
