// The native program on Linux: the same start as on Windows, with the
// embedding library's view as the top-level window.
#include <string>
#include <vector>

#include "dravel_engine.h"
#include "dravel_plugins.h"
#include "engine_project.h"
#include "plugin_registration.h"

namespace {

constexpr const char* kWindowTitle = "dravel";
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;
constexpr int kExitFailure = 1;

DravelViewControllerRef mainController = nullptr;

// The main window's close ends the program: the engine goes first, then the
// loop. Task windows belong to the multi-window plug-in.
void OnMainWindowClosed(void*) {
  DravelViewControllerRef controller = mainController;
  mainController = nullptr;
  DravelViewControllerDestroy(controller);
  DravelQuitMessageLoop();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dravel::runner;
  const EngineProject project =
      ProjectFromDataFolder(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  const EngineProjectView projectView(project);
  mainController = DravelViewControllerCreate(kWindowWidth, kWindowHeight, projectView.get());
  if (mainController == nullptr) return kExitFailure;
  DravelEngineRef engine = DravelViewControllerGetEngine(mainController);
  DravelViewRef view = DravelViewControllerGetView(mainController);
  if (engine == nullptr || view == nullptr) {
    DravelViewControllerDestroy(mainController);
    return kExitFailure;
  }
  RegisterNativePlugins(engine);
  DravelMultiWindowSetWindowCreatedCallback(&OnSubWindowCreated);
  DravelViewSetTitle(view, kWindowTitle);
  DravelViewSetClosedCallback(view, &OnMainWindowClosed, nullptr);
  DravelEngineSetNextFrameCallback(
      engine, [](void* shown) { DravelViewShow(static_cast<DravelViewRef>(shown)); }, view);
  DravelViewControllerForceRedraw(mainController);
  DravelRunMessageLoop();
  return 0;
}
