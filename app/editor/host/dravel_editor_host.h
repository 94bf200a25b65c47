// The view that hosts the editor page for one resource under one epoch: it
// prepares the web view's environment and the loopback server, opens the
// page, proves the channel, initialises the page and from then on carries
// changes, the dirty flag, theme, palette, projection, focus and flush.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "app/editor/bridge/synthetic_editor_bridge.h"
#include "app/editor/chrome/editor_chrome_controller.h"
#include "app/editor/chrome/editor_native_chrome.h"
#include "app/editor/host/editor_web_view_backend.h"
#include "app/models/json/json.h"
#include "app/platform/app_lifecycle.h"
#include "app/platform/clock.h"
#include "app/state/prefs/device_preference_file.h"

class QLabel;
class QVBoxLayout;

namespace dravel {

class EditorAssetServer;
namespace controller_detail {
template <typename T>
struct Completion;
}

// The mention catalogue as one shared value: a new instance is a new
// projection, whatever its content.
using EditorProjection = std::shared_ptr<const Json>;

struct DravelEditorHostConfig {
  QString html;
  std::int64_t revision = 0;
  QString resourceId;
  std::int64_t epoch = 0;
  EditorProjection projection = std::make_shared<const Json>(Json::object());
  QString themeName;
  bool enableWrite = true;
  std::function<void(const QString& html)> onChange;
  std::function<void(const QString& html)> onIncompatibleChange;
  std::function<void(bool editable, const QStringList& issues)> onReady;
  std::function<void(const QString& mentionType, const QString& id)> onOpen;
  // Also called once just after the host is gone (a dirty page's "no longer
  // dirty"): the callback must not outlive what it touches.
  std::function<void(bool dirty)> markHostDirty;
  // The session's attachHostFlush: the host's flush, or none to detach.
  std::function<void(std::function<QCoro::Task<>()> flush)> attachHostFlush;
  bool fullscreen = false;
  QPointer<QWidget> cover;

  // The host's identity: one instance per resource and epoch.
  [[nodiscard]] QString key() const { return resourceId + u':' + QString::number(epoch); }
};

// The bundle's style sheet and script; throws when an asset is missing.
using EditorBundleLoader = std::function<std::pair<QString, QString>()>;
// The assets from the application's resources.
[[nodiscard]] std::pair<QString, QString> loadEditorBundleResources();

struct DravelEditorHostServices {
  EditorWebViewBackend* backend = nullptr;
  Clock* clock = &SystemClock::instance();
  AppLifecycleSource* lifecycle = &AppLifecycleSource::instance();
  StorageFolderProvider storageFolder = platformStorageFolder();
  EditorBundleLoader bundle = loadEditorBundleResources;
};

// Whether a status is shown as the caption above the page.
[[nodiscard]] bool editorStatusShown(const QString& status);

// The web view's data folder inside the application-support folder.
[[nodiscard]] QString editorWebViewDataFolder(const QString& storageFolder);

class DravelEditorHost final : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::int64_t kProbeLimitMs = 8'000;
  static constexpr std::int64_t kReadyLimitMs = 8'000;
  static constexpr std::int64_t kProjectionQuietMs = 1'200;
  static constexpr qsizetype kMaxProjectionChars = 2'000'000;
  static constexpr int kCaptionGap = 8;

  DravelEditorHost(DravelEditorHostConfig config, DravelEditorHostServices services, QWidget* parent = nullptr);
  ~DravelEditorHost() override;

  // A new configuration from the owner (same resource and epoch).
  void setConfiguration(DravelEditorHostConfig config);
  // Flushes the page's pending edits; every failure is ignored.
  QCoro::Task<> flush();
  void focusEditor();
  // Releases everything; the owner flushes the session before.
  void dispose();

  [[nodiscard]] const QString& status() const { return _status; }
  [[nodiscard]] bool ready() const { return _ready; }
  [[nodiscard]] bool dirty() const { return _dirty; }
  [[nodiscard]] bool failed() const { return _failed; }
  [[nodiscard]] bool prepared() const { return _prepared; }
  [[nodiscard]] bool firstNavigation() const { return _firstNavigation; }
  [[nodiscard]] const QString& sessionId() const { return _sessionId; }
  [[nodiscard]] const QString& nonce() const { return _nonce; }
  [[nodiscard]] const std::optional<QString>& lastProjection() const { return _lastProjection; }
  [[nodiscard]] const SyntheticEditorBridge* bridge() const { return _bridge.get(); }
  [[nodiscard]] const EditorAssetServer* server() const { return _server.get(); }
  [[nodiscard]] EditorWebView* webView() const { return _view.get(); }
  [[nodiscard]] QLabel* caption() const { return _caption; }
  // The one line shown when the preparation failed.
  [[nodiscard]] QLabel* failureLine() const { return _failure; }
  [[nodiscard]] EditorChromeController* chrome() const { return _chrome; }
  [[nodiscard]] const DravelEditorHostConfig& configuration() const { return _config; }

 signals:
  void statusChanged(const QString& status);
  void preparationFinished(bool ok);

 private:
  struct Environment {
    QUrl origin;
    QUrl entry;
  };
  [[nodiscard]] bool mounted() const { return !_disposed; }
  QCoro::Task<> prepare();
  QCoro::Task<Environment> runPreparation();
  void showFailure(const QString& error);
  void showPrepared(const Environment& environment);
  void onViewCreated(EditorWebView& view);
  [[nodiscard]] bool allowNavigation(const QUrl& url);
  void onLoadFailed(bool isMainFrame);
  QCoro::Task<> initialise(QUrl url);
  EditorHandlerReply handleEditorCall(const EditorHandlerCall& call);
  EditorHandlerReply handleProbe(const EditorHandlerCall& call);
  void apply(const EditorMessage& message);
  void applyTheme();
  void sendProjection();
  void setStatus(const QString& status);
  void setDirty(bool dirty);
  void evaluateQuietly(const QString& script);
  [[nodiscard]] bool isTrustedDocument(const QUrl& url) const;
  void syncCaption();

  DravelEditorHostConfig _config;
  DravelEditorHostServices _services;
  QString _sessionId;
  QString _nonce;
  std::unique_ptr<SyntheticEditorBridge> _bridge;
  std::unique_ptr<EditorAssetServer> _server;
  std::shared_ptr<EditorWebViewEnvironment> _environment;
  std::unique_ptr<EditorWebView> _view;
  QString _status;
  std::shared_ptr<controller_detail::Completion<bool>> _probe;
  bool _ready = false;
  bool _firstNavigation = true;
  bool _controller = false;
  std::optional<QString> _lastProjection;
  ClockTimer _projectionTimer;
  ClockTimer _readyWatchdog;
  bool _dirty = false;
  bool _failed = false;
  bool _prepared = false;
  bool _disposed = false;
  QVBoxLayout* _layout = nullptr;
  QLabel* _caption = nullptr;
  QLabel* _failure = nullptr;
  QPointer<EditorChromeController> _chrome;
  QPointer<EditorNativeChrome> _nativeChrome;
};

}  // namespace dravel
