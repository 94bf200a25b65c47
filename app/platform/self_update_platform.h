// What the self-update needs of the operating system: the installation's
// facts, the version check, the installer's download, its verification and
// its silent start. Only a Windows installation has them; this platform's
// seam reports none, so no updater is ever made here.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

#include "app/models/json/json.h"

namespace dravel {

inline constexpr auto kAppVersionPath = "/api/app/version";

class SelfUpdatePlatform {
 public:
  virtual ~SelfUpdatePlatform() = default;
  [[nodiscard]] virtual bool hasUpdateSources() const = 0;
  [[nodiscard]] virtual bool hasMsixUpdateAddress() const = 0;
  // Installed by the installer, not running as a package.
  [[nodiscard]] virtual bool directInstallation() const = 0;
  [[nodiscard]] virtual QString currentVersion() const = 0;
  // The answer of the version address; throws when it cannot be had.
  [[nodiscard]] virtual QCoro::Task<Json> fetchVersion() = 0;
  // The folder downloads go to.
  [[nodiscard]] virtual QString temporaryFolder() const = 0;
  // Writes the installer at `url` to `path`; false when it could not.
  [[nodiscard]] virtual QCoro::Task<bool> download(QUrl url, QString path) = 0;
  // Whether the file carries a valid signature of the program's publisher.
  [[nodiscard]] virtual bool publisherSignatureVerifies(const QString& path) const = 0;
  // Starts the installer with its silent-install switches; false when it did not start.
  [[nodiscard]] virtual bool startSilentInstall(const QString& path) = 0;
};

// The platform's seam: on this platform one that reports no Windows installation.
[[nodiscard]] std::shared_ptr<SelfUpdatePlatform> currentSelfUpdatePlatform();

}  // namespace dravel
