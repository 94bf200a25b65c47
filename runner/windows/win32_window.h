// A top-level window whose Windows messages reach a virtual handler, and the
// one window class all of them share.
#pragma once

#include <windows.h>

#include <string>

#include "window_geometry.h"

namespace dravel::runner {

class Win32Window {
 public:
  Win32Window();
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the native window hidden, scaled to the DPI of the monitor nearest
  // to origin; true when it and everything AfterCreate sets up exist.
  [[nodiscard]] bool CreateTopLevel(const std::wstring& title, Point origin, Size size);
  // Runs BeforeDestroy, destroys the native window and unregisters the class
  // once no window object is left.
  void CloseAndRelease();
  // Yields whether the window was visible before.
  bool ShowNormal();
  [[nodiscard]] RECT ClientBounds() const;
  void EmbedContentWindow(HWND content);
  void SetQuitOnDestroy(bool quitOnDestroy);
  [[nodiscard]] HWND GetHandle() const { return window_; }

  [[nodiscard]] static bool ClassRegisteredForTesting();

 protected:
  virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
  virtual bool AfterCreate();
  virtual void BeforeDestroy();

 private:
  static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  bool quitOnDestroy_ = false;
  HWND window_ = nullptr;
  HWND content_ = nullptr;
};

}  // namespace dravel::runner
