// A controller signed in at the local workspace server over HTTP, for the
// tests of the controller's server-facing operations.
#pragma once

#include <gtest/gtest.h>

#include "app/data/http/http_dravel_repository.h"
#include "app/platform/memory_secret_store.h"
#include "app/state/controller/dravel_controller.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/test_support.h"

namespace dravel::test {

class SignedInControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server.start(), 0);
    userId = server.addAccount(QStringLiteral("ana@example.com"), QStringLiteral("secreto1"),
                               QStringLiteral("Ana"));
    repository = std::make_shared<HttpDravelRepository>(std::make_shared<MemorySecretStore>(),
                                                        server.origin(), HttpRequestLimits{5000, 5000, 5000});
    await(repository->login(QStringLiteral("ana@example.com"), QStringLiteral("secreto1")));
    server.clearRequests();
  }

  // At epoch 1 with the account's user, as after a sign-in.
  std::unique_ptr<DravelController> make(std::shared_ptr<DravelRepository> repo,
                                         std::shared_ptr<WorkspaceStore> store = nullptr) {
    DravelControllerOptions options;
    options.workspaceOrigin = QUrl(server.origin());
    options.workspaceStore = std::move(store);
    options.clock = &clock;
    auto controller = std::make_unique<DravelController>(std::move(repo), options);
    controller->user = DravelUser{userId, QStringLiteral("Ana"), QStringLiteral("ana@example.com")};
    controller->epoch = 1;
    return controller;
  }
  [[nodiscard]] WorkspaceScope scope() const { return WorkspaceScope{QUrl(server.origin()), userId}; }

  LocalWorkspaceServer server;
  ManualClock clock;
  QString userId;
  std::shared_ptr<HttpDravelRepository> repository;
};

}  // namespace dravel::test
