// What the stand-in embedding library offers its fellow stand-ins on top of
// the embedding interface.
#pragma once

#include "dravel_engine.h"

extern "C" {
// "engine <id> registrar <plug-in name>".
DRAVEL_ENGINE_API const char* DravelStandinDescribeRegistrar(DravelPluginRegistrarRef registrar);
DRAVEL_ENGINE_API int DravelStandinEngineId(DravelEngineRef engine);
}
