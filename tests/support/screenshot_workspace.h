// The workspace the screenshot programs show: the local workspace server
// with one account and its sample workspace, and a controller signed in to
// it over an encrypted store in a folder of its own.
#pragma once

#include <QTemporaryDir>
#include <memory>

#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/memory_secret_store.h"
#include "app/state/controller/dravel_controller.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

class ScreenshotWorkspace {
 public:
  static constexpr auto kEmail = "ana@example.com";
  static constexpr auto kPassword = "secreto";

  // `taskCount` sample tasks; `serverSignIn` offers the browser sign-in too;
  // `clock`, when given, drives the controllers' timers (it outlives them).
  explicit ScreenshotWorkspace(int taskCount = 12, bool serverSignIn = false, Clock* clock = nullptr);
  ~ScreenshotWorkspace();

  // Signs in (again after a sign-out).
  void signIn();
  // Another controller on the same server and store folder, with keys of its
  // own in memory; `signIn` signs it in with the sample account.
  [[nodiscard]] std::unique_ptr<DravelController> newController() const;
  static void signIn(DravelController& controller);
  // A new controller, signed in.
  [[nodiscard]] std::unique_ptr<DravelController> signedInController() const;

  LocalWorkspaceServer server;
  QString userId;
  // The store of `controller`, for what a program writes there before signing in.
  std::shared_ptr<EncryptedWorkspaceStore> store;
  std::unique_ptr<DravelController> controller;

 private:
  [[nodiscard]] std::unique_ptr<DravelController> _controller(
      const std::shared_ptr<MemorySecretStore>& secrets,
      std::shared_ptr<EncryptedWorkspaceStore> workspaceStore) const;

  QTemporaryDir _folder;
  bool _serverSignIn = false;
  Clock* _clock = nullptr;
};

}  // namespace dravel::test
