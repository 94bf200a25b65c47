// The native program: opens the main window with the engine's view, registers
// the native plug-ins and runs the message loop until the window is destroyed.
#include <io.h>
#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <iostream>

#include "dravel_engine.h"
#include "engine_host_window.h"
#include "process_arguments.h"

namespace {

constexpr const wchar_t* kWindowTitle = L"dravel";
constexpr dravel::runner::Point kWindowOrigin{10, 10};
constexpr dravel::runner::Size kWindowSize{1280, 720};
constexpr int kExitFailure = 1;

void AttachDebugConsole() {
  if (AllocConsole() == 0) return;
  FILE* unused = nullptr;
  if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
  if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
  std::ios::sync_with_stdio();
  DravelEngineResyncOutputStreams();
}

}  // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  using namespace dravel::runner;
  if (AttachConsole(ATTACH_PARENT_PROCESS) == 0 && IsDebuggerPresent()) AttachDebugConsole();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  EngineHostWindow window(ProjectFromDataFolder(CollectProcessArguments(GetCommandLineW())));
  if (!window.CreateTopLevel(kWindowTitle, kWindowOrigin, kWindowSize)) return kExitFailure;
  window.SetQuitOnDestroy(true);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  CoUninitialize();
  return 0;
}
