#include "app/platform/direct_self_updater.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVersionNumber>

namespace dravel {

namespace {

constexpr auto kAutoUpdateKey = "autoUpdate";
constexpr auto kPendingKey = "pendingUpdate";

// The file's SHA-256 digest in lowercase hexadecimal; empty when it cannot be read.
QByteArray fileDigest(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) return {};
  return hash.result().toHex();
}

}  // namespace

Json PendingUpdate::toJson() const {
  return Json{{"version", json::toStd(version)}, {"installerPath", json::toStd(installerPath)}};
}

std::optional<PendingUpdate> PendingUpdate::fromJson(const Json& row) {
  if (!row.is_object()) return std::nullopt;
  const auto version = json::stringIfString(row, "version");
  const auto path = json::stringIfString(row, "installerPath");
  if (!version || !path || version->isEmpty() || path->isEmpty()) return std::nullopt;
  return PendingUpdate{*version, *path};
}

std::optional<AnnouncedVersion> readAnnouncedVersion(const Json& answer) {
  if (!answer.is_object()) return std::nullopt;
  const auto version = json::stringIfString(answer, "version");
  const auto url = json::stringIfString(answer, "url");
  if (!version || !url) return std::nullopt;
  const QUrl installer(*url);
  if (!installer.isValid() || installer.host().isEmpty()) return std::nullopt;
  AnnouncedVersion announced{*version, installer, std::nullopt};
  if (const auto digest = json::stringIfString(answer, "sha256")) {
    const QByteArray hex = digest->trimmed().toLower().toLatin1();
    if (hex.size() != 64 || QByteArray::fromHex(hex).toHex() != hex) return std::nullopt;
    announced.sha256 = hex;
  }
  return announced;
}

bool isNewerVersion(const QString& candidate, const QString& current) {
  const QVersionNumber next = QVersionNumber::fromString(candidate);
  if (next.isNull()) return false;
  return QVersionNumber::compare(next, QVersionNumber::fromString(current)) > 0;
}

DirectSelfUpdater::DirectSelfUpdater(std::shared_ptr<SelfUpdatePlatform> platform, DirectSelfUpdaterOptions options)
    : _platform(std::move(platform)),
      _clock(options.clock ? *options.clock : SystemClock::instance()),
      _checkEveryMs(options.checkEveryMs),
      _file(QString::fromLatin1(kWindowsUpdateFileName),
            options.folder ? std::move(options.folder) : platformStorageFolder()) {}

QCoro::Task<> DirectSelfUpdater::load() {
  auto loading = _file.loadOnce([this](std::optional<Json> stored) {
    if (!stored || !stored->is_object()) return;
    if (const Json* value = json::find(*stored, kAutoUpdateKey); value && value->is_boolean())
      _autoUpdate = value->get<bool>();
    if (const Json* pending = json::find(*stored, kPendingKey)) _pending = PendingUpdate::fromJson(*pending);
  });
  co_await std::move(loading);
}

void DirectSelfUpdater::write() const {
  Json stored{{kAutoUpdateKey, _autoUpdate}};
  if (_pending) stored[kPendingKey] = _pending->toJson();
  _file.write(stored);
}

QCoro::Task<> DirectSelfUpdater::setAutoUpdate(bool value) {
  auto loading = load();
  co_await std::move(loading);
  if (value == _autoUpdate) co_return;
  _autoUpdate = value;
  emit changed();
  write();
}

QCoro::Task<> DirectSelfUpdater::start() {
  const std::weak_ptr<bool> alive = _alive;
  auto loading = load();
  co_await std::move(loading);
  if (alive.expired()) co_return;
  // An update downloaded before is installed now, when the last close did not.
  if (installPending()) co_return;
  scheduleCheck();
  auto checking = check();
  co_await std::move(checking);
}

void DirectSelfUpdater::scheduleCheck() {
  _checkTimer = _clock.callAfter(_checkEveryMs, [this, alive = std::weak_ptr(_alive)] {
    if (alive.expired()) return;
    scheduleCheck();
    auto checking = [](DirectSelfUpdater* self) -> QCoro::Task<> {
      try {
        auto running = self->check();
        co_await std::move(running);
      } catch (...) {
        // A failed check waits for the next one.
      }
    };
    (void)checking(this);
  });
}

QCoro::Task<> DirectSelfUpdater::check() {
  if (_checking || !_autoUpdate) co_return;
  _checking = true;
  const std::weak_ptr<bool> alive = _alive;
  std::optional<AnnouncedVersion> announced;
  try {
    auto fetching = _platform->fetchVersion();
    announced = readAnnouncedVersion(co_await std::move(fetching));
  } catch (...) {
  }
  if (alive.expired()) co_return;
  if (!announced || !isNewerVersion(announced->version, _platform->currentVersion()) ||
      (_pending && _pending->version == announced->version)) {
    _checking = false;
    co_return;
  }
  const QString fileName = QStringLiteral("dravel-setup-%1.exe").arg(announced->version);
  const QString path = QDir(_platform->temporaryFolder()).filePath(fileName);
  bool downloaded = false;
  try {
    auto downloading = _platform->download(announced->installerUrl, path);
    downloaded = co_await std::move(downloading);
  } catch (...) {
  }
  if (alive.expired()) co_return;
  _checking = false;
  // Kept only when the publisher signed it and it is the announced file.
  const bool verified = downloaded && QFileInfo::exists(path) && _platform->publisherSignatureVerifies(path) &&
                        (!announced->sha256 || fileDigest(path) == *announced->sha256);
  if (!verified) {
    QFile::remove(path);
    co_return;
  }
  _pending = PendingUpdate{announced->version, path};
  write();
  emit changed();
}

bool DirectSelfUpdater::installPending() {
  if (!_pending) return false;
  const PendingUpdate pending = *_pending;
  _pending.reset();
  write();
  // A file changed since its check is not run.
  if (!QFileInfo::exists(pending.installerPath) || !_platform->publisherSignatureVerifies(pending.installerPath)) {
    QFile::remove(pending.installerPath);
    return false;
  }
  return _platform->startSilentInstall(pending.installerPath);
}

}  // namespace dravel
