// The AI-signal pieces every view that shows a task's or subtask's title
// wraps it in. For now the title wrapper shows the plain title alone.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

namespace dravel {

class TaskSignalsController;

// Wraps the plain title view `child` of a task (or one of its subtasks);
// takes `child`.
class DvAiSignalTitle final : public QWidget {
  Q_OBJECT

 public:
  DvAiSignalTitle(std::optional<QString> taskId, std::optional<QString> subtaskId,
                  std::optional<QString> title, QWidget* child, TaskSignalsController* controller = nullptr,
                  bool taskChips = false, QWidget* parent = nullptr);

  [[nodiscard]] QWidget* child() const { return _child; }
  [[nodiscard]] const std::optional<QString>& taskId() const { return _taskId; }

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::optional<QString> _taskId;
  std::optional<QString> _subtaskId;
  std::optional<QString> _title;
  QPointer<QWidget> _child;
  QPointer<TaskSignalsController> _controller;
  bool _taskChips;
};

}  // namespace dravel
