// A native plug-in's registration on an engine: the engine records it, so the
// application can tell which services its window offers. Built once per
// plug-in with its name and function.
#include "dravel_plugins.h"

extern "C" void DRAVEL_PLUGIN_REGISTER(DravelPluginRegistrarRef registrar) {
  DravelPluginRegistrarMarkRegistered(registrar);
}
