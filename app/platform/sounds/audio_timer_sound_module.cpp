// The module that carries the toolkit's audio output: its one entry point.
#include "app/platform/sounds/audio_timer_sound_player.h"

extern "C" Q_DECL_EXPORT dravel::TimerSoundPlayer* dravel_timer_sound_player() {
  return new dravel::AudioTimerSoundPlayer();
}
