// The workspace screen on a controller signed in to the local workspace
// server, with its device files in a temporary folder, at 1280 by 800.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "app/platform/external_actions.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/ui/foundation/dv_environment.h"
#include "tests/presentation/workspace/workspace_device_files.h"
#include "tests/presentation/workspace/workspace_screen_fixture.h"
#include "tests/state/controller/controller_fixture.h"

namespace dravel::test {

// The screen on `controller`, shown at 1280 by 800 with reduced motion.
[[nodiscard]] inline std::unique_ptr<WorkspaceScreen> shownWorkspaceScreen(DravelController& controller,
                                                                          ExternalActions& externalActions,
                                                                          RecordedOpens& recorded,
                                                                          WorkspaceDeviceFiles& deviceFiles) {
  auto screen = std::make_unique<WorkspaceScreen>(controller, false, externalActions, recorded.presenters(),
                                                  deviceFiles.services());
  DvEnvironment::of(screen.get()).setReducedMotion(true);
  screen->resize(1280, 800);
  screen->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
  return screen;
}

class WorkspaceServerFixture : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    controller = signedIn();
    screen = shownWorkspaceScreen(*controller, externalActions, recorded, deviceFiles);
  }
  void TearDown() override {
    screen.reset();
    controller.reset();
  }

  WorkspaceDeviceFiles deviceFiles;
  ExternalActions externalActions;
  RecordedOpens recorded;
  std::unique_ptr<DravelController> controller;
  std::unique_ptr<WorkspaceScreen> screen;
};

}  // namespace dravel::test
