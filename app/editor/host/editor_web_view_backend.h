// The web view the editor host drives, behind a seam: the installed runtime,
// an environment with its own data folder, and a view with navigation
// decisions, named handlers that learn their caller, script evaluation, an
// awaited asynchronous run and a focus request. The application's backend is
// QtWebEngine; tests script a fake.
#pragma once

#include <QCoro/QCoroTask>
#include <QColor>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "app/models/json/json.h"

class QWidget;

namespace dravel {

// The outcome of a script: its value (null when it has no JSON form), or
// the text of what it threw or why it could not run.
struct EditorScriptResult {
  Json value;
  std::optional<QString> error;
  [[nodiscard]] bool ok() const { return !error; }
};

// Who called a handler, as the web view reports it.
struct EditorHandlerCall {
  Json args = Json::array();
  bool isMainFrame = false;
  QString origin;
  QString documentUrl;
};

// A handler's reply object, or an error text when it could not handle the call.
struct EditorHandlerReply {
  Json reply = Json::object();
  std::optional<QString> error;
};

struct EditorWebViewSettings {
  // The single origin pattern of both allow-lists (handlers and bridge).
  QString originPattern;
  QColor background;
};

class EditorWebView;

struct EditorWebViewCallbacks {
  // The view exists: register its handlers here, before its first load.
  std::function<void(EditorWebView& view)> created;
  // Allows (true) or cancels (false) a navigation before it starts.
  std::function<bool(const QUrl& url)> navigation;
  std::function<void(const QUrl& url)> loadStopped;
  std::function<void(const QUrl& url, bool isMainFrame)> loadFailed;
  std::function<void(const QString& message)> console;
};

class EditorWebView {
 public:
  using Handler = std::function<EditorHandlerReply(const EditorHandlerCall& call)>;

  virtual ~EditorWebView() = default;
  [[nodiscard]] virtual QWidget* widget() = 0;
  virtual void addHandler(const QString& name, Handler handler) = 0;
  // Evaluates `script` in the page's own world.
  [[nodiscard]] virtual QCoro::Task<EditorScriptResult> evaluate(QString script) = 0;
  // Runs `body` as the body of an asynchronous function and awaits it.
  [[nodiscard]] virtual QCoro::Task<EditorScriptResult> runAsync(QString body) = 0;
  // Whether the page's own keyboard focus could be requested.
  [[nodiscard]] virtual bool requestFocus() = 0;
  virtual void setBackground(const QColor& color) = 0;
};

class EditorWebViewEnvironment {
 public:
  virtual ~EditorWebViewEnvironment() = default;
  [[nodiscard]] virtual std::unique_ptr<EditorWebView> createView(QWidget* parent, const QUrl& initialUrl,
                                                                   const EditorWebViewSettings& settings,
                                                                   EditorWebViewCallbacks callbacks) = 0;
  virtual void dispose() = 0;
};

class EditorWebViewBackend {
 public:
  virtual ~EditorWebViewBackend() = default;
  // The installed runtime's version, none when there is no runtime.
  [[nodiscard]] virtual std::optional<QString> runtimeVersion() = 0;
  // Throws when the environment cannot be made.
  [[nodiscard]] virtual QCoro::Task<std::shared_ptr<EditorWebViewEnvironment>> createEnvironment(
      QString userDataFolder) = 0;
};

// The entry point of the module with the application's backend: the
// process-wide backend, which the module keeps.
using EditorWebViewBackendEntry = EditorWebViewBackend*();
inline constexpr const char* kEditorWebViewBackendEntry = "dravel_editor_web_view_backend";

}  // namespace dravel
