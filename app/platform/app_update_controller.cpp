#include "app/platform/direct_self_updater.h"

namespace dravel {

std::unique_ptr<WindowsSelfUpdater> AppUpdateController::forPlatform(std::shared_ptr<SelfUpdatePlatform> platform) {
  if (!platform || !platform->hasUpdateSources() || platform->hasMsixUpdateAddress() ||
      !platform->directInstallation())
    return nullptr;
  return std::make_unique<DirectSelfUpdater>(std::move(platform));
}

WindowsSelfUpdater* AppUpdateController::forCurrentPlatform() {
  return forPlatform(currentSelfUpdatePlatform()).release();
}

}  // namespace dravel
