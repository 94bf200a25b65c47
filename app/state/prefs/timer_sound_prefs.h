// The shared timer's sound settings on this device (sounds on, volume,
// tick-tock), kept in timer_sounds.json; one set per process.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>

#include "app/state/prefs/device_preference_file.h"

namespace dravel {

inline constexpr auto kTimerSoundPrefsFileName = "timer_sounds.json";

class TimerSoundPrefs final : public QObject {
  Q_OBJECT

 public:
  static constexpr double kDefaultVolume = 0.7;

  explicit TimerSoundPrefs(StorageFolderProvider folder = platformStorageFolder(), QObject* parent = nullptr);

  [[nodiscard]] static TimerSoundPrefs& instance();

  // Reads the file once; a missing or broken file, or a broken field,
  // leaves the defaults.
  QCoro::Task<> load();

  [[nodiscard]] bool enabled() const { return _enabled; }
  // 0..1.
  [[nodiscard]] double volume() const { return _volume; }
  [[nodiscard]] bool tick() const { return _tick; }

  // Each setter ignores an unchanged value. A field changed before the file
  // was read wins over the file and is saved once it was read.
  void setEnabled(bool enabled);
  // A non-finite volume is ignored; others are clamped to 0..1.
  void setVolume(double volume);
  void setTick(bool tick);

 signals:
  void changed();

 private:
  enum Field : unsigned { kEnabled = 1, kVolume = 2, kTick = 4 };

  void _apply(const Json& stored);
  void _touched(Field field);
  void _write() const;

  std::unique_ptr<DevicePreferenceFile> _file;
  bool _enabled = true;
  double _volume = kDefaultVolume;
  bool _tick = false;
  // The fields changed before the file was read.
  unsigned _early = 0;
};

}  // namespace dravel
