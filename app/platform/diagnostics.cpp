#include "app/platform/diagnostics.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <cstdio>
#include <mutex>
#include <stdexcept>

namespace dravel {

namespace {

constexpr auto kStorageFolderName = "dravel";
constexpr auto kSyncDiagFileName = "sync_diag.log";
constexpr auto kSyncDiagPrefix = "SYNCDIAG ";
constexpr auto kPerfPrefix = "PERF ";

std::mutex& stateMutex() {
  static std::mutex mutex;
  return mutex;
}

QString& storageOverride() {
  static QString path;
  return path;
}

// One thread, so appends land in the order of the calls. The appends still
// queued finish while the application stands; and what they read is made
// before the pool, so it is destroyed after it, not under a last append.
QThreadPool& appendPool() {
  (void)stateMutex();
  (void)storageOverride();
  static QThreadPool pool;
  static const bool configured = [] {
    pool.setMaxThreadCount(1);
    if (QCoreApplication::instance()) qAddPostRoutine([] { appendPool().waitForDone(); });
    return true;
  }();
  (void)configured;
  return pool;
}

void printLine(const QString& line) {
  static std::mutex printMutex;
  const QByteArray bytes = line.toUtf8() + '\n';
  std::lock_guard lock(printMutex);
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
  std::fflush(stdout);
}

// The platform's application-support folder: ~/.local/share on Linux,
// ~/Library/Application Support on macOS, the roaming AppData on Windows.
QString supportFolder() {
#ifdef _WIN32
  // AppDataLocation is the roaming folder with the organisation and
  // application names appended; the generic locations are the local one.
  QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QDir dir(path);
  if (!QCoreApplication::applicationName().isEmpty()) dir.cdUp();
  if (!QCoreApplication::organizationName().isEmpty()) dir.cdUp();
  return path.isEmpty() ? QString() : dir.absolutePath();
#else
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
}

QString storageDirectoryNow() {
  QString path;
  {
    std::lock_guard lock(stateMutex());
    path = storageOverride();
  }
  if (path.isEmpty()) {
    const QString support = supportFolder();
    if (support.isEmpty()) throw std::runtime_error("No application-support folder on this platform");
    path = QDir(support).filePath(QString::fromLatin1(kStorageFolderName));
  }
  if (!QDir().mkpath(path)) {
    throw std::runtime_error("Cannot create the storage folder " +
                             QDir::toNativeSeparators(path).toStdString());
  }
  return path;
}

void appendSyncDiagLine(const QByteArray& line) {
  try {
    QFile file(QDir(storageDirectoryNow()).filePath(QString::fromLatin1(kSyncDiagFileName)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    file.write(line);
  } catch (...) {
    // The log is best effort; its failures never reach anybody.
  }
}

}  // namespace

void syncDiag(const QString& message) {
  try {
    printLine(QString::fromLatin1(kSyncDiagPrefix) + message);
    const QByteArray line =
        (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + ' ' + message + '\n').toUtf8();
    appendPool().start([line] { appendSyncDiagLine(line); });
  } catch (...) {
  }
}

void perf(const QString& message) {
  try {
    printLine(QString::fromLatin1(kPerfPrefix) + message + QStringLiteral(" t=") +
              QString::number(QDateTime::currentMSecsSinceEpoch()));
  } catch (...) {
  }
}

QCoro::Task<QString> appStorageDirectory() { co_return storageDirectoryNow(); }

void setAppStorageDirectoryOverride(const QString& path) {
  std::lock_guard lock(stateMutex());
  storageOverride() = path;
}

void waitForSyncDiagLog() { appendPool().waitForDone(); }

namespace {

QCoro::Task<> caught(QCoro::Task<> task, const char* what) {
  try {
    co_await std::move(task);
  } catch (const std::exception& failure) {
    qWarning().noquote() << QStringLiteral("%1: %2").arg(QLatin1String(what),
                                                         QString::fromUtf8(failure.what()));
  } catch (...) {
    qWarning().noquote() << QLatin1String(what);
  }
}

}  // namespace

void startCaught(QCoro::Task<> task, const char* what) {
  // The wrapper starts at once and owns `task`.
  auto running = caught(std::move(task), what);
  Q_UNUSED(running);
}

}  // namespace dravel
