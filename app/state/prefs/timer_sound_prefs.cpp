#include "app/state/prefs/timer_sound_prefs.h"

#include <algorithm>
#include <cmath>

namespace dravel {

namespace {

constexpr auto kEnabledKey = "enabled";
constexpr auto kVolumeKey = "volume";
constexpr auto kTickKey = "tick";

}  // namespace

TimerSoundPrefs::TimerSoundPrefs(StorageFolderProvider folder, QObject* parent)
    : QObject(parent),
      _file(std::make_unique<DevicePreferenceFile>(QString::fromLatin1(kTimerSoundPrefsFileName),
                                                   std::move(folder))) {}

TimerSoundPrefs& TimerSoundPrefs::instance() {
  static TimerSoundPrefs prefs;
  return prefs;
}

QCoro::Task<> TimerSoundPrefs::load() {
  return _file->loadOnce([this](std::optional<Json> content) {
    if (content && content->is_object()) _apply(*content);
    if (_early != 0) _write();
  });
}

void TimerSoundPrefs::_apply(const Json& stored) {
  const bool enabled = _enabled, tick = _tick;
  const double volume = _volume;
  const Json* value = nullptr;
  if ((_early & kEnabled) == 0 && (value = json::find(stored, kEnabledKey)) && value->is_boolean()) {
    _enabled = value->get<bool>();
  }
  if ((_early & kVolume) == 0 && (value = json::find(stored, kVolumeKey))) {
    if (const auto number = json::finiteNumber(*value)) _volume = std::clamp(*number, 0.0, 1.0);
  }
  if ((_early & kTick) == 0 && (value = json::find(stored, kTickKey)) && value->is_boolean()) {
    _tick = value->get<bool>();
  }
  if (enabled != _enabled || volume != _volume || tick != _tick) emit changed();
}

void TimerSoundPrefs::setEnabled(bool enabled) {
  if (enabled == _enabled) return;
  _enabled = enabled;
  _touched(kEnabled);
}

void TimerSoundPrefs::setVolume(double volume) {
  if (!std::isfinite(volume)) return;
  volume = std::clamp(volume, 0.0, 1.0);
  if (volume == _volume) return;
  _volume = volume;
  _touched(kVolume);
}

void TimerSoundPrefs::setTick(bool tick) {
  if (tick == _tick) return;
  _tick = tick;
  _touched(kTick);
}

void TimerSoundPrefs::_touched(Field field) {
  if (!_file->loaded()) _early |= field;
  emit changed();
  _write();
}

void TimerSoundPrefs::_write() const {
  _file->write(Json{{kEnabledKey, _enabled}, {kVolumeKey, _volume}, {kTickKey, _tick}});
}

}  // namespace dravel
