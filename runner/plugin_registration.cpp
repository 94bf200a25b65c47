#include "plugin_registration.h"

#include "dravel_plugins.h"

namespace dravel::runner {

void RegisterNativePlugins(DravelEngineRef engine) {
  DravelAudioPlayerPluginRegisterWithRegistrar(
      DravelEngineGetRegistrarForPlugin(engine, DRAVEL_AUDIO_PLAYER_PLUGIN));
  DravelMultiWindowPluginRegisterWithRegistrar(
      DravelEngineGetRegistrarForPlugin(engine, DRAVEL_MULTI_WINDOW_PLUGIN));
  DravelWebViewPluginRegisterWithRegistrar(DravelEngineGetRegistrarForPlugin(engine, DRAVEL_WEB_VIEW_PLUGIN));
  DravelSecureStorePluginRegisterWithRegistrar(
      DravelEngineGetRegistrarForPlugin(engine, DRAVEL_SECURE_STORE_PLUGIN));
}

void OnSubWindowCreated(DravelViewControllerRef controller) {
  RegisterNativePlugins(DravelViewControllerGetEngine(controller));
}

}  // namespace dravel::runner
