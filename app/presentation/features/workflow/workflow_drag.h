// Dragging rows of the workflow list: the source on a row's handle that
// carries its ref, the drop target around a row that tells its upper half
// from its lower one, and the section header that opens a folded section
// when a dragged row rests on it.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/models/records/workflow_item.h"
#include "app/platform/clock.h"
#include "app/ui/controls/dv_pressable.h"

namespace dravel {

class DvDragSource;
class DvDropTarget;

inline constexpr auto kWorkflowPayload = "workflow";

// Whether a workflow row is being dragged in a window.
class WorkflowDrag final : public QObject {
  Q_OBJECT

 public:
  [[nodiscard]] static WorkflowDrag& of(const QWidget* widget);
  [[nodiscard]] bool active() const { return _active; }
  void setActive(bool active);

 signals:
  void activeChanged();

 private:
  using QObject::QObject;
  bool _active = false;
};

// Makes `handle` drag `ref`; the feedback keeps the offset at which the
// handle was grabbed, and `childWhenDragging` stands over the handle
// meanwhile.
class WorkflowDragSource final : public QObject {
  Q_OBJECT

 public:
  WorkflowDragSource(QWidget* handle, WorkflowRef ref, QPixmap feedback,
                     QWidget* childWhenDragging = nullptr);
  ~WorkflowDragSource() override;
  void setRef(WorkflowRef ref) { _ref = std::move(ref); }
  // Paints the feedback when a drag starts instead of when the source is made.
  void setFeedbackMaker(std::function<QPixmap()> make) { _makeFeedback = std::move(make); }
  [[nodiscard]] bool dragging() const { return _dragging; }

 private:
  void setDragging(bool dragging);
  QPointer<QWidget> _handle;
  WorkflowRef _ref;
  QPixmap _feedback;
  std::function<QPixmap()> _makeFeedback;
  QPointer<QWidget> _standIn;
  QPointer<WorkflowDrag> _state;
  bool _dragging = false;
};

// After = the drag image's top-left lies on the row's lower half.
[[nodiscard]] bool workflowDropAfter(double localY, double rowHeight);

// Makes `row` take dropped refs while `enabled`: an accent border while one
// hovers, and `onDrop` with whether it landed after the row.
class WorkflowDrop final : public QObject {
  Q_OBJECT

 public:
  static constexpr double kBorder = 2;
  static constexpr double kRadius = 10;
  using OnDrop = std::function<void(const WorkflowRef& ref, bool after)>;

  WorkflowDrop(QWidget* row, bool enabled, OnDrop onDrop);
  void setEnabled(bool enabled) { _enabled = enabled; }
  void setOnDrop(OnDrop onDrop) { _onDrop = std::move(onDrop); }
  [[nodiscard]] bool highlighted() const;

 private:
  QPointer<QWidget> _row;
  bool _enabled;
  OnDrop _onDrop;
  QPointer<QWidget> _border;
};

// A section's header: a button that opens or folds the section, and a drop
// target that opens a folded section when a drag rests on it for 600 ms.
class WorkflowSectionHeader final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kArmMs = 600;
  // Paints the face: hovered, focused, and whether an accepted drag is over it.
  using Face =
      std::function<void(QPainter& painter, const QRect& box, bool hovered, bool focused, bool dragOver)>;

  WorkflowSectionHeader(bool collapsed, bool enabled, QString label, std::function<void()> onToggle,
                        std::function<void(const WorkflowRef&)> onDrop, Face face, QWidget* parent = nullptr);
  ~WorkflowSectionHeader() override;

  // A rebuild with the section's new state: an open section arms nothing.
  void setCollapsed(bool collapsed);
  void setEnabled(bool enabled) { _enabled = enabled; }
  [[nodiscard]] bool collapsed() const { return _collapsed; }
  [[nodiscard]] bool dragOver() const { return _dragOver; }
  [[nodiscard]] bool armed() const { return _timer.active(); }
  [[nodiscard]] DvPressable* button() const { return _button; }

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arm();
  bool _collapsed;
  bool _enabled;
  std::function<void()> _onToggle;
  std::function<void(const WorkflowRef&)> _onDrop;
  Face _face;
  DvPressable* _button = nullptr;
  ClockTimer _timer;
  bool _dragOver = false;
};

}  // namespace dravel
