// Stand-in of the application library: logs the arguments it was started
// with and the plug-ins its engine offers, and opens a task window when asked
// by the argument "--open-task-window".
#include <cstring>
#include <string>

#include "dravel_engine.h"
#include "dravel_plugins.h"
#include "standin_log.h"

#if defined(_WIN32)
#include <windows.h>
#define DRAVEL_APP_API __declspec(dllexport)
#else
#include <dlfcn.h>

#include <QTimer>
#include <QWidget>
#define DRAVEL_APP_API __attribute__((visibility("default")))
#endif

using dravel::standin::Log;

namespace {

constexpr const char* kOpenTaskWindow = "--open-task-window";

using CreateWindowFunction = int (*)(int, const char**);

CreateWindowFunction FindCreateWindow() {
#if defined(_WIN32)
  HMODULE plugin = GetModuleHandleW(L"dravel_multi_window.dll");
  return plugin == nullptr ? nullptr
                           : reinterpret_cast<CreateWindowFunction>(
                                 GetProcAddress(plugin, "DravelMultiWindowCreateWindow"));
#else
  return reinterpret_cast<CreateWindowFunction>(dlsym(RTLD_DEFAULT, "DravelMultiWindowCreateWindow"));
#endif
}

#if !defined(_WIN32)
// On Linux the view is the top-level window: report whether it is shown,
// then close it as a user would.
void CloseMainWindowSoon(DravelEngineRef engine) {
  constexpr int kCloseAfterMs = 300;
  auto* view = static_cast<QWidget*>(DravelViewGetNativeWindow(DravelEngineGetView(engine)));
  Log("app view visible %d title %s", view->isVisible() ? 1 : 0, qPrintable(view->windowTitle()));
  QTimer::singleShot(kCloseAfterMs, view, [view] {
    Log("app view visible %d", view->isVisible() ? 1 : 0);
    view->close();
  });
}
#endif

std::string OneLine(const char* text) {
  std::string line(text);
  for (char& c : line)
    if (c == '\n') c = ',';
  return line;
}

}  // namespace

extern "C" DRAVEL_APP_API int dravel_app_main(int argc, char** argv) {
  std::string joined;
  for (int i = 0; i < argc; ++i) joined += std::string(i ? "|" : "") + "[" + argv[i] + "]";
  Log("app argc %d args %s", argc, joined.c_str());
  Log("app argv terminated %d", argv[argc] == nullptr ? 1 : 0);
  DravelEngineRef engine = DravelEngineGetCurrent();
  Log("app plugins %s", engine ? OneLine(DravelEngineGetRegisteredPlugins(engine)).c_str() : "(no engine)");
#if !defined(_WIN32)
  if (engine != nullptr && (argc == 0 || std::strcmp(argv[0], "multi_window") != 0))
    CloseMainWindowSoon(engine);
#endif
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], kOpenTaskWindow) != 0) continue;
    CreateWindowFunction create = FindCreateWindow();
    const char* taskArguments[] = {"multi_window", "1", R"({"kind":"task","taskId":"t-1","demo":false})",
                                   nullptr};
    Log("app asks for a task window: %d", create != nullptr ? create(3, taskArguments) : -1);
  }
  return 0;
}
