#include "app/presentation/features/timers/timer_task_selection.h"

#include <QCoreApplication>
#include <coroutine>
#include <memory>

#include "app/models/records/shared_timer.h"
#include "app/presentation/view_support.h"
#include "app/state/timers/shared_timer_controller.h"

namespace dravel {

namespace {

bool takesActions(const SharedTimerController* controller) {
  return !controller || controller->disposed() || (!controller->busy() && controller->decided());
}

// Resumes on the event loop after the controller's next notification, or
// once it is gone; never inside the emission itself.
struct NextNotification {
  QPointer<SharedTimerController> controller;

  [[nodiscard]] bool await_ready() const { return !controller || controller->disposed(); }
  void await_suspend(std::coroutine_handle<> waiting) {
    auto done = std::make_shared<bool>(false);
    auto connections = std::make_shared<std::vector<QMetaObject::Connection>>();
    auto resume = [waiting, done, connections] {
      if (*done) return;
      *done = true;
      for (const auto& connection : *connections) QObject::disconnect(connection);
      QMetaObject::invokeMethod(
          qApp, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
    };
    SharedTimerController* target = controller.data();
    connections->push_back(QObject::connect(target, &SharedTimerController::changed, qApp, resume));
    connections->push_back(QObject::connect(target, &SharedTimerController::gone, qApp, resume));
    connections->push_back(QObject::connect(target, &QObject::destroyed, qApp, resume));
  }
  void await_resume() const {}
};

}  // namespace

TimerTaskSelection::TimerTaskSelection(SharedTimerController& controller, QObject* parent)
    : QObject(parent), _controller(&controller) {}

QStringList TimerTaskSelection::shownIds() const {
  if (_pendingIds) return *_pendingIds;
  return _controller ? _controller->timer().taskIds : QStringList();
}

void TimerTaskSelection::toggle(const QString& taskId) {
  QStringList next = shownIds();
  if (next.contains(taskId)) {
    next.removeAll(taskId);
  } else {
    next << taskId;
  }
  _pendingIds = next;
  emit changed();
  startCaught(_flush(), "timer task selection");
}

QCoro::Task<> TimerTaskSelection::_flush() {
  if (_flushing) co_return;
  QPointer<TimerTaskSelection> self(this);
  _flushing = true;
  while (_pendingIds) {
    co_await _whileBusy(_controller);
    if (!self) co_return;
    if (!_controller || _controller->disposed()) break;
    const QStringList sent = *_pendingIds;
    Json arguments = Json::object();
    Json& ids = arguments["taskIds"] = Json::array();
    for (const QString& id : sent) ids.push_back(id.toStdString());
    const QString action = QString::fromLatin1(kTimerActionSetTasks);
    co_await _controller->act(action, std::move(arguments));
    if (!self) co_return;
    if (_pendingIds == sent) _pendingIds.reset();
  }
  _flushing = false;
  emit changed();
}

QCoro::Task<> TimerTaskSelection::_whileBusy(QPointer<SharedTimerController> controller) {
  while (!takesActions(controller)) co_await NextNotification{controller};
}

}  // namespace dravel
