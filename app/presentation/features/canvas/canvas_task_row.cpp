#include "app/presentation/features/canvas/canvas_task_row.h"

#include <QPainter>

#include "app/models/logic/task_ordering.h"
#include "app/presentation/features/canvas/canvas_model.h"
#include "app/presentation/features/task_drag/task_drag.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/ai/dv_ai_signal.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

namespace {

constexpr int kInset = 14;
constexpr int kHandleInset = 2;
constexpr int kRightInset = 12;
constexpr int kMark = 15;
constexpr int kMarkGap = 9;
constexpr int kGap = 8;
constexpr int kAvatar = 20;
constexpr int kLineHeight = 2;
constexpr double kTitleSize = 13;
constexpr double kInitialSize = 9.5;
const QColor kDoneGreen(0x2F, 0x8F, 0x5B);
const QColor kOverdueRed(0xD0, 0x44, 0x3A);

std::optional<QDate>& todayOverride() {
  static std::optional<QDate> today;
  return today;
}

[[nodiscard]] QDate today() { return todayOverride().value_or(QDate::currentDate()); }

// The line where a dropped task would go; the pointer passes through it.
class TaskDropLine final : public QWidget {
 public:
  explicit TaskDropLine(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("task-drop-line"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), DravelPalette::of(this).accent); }
};

}  // namespace

void CanvasTaskRow::setToday(std::optional<QDate> day) { todayOverride() = day; }

CanvasTaskRow::CanvasTaskRow(DravelController& controller, QString groupId,
                             std::function<void(const TaskItem&)> onTap,
                             std::function<TaskMenuRegionOptions(const TaskItem&)> menu, QWidget* parent)
    : DvPressable(parent),
      _controller(controller),
      _groupId(std::move(groupId)),
      _onTap(std::move(onTap)),
      _menu(std::move(menu)),
      _draggable(new TaskDraggable(controller, {}, this)),
      _region(new TaskContextMenuRegion(this, controller, {})),
      _handle(new TaskDragHandle(controller, {}, kHeight, this)),
      _titleLabel(new DvLabel) {
  setFixedHeight(kHeight);
  _title = new DvAiSignalTitle(std::nullopt, std::nullopt, std::nullopt, _titleLabel,
                               &controller.taskSignals(), true, this);
  // The title itself lets presses through to the row; its pills take theirs.
  _titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  setOnTap([this] {
    if (_onTap) _onTap(_task);
  });
  auto* target =
      new DvDropTarget(this, QString::fromLatin1(kTaskPayload), [this](const DvDragPayload& payload) {
        const TaskItem* task = payload.as<TaskItem>();
        return task && _controller.canPlaceTask(*task, _groupId);
      });
  target->setOnMove([this](const DvDragEvent& event) { setDropAfter(event.local.y() > height() / 2.0); });
  target->setOnLeave([this] { setDropAfter(std::nullopt); });
  target->setOnDrop([this](const DvDragEvent& event) {
    const bool after = _dropAfter.value_or(false);
    setDropAfter(std::nullopt);
    TaskDrag::of(this).clear();
    const TaskItem* dropped = event.payload.as<TaskItem>();
    if (!dropped || dropped->id == _task.id) return;
    const std::vector<TaskItem> list = _controller.orderedTasksOf(_groupId);
    const int index = static_cast<int>(dropIndex(list, dropped->id, _task.id, after));
    startCaught(
        [](DravelController& controller, TaskItem task, QString groupId, int index) -> QCoro::Task<> {
          co_await controller.placeTask(std::move(task), std::move(groupId), index);
        }(_controller, *dropped, _groupId, index),
        "place a dropped task");
  });
}

void CanvasTaskRow::setTask(const TaskItem& task) {
  _task = task;
  setObjectName(QStringLiteral("canvas-row-") + task.id);
  static_cast<DvAiSignalTitle*>(_title)->setIds(task.id, std::nullopt, std::nullopt);
  _draggable->setTask(task);
  _region->setTask(task);
  if (_menu) _region->setOptions(_menu(task));
  _handle->setTask(task);
  // An empty handle takes no paint either.
  _handle->setVisible(taskDragHandleVisible(_controller, task));
  _due = _dayLabel(task.dueDate);
  _overdue = taskOverdue(task, today());
  _initial.reset();
  if (!task.assignees.empty()) _initial = assigneeInitial(task.assignees.front());
  const bool done = taskMarkOf(task.status) == TaskMark::completed;
  const DravelPalette& palette = DravelPalette::of(this);
  _titleLabel->setText(task.title);
  _titleLabel->setRole(DvTextRole::body);
  _titleLabel->setColor(done ? palette.textFaint : palette.text);
  // Struck through in the border colour.
  _titleLabel->setStrike(done ? palette.border : QColor());
  setSemanticLabel(task.title);
  setAccessibleDescription(taskStatusLabel(task.status));
  resizeEvent(nullptr);
  update();
}

int CanvasTaskRow::leftInset() const {
  return _handle->width() > 0 ? kHandleInset + _handle->width() + 2 : kInset;
}

int CanvasTaskRow::trailingWidth() const {
  const DvTextStyle caption = DvText::caption(QColor());
  int width = 0;
  if (_due) width += kGap + static_cast<int>(std::ceil(dvTextWidth(this, *_due, caption)));
  if (_initial) width += kGap + kAvatar;
  return width;
}

void CanvasTaskRow::setDropAfter(std::optional<bool> after) {
  if (after == _dropAfter) return;
  _dropAfter = after;
  // Made at the first hover: most rows never show one.
  if (!_line && after) _line = new TaskDropLine(this);
  if (!_line) return;
  _line->setVisible(after.has_value());
  if (after) _line->setGeometry(0, *after ? height() - kLineHeight : 0, width(), kLineHeight);
  _line->raise();
}

void CanvasTaskRow::resizeEvent(QResizeEvent*) {
  _handle->move(kHandleInset, 0);
  const int x = leftInset() + kMark + kMarkGap;
  _title->setGeometry(x, 1, std::max(0, width() - x - trailingWidth() - kRightInset), kHeight - 1);
  if (_dropAfter && _line) _line->setGeometry(0, *_dropAfter ? height() - kLineHeight : 0, width(), kLineHeight);
}

void CanvasTaskRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& palette = DravelPalette::of(this);
  if (state().hovered) painter.fillRect(rect(), dvWithAlpha(palette.surfaceHover, hoverAmount()));
  painter.fillRect(QRect(0, 0, width(), 1), palette.rowLine());
  const TaskMark mark = taskMarkOf(_task.status);
  const QRectF markBox(leftInset(), (kHeight - kMark) / 2.0 + 0.5, kMark, kMark);
  const DvIconRef glyph = mark == TaskMark::completed    ? DvIconRef("check-circle")
                          : mark == TaskMark::inProgress ? DvIconRef("loader-2")
                                                         : DvIconRef("circle");
  dvPaintIcon(painter, markBox, glyph, kMark, mark == TaskMark::completed ? kDoneGreen : palette.textFaint);
  int right = width() - kRightInset;
  if (_initial) {
    const QRectF circle(right - kAvatar, (kHeight - kAvatar) / 2.0 + 0.5, kAvatar, kAvatar);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.accentSoft());
    painter.drawEllipse(circle);
    dvDrawText(painter, this, circle, *_initial, DvText::make(palette.accent, 600, kInitialSize),
               Qt::AlignCenter);
    right -= kAvatar + kGap;
  }
  if (_due) {
    const DvTextStyle caption = DvText::caption(_overdue ? kOverdueRed : palette.textFaint);
    const double w = std::ceil(dvTextWidth(this, *_due, caption));
    dvDrawText(painter, this, QRectF(right - w, 0, w, kHeight), *_due, caption,
               Qt::AlignRight | Qt::AlignVCenter);
  }
}

}  // namespace dravel
