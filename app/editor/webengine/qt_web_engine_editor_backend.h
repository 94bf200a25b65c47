// The editor's web view on QtWebEngine: one process-wide profile with its
// own data folder shared by every host, pages locked to the loopback page,
// and the page channel relayed from an isolated script world.
#pragma once

#include "app/editor/host/editor_web_view_backend.h"

class QWebEngineProfile;

namespace dravel {

class QtWebEngineEditorBackend final : public EditorWebViewBackend {
 public:
  [[nodiscard]] std::optional<QString> runtimeVersion() override;
  [[nodiscard]] QCoro::Task<std::shared_ptr<EditorWebViewEnvironment>> createEnvironment(
      QString userDataFolder) override;

  // The process-wide instance.
  static QtWebEngineEditorBackend& instance();
  // Whether the shared profile is alive (some page or environment holds it).
  [[nodiscard]] static bool profileAlive();
  // The shared profile while something holds it, else none (for comparisons).
  [[nodiscard]] static QWebEngineProfile* sharedProfile();
};

}  // namespace dravel
