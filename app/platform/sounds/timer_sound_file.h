// The sounds as local files, for a desktop that plays them itself.
#pragma once

#include <QString>

#include "app/platform/sounds/timer_sound.h"

namespace dravel {

// A local file with the sound; written once per process into the cache
// folder. Empty when it cannot be written.
[[nodiscard]] QString timerSoundFile(TimerSound sound);

}  // namespace dravel
