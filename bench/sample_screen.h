// The workspace screen on a benchmark's controller, shown at a size, with
// its device files (recent items, zen and AI-signal preferences, tabs) in a
// folder of its own.
#pragma once

#include <QSize>
#include <QTemporaryDir>
#include <memory>

#include "app/platform/external_actions.h"

namespace dravel {

class AiSignalPrefs;
class DravelController;
class RecentItems;
class WorkflowZenPrefs;
class WorkspaceScreen;

namespace bench {

class SampleScreen {
 public:
  // The controller outlives the screen.
  explicit SampleScreen(DravelController& controller, QSize size = {1280, 800});
  ~SampleScreen();
  [[nodiscard]] WorkspaceScreen& screen() { return *_screen; }

 private:
  // The device files and the inbox outlive the screen.
  QTemporaryDir _folder;
  std::unique_ptr<RecentItems> _recent;
  std::unique_ptr<WorkflowZenPrefs> _zen;
  std::unique_ptr<AiSignalPrefs> _ai;
  ExternalActions _actions;
  std::unique_ptr<WorkspaceScreen> _screen;
};

}  // namespace bench
}  // namespace dravel
