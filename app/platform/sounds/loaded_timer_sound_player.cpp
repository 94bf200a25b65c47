#include "app/platform/sounds/loaded_timer_sound_player.h"

#include <QDir>

#include "app/platform/diagnostics.h"

namespace dravel {

LoadedTimerSoundPlayer::LoadedTimerSoundPlayer(SharedModule& module, QObject* parent)
    : QObject(parent), _module(module) {}

LoadedTimerSoundPlayer::~LoadedTimerSoundPlayer() = default;

TimerSoundPlayer* LoadedTimerSoundPlayer::player() {
  if (_player) return _player.get();
  // The first load runs the waiting preload, which makes the player itself.
  auto* make = _module.entryAs<TimerSoundPlayerEntry>();
  if (!_player && make) _player.reset(make());
  return _player.get();
}

QCoro::Task<> LoadedTimerSoundPlayer::play(TimerSound sound, double volume) {
  if (TimerSoundPlayer* loaded = player()) co_await loaded->play(sound, volume);
}

QCoro::Task<> LoadedTimerSoundPlayer::preload() {
  _module.whenLoaded(this, [this] {
    if (TimerSoundPlayer* loaded = player()) startCaught(loaded->preload(), "timer sounds preload");
  });
  co_return;
}

SharedModule& timerSoundModule() {
  static SharedModule module(QDir(applicationModuleFolder()).filePath(QStringLiteral("timer_sounds")),
                             kTimerSoundPlayerEntry);
  return module;
}

std::shared_ptr<TimerSoundPlayer> platformTimerSoundPlayer() {
  return std::make_shared<LoadedTimerSoundPlayer>(timerSoundModule());
}

}  // namespace dravel
