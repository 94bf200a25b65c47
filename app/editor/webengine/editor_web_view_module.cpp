// The module that carries the web engine: its one entry point.
#include "app/editor/webengine/qt_web_engine_editor_backend.h"

extern "C" Q_DECL_EXPORT dravel::EditorWebViewBackend* dravel_editor_web_view_backend() {
  return &dravel::QtWebEngineEditorBackend::instance();
}
