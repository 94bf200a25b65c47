#include "app/ui/ai/dv_ai_signal_scope.h"

#include <QWidget>

#include "app/state/signals/task_signals_controller.h"

namespace dravel {

namespace {

const char* const kScopeName = "dv-ai-signal-scope";

}  // namespace

DvAiSignalScope::DvAiSignalScope(QWidget* owner) : QObject(owner) {
  setObjectName(QString::fromLatin1(kScopeName));
}

DvAiSignalScope& DvAiSignalScope::attach(QWidget* owner) {
  if (auto* existing =
          owner->findChild<DvAiSignalScope*>(QString::fromLatin1(kScopeName), Qt::FindDirectChildrenOnly))
    return *existing;
  return *new DvAiSignalScope(owner);
}

DvAiSignalScope* DvAiSignalScope::maybeOf(const QWidget* widget) {
  for (const QWidget* up = widget; up; up = up->parentWidget()) {
    if (auto* scope =
            up->findChild<DvAiSignalScope*>(QString::fromLatin1(kScopeName), Qt::FindDirectChildrenOnly))
      return scope;
  }
  return nullptr;
}

TaskSignalsController* DvAiSignalScope::controller() const { return _controller; }

void DvAiSignalScope::setController(TaskSignalsController* controller) {
  if (_controller == controller) return;
  _controller = controller;
  emit controllerChanged();
}

std::optional<QString> DvAiSignalScope::taskTitleById(const QString& taskId) const {
  return _taskTitleById ? _taskTitleById(taskId) : std::nullopt;
}

std::optional<QString> DvAiSignalScope::subtaskTitleById(const QString& taskId,
                                                         const QString& subtaskId) const {
  return _subtaskTitleById ? _subtaskTitleById(taskId, subtaskId) : std::nullopt;
}

}  // namespace dravel
