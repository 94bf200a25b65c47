// Stand-in of a native plug-in library: its registration logs which engine's
// registrar it got. Built once per plug-in with its name and function.
#include "dravel_plugins.h"
#include "standin_engine.h"
#include "standin_log.h"

extern "C" void DRAVEL_STANDIN_REGISTER(DravelPluginRegistrarRef registrar) {
  dravel::standin::Log("plugin %s: %s", DRAVEL_STANDIN_PLUGIN_NAME,
                       DravelStandinDescribeRegistrar(registrar));
  DravelPluginRegistrarMarkRegistered(registrar);
}
