// Builds the main window's controller at start-up: the demo repository, or
// the HTTP repository with the platform secure store and the encrypted
// store in the application-support folder.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

#include "app/platform/secure_secret_store.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/prefs/device_preference_file.h"

namespace dravel {

// The folder of the encrypted store inside the application-support folder.
inline constexpr auto kEncryptedStoreFolder = "dravel";

// Where the factory takes its platform parts from; tests point them elsewhere.
struct DravelStartupParts {
  StorageFolderProvider folder = platformStorageFolder();
  // Opens the platform secure store.
  std::function<std::shared_ptr<SecureSecretStore>()> secretStore;
  // The built-in origin when empty.
  QString origin;
  Clock* clock = nullptr;
};

// With `demo`, a controller on the demo repository without store or origin
// and nothing started. Otherwise the HTTP repository and the stores (when
// they cannot be opened the controller works without a store and shows why
// as its synchronisation error), and the stored session's restore started
// without waiting.
[[nodiscard]] QCoro::Task<std::unique_ptr<DravelController>> createDravelController(
    bool demo, DravelStartupParts parts = {});

}  // namespace dravel
