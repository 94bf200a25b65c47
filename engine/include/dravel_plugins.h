/* The four native plug-ins that every engine of the program offers: each
   library has one registration function taking that engine's registrar. */
#ifndef DRAVEL_PLUGINS_H
#define DRAVEL_PLUGINS_H

#include "dravel_engine.h"

#if defined(_WIN32)
#if defined(DRAVEL_PLUGIN_BUILDING)
#define DRAVEL_PLUGIN_API __declspec(dllexport)
#else
#define DRAVEL_PLUGIN_API __declspec(dllimport)
#endif
#else
#define DRAVEL_PLUGIN_API __attribute__((visibility("default")))
#endif

#if defined(__cplusplus)
extern "C" {
#endif

#define DRAVEL_AUDIO_PLAYER_PLUGIN "DravelAudioPlayerPlugin"
#define DRAVEL_MULTI_WINDOW_PLUGIN "DravelMultiWindowPlugin"
#define DRAVEL_WEB_VIEW_PLUGIN "DravelWebViewPlugin"
#define DRAVEL_SECURE_STORE_PLUGIN "DravelSecureStorePlugin"

DRAVEL_PLUGIN_API void DravelAudioPlayerPluginRegisterWithRegistrar(DravelPluginRegistrarRef registrar);
DRAVEL_PLUGIN_API void DravelMultiWindowPluginRegisterWithRegistrar(DravelPluginRegistrarRef registrar);
DRAVEL_PLUGIN_API void DravelWebViewPluginRegisterWithRegistrar(DravelPluginRegistrarRef registrar);
DRAVEL_PLUGIN_API void DravelSecureStorePluginRegisterWithRegistrar(DravelPluginRegistrarRef registrar);

/* Called for every window the multi-window plug-in creates, with that
   window's own view controller, before its application starts. */
typedef void (*DravelWindowCreatedCallback)(DravelViewControllerRef controller);
DRAVEL_PLUGIN_API void DravelMultiWindowSetWindowCreatedCallback(DravelWindowCreatedCallback callback);
/* For the application: opens a hidden window with an engine of its own whose
   entry point gets argv; yields the window id, or -1. */
DRAVEL_PLUGIN_API int DravelMultiWindowCreateWindow(int argc, const char** argv);

#if defined(__cplusplus)
}
#endif

#endif
