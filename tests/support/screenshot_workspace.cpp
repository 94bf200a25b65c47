#include "tests/support/screenshot_workspace.h"

#include "app/data/http/http_dravel_repository.h"
#include "app/data/http/server_oauth.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/memory_secret_store.h"
#include "tests/support/test_support.h"
#include "tests/support/workspace_load_routes.h"

namespace dravel::test {

ScreenshotWorkspace::ScreenshotWorkspace(int taskCount, bool serverSignIn, Clock* clock)
    : _serverSignIn(serverSignIn), _clock(clock) {
  server.start();
  userId = server.addAccount(QString::fromLatin1(kEmail), QString::fromLatin1(kPassword),
                             QStringLiteral("Ana Martínez"));
  seedSampleWorkspace(server, userId, taskCount);
  const auto secrets = std::make_shared<MemorySecretStore>();
  store = std::make_shared<EncryptedWorkspaceStore>(_folder.path(), secrets);
  controller = _controller(secrets, store);
}

ScreenshotWorkspace::~ScreenshotWorkspace() = default;

std::unique_ptr<DravelController> ScreenshotWorkspace::newController() const {
  const auto secrets = std::make_shared<MemorySecretStore>();
  return _controller(secrets, std::make_shared<EncryptedWorkspaceStore>(_folder.path(), secrets));
}

std::unique_ptr<DravelController> ScreenshotWorkspace::_controller(
    const std::shared_ptr<MemorySecretStore>& secrets,
    std::shared_ptr<EncryptedWorkspaceStore> workspaceStore) const {
  HttpDravelRepository::SignInOptions signIn;
  if (_serverSignIn) signIn.serverOAuth = std::make_shared<ServerOAuth>(QUrl(server.origin()));
  auto repository = std::make_shared<HttpDravelRepository>(secrets, signIn, server.origin());
  DravelControllerOptions options;
  options.workspaceOrigin = QUrl(server.origin());
  options.workspaceStore = std::move(workspaceStore);
  if (_clock) options.clock = _clock;
  return std::make_unique<DravelController>(repository, options);
}

std::unique_ptr<DravelController> ScreenshotWorkspace::signedInController() const {
  auto made = newController();
  signIn(*made);
  return made;
}

void ScreenshotWorkspace::signIn() { signIn(*controller); }

void ScreenshotWorkspace::signIn(DravelController& controller) {
  await(controller.login(QString::fromLatin1(kEmail), QString::fromLatin1(kPassword)));
}

}  // namespace dravel::test
