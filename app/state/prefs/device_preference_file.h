// One small JSON file of device-wide preferences in the application-support
// folder: read once (later readers wait for the same read), overwritten in
// place afterwards, every failure ignored.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "app/models/json/json.h"

namespace dravel {

// The folder the preference files live in; tests point it elsewhere.
using StorageFolderProvider = std::function<QCoro::Task<QString>()>;

// The application-support folder of the platform.
[[nodiscard]] StorageFolderProvider platformStorageFolder();

class DevicePreferenceFile final : public QObject {
  Q_OBJECT

 public:
  DevicePreferenceFile(QString fileName, StorageFolderProvider folder, QObject* parent = nullptr);

  // The first call reads the file and hands its JSON (none when it is
  // missing or unreadable) to `apply`; later calls wait for that read.
  QCoro::Task<> loadOnce(std::function<void(std::optional<Json>)> apply);
  [[nodiscard]] bool loaded() const { return _loaded; }
  // Overwrites the file when it was read and its folder is known; a failed
  // write is ignored.
  void write(const Json& value) const;

 signals:
  void loadFinished();

 private:
  QString _fileName;
  StorageFolderProvider _folder;
  // Empty when the folder could not be had.
  QString _path;
  bool _loading = false;
  bool _loaded = false;
};

}  // namespace dravel
