// The workspace the screenshot programs show: the local workspace server
// with one account and its sample workspace, and a controller signed in to
// it over an encrypted store in a folder of its own.
#pragma once

#include <QTemporaryDir>
#include <memory>

#include "app/state/controller/dravel_controller.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

class ScreenshotWorkspace {
 public:
  static constexpr auto kEmail = "ana@example.com";
  static constexpr auto kPassword = "secreto";

  // `taskCount` sample tasks; `serverSignIn` offers the browser sign-in too.
  explicit ScreenshotWorkspace(int taskCount = 12, bool serverSignIn = false);
  ~ScreenshotWorkspace();

  // Signs in (again after a sign-out).
  void signIn();

  LocalWorkspaceServer server;
  QString userId;
  std::unique_ptr<DravelController> controller;

 private:
  QTemporaryDir _folder;
};

}  // namespace dravel::test
