// The self-update of a direct Windows installation: the automatic-update
// switch and the pending update in windows_update.json, the version check at
// start and every 12 hours, the installer's download and its verification,
// and the silent install at close or at the next start.
#pragma once

#include <memory>

#include "app/platform/clock.h"
#include "app/platform/self_update_platform.h"
#include "app/platform/windows_self_updater.h"
#include "app/state/prefs/device_preference_file.h"

namespace dravel {

// A downloaded, verified installer waiting to be run.
struct PendingUpdate {
  QString version;
  QString installerPath;
  [[nodiscard]] Json toJson() const;
  // None for a row that is not one.
  [[nodiscard]] static std::optional<PendingUpdate> fromJson(const Json& row);
  friend bool operator==(const PendingUpdate&, const PendingUpdate&) = default;
};

// What the version address announces: the newest version, its installer
// and, when given, the installer's SHA-256 digest (hexadecimal).
struct AnnouncedVersion {
  QString version;
  QUrl installerUrl;
  std::optional<QByteArray> sha256;
};
[[nodiscard]] std::optional<AnnouncedVersion> readAnnouncedVersion(const Json& answer);
// True when `candidate` is a later dotted version than `current`.
[[nodiscard]] bool isNewerVersion(const QString& candidate, const QString& current);

struct DirectSelfUpdaterOptions {
  Clock* clock = nullptr;
  // The application-support folder by default.
  StorageFolderProvider folder;
  std::int64_t checkEveryMs = 12LL * 60 * 60 * 1000;
};

class DirectSelfUpdater final : public WindowsSelfUpdater {
  Q_OBJECT

 public:
  DirectSelfUpdater(std::shared_ptr<SelfUpdatePlatform> platform, DirectSelfUpdaterOptions options = {});

  [[nodiscard]] bool autoUpdate() const override { return _autoUpdate; }
  QCoro::Task<> setAutoUpdate(bool value) override;
  QCoro::Task<> load();
  [[nodiscard]] const std::optional<PendingUpdate>& pending() const { return _pending; }

  // At start: a pending update is installed; otherwise the first check runs
  // and the next ones every 12 hours.
  QCoro::Task<> start() override;
  // One check: a newer version is downloaded, verified and kept as pending.
  QCoro::Task<> check();
  // At the program's close: starts the pending update's silent install.
  bool installPending() override;

 private:
  void write() const;
  void scheduleCheck();

  std::shared_ptr<SelfUpdatePlatform> _platform;
  Clock& _clock;
  std::int64_t _checkEveryMs;
  DevicePreferenceFile _file;
  bool _autoUpdate = true;
  std::optional<PendingUpdate> _pending;
  bool _checking = false;
  ClockTimer _checkTimer;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace dravel
