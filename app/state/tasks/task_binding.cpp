#include "app/state/tasks/task_binding.h"

#include "app/state/controller/dravel_controller.h"

namespace dravel {

TaskBinding::TaskBinding(DravelController& controller, QString taskId, QObject* parent)
    : QObject(parent),
      _controller(&controller),
      _taskId(std::move(taskId)),
      _sessionKey(controller.sessionKey()),
      _controllerAlive(controller.aliveToken()) {
  _listening = connect(&controller, &DravelController::changed, this, [this] {
    if (_disposed) return;
    controllerChanged();
    notify();
  });
}

TaskBinding::~TaskBinding() { disconnect(_listening); }

bool TaskBinding::isCurrent() const {
  return !_disposed && !_controllerAlive.expired() && _controller->user.has_value() &&
         _controller->sessionKey() == _sessionKey;
}

const TaskItem* TaskBinding::listedTask() const {
  if (!isCurrent()) return nullptr;
  return _controller->tasks.find([&](const TaskItem& task) { return task.id == _taskId; });
}

void TaskBinding::dispose() {
  _disposed = true;
  disconnect(_listening);
}

void TaskBinding::notify() {
  if (!_disposed) emit changed();
}

}  // namespace dravel
