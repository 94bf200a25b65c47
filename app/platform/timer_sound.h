// The shared timer's sounds, each with the name callers use as its text.
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace dravel {

enum class TimerSound {
  sessionStart,
  pause,
  resume,
  sessionEnd,
  breakStart,
  breakEnd,
  complete,
  stop,
  stopwatchStart,
  stopwatchPause,
  stopwatchResume,
  stopwatchStop,
  tick,
  tock,
};

inline constexpr std::array kTimerSounds = {
    TimerSound::sessionStart,
    TimerSound::pause,
    TimerSound::resume,
    TimerSound::sessionEnd,
    TimerSound::breakStart,
    TimerSound::breakEnd,
    TimerSound::complete,
    TimerSound::stop,
    TimerSound::stopwatchStart,
    TimerSound::stopwatchPause,
    TimerSound::stopwatchResume,
    TimerSound::stopwatchStop,
    TimerSound::tick,
    TimerSound::tock,
};

// In the order of the enumeration.
inline constexpr std::array<const char*, kTimerSounds.size()> kTimerSoundNames = {
    "sessionStart",    "pause",         "resume", "sessionEnd",     "breakStart",
    "breakEnd",        "complete",      "stop",   "stopwatchStart", "stopwatchPause",
    "stopwatchResume", "stopwatchStop", "tick",   "tock",
};

[[nodiscard]] inline QString timerSoundName(TimerSound sound) {
  return QString::fromLatin1(kTimerSoundNames[static_cast<std::size_t>(sound)]);
}

[[nodiscard]] inline std::optional<TimerSound> timerSoundNamed(const QString& name) {
  for (const TimerSound sound : kTimerSounds)
    if (name == QLatin1String(kTimerSoundNames[static_cast<std::size_t>(sound)])) return sound;
  return std::nullopt;
}

}  // namespace dravel
