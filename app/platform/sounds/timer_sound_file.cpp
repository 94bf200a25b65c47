#include "app/platform/sounds/timer_sound_file.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>
#include <set>

namespace dravel {

QString timerSoundFile(TimerSound sound) {
  static QMutex mutex;
  static std::set<TimerSound> written;
  const QMutexLocker lock(&mutex);
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (folder.isEmpty() || !QDir().mkpath(folder + QStringLiteral("/sounds"))) return {};
  const QString path = folder + QStringLiteral("/sounds/") + timerSoundName(sound) + QStringLiteral(".wav");
  // Written over on each process's first use, so a file of an older
  // version of the sound never stays.
  if (!written.contains(sound)) {
    QFile::remove(path);
    if (!QFile::copy(timerSoundFilePath(timerSoundUrl(sound)), path)) return {};
    written.insert(sound);
  }
  return path;
}

}  // namespace dravel
