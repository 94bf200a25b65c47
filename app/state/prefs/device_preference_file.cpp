#include "app/state/prefs/device_preference_file.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QPointer>

#include "app/platform/diagnostics.h"

namespace dravel {

StorageFolderProvider platformStorageFolder() {
  return []() -> QCoro::Task<QString> { return appStorageDirectory(); };
}

DevicePreferenceFile::DevicePreferenceFile(QString fileName, StorageFolderProvider folder, QObject* parent)
    : QObject(parent), _fileName(std::move(fileName)), _folder(std::move(folder)) {}

QCoro::Task<> DevicePreferenceFile::loadOnce(std::function<void(std::optional<Json>)> apply) {
  if (_loaded) co_return;
  QPointer<DevicePreferenceFile> self(this);
  if (_loading) {
    co_await qCoro(this, &DevicePreferenceFile::loadFinished);
    co_return;
  }
  _loading = true;
  std::optional<Json> content;
  try {
    auto folder = _folder();
    const QString directory = co_await std::move(folder);
    if (!self) co_return;
    _path = QDir(directory).filePath(_fileName);
    QFile file(_path);
    if (file.open(QIODevice::ReadOnly)) {
      const QByteArray bytes = file.readAll();
      Json parsed = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
      if (!parsed.is_discarded()) content = std::move(parsed);
    }
  } catch (...) {
    // A missing folder leaves the defaults; nothing is written later.
  }
  if (!self) co_return;
  _loading = false;
  _loaded = true;
  if (apply) apply(std::move(content));
  emit loadFinished();
}

void DevicePreferenceFile::write(const Json& value) const {
  if (!_loaded || _path.isEmpty()) return;
  QFile file(_path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  file.write(QByteArray::fromStdString(value.dump()));
}

}  // namespace dravel
