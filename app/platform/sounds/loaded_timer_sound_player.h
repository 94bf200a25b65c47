// The timer sounds through the player the audio module carries, loaded on
// the first sound or by the warm-up after the first frame, not at start.
#pragma once

#include <QObject>
#include <memory>

#include "app/platform/shared_module.h"
#include "app/platform/sounds/timer_sound_player.h"

namespace dravel {

class LoadedTimerSoundPlayer final : public QObject, public TimerSoundPlayer {
  Q_OBJECT

 public:
  explicit LoadedTimerSoundPlayer(SharedModule& module, QObject* parent = nullptr);
  ~LoadedTimerSoundPlayer() override;

  // Without the module nothing plays (its load failure is logged once).
  QCoro::Task<> play(TimerSound sound, double volume) override;
  // Waits for the module instead of loading it: the sounds are read once
  // something else has loaded it.
  QCoro::Task<> preload() override;

  // The module's player, made on first use; null without the module.
  [[nodiscard]] TimerSoundPlayer* player();

 private:
  SharedModule& _module;
  std::unique_ptr<TimerSoundPlayer> _player;
};

// The application's audio module, in the application's module folder.
[[nodiscard]] SharedModule& timerSoundModule();

// The application's player on that module.
[[nodiscard]] std::shared_ptr<TimerSoundPlayer> platformTimerSoundPlayer();

}  // namespace dravel
