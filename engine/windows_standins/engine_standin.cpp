// Stand-in of the embedding library for Windows: a view that paints itself,
// a DPI and a first frame on cue, the application library called from the
// message loop, and a log of everything it is asked. A test script
// (DRAVEL_STANDIN_SCRIPT) makes the main engine send the host window the
// messages a real engine or Windows would.
#include <windows.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "plugin_registry.h"
#include "project_copy.h"
#include "standin_engine.h"
#include "standin_log.h"

using dravel::standin::EnvInt;
using dravel::standin::Log;

struct DravelView {
  HWND parking = nullptr;  // the view's parent until the host embeds it
  HWND window = nullptr;
};

struct DravelEngine {
  explicit DravelEngine(const DravelEngineProject& source) : project(source) {}
  int id = 0;
  DravelViewController* controller = nullptr;
  dravel::engine::ProjectCopy project;
  dravel::engine::PluginRegistry plugins;
  DravelVoidCallback nextFrame = nullptr;
  void* nextFrameData = nullptr;
  HMODULE app = nullptr;
};

struct DravelViewController {
  explicit DravelViewController(const DravelEngineProject& project) : engine(project) {}
  DravelEngine engine;
  DravelView view;
};

namespace {

constexpr const wchar_t* kViewClass = L"DravelStandinView";
constexpr UINT kStartMessage = WM_APP + 1;
constexpr UINT kFrameMessage = WM_APP + 2;
constexpr UINT kHookProbeMessage = WM_APP + 0x100;
constexpr LRESULT kHookProbeAnswer = 0x4242;
constexpr LRESULT kHookFontAnswer = 7;
constexpr UINT_PTR kScriptTimer = 1;
constexpr UINT_PTR kFrameTimer = 2;
constexpr UINT kScriptStepMs = 60;

int nextEngineId = 1;
DravelEngine* currentEngine = nullptr;
bool hookClaimsFontChange = false;
std::vector<std::string> script;
size_t scriptStep = 0;

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out.push_back(c < 128 ? static_cast<char>(c) : '?');
  return out;
}

HWND HostOf(const DravelView& view) { return GetAncestor(view.window, GA_ROOT); }

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L"\\/"));
}

void LogGeometry(DravelViewController* controller) {
  RECT host{}, client{}, view{};
  GetWindowRect(HostOf(controller->view), &host);
  GetClientRect(HostOf(controller->view), &client);
  GetClientRect(controller->view.window, &view);
  Log("geometry host %ld,%ld %ldx%ld client %ldx%ld view %ldx%ld", host.left, host.top,
      host.right - host.left, host.bottom - host.top, client.right, client.bottom, view.right, view.bottom);
}

void StartApplication(DravelEngine& engine) {
  const std::wstring& library = engine.project.appLibraryPath();
  engine.app = LoadLibraryW((ProgramFolder() + L"\\" + library).c_str());
  if (engine.app == nullptr) {
    Log("engine %d app library missing %s", engine.id, Narrow(library).c_str());
    return;
  }
  auto main = reinterpret_cast<DravelAppEntryPoint>(
      GetProcAddress(engine.app, engine.project.entryPointName().c_str()));
  if (main == nullptr) {
    Log("engine %d entry point missing", engine.id);
    return;
  }
  Log("engine %d start %s", engine.id, Narrow(library).c_str());
  currentEngine = &engine;
  engine.project.runEntryPoint(main);
  currentEngine = nullptr;
}

void RunFrame(DravelViewController* controller) {
  DravelEngine& engine = controller->engine;
  InvalidateRect(controller->view.window, nullptr, TRUE);
  if (engine.nextFrame == nullptr) return;
  DravelVoidCallback callback = engine.nextFrame;
  engine.nextFrame = nullptr;
  Log("engine %d first frame host visible %d", engine.id, IsWindowVisible(HostOf(controller->view)) ? 1 : 0);
  callback(engine.nextFrameData);
  Log("engine %d after frame host visible %d", engine.id, IsWindowVisible(HostOf(controller->view)) ? 1 : 0);
  if (engine.id == 1 && !script.empty())
    SetTimer(controller->view.window, kScriptTimer, kScriptStepMs, nullptr);
}

void SaveScreen(const std::string& path) {
  HDC screen = GetDC(nullptr);
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  GdiFlush();
  const DWORD stride = ((width * 3 + 3) / 4) * 4;
  const DWORD size = stride * height;
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;
  header.bfOffBits = sizeof(header) + sizeof(info.bmiHeader);
  header.bfSize = header.bfOffBits + size;
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(&header, sizeof(header), 1, file);
    std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, file);
    std::fwrite(bits, size, 1, file);
    std::fclose(file);
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  Log("screen saved %dx%d", width, height);
}

// One step of the test script, as the engine or Windows would act on the host.
void RunScriptStep(DravelViewController* controller, const std::string& step) {
  HWND host = HostOf(controller->view);
  Log("step %s", step.c_str());
  if (step == "geometry") {
    LogGeometry(controller);
  } else if (step == "dpi") {
    RECT suggested{100, 60, 100 + 1700, 60 + 1000};
    SendMessageW(host, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    LogGeometry(controller);
  } else if (step == "font") {
    SendMessageW(host, WM_FONTCHANGE, 0, 0);
  } else if (step == "hookfont") {
    hookClaimsFontChange = true;
    const LRESULT result = SendMessageW(host, WM_FONTCHANGE, 0, 0);
    hookClaimsFontChange = false;
    Log("hook font answer %ld", static_cast<long>(result));
  } else if (step == "probe") {
    Log("probe answer %ld", static_cast<long>(SendMessageW(host, kHookProbeMessage, 0, 0)));
  } else if (step == "closetask") {
    HWND task = FindWindowW(L"DravelStandinTaskWindow", nullptr);
    if (task != nullptr) SendMessageW(task, WM_CLOSE, 0, 0);
    Log("after task close main window alive %d", IsWindow(host) ? 1 : 0);
  } else if (step.rfind("shot:", 0) == 0) {
    SaveScreen(step.substr(5));
  } else if (step == "close") {
    PostMessageW(host, WM_CLOSE, 0, 0);
  }
}

LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* controller = reinterpret_cast<DravelViewController*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case kStartMessage:
      if (controller != nullptr) StartApplication(controller->engine);
      return 0;
    case kFrameMessage:
      if (controller != nullptr) {
        const int delay = EnvInt("DRAVEL_STANDIN_FRAME_DELAY_MS", 0);
        if (delay > 0 && controller->engine.nextFrame != nullptr) {
          Log("engine %d frame pending host visible %d", controller->engine.id,
              IsWindowVisible(HostOf(controller->view)) ? 1 : 0);
          SetTimer(window, kFrameTimer, static_cast<UINT>(delay), nullptr);
        } else {
          RunFrame(controller);
        }
      }
      return 0;
    case WM_TIMER:
      if (controller == nullptr) return 0;
      if (wparam == kFrameTimer) {
        KillTimer(window, kFrameTimer);
        RunFrame(controller);
      } else if (wparam == kScriptTimer) {
        if (scriptStep >= script.size()) {
          KillTimer(window, kScriptTimer);
          return 0;
        }
        RunScriptStep(controller, script[scriptStep++]);
      }
      return 0;
    case WM_SIZE:
      if (controller != nullptr)
        Log("engine %d view size %dx%d", controller->engine.id, LOWORD(lparam), HIWORD(lparam));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      HBRUSH background = CreateSolidBrush(RGB(0x1E, 0x2A, 0x44));
      FillRect(dc, &client, background);
      DeleteObject(background);
      RECT band = client;
      band.bottom = band.top + 56;
      HBRUSH accent = CreateSolidBrush(RGB(0x2F, 0x6F, 0xEB));
      FillRect(dc, &band, accent);
      DeleteObject(accent);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
      wchar_t text[160];
      swprintf(text, 160, L"Vista del motor %d  \x2014  %ld x %ld px", controller ? controller->engine.id : 0,
               client.right, client.bottom);
      DrawTextW(dc, text, -1, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      RECT frame = client;
      InflateRect(&frame, -24, -24);
      frame.top += 56;
      FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

void RegisterViewClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSW viewClass{};
  viewClass.lpfnWndProc = ViewProc;
  viewClass.hInstance = GetModuleHandleW(nullptr);
  viewClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  viewClass.lpszClassName = kViewClass;
  RegisterClassW(&viewClass);
  registered = true;
  if (const char* steps = std::getenv("DRAVEL_STANDIN_SCRIPT")) {
    std::stringstream stream(steps);
    for (std::string step; std::getline(stream, step, ',');)
      if (!step.empty()) script.push_back(step);
  }
}

}  // namespace

extern "C" {

DravelViewControllerRef DravelViewControllerCreate(int width, int height,
                                                   const DravelEngineProject* project) {
  Log("create controller %dx%d", width, height);
  if (EnvInt("DRAVEL_STANDIN_FAIL_VIEW", 0) != 0) {
    Log("controller refused");
    return nullptr;
  }
  RegisterViewClass();
  auto* controller = new DravelViewController(*project);
  DravelEngine& engine = controller->engine;
  engine.id = nextEngineId++;
  engine.controller = controller;
  Log("engine %d project assets %s icu %s app %s", engine.id, Narrow(engine.project.assetsPath()).c_str(),
      Narrow(engine.project.icuDataPath()).c_str(), Narrow(engine.project.appLibraryPath()).c_str());
  HINSTANCE module = GetModuleHandleW(nullptr);
  controller->view.parking =
      CreateWindowExW(0, kViewClass, L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr, module, nullptr);
  controller->view.window = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                            controller->view.parking, nullptr, module, nullptr);
  SetWindowLongPtrW(controller->view.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
  // The application starts from the message loop, once the host has
  // registered the plug-ins.
  PostMessageW(controller->view.window, kStartMessage, 0, 0);
  return controller;
}

void DravelViewControllerDestroy(DravelViewControllerRef controller) {
  if (controller == nullptr) return;
  MSG quit;
  const bool quitPending = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
  Log("engine %d controller released quit pending %d", controller->engine.id, quitPending ? 1 : 0);
  SetWindowLongPtrW(controller->view.window, GWLP_USERDATA, 0);
  DestroyWindow(controller->view.window);
  DestroyWindow(controller->view.parking);
  if (controller->engine.app != nullptr) FreeLibrary(controller->engine.app);
  delete controller;
}

DravelEngineRef DravelViewControllerGetEngine(DravelViewControllerRef controller) {
  return &controller->engine;
}

DravelViewRef DravelViewControllerGetView(DravelViewControllerRef controller) { return &controller->view; }

void DravelViewControllerForceRedraw(DravelViewControllerRef controller) {
  Log("engine %d redraw", controller->engine.id);
  PostMessageW(controller->view.window, kFrameMessage, 0, 0);
}

DravelNativeWindow DravelViewGetNativeWindow(DravelViewRef view) { return view->window; }

DravelViewRef DravelEngineGetView(DravelEngineRef engine) { return &engine->controller->view; }

const DravelEngineProject* DravelEngineGetProject(DravelEngineRef engine) { return engine->project.get(); }

DravelPluginRegistrarRef DravelEngineGetRegistrarForPlugin(DravelEngineRef engine, const char* plugin_name) {
  return engine->plugins.registrarFor(engine, plugin_name);
}

DravelEngineRef DravelPluginRegistrarGetEngine(DravelPluginRegistrarRef registrar) {
  return registrar->engine;
}

void DravelPluginRegistrarMarkRegistered(DravelPluginRegistrarRef registrar) {
  registrar->engine->plugins.markRegistered(*registrar);
}

const char* DravelEngineGetRegisteredPlugins(DravelEngineRef engine) { return engine->plugins.registered(); }

void DravelEngineSetNextFrameCallback(DravelEngineRef engine, DravelVoidCallback callback, void* user_data) {
  engine->nextFrame = callback;
  engine->nextFrameData = user_data;
}

void DravelEngineReloadSystemFonts(DravelEngineRef engine) { Log("engine %d fonts reloaded", engine->id); }

void DravelEngineResyncOutputStreams(void) { Log("output streams resynchronised"); }

DravelEngineRef DravelEngineGetCurrent(void) { return currentEngine; }

bool DravelViewControllerHandleTopLevelWindowProc(DravelViewControllerRef controller, HWND window,
                                                  UINT message, WPARAM wparam, LPARAM lparam,
                                                  LRESULT* result) {
  if (message == kHookProbeMessage) {
    *result = kHookProbeAnswer;
    return true;
  }
  if (message == WM_FONTCHANGE && hookClaimsFontChange) {
    Log("engine %d hook took font change", controller->engine.id);
    *result = kHookFontAnswer;
    return true;
  }
  return false;
}

UINT DravelGetDpiForMonitor(HMONITOR monitor) {
  const int dpi = EnvInt("DRAVEL_STANDIN_DPI", 96);
  Log("dpi asked %d", dpi);
  return static_cast<UINT>(dpi);
}

const char* DravelStandinDescribeRegistrar(DravelPluginRegistrarRef registrar) {
  // Valid until the next call, which is all a plug-in's log line needs.
  static std::string description;
  description = "engine " + std::to_string(registrar->engine->id) + " registrar " + registrar->name;
  return description.c_str();
}

int DravelStandinEngineId(DravelEngineRef engine) { return engine->id; }

}  // extern "C"
