// What every place that drags tasks shares: the window's task and group
// drag state, the task drag source (the whole row or card on desktop, a
// grip elsewhere), its feedback card, and the edge scroll of a vertical
// list while a task is dragged.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "app/models/records/task_group.h"
#include "app/models/records/task_item.h"
#include "app/ui/foundation/dv_paint.h"

class QAbstractScrollArea;

namespace dravel {

class DravelController;
class DvDragSource;

inline constexpr auto kTaskPayload = "task";
inline constexpr auto kGroupPayload = "group";
inline constexpr double kDraggedOpacity = 0.4;

// The task being dragged in one window and its pointer.
class TaskDrag final : public QObject {
  Q_OBJECT

 public:
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS) || defined(Q_OS_LINUX)
  static constexpr bool desktop = true;
#else
  static constexpr bool desktop = false;
#endif

  // The state of `widget`'s window, made on first use.
  [[nodiscard]] static TaskDrag& of(const QWidget* widget);

  [[nodiscard]] const std::optional<TaskItem>& active() const { return _active; }
  [[nodiscard]] const std::optional<QPoint>& pointer() const { return _pointer; }
  void setActive(std::optional<TaskItem> task);
  void setPointer(std::optional<QPoint> pointer);
  // No task and no pointer.
  void clear();

 signals:
  void activeChanged();
  void pointerChanged();

 private:
  using QObject::QObject;
  std::optional<TaskItem> _active;
  std::optional<QPoint> _pointer;
};

// The group being dragged on the canvas of one window.
class CanvasGroupDrag final : public QObject {
  Q_OBJECT

 public:
  [[nodiscard]] static CanvasGroupDrag& of(const QWidget* widget);

  [[nodiscard]] const std::optional<TaskGroup>& active() const { return _active; }
  void setActive(std::optional<TaskGroup> group);

 signals:
  void activeChanged();

 private:
  using QObject::QObject;
  std::optional<TaskGroup> _active;
};

// Whether a grip is shown for the task: never on desktop platforms.
[[nodiscard]] bool taskDragHandleVisible(const DravelController& controller, const TaskItem& task);

// The drag feedback of a task: a 240 px card with its title in two lines.
[[nodiscard]] QPixmap _taskFeedback(const QWidget* context, const TaskItem& task);

// Makes `child` drag `task` on desktop platforms while the controller lets
// the user edit it; during the drag `child` shows at 0.4 opacity. `task`
// is read when a drag starts, so rows update it as they rebuild.
class TaskDraggable final : public QObject {
  Q_OBJECT

 public:
  TaskDraggable(DravelController& controller, TaskItem task, QWidget* child);
  ~TaskDraggable() override;
  void setTask(TaskItem task) { _task = std::move(task); }
  [[nodiscard]] const TaskItem& task() const { return _task; }
  [[nodiscard]] bool dragging() const { return _dragging; }

 private:
  friend class TaskDragHandle;
  // The grip's own source: `faded` is what fades during the drag.
  TaskDraggable(DravelController& controller, TaskItem task, QWidget* child, bool always);
  DravelController& _controller;
  TaskItem _task;
  QPointer<QWidget> _child;
  QPointer<TaskDrag> _state;
  bool _dragging = false;
};

// The grip that drags a task where rows are not dragged whole; an empty
// box on desktop platforms.
class TaskDragHandle final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 24;
  static constexpr auto kLabel = "Arrastrar tarea";

  TaskDragHandle(DravelController& controller, const TaskItem& task, int height, QWidget* parent = nullptr);
  void setTask(const TaskItem& task);

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DravelController& _controller;
  TaskDraggable* _source = nullptr;
  int _height;
  bool _shown = false;
};

// Scrolls `area` vertically while a dragged task's pointer nears its top or
// bottom within its left and right edges; ticks only while the pointer is set.
class TaskDragEdgeScroll final : public QObject {
  Q_OBJECT

 public:
  explicit TaskDragEdgeScroll(QAbstractScrollArea* area);
  [[nodiscard]] bool ticking() const { return _ticker.running(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow();
  void tick();
  QAbstractScrollArea* _area;
  QPointer<TaskDrag> _state;
  DvTicker _ticker;
};

}  // namespace dravel
