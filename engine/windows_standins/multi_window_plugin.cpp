// Stand-in of the multi-window plug-in: opens a hidden top-level window with
// a view controller and engine of its own, and tells the runner about it
// through the window-created callback before that engine's application starts.
#include <windows.h>

#include <string>
#include <vector>

#include "dravel_plugins.h"
#include "standin_engine.h"
#include "standin_log.h"

using dravel::standin::Log;

namespace {

constexpr const wchar_t* kTaskWindowClass = L"DravelStandinTaskWindow";
constexpr int kTaskWidth = 900;
constexpr int kTaskHeight = 640;

DravelWindowCreatedCallback windowCreated = nullptr;
DravelEngineRef firstEngine = nullptr;
int nextWindowId = 1;

LRESULT CALLBACK TaskWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    auto controller = reinterpret_cast<DravelViewControllerRef>(GetWindowLongPtrW(window, GWLP_USERDATA));
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    Log("task window closed");
    DravelViewControllerDestroy(controller);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

extern "C" {

void DravelMultiWindowPluginRegisterWithRegistrar(DravelPluginRegistrarRef registrar) {
  Log("plugin %s: %s", DRAVEL_MULTI_WINDOW_PLUGIN, DravelStandinDescribeRegistrar(registrar));
  if (firstEngine == nullptr) firstEngine = DravelPluginRegistrarGetEngine(registrar);
  DravelPluginRegistrarMarkRegistered(registrar);
}

void DravelMultiWindowSetWindowCreatedCallback(DravelWindowCreatedCallback callback) {
  Log("window-created callback set");
  windowCreated = callback;
}

int DravelMultiWindowCreateWindow(int argc, const char** argv) {
  if (firstEngine == nullptr) return -1;
  static bool registered = false;
  HINSTANCE module = GetModuleHandleW(nullptr);
  if (!registered) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = TaskWindowProc;
    windowClass.hInstance = module;
    windowClass.lpszClassName = kTaskWindowClass;
    RegisterClassW(&windowClass);
    registered = true;
  }
  HWND window = CreateWindowExW(0, kTaskWindowClass, L"dravel", WS_OVERLAPPEDWINDOW, 40, 40, kTaskWidth,
                                kTaskHeight, nullptr, nullptr, module, nullptr);
  if (window == nullptr) return -1;
  DravelEngineProject project = *DravelEngineGetProject(firstEngine);
  project.entry_point_argc = argc;
  project.entry_point_argv = argv;
  RECT client;
  GetClientRect(window, &client);
  DravelViewControllerRef controller = DravelViewControllerCreate(client.right, client.bottom, &project);
  if (controller == nullptr) {
    DestroyWindow(window);
    return -1;
  }
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
  const int id = nextWindowId++;
  Log("task window %d created engine %d", id,
      DravelStandinEngineId(DravelViewControllerGetEngine(controller)));
  if (windowCreated != nullptr) windowCreated(controller);
  HWND view = DravelViewGetNativeWindow(DravelViewControllerGetView(controller));
  SetParent(view, window);
  MoveWindow(view, 0, 0, client.right, client.bottom, TRUE);
  return id;
}

}  // extern "C"
