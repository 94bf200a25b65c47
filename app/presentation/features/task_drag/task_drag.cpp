#include "app/presentation/features/task_drag/task_drag.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QTimer>

#include "app/state/controller/dravel_controller.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/drag/dv_edge_scroll.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"

namespace dravel {

namespace {

constexpr int kFeedbackWidth = 240;
constexpr int kFeedbackRadius = 8;
constexpr double kGripIcon = 16;

template <typename State>
State& windowState(const QWidget* widget, const char* name) {
  QWidget* window = widget->window();
  if (auto* found = window->findChild<State*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly)) {
    return *found;
  }
  auto* made = new State(window);
  made->setObjectName(QString::fromLatin1(name));
  return *made;
}

}  // namespace

TaskDrag& TaskDrag::of(const QWidget* widget) { return windowState<TaskDrag>(widget, "task-drag-state"); }

void TaskDrag::setActive(std::optional<TaskItem> task) {
  const bool had = _active.has_value();
  _active = std::move(task);
  if (had || _active) emit activeChanged();
}

void TaskDrag::setPointer(std::optional<QPoint> pointer) {
  if (pointer == _pointer) return;
  _pointer = pointer;
  emit pointerChanged();
}

void TaskDrag::clear() {
  setActive(std::nullopt);
  setPointer(std::nullopt);
}

CanvasGroupDrag& CanvasGroupDrag::of(const QWidget* widget) {
  return windowState<CanvasGroupDrag>(widget, "canvas-group-drag-state");
}

void CanvasGroupDrag::setActive(std::optional<TaskGroup> group) {
  const bool had = _active.has_value();
  _active = std::move(group);
  if (had || _active) emit activeChanged();
}

bool taskDragHandleVisible(const DravelController& controller, const TaskItem& task) {
  if constexpr (TaskDrag::desktop) return false;
  return controller.canEditTask(task);
}

QPixmap _taskFeedback(const QWidget* context, const TaskItem& task) {
  return dvDragCard(context, task.title, kFeedbackWidth, DravelPalette::of(context).accent, kFeedbackRadius);
}

TaskDraggable::TaskDraggable(DravelController& controller, TaskItem task, QWidget* child)
    : TaskDraggable(controller, std::move(task), child, false) {}

TaskDraggable::TaskDraggable(DravelController& controller, TaskItem task, QWidget* child, bool always)
    : QObject(child), _controller(controller), _task(std::move(task)), _child(child) {
  auto* source = new DvDragSource(child, [this, always](QPoint) -> std::optional<DvDragStart> {
    if (!always && !TaskDrag::desktop) return std::nullopt;
    if (!_controller.canEditTask(_task)) return std::nullopt;
    return DvDragStart{
        {QString::fromLatin1(kTaskPayload), _task}, _taskFeedback(_child, _task), DvFeedbackAnchor::pointer};
  });
  connect(source, &DvDragSource::started, this, [this] {
    _dragging = true;
    _state = &TaskDrag::of(_child);
    _state->setActive(_task);
    dvSetOpacity(_child, kDraggedOpacity);
  });
  connect(source, &DvDragSource::moved, this, [this](QPoint global) {
    if (_state) _state->setPointer(global);
  });
  connect(source, &DvDragSource::ended, this, [this] {
    _dragging = false;
    dvSetOpacity(_child, 1);
    if (_state) _state->clear();
  });
}

TaskDraggable::~TaskDraggable() {
  // A row rebuilt away mid-drag leaves no drag state once this frame is out.
  if (_dragging && _state)
    QTimer::singleShot(0, _state.data(), [state = _state] {
      if (state) state->clear();
    });
}

TaskDragHandle::TaskDragHandle(DravelController& controller, const TaskItem& task, int height,
                               QWidget* parent)
    : QWidget(parent), _controller(controller), _height(height) {
  setAccessibleName(QString::fromUtf8(kLabel));
  setTask(task);
}

void TaskDragHandle::setTask(const TaskItem& task) {
  _shown = taskDragHandleVisible(_controller, task);
  if (_shown && !_source) _source = new TaskDraggable(_controller, task, this, true);
  if (_source) _source->setTask(task);
  setFixedSize(_shown ? QSize(kWidth, _height) : QSize(0, 0));
  update();
}

QSize TaskDragHandle::sizeHint() const { return _shown ? QSize(kWidth, _height) : QSize(0, 0); }

void TaskDragHandle::paintEvent(QPaintEvent*) {
  if (!_shown) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  dvPaintIcon(painter, rect(), DvIconRef("grip-vertical"), kGripIcon, DravelPalette::of(this).textFaint);
}

TaskDragEdgeScroll::TaskDragEdgeScroll(QAbstractScrollArea* area)
    : QObject(area), _area(area), _ticker([this] { tick(); }) {
  area->installEventFilter(this);
}

bool TaskDragEdgeScroll::eventFilter(QObject* watched, QEvent* event) {
  // The window is known once the list is shown in it.
  if (watched == _area && event->type() == QEvent::Show && !_state) {
    _state = &TaskDrag::of(_area);
    connect(_state, &TaskDrag::pointerChanged, this, [this] { follow(); });
    follow();
  }
  return false;
}

void TaskDragEdgeScroll::follow() { _ticker.setRunning(_state && _state->pointer().has_value()); }

void TaskDragEdgeScroll::tick() {
  if (!_state || !_state->pointer() || !_area->isVisible()) return;
  const QPoint pointer = *_state->pointer();
  const int left = _area->mapToGlobal(QPoint(0, 0)).x();
  if (pointer.x() < left || pointer.x() > left + _area->width()) return;
  edgeNudge(_area, pointer, false);
}

}  // namespace dravel
