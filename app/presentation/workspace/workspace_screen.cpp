// The screen's state: what it registers when it starts and releases when it
// ends, the inbox of external actions, and the AI-signals flag.
#include "app/presentation/workspace/workspace_screen.h"

#include <QApplication>
#include <QTimer>

#include "app/data/write_drafts.h"
#include "app/platform/external_actions.h"
#include "app/platform/local_notification_service.h"
#include "app/presentation/features/ai_signals/ai_signals_fab.h"
#include "app/presentation/view_support.h"
#include "app/presentation/workspace/workspace_shared_timer.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/local/file_workspace_tabs_store.h"
#include "app/state/local/recent_items.h"
#include "app/state/prefs/workflow_zen_prefs.h"
#include "app/state/signals/ai_signal_notifications.h"
#include "app/state/signals/ai_signal_prefs.h"
#include "app/state/signals/task_signals_controller.h"
#include "app/ui/controls/dv_zoom_dock.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_toast.h"
#include "app/windows/task_window_hub.h"

namespace dravel {

namespace {

constexpr auto kSearchAction = "search";
constexpr auto kCreateTaskAction = "create_task";

// The preference singletons live for the whole process; the controller
// holds them through a pointer that owns nothing.
template <typename T>
std::shared_ptr<T> unowned(T& object) {
  return std::shared_ptr<T>(std::shared_ptr<T>(), &object);
}

}  // namespace

void WorkspaceFlag::set(bool value) {
  if (value == _value) return;
  _value = value;
  emit changed(value);
}

int WorkspaceScreen::startViewFor(const Json& sharedConfig) {
  const Json* value = json::find(sharedConfig, "defaultView");
  if (!value || !value->is_string()) return 0;
  const std::string& name = value->get_ref<const std::string&>();
  if (name == "calendar") return 3;
  if (name == "workflow") return 1;
  if (name == "blocks") return 4;
  if (name == "documents") return 5;
  return 0;
}

WorkspaceScreen::WorkspaceScreen(DravelController& controller, bool demo, ExternalActions& externalActions,
                                 WorkspacePresenters presenters, WorkspaceServices services, QWidget* parent,
                                 WorkspaceStart start)
    : QWidget(parent),
      _controller(controller),
      _demo(demo),
      _externalActions(externalActions),
      _presenters(std::move(presenters)),
      _recent(services.recent ? *services.recent : RecentItems::instance()),
      _zenPrefs(services.zenPrefs ? *services.zenPrefs : WorkflowZenPrefs::instance()),
      _aiSignalPrefs(services.aiSignalPrefs ? *services.aiSignalPrefs : AiSignalPrefs::instance()),
      _notifications(services.notifications ? services.notifications : LocalNotificationService::shared()),
      _scheduler(new SyncScheduler(this, [this] { sync(); })),
      _aiFabShown(new WorkspaceFlag(this)),
      _scrollingDown(new WorkspaceFlag(this)) {
  setObjectName(QStringLiteral("workspace-screen"));
  // Its paint fills it whole in the page colour: no background under that first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  if (!parent) DvEnvironment::attach(this);
  auto store = services.tabsStore ? services.tabsStore : std::make_shared<FileWorkspaceTabsStore>();
  _session = new WorkspaceTabSession(controller, std::move(store), _recent, this);
  _session->setOnCloseRefused([this](const QString& message) {
    DvToastOptions options;
    options.tone = DvTone::warning;
    DvToast::show(this, message, std::move(options));
  });
  _buildFrame();
  _connectListeners();
  _session->fields().view = startViewFor(_controller.sharedConfig);
  _canvasInViewFirst = start.canvasInViewFirst;
  sync();
}

void WorkspaceScreen::_connectListeners() {
  // Keys reach the screen before focus handling, also under its dialogs.
  qApp->installEventFilter(this);
  _installAiSignalNotifier();
  if (TaskWindowHub* hub = installedTaskWindowHub()) {
    // Left installed at the end: it only opens a task while the screen exists.
    hub->setOpenTaskCallback([self = QPointer<WorkspaceScreen>(this)](const QString& taskId) {
      startCaught(_openFromTaskWindow(self, taskId), "open a task asked by its window");
    });
    hub->setOpenSettingsCallback([self = QPointer<WorkspaceScreen>(this)](int section) {
      startCaught(_settingsFromTaskWindow(self, section), "settings asked by a task window");
    });
  }
  _connections.push_back(
      connect(&_controller, &DravelController::changed, _session, &WorkspaceTabSession::reconcileTempIds));
  _connections.push_back(
      connect(&_externalActions, &ExternalActions::changed, this, [this] { _scheduleDrain(); }));
  _scheduleDrain();
  startCaught(_recent.load(), "recent items load");
  startCaught(_loadZenPrefs(), "zen preferences load");
  // The limit, the switches and the timer in zen change what the screen shows.
  _connections.push_back(connect(&_zenPrefs, &WorkflowZenPrefs::changed, _scheduler, &SyncScheduler::schedule));
  _connections.push_back(
      connect(&_session->tabs(), &WorkspaceTabs::changed, _scheduler, &SyncScheduler::schedule));
  _connections.push_back(
      connect(_session, &WorkspaceTabSession::changed, _scheduler, &SyncScheduler::schedule));
  _connections.push_back(
      connect(&_controller, &DravelController::changed, _session, &WorkspaceTabSession::syncAccount));
  _session->syncAccount();
  _connections.push_back(connect(&_controller.taskSignals(), &TaskSignalsController::changed, this,
                                 [this] { _syncAiFabShown(); }));
  _connections.push_back(
      connect(&_controller, &DravelController::changed, this, [this] { _syncAiFabShown(); }));
  _syncAiFabShown();
  // Every notification rebuilds the screen.
  _connections.push_back(
      connect(&_controller, &DravelController::changed, _scheduler, &SyncScheduler::schedule));
  _connections.push_back(connect(_aiFabShown, &WorkspaceFlag::changed, this, [this] {
    _syncContentInsets();
    // The canvas and the workflow lay their bottom room out on a build.
    _scheduler->schedule();
  }));
}

void WorkspaceScreen::_installAiSignalNotifier() {
  _controller.aiSignalNotifications = std::make_shared<LocalAiSignalNotifications>(_notifications);
  _controller.aiSignalPrefs = unowned(_aiSignalPrefs);
  startCaught(_aiSignalPrefs.load(), "AI signal preferences load");
}

QCoro::Task<> WorkspaceScreen::_loadZenPrefs() {
  QPointer<WorkspaceScreen> self(this);
  auto loading = _zenPrefs.load();
  co_await std::move(loading);
  if (self) self->_scheduler->schedule();
}

WorkspaceScreen::~WorkspaceScreen() {
  // A focused field inside loses its focus only in QWidget's destructor, and
  // an inline form that saves on focus loss would then reach this screen half
  // gone: the focus leaves while everything is whole, and the form saves.
  if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) focus->clearFocus();
  // The shared timer stops before anything it listens to goes.
  delete std::exchange(_sharedTimer, nullptr);
  // Everything added at the start goes, in the order it came.
  for (const QMetaObject::Connection& connection : _connections) disconnect(connection);
  _connections.clear();
  qApp->removeEventFilter(this);
  // The zoom control goes back to the bottom edge once this screen is gone.
  QTimer::singleShot(0, qApp, [] { UiZoomDock::setLift(0); });
}

void WorkspaceScreen::_syncAiFabShown() {
  _aiFabShown->set(!aiSignalsVisible(_controller.taskSignals(), [this](const QString& taskId) {
                      return _taskTitleById(taskId);
                    }).empty());
}

const TaskItem* WorkspaceScreen::_taskById(const QString& taskId) const {
  return _controller.tasks.byId(taskId);
}

std::optional<QString> WorkspaceScreen::_taskTitleById(const QString& taskId) const {
  const TaskItem* task = _taskById(taskId);
  if (!task) return std::nullopt;
  return task->title;
}

void WorkspaceScreen::_afterFrame(std::function<void()> fn) {
  update();
  // Queued on the screen: a screen gone meanwhile takes the call with it.
  QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void WorkspaceScreen::_scheduleDrain() {
  _afterFrame([this] { _drainExternal(); });
}

void WorkspaceScreen::setQuickOpenShown(bool shown) {
  _quickOpenShown = shown;
  if (!shown && _externalActions.hasPending()) _scheduleDrain();
}

void WorkspaceScreen::_drainExternal() {
  if (!_controller.user) return;
  std::optional<ExternalAction> action = _externalActions.take();
  if (!action) return;
  // Quick open handles what comes while it is on screen once it closes;
  // an action whose dialog does not exist yet waits the same way, so
  // nothing handed over is lost.
  const auto wait = [&] { _externalActions.requeue(std::move(*action)); };
  if (_quickOpenShown) return wait();
  const bool quick = action->kind == QLatin1String(kSearchAction) ||
                     (action->kind == QLatin1String(kCreateTaskAction) && action->text && !action->trusted);
  if (quick) {
    _quickOpen(action->text.value_or(QString()));
    return;
  }
  if (action->kind != QLatin1String(kCreateTaskAction)) return;
  if (!action->text) {
    if (!_presenters.createTask) return wait();
    startCaught(createTask(), "task form of an external action");
    return;
  }
  startCaught(_createFromAction(*action->text), "task of an external action");
}

QCoro::Task<> WorkspaceScreen::_createFromAction(QString text) {
  QPointer<WorkspaceScreen> self(this);
  TaskDraft draft;
  draft.title = text;
  draft.description = QString();
  draft.urgency = QStringLiteral("medium");
  draft.status = QStringLiteral("pending");
  auto creating = _controller.createTaskNow(std::move(draft));
  const std::optional<TaskItem> created = co_await std::move(creating);
  // A refused creation is reported by the controller.
  if (!self || !created) co_return;
  self->openTask(*created);
}

}  // namespace dravel
