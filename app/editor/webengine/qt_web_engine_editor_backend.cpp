#include "app/editor/webengine/qt_web_engine_editor_backend.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QWheelEvent>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <map>
#include <stdexcept>

#include "app/editor/bridge/editor_page_channel.h"
#include "app/editor/bridge/editor_page_scripts.h"
#include "app/state/controller/dravel_controller_waits.h"

namespace dravel {

namespace {

const QString kProfileName = QStringLiteral("dravel-editor");
const QString kViewClosed = QStringLiteral("La vista del editor se cerró.");
const QString kScriptDidNotRun = QStringLiteral("El script no se pudo ejecutar.");
// Chromium's code for a request that was aborted, as a cancelled navigation is.
constexpr int kAbortedError = -3;

using ScriptCompletion = controller_detail::Completion<EditorScriptResult>;

// The relay of the page channel, in the host's own script world of the main
// frame: it reads `location` where the page cannot redefine it and holds the
// page's calls until the channel to the host is up.
const QString kRelay = QStringLiteral(R"JS((function () {
  if (window.__dravelRelay) return;
  window.__dravelRelay = true;
  var host = null;
  var held = [];
  function whenUp(go) { if (host) go(); else held.push(go); }
  document.addEventListener(%1, function (event) {
    var detail = event.detail;
    if (typeof detail !== "string") return;
    var origin = location.origin;
    var href = location.href;
    whenUp(function () {
      host.call(detail, origin, href, function (answer) {
        if (typeof answer === "string" && answer)
          document.dispatchEvent(new CustomEvent(%2, { detail: answer }));
      });
    });
  });
  document.addEventListener(%3, function (event) {
    var detail = event.detail;
    if (typeof detail !== "string") return;
    whenUp(function () { host.done(detail); });
  });
  new QWebChannel(qt.webChannelTransport, function (channel) {
    host = channel.objects.dravelHost;
    var waiting = held;
    held = [];
    waiting.forEach(function (go) { go(); });
  });
})();)JS");

// Evaluates `script` (one expression) and answers its value as JSON text, or
// what it threw: QtWebEngine reports no errors of its own.
QString wrapped(QString script) {
  while (script.endsWith(u';') || script.endsWith(u' ') || script.endsWith(u'\n')) script.chop(1);
  return QStringLiteral(
             "(function(){var v;try{v=(%1);}catch(e){return JSON.stringify({ok:false,error:String(e&&e.message||e)});}"
             "try{return JSON.stringify({ok:true,value:v===undefined?null:v});}"
             "catch(x){return JSON.stringify({ok:true,value:null});}})()")
      .arg(script);
}

EditorScriptResult readOutcome(const QString& text, const char* valueKey) {
  Json outcome = Json::parse(text.toStdString(), nullptr, false);
  if (!outcome.is_object() || !outcome.contains("ok")) return {Json(), kScriptDidNotRun};
  if (outcome["ok"] == true) return {outcome.value(valueKey, Json()), std::nullopt};
  const Json error = outcome.value("error", Json());
  return {Json(), error.is_string() ? QString::fromStdString(error.get<std::string>()) : kScriptDidNotRun};
}

struct ProfileHolder {
  QWebEngineProfile* profile = nullptr;
  ~ProfileHolder() { delete profile; }
};

std::weak_ptr<ProfileHolder>& profileHolder() {
  static std::weak_ptr<ProfileHolder> holder;
  return holder;
}

std::shared_ptr<ProfileHolder> profileFor(const QString& folder) {
  if (auto alive = profileHolder().lock()) return alive;
  auto holder = std::make_shared<ProfileHolder>();
  holder->profile = new QWebEngineProfile(kProfileName);
  holder->profile->setPersistentStoragePath(QDir(folder).filePath(QStringLiteral("storage")));
  holder->profile->setCachePath(QDir(folder).filePath(QStringLiteral("cache")));
  holder->profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  holder->profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  // Qt would leave a download pending for ever.
  QObject::connect(holder->profile, &QWebEngineProfile::downloadRequested,
                   [](QWebEngineDownloadRequest* download) { download->cancel(); });
  profileHolder() = holder;
  return holder;
}

}  // namespace

// The host's end of the channel: the relay hands it every call of the page.
class EditorChannelEndpoint final : public QObject {
  Q_OBJECT

 public:
  std::map<QString, EditorWebView::Handler> handlers;
  std::function<void(const QString& detail)> onDone;
  // Calls from any other origin never reach the handlers.
  QRegularExpression allowedOrigin;

  // {"id", "reply"} or {"id", "error"} as JSON text; "" for a detail that is
  // not a call, which gets no answer.
  Q_INVOKABLE QString call(const QString& detail, const QString& origin, const QString& href) {
    Json parsed = Json::parse(detail.toStdString(), nullptr, false);
    if (!parsed.is_object() || !parsed.contains("id") || !parsed.value("handler", Json()).is_string() ||
        !parsed.value("args", Json()).is_array())
      return {};
    Json answer = Json::object();
    answer["id"] = parsed["id"];
    if (!allowedOrigin.match(origin).hasMatch()) {
      answer["error"] = "Origen no permitido";
      return editorJsonText(answer);
    }
    const auto handler = handlers.find(QString::fromStdString(parsed["handler"].get<std::string>()));
    if (handler == handlers.end()) {
      answer["error"] = "Manejador desconocido";
    } else {
      // The relay runs in the main frame only.
      const EditorHandlerReply reply = handler->second({parsed["args"], true, origin, href});
      if (reply.error) answer["error"] = reply.error->toStdString();
      else answer["reply"] = reply.reply;
    }
    return editorJsonText(answer);
  }
  Q_INVOKABLE void done(const QString& detail) {
    if (onDone) onDone(detail);
  }
};

namespace {

// Keeps the page at zoom 1: Ctrl+wheel and pinch never reach the engine.
class ZoomLock final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Wheel && static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier)
      return true;
    if (event->type() == QEvent::NativeGesture) return true;
    return QObject::eventFilter(watched, event);
  }
};

class EditorPage final : public QWebEnginePage {
 public:
  EditorPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}
  std::function<bool(const QUrl&)> decide;
  QList<QUrl> cancelled;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
    const bool allowed = decide && decide(url);
    if (!allowed && isMainFrame) cancelled.append(url);
    return allowed;
  }
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
};

class QtEditorView final : public EditorWebView {
 public:
  QtEditorView(std::shared_ptr<ProfileHolder> profile, QWidget* parent, const QUrl& initialUrl,
               const EditorWebViewSettings& settings, EditorWebViewCallbacks callbacks)
      : _profile(std::move(profile)), _callbacks(std::move(callbacks)) {
    _view = new QWebEngineView(parent);
    _view->setObjectName(QStringLiteral("editor-web-view"));
    _page = new EditorPage(_profile->profile, _view);
    _page->decide = [this](const QUrl& url) { return _callbacks.navigation && _callbacks.navigation(url); };
    configure(settings);
    _view->setPage(_page);

    _channel = new QWebChannel(_page);
    _endpoint = new EditorChannelEndpoint;
    _endpoint->setParent(_channel);
    _endpoint->onDone = [this](const QString& detail) { finishRun(detail); };
    _endpoint->allowedOrigin = QRegularExpression(settings.originPattern);
    _channel->registerObject(QStringLiteral("dravelHost"), _endpoint);
    _page->setWebChannel(_channel, QWebEngineScript::ApplicationWorld);
    injectRelay();

    QObject::connect(_page, &QWebEnginePage::loadingChanged, _page, [this](const QWebEngineLoadingInfo& info) {
      onLoading(info);
    });
    if (_callbacks.created) _callbacks.created(*this);
    _page->load(initialUrl);
  }

  ~QtEditorView() override {
    *_alive = false;
    // The page and its channel go with the view, before the profile.
    delete _view.data();
    auto pending = std::move(_pending);
    for (auto& [id, completion] : pending) completion->complete({Json(), kViewClosed});
    auto runs = std::move(_runs);
    for (auto& [id, completion] : runs) completion->complete({Json(), kViewClosed});
  }

  QWidget* widget() override { return _view; }

  void addHandler(const QString& name, Handler handler) override { _endpoint->handlers[name] = std::move(handler); }

  QCoro::Task<EditorScriptResult> evaluate(QString script) override {
    auto completion = std::make_shared<ScriptCompletion>();
    if (!_page) co_return EditorScriptResult{Json(), kViewClosed};
    const auto id = _nextId++;
    _pending[id] = completion;
    std::weak_ptr<bool> alive = _alive;
    _page->runJavaScript(wrapped(script), QWebEngineScript::MainWorld, [this, alive, id](const QVariant& value) {
      if (auto a = alive.lock(); !a || !*a) return;
      auto found = _pending.find(id);
      if (found == _pending.end()) return;
      auto done = found->second;
      _pending.erase(found);
      done->complete(value.typeId() == QMetaType::QString ? readOutcome(value.toString(), "value")
                                                          : EditorScriptResult{Json(), kScriptDidNotRun});
    });
    co_return co_await ScriptCompletion::Awaiter{completion.get()};
  }

  QCoro::Task<EditorScriptResult> runAsync(QString body) override {
    auto completion = std::make_shared<ScriptCompletion>();
    const QString runId = QStringLiteral("run-%1").arg(_nextId++);
    _runs[runId] = completion;
    std::weak_ptr<bool> alive = _alive;
    const EditorScriptResult started =
        co_await evaluate(editorAsyncRunScript(Json(runId.toStdString()), body));
    if (auto a = alive.lock(); !a || !*a) co_return EditorScriptResult{Json(), kViewClosed};
    if (!started.ok()) {
      _runs.erase(runId);
      co_return started;
    }
    co_return co_await ScriptCompletion::Awaiter{completion.get()};
  }

  bool requestFocus() override {
    // The view takes the focus but not the page's caret: count it as failed.
    if (_view) _view->setFocus(Qt::OtherFocusReason);
    return false;
  }

  void setBackground(const QColor& color) override {
    if (_page) _page->setBackgroundColor(color);
  }

 private:
  void configure(const EditorWebViewSettings& settings) {
    QWebEngineSettings* s = _page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    _page->setBackgroundColor(settings.background);
    _page->setZoomFactor(1.0);
    QObject::connect(_page, &QWebEnginePage::featurePermissionRequested, _page,
                     [page = _page](const QUrl& origin, QWebEnginePage::Feature feature) {
                       page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                     });
    QObject::connect(_page, &QWebEnginePage::fileSystemAccessRequested, _page,
                     [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    QObject::connect(_page, &QWebEnginePage::registerProtocolHandlerRequested, _page,
                     [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    // Editing actions only: no inspection, reload or save.
    _view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(_view, &QWidget::customContextMenuRequested, _view, [this](const QPoint& at) {
      auto* menu = new QMenu(_view);
      menu->setAttribute(Qt::WA_DeleteOnClose);
      for (auto action : {QWebEnginePage::Undo, QWebEnginePage::Redo, QWebEnginePage::Cut, QWebEnginePage::Copy,
                          QWebEnginePage::Paste, QWebEnginePage::SelectAll}) {
        if (action == QWebEnginePage::Cut) menu->addSeparator();
        menu->addAction(_page->action(action));
      }
      menu->popup(_view->mapToGlobal(at));
    });
  }

  void injectRelay() {
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString source;
    if (channelScript.open(QIODevice::ReadOnly)) source = QString::fromUtf8(channelScript.readAll());
    source += u'\n' + kRelay.arg(editorJsonText(QString::fromLatin1(kEditorCallEvent)),
                                 editorJsonText(QString::fromLatin1(kEditorReplyEvent)),
                                 editorJsonText(QString::fromLatin1(kEditorDoneEvent)));
    QWebEngineScript relay;
    relay.setName(QStringLiteral("dravel-relay"));
    relay.setSourceCode(source);
    relay.setInjectionPoint(QWebEngineScript::DocumentCreation);
    relay.setWorldId(QWebEngineScript::ApplicationWorld);
    relay.setRunsOnSubFrames(false);
    _page->scripts().insert(relay);
  }

  void onLoading(const QWebEngineLoadingInfo& info) {
    switch (info.status()) {
      case QWebEngineLoadingInfo::LoadSucceededStatus:
        _page->setZoomFactor(1.0);
        // The engine's input widget exists once a page has loaded.
        if (QWidget* input = _view->focusProxy(); input && input != _lockedInput) {
          input->installEventFilter(new ZoomLock(input));
          _lockedInput = input;
        }
        if (_callbacks.loadStopped) _callbacks.loadStopped(info.url());
        break;
      case QWebEngineLoadingInfo::LoadFailedStatus:
        // A navigation the host cancelled comes back as a failed load.
        if (_page->cancelled.removeOne(info.url()) || info.errorCode() == kAbortedError) break;
        if (_callbacks.loadFailed) _callbacks.loadFailed(info.url(), true);
        break;
      default:
        break;
    }
  }

  void finishRun(const QString& detail) {
    Json parsed = Json::parse(detail.toStdString(), nullptr, false);
    if (!parsed.is_object() || !parsed.value("id", Json()).is_string()) return;
    const auto found = _runs.find(QString::fromStdString(parsed["id"].get<std::string>()));
    if (found == _runs.end()) return;
    auto done = found->second;
    _runs.erase(found);
    done->complete(readOutcome(detail, "value"));
  }

  std::shared_ptr<ProfileHolder> _profile;  // released last, after the page
  EditorWebViewCallbacks _callbacks;
  QPointer<QWebEngineView> _view;
  QPointer<EditorPage> _page;
  QPointer<QWebChannel> _channel;
  EditorChannelEndpoint* _endpoint = nullptr;
  QPointer<QWidget> _lockedInput;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  std::uint64_t _nextId = 1;
  std::map<std::uint64_t, std::shared_ptr<ScriptCompletion>> _pending;
  std::map<QString, std::shared_ptr<ScriptCompletion>> _runs;
};

class QtEditorEnvironment final : public EditorWebViewEnvironment {
 public:
  explicit QtEditorEnvironment(std::shared_ptr<ProfileHolder> profile) : _profile(std::move(profile)) {}
  std::unique_ptr<EditorWebView> createView(QWidget* parent, const QUrl& initialUrl,
                                            const EditorWebViewSettings& settings,
                                            EditorWebViewCallbacks callbacks) override {
    if (!_profile) throw std::runtime_error("Entorno del editor cerrado");
    return std::make_unique<QtEditorView>(_profile, parent, initialUrl, settings, std::move(callbacks));
  }
  void dispose() override { _profile.reset(); }

 private:
  std::shared_ptr<ProfileHolder> _profile;
};

}  // namespace

std::optional<QString> QtWebEngineEditorBackend::runtimeVersion() {
  return QString::fromLatin1(qWebEngineChromiumVersion());
}

QCoro::Task<std::shared_ptr<EditorWebViewEnvironment>> QtWebEngineEditorBackend::createEnvironment(
    QString userDataFolder) {
  co_return std::make_shared<QtEditorEnvironment>(profileFor(userDataFolder));
}

QtWebEngineEditorBackend& QtWebEngineEditorBackend::instance() {
  static QtWebEngineEditorBackend backend;
  return backend;
}

bool QtWebEngineEditorBackend::profileAlive() { return !profileHolder().expired(); }

QWebEngineProfile* QtWebEngineEditorBackend::sharedProfile() {
  const auto holder = profileHolder().lock();
  return holder ? holder->profile : nullptr;
}

}  // namespace dravel

#include "qt_web_engine_editor_backend.moc"
