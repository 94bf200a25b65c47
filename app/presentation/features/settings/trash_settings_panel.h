// The Papelera section: the tasks in the trash, each restored or deleted for
// good through the controller, which loads the trash, keeps its state and
// decides each task's permissions.
#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include "app/models/records/task_item.h"

class QVBoxLayout;

namespace dravel {

class DravelController;
class DvLabel;
class SyncScheduler;

class TrashSettingsPanel final : public QWidget {
  Q_OBJECT

 public:
  explicit TrashSettingsPanel(DravelController& controller, QWidget* parent = nullptr);

  // The status line's text, none when no line shows.
  [[nodiscard]] std::optional<QString> statusLine() const;
  void syncNow();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _sync();
  [[nodiscard]] QWidget* _row(const TaskItem& task);
  QCoro::Task<> _restore(TaskItem task);
  QCoro::Task<> _delete(TaskItem task);
  QCoro::Task<> _reportRefusal(QString taskId);

  DravelController& _controller;
  DvLabel* _status;
  QWidget* _rows;
  QVBoxLayout* _rowsColumn;
  bool _painted = false;
  SyncScheduler* _scheduler;
};

}  // namespace dravel
