#include "app/editor/host/loaded_editor_web_view_backend.h"

#include <QDir>
#include <stdexcept>

namespace dravel {

EditorWebViewBackend* LoadedEditorWebViewBackend::loaded() {
  auto* entry = _module.entryAs<EditorWebViewBackendEntry>();
  return entry ? entry() : nullptr;
}

std::optional<QString> LoadedEditorWebViewBackend::runtimeVersion() {
  EditorWebViewBackend* backend = loaded();
  return backend ? backend->runtimeVersion() : std::nullopt;
}

QCoro::Task<std::shared_ptr<EditorWebViewEnvironment>> LoadedEditorWebViewBackend::createEnvironment(
    QString userDataFolder) {
  EditorWebViewBackend* backend = loaded();
  if (!backend) throw std::runtime_error("El módulo del editor no se pudo cargar: " + _module.error().toStdString());
  co_return co_await backend->createEnvironment(std::move(userDataFolder));
}

SharedModule& editorWebViewModule() {
  static SharedModule module(QDir(applicationModuleFolder()).filePath(QStringLiteral("editor_web_view")),
                             kEditorWebViewBackendEntry);
  return module;
}

DravelEditorHostServices editorHostServices() {
  static LoadedEditorWebViewBackend backend(editorWebViewModule());
  DravelEditorHostServices services;
  services.backend = &backend;
  return services;
}

void warmUpEditorWebView() { (void)editorWebViewModule().entry(); }

}  // namespace dravel
