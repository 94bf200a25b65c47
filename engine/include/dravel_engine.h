/* The UI engine's embedding library: creates an engine (one instance of the
   application for one window) and its view, and lets the native program host
   them. Shared by the native programs and every implementation. */
#ifndef DRAVEL_ENGINE_H
#define DRAVEL_ENGINE_H

#include <stdbool.h>
#include <stdint.h>

#if defined(_WIN32)
#include <windows.h>
#if defined(DRAVEL_ENGINE_BUILDING)
#define DRAVEL_ENGINE_API __declspec(dllexport)
#else
#define DRAVEL_ENGINE_API __declspec(dllimport)
#endif
typedef wchar_t DravelPathChar; /* UTF-16 */
typedef HWND DravelNativeWindow;
#else
#if !defined(__cplusplus)
#include <uchar.h>
#endif
#define DRAVEL_ENGINE_API __attribute__((visibility("default")))
typedef char16_t DravelPathChar;  /* UTF-16 */
typedef void* DravelNativeWindow; /* the view's QWidget */
#endif

#if defined(__cplusplus)
extern "C" {
#endif

typedef struct DravelEngine* DravelEngineRef;
typedef struct DravelViewController* DravelViewControllerRef;
typedef struct DravelView* DravelViewRef;
typedef struct DravelPluginRegistrar* DravelPluginRegistrarRef;
typedef void (*DravelVoidCallback)(void* user_data);

/* The application library's entry point: argv holds exactly the entry-point
   arguments (no program path), argv[argc] is null. */
typedef int (*DravelAppEntryPoint)(int argc, char** argv);
#define DRAVEL_DEFAULT_ENTRY_POINT "dravel_app_main"

/* Relative paths are resolved against the folder of the running program. */
typedef struct {
  const DravelPathChar* assets_path;
  const DravelPathChar* icu_data_path;
  const DravelPathChar* app_library_path;
  const char* entry_point; /* null or empty: DRAVEL_DEFAULT_ENTRY_POINT */
  int entry_point_argc;
  const char** entry_point_argv; /* UTF-8 */
} DravelEngineProject;

/* Creates an engine from the project and its view of width x height physical
   pixels; null when either cannot be made. The entry point runs once the
   caller has returned to the message loop, so plug-ins registered right after
   creation are there when the application starts. */
DRAVEL_ENGINE_API DravelViewControllerRef DravelViewControllerCreate(int width, int height,
                                                                     const DravelEngineProject* project);
/* Shuts down the view and the engine. */
DRAVEL_ENGINE_API void DravelViewControllerDestroy(DravelViewControllerRef controller);
DRAVEL_ENGINE_API DravelEngineRef DravelViewControllerGetEngine(DravelViewControllerRef controller);
DRAVEL_ENGINE_API DravelViewRef DravelViewControllerGetView(DravelViewControllerRef controller);
DRAVEL_ENGINE_API void DravelViewControllerForceRedraw(DravelViewControllerRef controller);

DRAVEL_ENGINE_API DravelNativeWindow DravelViewGetNativeWindow(DravelViewRef view);
DRAVEL_ENGINE_API DravelViewRef DravelEngineGetView(DravelEngineRef engine);
/* The project the engine was created from; valid while the engine lives. */
DRAVEL_ENGINE_API const DravelEngineProject* DravelEngineGetProject(DravelEngineRef engine);

/* The registrar of the plug-in called name on this engine. */
DRAVEL_ENGINE_API DravelPluginRegistrarRef DravelEngineGetRegistrarForPlugin(DravelEngineRef engine,
                                                                             const char* plugin_name);
DRAVEL_ENGINE_API DravelEngineRef DravelPluginRegistrarGetEngine(DravelPluginRegistrarRef registrar);
/* Runs callback once, at the engine's next frame. */
DRAVEL_ENGINE_API void DravelEngineSetNextFrameCallback(DravelEngineRef engine, DravelVoidCallback callback,
                                                        void* user_data);
DRAVEL_ENGINE_API void DravelEngineReloadSystemFonts(DravelEngineRef engine);
/* After the process's standard streams were reopened (a console of its own). */
DRAVEL_ENGINE_API void DravelEngineResyncOutputStreams(void);

/* For the application and the plug-ins: the engine whose entry point is
   running, or null outside of it. */
DRAVEL_ENGINE_API DravelEngineRef DravelEngineGetCurrent(void);
/* The plug-in names registered on the engine so far, in registration order,
   joined by '\n'; valid until the next registration. */
DRAVEL_ENGINE_API const char* DravelEngineGetRegisteredPlugins(DravelEngineRef engine);
/* A plug-in's registration function marks itself registered with this. */
DRAVEL_ENGINE_API void DravelPluginRegistrarMarkRegistered(DravelPluginRegistrarRef registrar);

#if defined(_WIN32)
/* Offers a top-level window message to the engine and its plug-ins; true when
   they handled it, with its answer in *result. */
DRAVEL_ENGINE_API bool DravelViewControllerHandleTopLevelWindowProc(DravelViewControllerRef controller,
                                                                    HWND window, UINT message, WPARAM wparam,
                                                                    LPARAM lparam, LRESULT* result);
DRAVEL_ENGINE_API UINT DravelGetDpiForMonitor(HMONITOR monitor);
#else
/* Without a native window system of our own, the view is the top-level window. */
DRAVEL_ENGINE_API void DravelViewSetTitle(DravelViewRef view, const char* title_utf8);
DRAVEL_ENGINE_API void DravelViewShow(DravelViewRef view);
/* Runs callback when the user closes the view's window. */
DRAVEL_ENGINE_API void DravelViewSetClosedCallback(DravelViewRef view, DravelVoidCallback callback,
                                                   void* user_data);
/* A termination signal (SIGTERM, SIGINT) while the loop runs closes the shown
   views as their user would. */
DRAVEL_ENGINE_API int DravelRunMessageLoop(void);
DRAVEL_ENGINE_API void DravelQuitMessageLoop(void);
#endif

#if defined(__cplusplus)
}
#endif

#endif
