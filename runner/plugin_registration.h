// Registers the native plug-ins on an engine: the main window's and every
// window the multi-window plug-in creates.
#pragma once

#include "dravel_engine.h"

namespace dravel::runner {

void RegisterNativePlugins(DravelEngineRef engine);
// The multi-window plug-in's window-created callback.
void OnSubWindowCreated(DravelViewControllerRef controller);

}  // namespace dravel::runner
