// The shared timer's sounds, each with the name callers use as its text.
#pragma once

#include <QString>
#include <QUrl>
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

// The application's copy of a sound ("qrc:/sounds/<name>.wav").
[[nodiscard]] inline QUrl timerSoundUrl(TimerSound sound) {
  return QUrl(QStringLiteral("qrc:/sounds/") + timerSoundName(sound) + QStringLiteral(".wav"));
}

// The file behind a local or resource URL, or an empty text.
[[nodiscard]] inline QString timerSoundFilePath(const QUrl& url) {
  if (url.isLocalFile()) return url.toLocalFile();
  if (url.scheme() == QLatin1String("qrc")) return QLatin1Char(':') + url.path();
  return {};
}

}  // namespace dravel
