#include "engine_host_window.h"

#include "dravel_plugins.h"
#include "plugin_registration.h"

namespace dravel::runner {

EngineHostWindow::EngineHostWindow(EngineProject project) : project_(std::move(project)) {}

EngineHostWindow::~EngineHostWindow() { ReleaseViewController(); }

void EngineHostWindow::ReleaseViewController() {
  // Cleared first: releasing the controller destroys the view, whose messages
  // must no longer reach the engine.
  DravelViewControllerRef controller = viewController_;
  viewController_ = nullptr;
  if (controller != nullptr) DravelViewControllerDestroy(controller);
}

LRESULT EngineHostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  if (viewController_ != nullptr) {
    LRESULT result = 0;
    if (DravelViewControllerHandleTopLevelWindowProc(viewController_, window, message, wparam, lparam,
                                                     &result))
      return result;
  }
  if (message == WM_FONTCHANGE && viewController_ != nullptr)
    DravelEngineReloadSystemFonts(DravelViewControllerGetEngine(viewController_));
  return Win32Window::HandleMessage(window, message, wparam, lparam);
}

bool EngineHostWindow::AfterCreate() {
  if (!Win32Window::AfterCreate()) return false;
  const RECT client = ClientBounds();
  const EngineProjectView project(project_);
  ReleaseViewController();
  viewController_ =
      DravelViewControllerCreate(client.right - client.left, client.bottom - client.top, project.get());
  if (viewController_ == nullptr) return false;
  DravelEngineRef engine = DravelViewControllerGetEngine(viewController_);
  DravelViewRef view = DravelViewControllerGetView(viewController_);
  if (engine == nullptr || view == nullptr) return false;
  RegisterNativePlugins(engine);
  DravelMultiWindowSetWindowCreatedCallback(&OnSubWindowCreated);
  EmbedContentWindow(DravelViewGetNativeWindow(view));
  DravelEngineSetNextFrameCallback(
      engine, [](void* self) { static_cast<EngineHostWindow*>(self)->ShowNormal(); }, this);
  DravelViewControllerForceRedraw(viewController_);
  return true;
}

void EngineHostWindow::BeforeDestroy() {
  ReleaseViewController();
  Win32Window::BeforeDestroy();
}

}  // namespace dravel::runner
