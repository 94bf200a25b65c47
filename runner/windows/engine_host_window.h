// The top-level window that hosts an engine's view: the engine sees the
// window's messages first, and the window appears at the engine's first frame.
#pragma once

#include "engine_project.h"
#include "win32_window.h"

namespace dravel::runner {

class EngineHostWindow : public Win32Window {
 public:
  explicit EngineHostWindow(EngineProject project);
  ~EngineHostWindow() override;

 protected:
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
  bool AfterCreate() override;
  void BeforeDestroy() override;

 private:
  void ReleaseViewController();

  EngineProject project_;
  DravelViewControllerRef viewController_ = nullptr;
};

}  // namespace dravel::runner
