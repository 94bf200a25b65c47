#include "app/ui/ai/dv_ai_signal.h"

#include "app/state/signals/task_signals_controller.h"

namespace dravel {

DvAiSignalTitle::DvAiSignalTitle(std::optional<QString> taskId, std::optional<QString> subtaskId,
                                 std::optional<QString> title, QWidget* child,
                                 TaskSignalsController* controller, bool taskChips, QWidget* parent)
    : QWidget(parent),
      _taskId(std::move(taskId)),
      _subtaskId(std::move(subtaskId)),
      _title(std::move(title)),
      _child(child),
      _controller(controller),
      _taskChips(taskChips) {
  if (_child) _child->setParent(this);
}

QSize DvAiSignalTitle::sizeHint() const { return _child ? _child->sizeHint() : QSize(); }

QSize DvAiSignalTitle::minimumSizeHint() const { return _child ? _child->minimumSizeHint() : QSize(); }

void DvAiSignalTitle::resizeEvent(QResizeEvent*) {
  if (_child) _child->setGeometry(rect());
}

}  // namespace dravel
