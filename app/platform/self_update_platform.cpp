#include "app/platform/self_update_platform.h"

#include <QDir>
#include <stdexcept>

namespace dravel {

namespace {

// No Windows installation: no sources, nothing checked, downloaded or run.
class NoWindowsInstallation final : public SelfUpdatePlatform {
 public:
  bool hasUpdateSources() const override { return false; }
  bool hasMsixUpdateAddress() const override { return false; }
  bool directInstallation() const override { return false; }
  QString currentVersion() const override { return {}; }
  QCoro::Task<Json> fetchVersion() override {
    throw std::runtime_error("no Windows installation");
    co_return Json();
  }
  QString temporaryFolder() const override { return QDir::tempPath(); }
  QCoro::Task<bool> download(QUrl, QString) override { co_return false; }
  bool publisherSignatureVerifies(const QString&) const override { return false; }
  bool startSilentInstall(const QString&) override { return false; }
};

}  // namespace

std::shared_ptr<SelfUpdatePlatform> currentSelfUpdatePlatform() {
  return std::make_shared<NoWindowsInstallation>();
}

}  // namespace dravel
