// One task row of a canvas group card: its status mark, title, due date
// and first assignee, dragged to another card or row, and the drop target
// that places a dragged task before or after it.
#pragma once

#include <QDate>
#include <QPointer>
#include <functional>
#include <optional>

#include "app/models/records/task_item.h"
#include "app/presentation/features/task_menu/task_context_menu.h"
#include "app/ui/controls/dv_pressable.h"

namespace dravel {

class DravelController;
class DvLabel;
class TaskDraggable;
class TaskDragHandle;

class CanvasTaskRow final : public DvPressable {
  Q_OBJECT

 public:
  static constexpr int kHeight = 34;

  // `menu` says how the task's context menu opens things for each task shown.
  CanvasTaskRow(DravelController& controller, QString groupId, std::function<void(const TaskItem&)> onTap,
                std::function<TaskMenuRegionOptions(const TaskItem&)> menu = {}, QWidget* parent = nullptr);
  void setTask(const TaskItem& task);
  [[nodiscard]] const TaskItem& task() const { return _task; }
  // True: a dragged task would go after this row; false: before; none.
  [[nodiscard]] std::optional<bool> dropAfter() const { return _dropAfter; }
  // The day overdue dates are measured against; today unless a test sets one.
  static void setToday(std::optional<QDate> today);

  [[nodiscard]] QSize sizeHint() const override { return {240, kHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setDropAfter(std::optional<bool> after);
  [[nodiscard]] int leftInset() const;
  [[nodiscard]] int trailingWidth() const;

  DravelController& _controller;
  QString _groupId;
  std::function<void(const TaskItem&)> _onTap;
  TaskItem _task;
  std::function<TaskMenuRegionOptions(const TaskItem&)> _menu;
  TaskDraggable* _draggable;
  TaskContextMenuRegion* _region;
  TaskDragHandle* _handle;
  DvLabel* _titleLabel;
  QWidget* _title;
  QWidget* _line = nullptr;
  std::optional<QString> _due;
  bool _overdue = false;
  std::optional<QString> _initial;
  std::optional<bool> _dropAfter;
};

}  // namespace dravel
