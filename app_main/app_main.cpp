#include "app_main/app_main.h"

#include <QApplication>
#include <QLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

#include "app/editor/content/content_editor.h"
#include "app/editor/host/dravel_editor_host.h"
#include "app/editor/host/loaded_editor_web_view_backend.h"
#include "app/platform/diagnostics.h"
#include "app/platform/external_actions.h"
#include "app/platform/sounds/loaded_timer_sound_player.h"
#include "app/platform/native_method_channel.h"
#include "app/platform/window_channel.h"
#include "app/platform/windows_self_updater.h"
#include "app/presentation/dravel_app.h"
#include "app/presentation/features/calendar/calendar_screen.h"
#include "app/presentation/features/documents/document_reader.h"
#include "app/presentation/features/focus_timer/focus_time_private_review.h"
#include "app/presentation/features/focus_timer/focus_timer_bar.h"
#include "app/presentation/features/groups/governance/group_configuration_dialog.h"
#include "app/presentation/features/groups/governance/group_performance_dialog.h"
#include "app/presentation/features/notes/notes_panel.h"
#include "app/presentation/features/settings/settings_screen.h"
#include "app/presentation/features/share/group_share_dialog.h"
#include "app/presentation/features/task_detail/task_detail_hosts.h"
#include "app/presentation/features/task_form/task_form.h"
#include "app/presentation/features/task_form/task_schedule_dialog.h"
#include "app/presentation/ui_scale.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/create_dravel_controller.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/windows/main_task_window_hub.h"
#include "app/windows/task_window_host.h"
#include "app/windows/task_window_hub.h"
#include "app_main/frame_timing_log.h"
#include "app_main/start_arguments.h"
#include "app_main/start_platform.h"
#include "dravel_engine.h"
#include "dravel_plugins.h"

namespace dravel {

namespace {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;
constexpr int kWarmUpDelayMs = 1000;

// What the main window holds for as long as it runs.
// The members go in reverse order: the views before the controller they read.
struct MainWindow {
  // The hub goes before the controller it reads.
  ~MainWindow() { installTaskWindowHub(nullptr); }
  std::unique_ptr<DravelController> controller;
  std::shared_ptr<MainTaskWindowHub> hub;
  // The inbox the workspace screen drains.
  std::unique_ptr<ExternalActions> externalActions = std::make_unique<ExternalActions>();
  // This platform has no native side for the channel yet.
  std::shared_ptr<NativeMethodChannel> externalChannel;
  std::unique_ptr<DravelApp> root;
};

// The main window of a run under the native runner: released with the
// engine's view, before the root view it placed there (a later child).
class HostedMainWindow final : public QObject {
 public:
  using QObject::QObject;
  MainWindow window;
};

// Asks the task windows before the main window closes: a window that
// refuses keeps the main window open too.
class MainCloseGuard final : public QObject {
 public:
  MainCloseGuard(QWidget* window, std::weak_ptr<MainTaskWindowHub> hub)
      : QObject(window), _window(window), _hub(std::move(hub)) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != _window || event->type() != QEvent::Close || _agreed)
      return QObject::eventFilter(watched, event);
    const std::shared_ptr<MainTaskWindowHub> hub = _hub.lock();
    if (!hub || hub->windows().empty()) return QObject::eventFilter(watched, event);
    event->ignore();
    if (!_asking) startCaught(askWindows(hub), "close of the task windows");
    return true;
  }

 private:
  QCoro::Task<> askWindows(std::shared_ptr<MainTaskWindowHub> hub) {
    _asking = true;
    const QPointer<QWidget> window = _window;
    auto asking = hub->closeAll();
    const bool agreed = co_await std::move(asking);
    if (!window) co_return;
    _asking = false;
    if (!agreed) co_return;
    _agreed = true;
    window->close();
  }

  QPointer<QWidget> _window;
  std::weak_ptr<MainTaskWindowHub> _hub;
  bool _agreed = false;
  bool _asking = false;
};

// A while after a frame of the window was painted with the workspace ready
// (the screen's own first frames come right after that one), loads the
// modules the start did without (the web engine, the audio output), so the
// first editor or sound does not wait for them. Before that (signed out,
// loading) only their own first use loads them.
class WarmUpAfterReadyFrame final : public QObject {
 public:
  WarmUpAfterReadyFrame(QObject* window, const DravelController& controller)
      : QObject(window), _controller(controller) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest && !_queued && _controller.phase == DravelPhase::ready) {
      _queued = true;
      QTimer::singleShot(kWarmUpDelayMs, this, [this] {
        warmUpEditorWebView();
        (void)timerSoundModule().entry();
        deleteLater();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  const DravelController& _controller;
  bool _queued = false;
};

// Under the native runner a task window opens through the multi-window
// plug-in with an engine of its own; otherwise in a top-level window here.
bool createTaskWindow(const QStringList& arguments, bool underRunner) {
  if (underRunner) {
    std::vector<QByteArray> texts;
    for (const QString& argument : arguments) texts.push_back(argument.toUtf8());
    std::vector<const char*> argv;
    for (const QByteArray& text : texts) argv.push_back(text.constData());
    argv.push_back(nullptr);
    return DravelMultiWindowCreateWindow(static_cast<int>(texts.size()), argv.data()) >= 0;
  }
  const auto start = parseTaskWindowStart(arguments);
  if (!start) return false;
  return startTaskWindow(start->windowId, start->taskId, start->demo) != nullptr;
}

// Shows the root view: in the engine's view when the runner hosts the
// application, else as a window of its own.
void showRoot(DravelApp& root, QWidget* host) {
  if (host == nullptr) {
    root.setWindowTitle(QStringLiteral("dravel"));
    root.resize(kWindowWidth, kWindowHeight);
    root.show();
    return;
  }
  QLayout* layout = host->layout();
  if (layout == nullptr) layout = new QVBoxLayout(host);
  layout->addWidget(&root);
  root.show();
}

// The dialogs of the feature screens that the workspace screen opens.
WorkspacePresenters presentersFor(DravelController& controller, bool demo) {
  WorkspacePresenters presenters;
  presenters.showGroupConfig = [&controller](QWidget* context, const TaskGroup& group) {
    startCaught(showGroupConfigDialog(context, controller, group), "group configuration dialog");
  };
  SettingsDialogOptions settings;
  settings.reviewFocusTime = [&controller](QWidget* context, const QString& focusGroupId) {
    startCaught(showFocusTimePrivateReview(context, controller, focusGroupId), "private focus review");
  };
  presenters.openSettings = [&controller, demo, settings](QWidget* context, int initialSection) {
    startCaught(showSettingsDialog(context, controller, demo, initialSection, settings), "settings dialog");
  };
  presenters.showGroupShare = [&controller](QWidget* context, const TaskGroup& group) {
    startCaught(showGroupShareDialog(context, controller, QStringLiteral("group"), group.id, group.title),
                "share dialog");
  };
  presenters.showDocumentShare = [&controller](QWidget* context, const TaskDocument& document) {
    startCaught(
        showGroupShareDialog(context, controller, QStringLiteral("document"), document.id,
                             document.title.isEmpty() ? QStringLiteral("Sin título") : document.title),
        "document share dialog");
  };
  presenters.showGroupPerformance = [&controller](QWidget* context, const TaskGroup& group) {
    startCaught(showGroupPerformanceDialog(context, controller, group), "group performance dialog");
  };
  // The form's review button opens the settings, so that presenter is set first.
  presenters.createTask = taskFormPresenter(controller, presenters.openSettings);
  installNotesPresenter(presenters, controller);
  presenters.contentEditors = makeContentEditorFactory(dravelEditorHostFactory(editorHostServices()));
  // The focus board's "Calendario": the calendar of the board's group under its filters.
  presenters.focusCalendarView = [&controller](const QString& groupId, const FocusFilters& filters,
                                               std::optional<QString> mode,
                                               std::function<void(std::optional<QString>)> onMode,
                                               std::function<void(const TaskItem&)> openTask) -> QWidget* {
    CalendarScreenOptions options;
    options.onOpenTask = std::move(openTask);
    options.focusGroupId = groupId;
    options.focusFilters = filters;
    options.initialMode = std::move(mode);
    options.onModeChanged = [onMode = std::move(onMode)](const QString& picked) {
      if (onMode) onMode(picked);
    };
    options.scheduleDialog = showTaskScheduleDialog;
    return new CalendarScreen(controller, std::move(options));
  };
  presenters.focusTimerBar = [&controller](const QString& groupId) -> QWidget* {
    return new FocusTimerBar(controller, groupId);
  };
  // Last: each detail and reader carries a copy of the presenters as they
  // stand here, and each opens the other.
  const auto readers = installDocumentReaderPresenters(presenters, controller);
  installTaskDetailPresenters(presenters, controller);
  *readers = presenters;
  return presenters;
}

QCoro::Task<> startMainWindow(MainWindow* window, bool demo, QWidget* host, AppStartOptions options) {
  const bool underRunner = host != nullptr;
  DravelStartupParts parts;
  parts.origin = options.origin;
  auto building = createDravelController(demo, std::move(parts));
  window->controller = co_await std::move(building);
  WindowsSelfUpdater::setCurrent(AppUpdateController::forCurrentPlatform());
  if (WindowsSelfUpdater* updater = WindowsSelfUpdater::current()) {
    startCaught(updater->start(), "self-update");
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, updater, [updater] { updater->installPending(); });
  }
  auto loadingScale = UiScale::instance().load();
  co_await std::move(loadingScale);
  MainTaskWindowHubOptions hubOptions;
  hubOptions.createWindow = [underRunner](const QStringList& arguments) {
    return createTaskWindow(arguments, underRunner);
  };
  window->hub = std::make_shared<MainTaskWindowHub>(*window->controller, std::move(hubOptions));
  installTaskWindowHub(window->hub);
  window->root = std::make_unique<DravelApp>(*window->controller, demo, *window->externalActions,
                                             presentersFor(*window->controller, demo));
  UiScale::instance().follow(DvEnvironment::of(window->root.get()));
  showRoot(*window->root, host);
  new MainCloseGuard(host != nullptr ? host : window->root.get(), window->hub);
  WindowChannel::setChannel(std::make_shared<DesktopWindowChannel>(window->root->window()->windowHandle()));
  // Frames are requested of the top-level window, which is the engine's view
  // under the runner.
  new FrameTimingLog(window->root->window());
  new WarmUpAfterReadyFrame(window->root->window(), *window->controller);
  window->externalChannel = std::make_shared<AbsentNativeChannel>(QString::fromUtf8(kExternalChannelName));
  if (options.mainWindowShown) options.mainWindowShown(*window->controller, *window->root);
  auto attaching = window->externalActions->takeInitial(*window->externalChannel);
  co_await std::move(attaching);
}

// The start shared by both hosts, once the toolkit runs; false when there is
// no main window to run.
bool startApplication(const QStringList& arguments, bool demo, MainWindow& window, QWidget* host,
                      const AppStartOptions& options) {
  QApplication::setApplicationName(QStringLiteral("dravel"));
  if (const auto taskWindow = parseTaskWindowStart(arguments)) {
    startPlatformServices(*qApp);
    if (host == nullptr)
      return startTaskWindow(taskWindow->windowId, taskWindow->taskId, taskWindow->demo) != nullptr;
    DvEnvironment::attach(host);
    dvFollowEnvironment(host);
    auto* windowHost = new TaskWindowHost(host, taskWindow->windowId, taskWindow->taskId, taskWindow->demo);
    startCaught(windowHost->start(), "task window start");
    return true;
  }
  startPlatformServices(*qApp);
  startCaught(startMainWindow(&window, demo, host, options), "start of the main window");
  return true;
}

int runOwnLoop(const QStringList& arguments, bool demo, const AppStartOptions& options) {
  // The toolkit reads no arguments of ours: it gets the program name alone.
  static int toolkitArgc = 1;
  static char programName[] = "dravel";
  static char* toolkitArgv[] = {programName, nullptr};
  // The editor's web view shares the toolkit's GL contexts; set before the application.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(toolkitArgc, toolkitArgv);
  MainWindow window;
  if (!startApplication(arguments, demo, window, nullptr, options)) return 0;
  const int code = QApplication::exec();
  window.root.reset();
  installTaskWindowHub(nullptr);
  window.hub.reset();
  window.controller.reset();
  return code;
}

}  // namespace

int runApplication(const QStringList& arguments, bool demo) { return runOwnLoop(arguments, demo, {}); }

int appMain(int argc, char** argv, const AppStartOptions& options) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromUtf8(argv[i]);
  return appMain(arguments, options);
}

int appMain(const QStringList& arguments, const AppStartOptions& options) {
  // Under the native runner the embedding library owns the toolkit and its
  // loop: the application fills the engine's view and returns.
  DravelEngineRef engine = DravelEngineGetCurrent();
  if (engine == nullptr) return runOwnLoop(arguments, false, options);
  auto* view = static_cast<QWidget*>(DravelViewGetNativeWindow(DravelEngineGetView(engine)));
  if (view == nullptr || qApp == nullptr) return 1;
  auto* hosted = new HostedMainWindow(view);
  if (!startApplication(arguments, false, hosted->window, view, options)) delete hosted;
  return 0;
}

}  // namespace dravel
