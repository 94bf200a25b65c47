// The AI-signal scope: placed around the workspace, it hands every signal
// control below it the window's signals controller and the lookups of task
// and subtask titles.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace dravel {

class TaskSignalsController;

using DvTaskTitleLookup = std::function<std::optional<QString>(const QString& taskId)>;
using DvSubtaskTitleLookup =
    std::function<std::optional<QString>(const QString& taskId, const QString& subtaskId)>;

class DvAiSignalScope final : public QObject {
  Q_OBJECT

 public:
  // The scope of `owner` and everything inside it, made on first use and owned by it.
  static DvAiSignalScope& attach(QWidget* owner);
  // The nearest scope up `widget`'s parents (the widget included), or null.
  [[nodiscard]] static DvAiSignalScope* maybeOf(const QWidget* widget);

  [[nodiscard]] TaskSignalsController* controller() const;
  void setController(TaskSignalsController* controller);
  void setTaskTitleById(DvTaskTitleLookup lookup) { _taskTitleById = std::move(lookup); }
  void setSubtaskTitleById(DvSubtaskTitleLookup lookup) { _subtaskTitleById = std::move(lookup); }

  [[nodiscard]] std::optional<QString> taskTitleById(const QString& taskId) const;
  [[nodiscard]] std::optional<QString> subtaskTitleById(const QString& taskId,
                                                        const QString& subtaskId) const;
  [[nodiscard]] const DvSubtaskTitleLookup& subtaskLookup() const { return _subtaskTitleById; }

 signals:
  // Dependents look their controller up again.
  void controllerChanged();

 private:
  explicit DvAiSignalScope(QWidget* owner);

  QPointer<TaskSignalsController> _controller;
  DvTaskTitleLookup _taskTitleById;
  DvSubtaskTitleLookup _subtaskTitleById;
};

}  // namespace dravel
