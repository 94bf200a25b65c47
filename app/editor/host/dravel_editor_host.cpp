#include "app/editor/host/dravel_editor_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cstdio>
#include <stdexcept>

#include "app/data/aes_gcm.h"
#include "app/editor/bridge/editor_page_channel.h"
#include "app/editor/bridge/editor_page_scripts.h"
#include "app/editor/chrome/editor_chrome_controller.h"
#include "app/editor/chrome/editor_native_chrome.h"
#include "app/editor/chrome/editor_platform.h"
#include "app/editor/server/editor_asset_server.h"
#include "app/platform/time_limit.h"
#include "app/state/controller/dravel_controller_waits.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"

namespace dravel {

namespace {

const QString kPreparing = QStringLiteral("Preparando editor sintético…");
const QString kWaitingBridge = QStringLiteral("Esperando bridge del editor…");
const QString kBundleUnavailable = QStringLiteral("Bundle del editor no disponible.");
const QString kNoReadyAnswer = QStringLiteral("Bridge del editor sin respuesta verificada.");
const QString kProbeFailed = QStringLiteral("No se pudo verificar el bridge del editor.");
const QString kInitFailed = QStringLiteral("Falló la inicialización del editor.");
const QString kUntrustedOrigin = QStringLiteral("Origen del editor no verificado.");
const QString kLoadFailed = QStringLiteral("No se pudo cargar el editor sintético.");
const QString kReadyEditable = QStringLiteral("Editor sintético listo");
const QString kReadOnlyPrefix = QStringLiteral("Solo lectura: ");
const QString kPasteRejected = QStringLiteral(
    "El contenido copiado contiene elementos no compatibles y permanece en el portapapeles.");
const QString kRuntimeMissingView = QStringLiteral("WebView2 Runtime no está disponible.");
const QString kLoadFailedView = QStringLiteral("No se pudo cargar el editor.");
const QString kRuntimeMissing = QStringLiteral("WebView2 Runtime no disponible");
const QString kHostClosed = QStringLiteral("Editor cerrado");
const QString kDataFolderName = QStringLiteral("editor-webview2");
const QString kDocumentPath = QStringLiteral("/index.html");
const QString kCssAsset = QStringLiteral(":/migration/editor-assets/bundle/editor.css");
const QString kJsAsset = QStringLiteral(":/migration/editor-assets/bundle/editor.js");
constexpr int kIdBytes = 24;

void printLine(const QString& line) {
  std::fputs(line.toUtf8().constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

QString newHexId() { return QString::fromLatin1(aes_gcm::randomBytes(kIdBytes).toHex()); }

QString readAsset(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("Recurso del editor no disponible");
  return QString::fromUtf8(file.readAll());
}

QString errorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromStdString(e.what());
  } catch (...) {
    return QStringLiteral("Error desconocido");
  }
}

QString resultText(const EditorScriptResult& result) {
  if (result.value.is_string()) return QString::fromStdString(result.value.get<std::string>());
  return QString::fromStdString(result.value.dump());
}

EditorHandlerReply acceptedReply(bool accepted) { return {Json{{"accepted", accepted}}, std::nullopt}; }

}  // namespace

std::pair<QString, QString> loadEditorBundleResources() { return {readAsset(kCssAsset), readAsset(kJsAsset)}; }

bool editorStatusShown(const QString& status) {
  static const QStringList prefixes = {QStringLiteral("Solo lectura"), QStringLiteral("El contenido copiado"),
                                       QStringLiteral("No se pudo"),   QStringLiteral("Falló"),
                                       QStringLiteral("Origen"),       QStringLiteral("Bridge"),
                                       QStringLiteral("Bundle")};
  for (const auto& prefix : prefixes)
    if (status.startsWith(prefix)) return true;
  return false;
}

QString editorWebViewDataFolder(const QString& storageFolder) { return QDir(storageFolder).filePath(kDataFolderName); }

DravelEditorHost::DravelEditorHost(DravelEditorHostConfig config, DravelEditorHostServices services, QWidget* parent)
    : QWidget(parent), _config(std::move(config)), _services(std::move(services)), _status(kPreparing) {
  setObjectName(_config.key());
  _sessionId = newHexId();
  _nonce = newHexId();
  _layout = new QVBoxLayout(this);
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(0);
  if (_services.lifecycle) {
    connect(_services.lifecycle, &AppLifecycleSource::changed, this, [this](AppLifecycleState state) {
      if (state != AppLifecycleState::resumed) (void)flush();
    });
  }
  if (editorUsesNativeChrome()) {
    _chrome = new EditorChromeController(
        [this](const QString& command) {
          if (_controller) evaluateQuietly(editorCommandScript(_sessionId, command));
        },
        [this](const Json& action) {
          if (_controller) evaluateQuietly(editorMenuActionScript(_sessionId, action));
        },
        this);
  }
  if (_config.attachHostFlush) {
    QPointer<DravelEditorHost> self(this);
    _config.attachHostFlush([self]() -> QCoro::Task<> {
      if (self && self->mounted()) co_await self->flush();
    });
  }
  (void)prepare();
}

DravelEditorHost::~DravelEditorHost() { dispose(); }

void DravelEditorHost::dispose() {
  if (_disposed) return;
  _disposed = true;
  if (_services.lifecycle) disconnect(_services.lifecycle, nullptr, this, nullptr);
  _projectionTimer.cancel();
  _readyWatchdog.cancel();
  // A probe still awaited ends now, so its wait does not outlive the host.
  if (_probe) _probe->complete(false);
  if (_chrome) delete _chrome.data();
  if (_config.attachHostFlush) _config.attachHostFlush(nullptr);
  if (_dirty && _config.markHostDirty) {
    // Told after the disposal has finished, as the owner may be tearing down.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [mark = _config.markHostDirty] { mark(false); }, Qt::QueuedConnection);
  }
  if (_server) _server->close();
  // The page goes before its environment.
  _view.reset();
  if (_environment) std::exchange(_environment, nullptr)->dispose();
  _server.reset();
}

QCoro::Task<> DravelEditorHost::prepare() {
  QPointer<DravelEditorHost> self(this);
  try {
    const Environment environment = co_await runPreparation();
    if (!self || !self->mounted()) co_return;
    showPrepared(environment);
    emit preparationFinished(true);
  } catch (...) {
    const QString error = errorText(std::current_exception());
    if (!self || !self->mounted() || error == kHostClosed) co_return;
    showFailure(error);
    emit preparationFinished(false);
  }
}

QCoro::Task<DravelEditorHost::Environment> DravelEditorHost::runPreparation() {
  QPointer<DravelEditorHost> self(this);
  auto [css, js] = _services.bundle();
  checkEditorBundle(css, js);
  EditorWebViewBackend* backend = _services.backend;
  if (!backend || !backend->runtimeVersion()) throw std::runtime_error(kRuntimeMissing.toStdString());
  const QString storage = co_await _services.storageFolder();
  if (!self || !self->mounted()) throw std::runtime_error(kHostClosed.toStdString());
  const QString folder = editorWebViewDataFolder(storage);
  if (!QDir().mkpath(folder)) throw std::runtime_error("No se pudo crear la carpeta del editor");
  auto environment = co_await backend->createEnvironment(folder);
  if (!self || !self->mounted()) {
    environment->dispose();
    throw std::runtime_error(kHostClosed.toStdString());
  }
  _environment = environment;
  try {
    _server = EditorAssetServer::start(css, js, _nonce, *_services.clock);
  } catch (...) {
    std::exchange(_environment, nullptr)->dispose();
    throw;
  }
  _bridge = std::make_unique<SyntheticEditorBridge>(_sessionId, _config.revision, _server->origin(),
                                                    _config.resourceId, _config.epoch);
  co_return Environment{_server->origin(), _server->entry()};
}

void DravelEditorHost::showFailure(const QString& error) {
  _failure = new QLabel(error.contains(QStringLiteral("WebView2 Runtime")) ? kRuntimeMissingView : kLoadFailedView,
                        this);
  _failure->setObjectName(QStringLiteral("editor-host-failure"));
  _failure->setTextFormat(Qt::PlainText);
  _failure->setAlignment(Qt::AlignCenter);
  _layout->addWidget(_failure, 1);
  _failed = true;
}

void DravelEditorHost::showPrepared(const Environment& environment) {
  _prepared = true;
  _caption = new QLabel(this);
  _caption->setObjectName(QStringLiteral("editor-host-status"));
  _caption->setTextFormat(Qt::PlainText);
  _caption->setWordWrap(true);
  _layout->addWidget(_caption);
  dvFollowEnvironment(this, [this] { syncCaption(); });

  const DravelPalette& palette = DravelPalette::of(this);
  QString pattern = u'^' + QRegularExpression::escape(environment.origin.toString()) + u'$';
  EditorWebViewCallbacks callbacks;
  callbacks.created = [this](EditorWebView& view) { onViewCreated(view); };
  callbacks.navigation = [this](const QUrl& url) { return allowNavigation(url); };
  callbacks.loadStopped = [this](const QUrl& url) {
    if (mounted()) (void)initialise(url);
  };
  callbacks.loadFailed = [this](const QUrl&, bool isMainFrame) { onLoadFailed(isMainFrame); };
  callbacks.console = [](const QString&) {};
  _view = _environment->createView(this, environment.entry, EditorWebViewSettings{pattern, palette.surface},
                                   std::move(callbacks));
  QWidget* viewWidget = _view->widget();
  if (_chrome) {
    _nativeChrome = new EditorNativeChrome(_chrome, viewWidget, _config.fullscreen, _config.cover, this);
    _layout->addWidget(_nativeChrome, 1);
  } else {
    _layout->addWidget(viewWidget, 1);
  }
  syncCaption();
}

void DravelEditorHost::syncCaption() {
  if (!_caption) return;
  const bool shown = editorStatusShown(_status) && !_chrome;
  const DravelPalette& palette = DravelPalette::of(this);
  _caption->setText(_status);
  _caption->setFont(DvText::caption(palette.textMuted).fontFor(this));
  QPalette colours = _caption->palette();
  colours.setColor(QPalette::WindowText, palette.textMuted);
  _caption->setPalette(colours);
  _caption->setContentsMargins(0, 0, 0, qRound(DvEnvironment::of(this).px(kCaptionGap)));
  _caption->setVisible(shown);
  if (_nativeChrome) _nativeChrome->setCoverVisible(!_ready && !editorStatusShown(_status) && !_failed);
}

void DravelEditorHost::onViewCreated(EditorWebView& view) {
  _controller = true;
  view.addHandler(QString::fromLatin1(kEditorProbeHandler),
                  [this](const EditorHandlerCall& call) { return handleProbe(call); });
  view.addHandler(QString::fromLatin1(kEditorHandler),
                  [this](const EditorHandlerCall& call) { return handleEditorCall(call); });
}

bool DravelEditorHost::isTrustedDocument(const QUrl& url) const { return _bridge && _bridge->isTrustedDocument(url); }

bool DravelEditorHost::allowNavigation(const QUrl& url) {
  printLine(QStringLiteral("Editor navegación inicial=%1 url=%2")
                .arg(_firstNavigation ? QStringLiteral("true") : QStringLiteral("false"), url.toString()));
  // Lenient parsing: an unparseable URL counts as empty and is never trusted.
  if (_firstNavigation && isTrustedDocument(QUrl(url.toString(), QUrl::TolerantMode))) {
    _firstNavigation = false;
    return true;
  }
  return false;
}

void DravelEditorHost::onLoadFailed(bool isMainFrame) {
  if (!isMainFrame || !mounted()) return;
  setDirty(false);
  setStatus(kLoadFailed);
}

QCoro::Task<> DravelEditorHost::initialise(QUrl url) {
  QPointer<DravelEditorHost> self(this);
  printLine(QStringLiteral("Editor carga: ") + url.toString());
  if (url.isEmpty() || !isTrustedDocument(QUrl(url.toString(), QUrl::TolerantMode))) {
    if (mounted()) setStatus(kUntrustedOrigin);
    co_return;
  }
  if (!_probe) _probe = std::make_shared<controller_detail::Completion<bool>>();
  auto probe = _probe;
  const EditorScriptResult probed = co_await _view->evaluate(editorProbeScript(_nonce));
  if (!self || !self->mounted()) co_return;
  bool answered = false;
  if (probed.ok()) {
    auto waitProbe = [](std::shared_ptr<controller_detail::Completion<bool>> signal) -> QCoro::Task<bool> {
      co_return co_await controller_detail::Completion<bool>::Awaiter{signal.get()};
    };
    const auto outcome = co_await timeLimited(*_services.clock, kProbeLimitMs, waitProbe(probe));
    // The wait the limit left behind ends here, or it would hold its frames for ever.
    if (!outcome) probe->complete(false);
    if (!self || !self->mounted()) co_return;
    answered = outcome.value_or(false);
  }
  if (!answered) {
    setStatus(kProbeFailed);
    co_return;
  }
  _lastProjection = editorJsonText(*_config.projection);
  EditorInit init{_sessionId,  _config.revision, _config.resourceId,   _config.epoch,
                  _chrome != nullptr, *_config.projection, _config.html};
  const EditorScriptResult result = co_await _view->evaluate(editorInitializeScript(init));
  if (!self || !self->mounted()) co_return;
  if (!result.ok()) {
    printLine(QStringLiteral("Editor error de inicialización: ") + *result.error);
    setStatus(kInitFailed);
    co_return;
  }
  const QString text = resultText(result);
  printLine(QStringLiteral("Editor inicialización: ") + text);
  if (!_ready) setStatus(text == u"bundle-unavailable" ? kBundleUnavailable : kWaitingBridge);
  _readyWatchdog = _services.clock->callAfter(kReadyLimitMs, [this] {
    if (mounted() && !_ready) setStatus(kNoReadyAnswer);
  });
}

EditorHandlerReply DravelEditorHost::handleProbe(const EditorHandlerCall& call) {
  if (!_bridge) return acceptedReply(false);
  const bool accepted = _bridge->acceptProbe(call.args, call.isMainFrame, call.documentUrl, call.origin, _nonce);
  if (accepted && _probe) _probe->complete(true);
  if (accepted && !_probe) {
    _probe = std::make_shared<controller_detail::Completion<bool>>();
    _probe->complete(true);
  }
  return acceptedReply(accepted);
}

EditorHandlerReply DravelEditorHost::handleEditorCall(const EditorHandlerCall& call) {
  const auto origin = SyntheticEditorBridge::parseReportedUrl(call.origin);
  const auto document = SyntheticEditorBridge::parseReportedUrl(call.documentUrl);
  if (!origin || !document || !_bridge) return {Json::object(), QStringLiteral("Origen o URL inválidos")};
  auto message = _bridge->accept(call.args, call.isMainFrame, *document, *origin);
  if (!message) {
    printLine(SyntheticEditorBridge::rejectionLine(call.isMainFrame, call.origin, call.documentUrl));
    return acceptedReply(false);
  }
  apply(*message);
  return acceptedReply(true);
}

void DravelEditorHost::apply(const EditorMessage& message) {
  if (const auto* ready = std::get_if<EditorReadyMessage>(&message)) {
    if (!mounted()) return;
    _ready = true;
    _readyWatchdog.cancel();
    if (_config.onReady) _config.onReady(ready->editable, ready->issues);
    applyTheme();
    if (_chrome) _chrome->setReady(ready->editable);
    if (ready->editable) focusEditor();
    setStatus(ready->editable ? kReadyEditable
                              : kReadOnlyPrefix + u'[' + ready->issues.join(QStringLiteral(", ")) + u']');
  } else if (const auto* state = std::get_if<EditorStateMessage>(&message)) {
    if (_chrome) _chrome->applyState(*state);
  } else if (const auto* menu = std::get_if<EditorMenuMessage>(&message)) {
    if (_chrome) _chrome->applyMenu(*menu);
  } else if (const auto* open = std::get_if<EditorOpenMessage>(&message)) {
    // Opening a reference may close this editor: never from inside the page's call.
    if (_config.onOpen) {
      QMetaObject::invokeMethod(
          this, [this, type = open->mentionType, id = open->id] {
            if (mounted() && _config.onOpen) _config.onOpen(type, id);
          },
          Qt::QueuedConnection);
    }
  } else if (const auto* dirty = std::get_if<EditorDirtyMessage>(&message)) {
    setDirty(dirty->dirty);
  } else if (std::holds_alternative<EditorPasteRejectedMessage>(message)) {
    if (mounted()) setStatus(kPasteRejected);
  } else if (const auto* incompatible = std::get_if<EditorIncompatibleChangeMessage>(&message)) {
    if (_config.onIncompatibleChange) _config.onIncompatibleChange(incompatible->html);
  } else if (const auto* change = std::get_if<EditorChangeMessage>(&message)) {
    if (_config.onChange) _config.onChange(change->html);
  }
}

void DravelEditorHost::setConfiguration(DravelEditorHostConfig config) {
  const bool themeChanged = config.themeName != _config.themeName;
  const bool projectionChanged = config.projection != _config.projection;
  auto attach = std::move(_config.attachHostFlush);
  _config = std::move(config);
  _config.attachHostFlush = std::move(attach);
  if (!_ready || !mounted()) return;
  if (themeChanged) applyTheme();
  if (projectionChanged) {
    _projectionTimer = _services.clock->callAfter(kProjectionQuietMs, [this] {
      if (mounted()) sendProjection();
    });
  }
}

void DravelEditorHost::sendProjection() {
  const QString text = editorJsonText(*_config.projection);
  if (text == _lastProjection || text.size() > kMaxProjectionChars) return;
  _lastProjection = text;
  if (_controller) evaluateQuietly(editorProjectionScript(_sessionId, *_config.projection));
}

void DravelEditorHost::applyTheme() {
  if (!_controller) return;
  evaluateQuietly(editorThemeScript(_sessionId, _config.themeName));
  const DravelPalette& palette = DravelPalette::of(this);
  if (_view) _view->setBackground(palette.surface);
  evaluateQuietly(editorPaletteScript(_sessionId, palette));
}

void DravelEditorHost::focusEditor() {
  if (!_controller || !_view) return;
  if (!_view->requestFocus()) evaluateQuietly(editorFocusScript(_sessionId));
}

QCoro::Task<> DravelEditorHost::flush() {
  QPointer<DravelEditorHost> self(this);
  if (!_controller || !_ready || !_view) co_return;
  const QString session = _sessionId;
  const EditorScriptResult awaited = co_await _view->runAsync(editorFlushBody(session));
  if (awaited.ok() || !self || !self->mounted() || !self->_view) co_return;
  (void)co_await _view->evaluate(editorFlushCall(session));
}

void DravelEditorHost::evaluateQuietly(const QString& script) {
  if (!_view) return;
  // A failed call is ignored; the task runs by itself.
  (void)[](QCoro::Task<EditorScriptResult> run) -> QCoro::Task<> { (void)co_await std::move(run); }(
      _view->evaluate(script));
}

void DravelEditorHost::setStatus(const QString& status) {
  if (status == _status) return;
  _status = status;
  syncCaption();
  emit statusChanged(status);
}

void DravelEditorHost::setDirty(bool dirty) {
  if (dirty == _dirty) return;
  _dirty = dirty;
  if (_config.markHostDirty) _config.markHostDirty(dirty);
}

}  // namespace dravel
