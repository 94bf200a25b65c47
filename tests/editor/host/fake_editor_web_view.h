// A scripted web view for the host's tests: it sends any message from any
// frame, origin or URL, and can ignore the probe, lack the page's
// initialise function, never finish a flush, fail a load or an environment.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <coroutine>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/editor/bridge/editor_page_channel.h"
#include "app/editor/host/editor_web_view_backend.h"

namespace dravel::test {

// What the scripted page does, shared by the backend, its environments and views.
struct FakePageScript {
  bool ignoreProbe = false;
  bool lacksInitialize = false;
  bool flushNeverFinishes = false;
  bool flushBodyFails = false;
  bool focusGranted = false;
  QStringList evaluated;
  QStringList runs;
  int focusRequests = 0;
  std::vector<QColor> backgrounds;

  [[nodiscard]] int count(const QString& needle) const {
    int n = 0;
    for (const auto& script : evaluated) n += script.contains(needle) ? 1 : 0;
    return n;
  }
};

// Completes never, or with an error when its view goes.
struct NeverDone {
  std::optional<EditorScriptResult> result;
  std::coroutine_handle<> waiter;
  void complete(EditorScriptResult r) {
    if (result) return;
    result = std::move(r);
    if (waiter) std::exchange(waiter, {}).resume();
  }
  struct Awaiter {
    NeverDone* done;
    bool await_ready() const noexcept { return done->result.has_value(); }
    void await_suspend(std::coroutine_handle<> h) { done->waiter = h; }
    EditorScriptResult await_resume() const { return *done->result; }
  };
};

class FakeEditorWebView final : public EditorWebView {
 public:
  FakeEditorWebView(std::shared_ptr<FakePageScript> script, QWidget* parent, QUrl initialUrl,
                    EditorWebViewSettings settings, EditorWebViewCallbacks callbacks)
      : script(std::move(script)), initialUrl(std::move(initialUrl)), settings(std::move(settings)),
        callbacks(std::move(callbacks)), _widget(new QWidget(parent)) {
    _widget->setObjectName(QStringLiteral("fake-web-view"));
    if (this->callbacks.created) this->callbacks.created(*this);
  }
  ~FakeEditorWebView() override {
    for (auto& pending : _pending) pending->complete({Json(), QStringLiteral("closed")});
    delete _widget;
  }

  QWidget* widget() override { return _widget; }
  void addHandler(const QString& name, Handler handler) override { handlers[name] = std::move(handler); }

  QCoro::Task<EditorScriptResult> evaluate(QString text) override {
    script->evaluated.append(text);
    const QString probePrefix = QStringLiteral("document.dispatchEvent(new CustomEvent(\"%1\"")
                                    .arg(QString::fromLatin1(kEditorCallEvent));
    if (text.startsWith(probePrefix)) {
      if (!script->ignoreProbe) {
        const qsizetype from = text.indexOf(QStringLiteral("{detail:")) + 8;
        const qsizetype to = text.lastIndexOf(QStringLiteral("}))"));
        const Json outer = Json::parse(text.mid(from, to - from).toStdString());
        const Json call = Json::parse(outer.get<std::string>());
        send(QString::fromLatin1(kEditorProbeHandler), call["args"]);
      }
      co_return EditorScriptResult{Json(true), std::nullopt};
    }
    if (text.contains(QStringLiteral("window.dravelInitialize")))
      co_return EditorScriptResult{Json(script->lacksInitialize ? "bundle-unavailable" : "{\"ok\":true}"),
                                   std::nullopt};
    co_return EditorScriptResult{Json(), std::nullopt};
  }

  QCoro::Task<EditorScriptResult> runAsync(QString body) override {
    script->runs.append(body);
    if (script->flushNeverFinishes) {
      auto pending = std::make_shared<NeverDone>();
      _pending.push_back(pending);
      co_return co_await NeverDone::Awaiter{pending.get()};
    }
    if (script->flushBodyFails) co_return EditorScriptResult{Json(), QStringLiteral("no flush")};
    co_return EditorScriptResult{Json(), std::nullopt};
  }

  bool requestFocus() override {
    ++script->focusRequests;
    return script->focusGranted;
  }
  void setBackground(const QColor& color) override { script->backgrounds.push_back(color); }

  // A call of `handler` from the trusted page, or from wherever the test says.
  EditorHandlerReply send(const QString& handler, const Json& args, std::optional<bool> isMainFrame = {},
                          std::optional<QString> origin = {}, std::optional<QString> url = {}) {
    const auto found = handlers.find(handler);
    if (found == handlers.end()) return {Json::object(), QStringLiteral("no handler")};
    QUrl originUrl = initialUrl;
    originUrl.setPath(QString());
    return found->second({args, isMainFrame.value_or(true), origin.value_or(originUrl.toString()),
                          url.value_or(initialUrl.toString())});
  }

  // Asks the host about a navigation; an allowed one finishes its load.
  bool navigate(const QUrl& url) {
    const bool allowed = callbacks.navigation && callbacks.navigation(url);
    if (allowed && callbacks.loadStopped) callbacks.loadStopped(url);
    return allowed;
  }
  void failLoad(const QUrl& url, bool isMainFrame = true) {
    if (callbacks.loadFailed) callbacks.loadFailed(url, isMainFrame);
  }

  std::shared_ptr<FakePageScript> script;
  QUrl initialUrl;
  EditorWebViewSettings settings;
  EditorWebViewCallbacks callbacks;
  std::map<QString, Handler> handlers;

 private:
  QWidget* _widget;
  std::vector<std::shared_ptr<NeverDone>> _pending;
};

struct FakeEnvironmentLog {
  QStringList folders;
  int created = 0;
  int disposed = 0;
  int views = 0;
};

class FakeEditorEnvironment final : public EditorWebViewEnvironment {
 public:
  FakeEditorEnvironment(std::shared_ptr<FakePageScript> script, std::shared_ptr<FakeEnvironmentLog> log)
      : _script(std::move(script)), _log(std::move(log)) {}
  std::unique_ptr<EditorWebView> createView(QWidget* parent, const QUrl& initialUrl,
                                            const EditorWebViewSettings& settings,
                                            EditorWebViewCallbacks callbacks) override {
    ++_log->views;
    auto view = std::make_unique<FakeEditorWebView>(_script, parent, initialUrl, settings, std::move(callbacks));
    last = view.get();
    return view;
  }
  void dispose() override { ++_log->disposed; }
  FakeEditorWebView* last = nullptr;

 private:
  std::shared_ptr<FakePageScript> _script;
  std::shared_ptr<FakeEnvironmentLog> _log;
};

class FakeEditorBackend final : public EditorWebViewBackend {
 public:
  std::optional<QString> runtime = QStringLiteral("1.0");
  bool holdEnvironment = false;
  std::shared_ptr<FakePageScript> script = std::make_shared<FakePageScript>();
  std::shared_ptr<FakeEnvironmentLog> log = std::make_shared<FakeEnvironmentLog>();
  std::shared_ptr<FakeEditorEnvironment> environment;
  std::shared_ptr<NeverDone> held;

  std::optional<QString> runtimeVersion() override { return runtime; }
  QCoro::Task<std::shared_ptr<EditorWebViewEnvironment>> createEnvironment(QString folder) override {
    log->folders.append(folder);
    if (holdEnvironment) {
      held = std::make_shared<NeverDone>();
      auto keep = held;
      (void)co_await NeverDone::Awaiter{keep.get()};
    }
    ++log->created;
    environment = std::make_shared<FakeEditorEnvironment>(script, log);
    // A copy: QCoro moves from what co_return names.
    co_return std::shared_ptr<EditorWebViewEnvironment>(environment);
  }
  // Lets a held environment be made.
  void releaseEnvironment() { held->complete({}); }
  [[nodiscard]] FakeEditorWebView* view() const { return environment ? environment->last : nullptr; }
};

}  // namespace dravel::test
