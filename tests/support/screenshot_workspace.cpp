#include "tests/support/screenshot_workspace.h"

#include "app/data/http/http_dravel_repository.h"
#include "app/data/http/server_oauth.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/memory_secret_store.h"
#include "tests/support/test_support.h"
#include "tests/support/workspace_load_routes.h"

namespace dravel::test {

ScreenshotWorkspace::ScreenshotWorkspace(int taskCount, bool serverSignIn) {
  server.start();
  userId = server.addAccount(QString::fromLatin1(kEmail), QString::fromLatin1(kPassword),
                             QStringLiteral("Ana Martínez"));
  seedSampleWorkspace(server, userId, taskCount);
  const auto secrets = std::make_shared<MemorySecretStore>();
  HttpDravelRepository::SignInOptions signIn;
  if (serverSignIn) signIn.serverOAuth = std::make_shared<ServerOAuth>(QUrl(server.origin()));
  auto repository = std::make_shared<HttpDravelRepository>(secrets, signIn, server.origin());
  DravelControllerOptions options;
  options.workspaceOrigin = QUrl(server.origin());
  options.workspaceStore = std::make_shared<EncryptedWorkspaceStore>(_folder.path(), secrets);
  controller = std::make_unique<DravelController>(repository, options);
}

ScreenshotWorkspace::~ScreenshotWorkspace() = default;

void ScreenshotWorkspace::signIn() {
  await(controller->login(QString::fromLatin1(kEmail), QString::fromLatin1(kPassword)));
}

}  // namespace dravel::test
