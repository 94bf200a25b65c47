#include "app/state/controller/create_dravel_controller.h"

#include <QDir>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/data/http/http_dravel_repository.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/diagnostics.h"
#include "app/platform/platform_secure_secret_store.h"
#include "app/state/controller/dravel_controller_private.h"

namespace dravel {

namespace {

QCoro::Task<> restoreInBackground(DravelController& controller) {
  try {
    auto restoring = controller.restoreSession();
    co_await std::move(restoring);
  } catch (const std::exception& failure) {
    syncDiag(QStringLiteral("restore failed: ") + QString::fromUtf8(failure.what()));
  } catch (...) {
    syncDiag(QStringLiteral("restore failed"));
  }
}

}  // namespace

QCoro::Task<std::unique_ptr<DravelController>> createDravelController(bool demo, DravelStartupParts parts) {
  if (demo) {
    Clock& clock = parts.clock ? *parts.clock : SystemClock::instance();
    auto controller = std::make_unique<DravelController>(std::make_shared<FixtureDravelRepository>(clock),
                                                         DravelControllerOptions{.clock = parts.clock});
    co_return controller;
  }

  const std::shared_ptr<SecureSecretStore> secrets =
      parts.secretStore ? parts.secretStore()
                        : std::shared_ptr<SecureSecretStore>(platformSecureSecretStore());
  std::shared_ptr<EncryptedWorkspaceStore> store;
  try {
    auto folder = parts.folder();
    const QString support = co_await std::move(folder);
    if (!secrets) throw std::runtime_error("no secure store");
    store = std::make_shared<EncryptedWorkspaceStore>(
        QDir(support).filePath(QString::fromLatin1(kEncryptedStoreFolder)), secrets);
  } catch (const std::exception& failure) {
    syncDiag(QStringLiteral("store unavailable: ") + QString::fromUtf8(failure.what()));
  }

  const QString origin =
      parts.origin.isEmpty() ? QString::fromUtf8(HttpDravelRepository::kBuiltInOrigin) : parts.origin;
  // The start-up offers neither the server's sign-in nor the native Apple one.
  HttpDravelRepository::SignInOptions signIn;
  signIn.nativeAppleSignIn = false;
  auto repository = std::make_shared<HttpDravelRepository>(secrets, std::move(signIn), origin,
                                                           HttpDravelRepository::Limits{}, parts.clock);

  DravelControllerOptions options;
  options.workspaceOrigin = HttpDravelRepository::validateOrigin(origin);
  options.workspaceStore = store;
  options.clock = parts.clock;
  auto controller = std::make_unique<DravelController>(std::move(repository), std::move(options));
  auto restoring = restoreInBackground(*controller);
  // After the restore's reset, which would clear it before anyone saw it.
  if (!store) {
    controller->syncError = controller_detail::kStoreUnavailable;
    controller->_notify();
  }
  co_return controller;
}

}  // namespace dravel
