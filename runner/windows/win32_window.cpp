#include "win32_window.h"

#include "dravel_engine.h"
#include "resource.h"
#include "title_bar_theme.h"

namespace dravel::runner {

namespace {

constexpr const wchar_t* kWindowClassName = L"DRAVEL_RUNNER_WINDOW";

// Only touched on the main thread.
int liveWindowCount = 0;
bool classRegistered = false;

void TryEnableNonClientDpiScaling(HWND window) {
  HMODULE user32 = LoadLibraryA("User32.dll");
  if (user32 == nullptr) return;
  using EnableFunction = BOOL(WINAPI*)(HWND);
  auto enable = reinterpret_cast<EnableFunction>(GetProcAddress(user32, "EnableNonClientDpiScaling"));
  if (enable != nullptr) enable(window);
  FreeLibrary(user32);
}

}  // namespace

Win32Window::Win32Window() { ++liveWindowCount; }

Win32Window::~Win32Window() {
  --liveWindowCount;
  CloseAndRelease();
}

bool Win32Window::ClassRegisteredForTesting() { return classRegistered; }

bool Win32Window::CreateTopLevel(const std::wstring& title, Point origin, Size size) {
  CloseAndRelease();
  HINSTANCE module = GetModuleHandleW(nullptr);
  if (!classRegistered) {
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &Win32Window::StaticWindowProc;
    windowClass.hInstance = module;
    windowClass.hIcon = LoadIconW(module, MAKEINTRESOURCEW(IDI_APP_ICON));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClassName;
    RegisterClassW(&windowClass);
    classRegistered = true;
  }

  const POINT target{origin.x, origin.y};
  const UINT dpi = DravelGetDpiForMonitor(MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST));
  const PhysicalRect rect = ScaleToMonitor(origin, size, dpi);
  HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, rect.x, rect.y,
                                rect.width, rect.height, nullptr, nullptr, module, this);
  if (window == nullptr) return false;
  ApplyTitleBarTheme(window);
  return AfterCreate();
}

LRESULT CALLBACK Win32Window::StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<Win32Window*>(create->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    TryEnableNonClientDpiScaling(window);
    self->window_ = window;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
    return self->HandleMessage(window, message, wparam, lparam);
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  switch (message) {
    case WM_DESTROY:
      // The native window is already going away.
      window_ = nullptr;
      BeforeDestroy();
      if (quitOnDestroy_) PostQuitMessage(0);
      return 0;
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      if (content_ != nullptr) {
        const RECT client = ClientBounds();
        MoveWindow(content_, client.left, client.top, client.right - client.left, client.bottom - client.top,
                   TRUE);
      }
      return 0;
    case WM_ACTIVATE:
      if (content_ != nullptr) SetFocus(content_);
      return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
      ApplyTitleBarTheme(window);
      return 0;
    default:
      return DefWindowProcW(window_, message, wparam, lparam);
  }
}

bool Win32Window::AfterCreate() { return true; }

void Win32Window::BeforeDestroy() {}

void Win32Window::CloseAndRelease() {
  BeforeDestroy();
  if (window_ != nullptr) {
    DestroyWindow(window_);
    window_ = nullptr;
  }
  if (liveWindowCount == 0) {
    UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
    classRegistered = false;
  }
}

bool Win32Window::ShowNormal() { return ShowWindow(window_, SW_SHOWNORMAL) != 0; }

RECT Win32Window::ClientBounds() const {
  RECT client{};
  GetClientRect(window_, &client);
  return client;
}

void Win32Window::EmbedContentWindow(HWND content) {
  content_ = content;
  SetParent(content, window_);
  const RECT client = ClientBounds();
  MoveWindow(content, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
  SetFocus(content);
}

void Win32Window::SetQuitOnDestroy(bool quitOnDestroy) { quitOnDestroy_ = quitOnDestroy; }

}  // namespace dravel::runner
