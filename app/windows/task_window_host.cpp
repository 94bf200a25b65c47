#include "app/windows/task_window_host.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <QVBoxLayout>

#include "app/presentation/features/documents/document_reader.h"
#include "app/presentation/features/task_detail/task_detail.h"
#include "app/presentation/view_support.h"
#include "app/ui/autosave/text_autosaver.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"

namespace dravel {

namespace {

constexpr int kWindowWidth = 900;
constexpr int kWindowHeight = 640;

// Completes at the end of the current frame: the next turn of the event loop.
QCoro::Task<> endOfFrame() {
  struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const {
      // A posted call, cheaper than a zero timer.
      QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
  };
  co_await NextTurn{};
}

QCoro::Task<> askForSettings(QPointer<QWidget> context, QPointer<TaskWindowMirror> mirror, int section) {
  auto asking = mirror->_write(QString::fromUtf8(task_window::kOpenSettings), Json{{"section", section}});
  const bool done = co_await std::move(asking);
  if (done || !context || !mirror) co_return;
  DvToastOptions options;
  options.tone = DvTone::danger;
  DvToast::show(context, mirror->error.value_or(task_window::kSaveFailed), options);
}

}  // namespace

TaskWindowHost::TaskWindowHost(QWidget* window, QString windowId, QString taskId, bool demo,
                               TaskWindowHostOptions options)
    : QObject(window),
      _window(window),
      _options(std::move(options)),
      _mirror(std::make_unique<TaskWindowMirror>(std::move(windowId), std::move(taskId), demo, _options.mirror)) {
  TaskWindowMirror* mirror = _mirror.get();
  _options.presenters.taskWindowRequest = [mirror](QString method, Json body) {
    return mirror->_write(std::move(method), std::move(body));
  };
  // Only the main window holds the settings; it comes to the front with them.
  _options.presenters.openSettings = [mirror](QWidget* context, int section) {
    startCaught(askForSettings(QPointer<QWidget>(context), QPointer<TaskWindowMirror>(mirror), section),
                "settings from a task window");
  };
  // Documents open here, on the window's controller, so their reads go
  // through the hub like every other read of the window.
  const auto readers = installDocumentReaderPresenters(_options.presenters, *mirror);
  *readers = _options.presenters;
  // The main window's close asks here; an agreeing window ends.
  _mirror->onCloseRequest = [this, alive = std::weak_ptr(_alive)]() -> QCoro::Task<bool> {
    auto asking = closeRequest();
    const bool agreed = co_await std::move(asking);
    if (agreed && !alive.expired()) end();
    co_return agreed;
  };
  _mirror->onFocus = [this] {
    if (!_window) return;
    _window->show();
    _window->raise();
    _window->activateWindow();
  };
  connect(_mirror.get(), &TaskWindowMirror::sessionEnded, this, [this] { end(); });
  connect(_mirror.get(), &DravelController::changed, this, [this] {
    if (_mirror->phase == DravelPhase::ready) applyTheme();
  });
  _window->installEventFilter(this);
}

TaskWindowHost::~TaskWindowHost() {
  // The detail reads the mirror: it goes first (the window may be halfway
  // through deleting its children, so only the route is touched).
  delete _route.data();
  _mirror.reset();
}

QCoro::Task<> TaskWindowHost::start() {
  const std::weak_ptr<bool> alive = _alive;
  auto starting = _mirror->start();
  const bool started = co_await std::move(starting);
  if (alive.expired()) co_return;
  const TaskItem* task = started ? _mirror->tasks.byId(_mirror->ownTaskId) : nullptr;
  if (!task) {
    end();
    co_return;
  }
  _window->setWindowTitle(task->title);
  applyTheme();
  auto waiting = endOfFrame();
  co_await std::move(waiting);
  if (alive.expired() || _ended) co_return;
  // The detail is built before the window shows, so the first frame already
  // holds it, laid out at the window's final size: a window nobody sized gets
  // its size here (else it would take another at show); a size the window
  // system gives at show places the card again before that frame.
  if (!_window->testAttribute(Qt::WA_Resized)) _window->resize(kWindowWidth, kWindowHeight);
  _window->ensurePolished();
  showDetail();
  if (!_ended) _window->show();
}

void TaskWindowHost::applyTheme() {
  if (!_window) return;
  DvEnvironment& environment = DvEnvironment::of(_window);
  environment.setTheme(_mirror->theme);
  // The window's page shows around the detail's card.
  QPalette page = _window->palette();
  if (page.color(QPalette::Window) == environment.palette().bg && _window->autoFillBackground()) return;
  page.setColor(QPalette::Window, environment.palette().bg);
  _window->setPalette(page);
  _window->setAutoFillBackground(true);
}

void TaskWindowHost::showDetail() {
  const TaskItem* task = _mirror->tasks.byId(_mirror->ownTaskId);
  if (!task) {
    end();
    return;
  }
  DvRouteOptions route;
  route.placement = DvRoutePlacement::centered;
  route.margin = 0;
  // Only the detail's own close ends it: the barrier is clear and ignores taps.
  route.dismissible = false;
  route.dimmed = false;
  route.animateIn = false;
  const TaskItem shown = *task;
  _route = DvRoute::push(
      _window,
      [&](DvRoute*) { return new TaskDetail(*_mirror, shown, TaskDetailHost{}, _options.presenters); }, route);
  if (!_route) {
    end();
    return;
  }
  startCaught(detailEnded(), "task window detail");
  emit detailShown();
}

QCoro::Task<> TaskWindowHost::detailEnded() {
  const std::weak_ptr<bool> alive = _alive;
  QPointer<DvRoute> route = _route;
  if (route && !route->closed()) {
    auto result = route->result();
    co_await result;
  }
  if (alive.expired() || _closeAsked || _ended) co_return;
  auto waiting = _mirror->waitForWrites(_options.writesLimitMs);
  co_await std::move(waiting);
  if (alive.expired()) co_return;
  auto leaving = _mirror->bye();
  co_await std::move(leaving);
  if (alive.expired()) co_return;
  end();
}

QCoro::Task<bool> TaskWindowHost::closeRequest() {
  const std::weak_ptr<bool> alive = _alive;
  if (_ended || _closeAgreed) co_return true;
  _closeAsked = true;
  try {
    if (QWidget* focused = QApplication::focusWidget(); focused && _window && _window->isAncestorOf(focused))
      focused->clearFocus();
    auto frame = endOfFrame();
    co_await std::move(frame);
    if (alive.expired()) co_return true;
    auto flushing = TextAutosaver::flushAll();
    co_await std::move(flushing);
    if (alive.expired()) co_return true;
    for (int attempt = 0; attempt < _options.popTries && _route && !_route->closed(); ++attempt) {
      _route->requestPop();
      auto popped = endOfFrame();
      co_await std::move(popped);
      if (alive.expired()) co_return true;
    }
    if (_route && !_route->closed()) {
      _closeAsked = false;
      DvToastOptions toast;
      toast.tone = DvTone::danger;
      DvToast::show(_window, task_window::kStillSaving, toast);
      co_return false;
    }
    auto again = TextAutosaver::flushAll();
    co_await std::move(again);
    if (alive.expired()) co_return true;
    auto waiting = _mirror->waitForWrites(_options.writesLimitMs);
    co_await std::move(waiting);
    if (alive.expired()) co_return true;
    auto leaving = _mirror->bye();
    co_await std::move(leaving);
  } catch (...) {
    // A failing step never keeps the window open.
  }
  if (!alive.expired()) _closeAgreed = true;
  co_return true;
}

bool TaskWindowHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _window && event->type() == QEvent::Close && !_closeAgreed) {
    event->ignore();
    startCaught(closeFromWindow(), "task window close");
    return true;
  }
  return QObject::eventFilter(watched, event);
}

QCoro::Task<> TaskWindowHost::closeFromWindow() {
  if (_closeAsked) co_return;
  const std::weak_ptr<bool> alive = _alive;
  auto asking = closeRequest();
  const bool agreed = co_await std::move(asking);
  if (agreed && !alive.expired()) end();
}

void TaskWindowHost::end() {
  if (_ended) return;
  _ended = true;
  _closeAgreed = true;
  emit windowEnded();
  // Closed at the next turn: the caller may still be inside the window's code.
  QTimer::singleShot(0, _window, [window = _window] {
    if (window) window->close();
  });
}

TaskWindowHost* startTaskWindow(QString windowId, QString taskId, bool demo, TaskWindowHostOptions options) {
  auto* window = new QWidget;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->resize(kWindowWidth, kWindowHeight);
  DvEnvironment::attach(window);
  dvFollowEnvironment(window);
  auto* host = new TaskWindowHost(window, std::move(windowId), std::move(taskId), demo, std::move(options));
  startCaught(host->start(), "task window start");
  return host;
}

}  // namespace dravel
