// The services of a host on the web engine linked in directly, for the
// programs that carry the web engine themselves (the application loads it
// as a module instead).
#pragma once

#include "app/editor/host/dravel_editor_host.h"
#include "app/editor/webengine/qt_web_engine_editor_backend.h"

namespace dravel {

[[nodiscard]] inline DravelEditorHostServices webEngineHostServices() {
  DravelEditorHostServices services;
  services.backend = &QtWebEngineEditorBackend::instance();
  return services;
}

}  // namespace dravel
