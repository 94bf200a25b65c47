// The workspace screen of a screenshot program: signed in on a controller
// the program holds, with an inbox and device files of its own, themed with
// reduced motion, shown at its size and settled.
#pragma once

#include "app/platform/external_actions.h"
#include "app/presentation/workspace/workspace_presenters.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "tests/presentation/workspace/workspace_device_files.h"

namespace dravel::test {

class ScreenshotScreen {
 public:
  ScreenshotScreen(DravelController& controller, const QString& theme, int width, int height,
                   WorkspacePresenters presenters = {}, bool demo = false);

  ExternalActions externalActions;
  WorkspaceDeviceFiles deviceFiles;
  WorkspaceScreen screen;
};

}  // namespace dravel::test
