// Playing the shared timer's sounds.
#pragma once

#include <QCoro/QCoroTask>

#include "app/platform/sounds/timer_sound.h"

namespace dravel {

class TimerSoundPlayer {
 public:
  virtual ~TimerSoundPlayer() = default;
  // Plays the sound from its start at `volume` (0..1); never throws.
  virtual QCoro::Task<> play(TimerSound sound, double volume) = 0;
  // Loads every sound ahead of its first use; never throws.
  virtual QCoro::Task<> preload() = 0;
};

// The entry point of the module with the toolkit's player: a new player,
// which the caller owns.
using TimerSoundPlayerEntry = TimerSoundPlayer*();
inline constexpr const char* kTimerSoundPlayerEntry = "dravel_timer_sound_player";

}  // namespace dravel
