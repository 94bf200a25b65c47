// The application's web view backend: the one the web engine module carries,
// loaded by the warm-up after the first frame or by the first editor, so the
// web engine's libraries are not loaded at start.
#pragma once

#include "app/editor/host/dravel_editor_host.h"
#include "app/editor/host/editor_web_view_backend.h"
#include "app/platform/shared_module.h"

namespace dravel {

// Without the module it has no runtime, as a machine without the web engine.
class LoadedEditorWebViewBackend final : public EditorWebViewBackend {
 public:
  explicit LoadedEditorWebViewBackend(SharedModule& module) : _module(module) {}

  [[nodiscard]] std::optional<QString> runtimeVersion() override;
  [[nodiscard]] QCoro::Task<std::shared_ptr<EditorWebViewEnvironment>> createEnvironment(
      QString userDataFolder) override;

 private:
  [[nodiscard]] EditorWebViewBackend* loaded();

  SharedModule& _module;
};

// The application's web engine module, in the application's module folder.
[[nodiscard]] SharedModule& editorWebViewModule();

// The services of a host in the application: the module's backend, the
// system clock, the application's lifecycle and storage folder, the bundled
// page.
[[nodiscard]] DravelEditorHostServices editorHostServices();

// Loads the module ahead of the first editor, which then opens as fast as
// with the web engine loaded at start.
void warmUpEditorWebView();

}  // namespace dravel
