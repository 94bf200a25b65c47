// A module in the form of the web engine module whose backend is the
// scripted fake, for the loader's tests.
#include "tests/editor/host/fake_editor_web_view.h"

extern "C" Q_DECL_EXPORT dravel::EditorWebViewBackend* dravel_editor_web_view_backend() {
  static dravel::test::FakeEditorBackend backend;
  return &backend;
}
