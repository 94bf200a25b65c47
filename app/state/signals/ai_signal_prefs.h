// Whether new AI signals raise a desktop notification on this device, kept
// in ai_signals.json; one preference per process.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>

#include "app/state/prefs/device_preference_file.h"
#include "app/state/signals/ai_signal_notifications.h"

namespace dravel {

inline constexpr auto kAiSignalPrefsFileName = "ai_signals.json";

class AiSignalPrefs final : public QObject {
  Q_OBJECT

 public:
  explicit AiSignalPrefs(StorageFolderProvider folder = platformStorageFolder(), QObject* parent = nullptr);

  [[nodiscard]] static AiSignalPrefs& instance();

  // Reads the file once; failures leave the default (on).
  QCoro::Task<> load();
  [[nodiscard]] bool notify() const { return _notify; }
  // A change made before the file was read wins over the file and is
  // written once it was read.
  void setNotify(bool notify);

 signals:
  void changed();

 private:
  void _write() const;

  std::unique_ptr<DevicePreferenceFile> _file;
  bool _notify = true;
  bool _changedBeforeLoad = false;
};

}  // namespace dravel
