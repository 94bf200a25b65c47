// The multi-window plug-in on Linux: a window of its own (hidden until the
// application shows it) with an engine of its own, announced to the host
// through the window-created callback before its application starts.
#include "dravel_plugins.h"

namespace {

DravelWindowCreatedCallback windowCreated = nullptr;
DravelEngineRef firstEngine = nullptr;
int nextWindowId = 1;
constexpr int kTaskWidth = 900;
constexpr int kTaskHeight = 640;

void ReleaseOnClose(void* controller) {
  DravelViewControllerDestroy(static_cast<DravelViewControllerRef>(controller));
}

}  // namespace

extern "C" {

void DravelMultiWindowPluginRegisterWithRegistrar(DravelPluginRegistrarRef registrar) {
  if (firstEngine == nullptr) firstEngine = DravelPluginRegistrarGetEngine(registrar);
  DravelPluginRegistrarMarkRegistered(registrar);
}

void DravelMultiWindowSetWindowCreatedCallback(DravelWindowCreatedCallback callback) {
  windowCreated = callback;
}

int DravelMultiWindowCreateWindow(int argc, const char** argv) {
  if (firstEngine == nullptr) return -1;
  DravelEngineProject project = *DravelEngineGetProject(firstEngine);
  project.entry_point_argc = argc;
  project.entry_point_argv = argv;
  DravelViewControllerRef controller = DravelViewControllerCreate(kTaskWidth, kTaskHeight, &project);
  if (controller == nullptr) return -1;
  if (windowCreated != nullptr) windowCreated(controller);
  DravelViewSetClosedCallback(DravelViewControllerGetView(controller), &ReleaseOnClose, controller);
  DravelViewControllerForceRedraw(controller);
  return nextWindowId++;
}

}  // extern "C"
