#include "app/presentation/features/canvas/canvas_new_column_slot.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/presentation/features/task_drag/task_drag.h"
#include "app/presentation/view_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr double kRadius = 12;
constexpr double kDash = 4;
constexpr double kFillOpacity = 0.05;
constexpr double kIcon = 16;
constexpr auto kDropText = "Suelta aquí";
constexpr auto kIdleText = "Nueva columna";

}  // namespace

void _DashedRRect(QPainter& painter, const QRectF& rect, const QColor& outline, const QColor& fill) {
  const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(box, kRadius, kRadius);
  if (fill.isValid()) painter.fillPath(path, fill);
  QPen pen(outline, 1);
  // Qt measures dashes in pen widths.
  pen.setDashPattern({kDash, kDash});
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
}

CanvasNewColumnSlot::CanvasNewColumnSlot(DravelController& controller, QWidget* parent)
    : DvPressable(parent), _controller(controller) {
  setObjectName(QStringLiteral("canvas-new-column"));
  auto* target =
      new DvDropTarget(this, QString::fromLatin1(kGroupPayload), [this](const DvDragPayload& payload) {
        const TaskGroup* group = payload.as<TaskGroup>();
        return group && _controller.canMoveGroup(*group);
      });
  target->setOnEnter([this](const DvDragEvent&) {
    _hovers = true;
    update();
  });
  target->setOnLeave([this] {
    _hovers = false;
    update();
  });
  target->setOnDrop([this](const DvDragEvent& event) {
    _hovers = false;
    update();
    const TaskGroup* group = event.payload.as<TaskGroup>();
    if (!group) return;
    startCaught(
        [](DravelController& controller, TaskGroup group) -> QCoro::Task<> {
          co_await controller.moveGroupToNewColumn(std::move(group));
        }(_controller, *group),
        "move a group into a new column");
  });
  sync();
}

bool CanvasNewColumnSlot::dropping() const { return _groupDrag && _groupDrag->active().has_value(); }

void CanvasNewColumnSlot::sync() {
  const bool tappable = _controller.canManageColumns() && !dropping();
  setOnTap(tappable ? Action([this] {
    startCaught([](DravelController& controller) -> QCoro::Task<> { co_await controller.createColumn(); }(
                                                     _controller),
                "create a column");
  })
                    : Action());
  setSemanticLabel(QString::fromUtf8(dropping() ? kDropText : kIdleText));
  setFixedSize(sizeHint());
  update();
}

QSize CanvasNewColumnSlot::sizeHint() const {
  const QSize logical = dropping() ? kDropping : kIdle;
  return {DvTokens::ipx(this, logical.width()), DvTokens::ipx(this, logical.height())};
}

void CanvasNewColumnSlot::connectWindowState() {
  if (_groupDrag || window() == this) return;
  _groupDrag = &CanvasGroupDrag::of(this);
  connect(_groupDrag, &CanvasGroupDrag::activeChanged, this, [this] { sync(); });
  sync();
}

bool CanvasNewColumnSlot::event(QEvent* event) {
  if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) connectWindowState();
  return DvPressable::event(event);
}

void CanvasNewColumnSlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& palette = DravelPalette::of(this);
  const QColor violet = dvToneAccent(DvTone::violet, palette);
  const QColor ink = _hovers ? violet : palette.textFaint;
  QColor fill;
  if (_hovers)
    fill = dvWithAlpha(violet, kFillOpacity);
  else if (state().hovered)
    fill = dvWithAlpha(palette.surfaceHover, hoverAmount());
  _DashedRRect(painter, rect(), _hovers ? violet : palette.border, fill);
  const QString text = QString::fromUtf8(dropping() ? kDropText : kIdleText);
  const DvTextStyle style = DvText::label(ink);
  const double textWidth = std::ceil(dvTextWidth(this, text, style));
  const double total = kIcon + 8 + textWidth;
  const double x = (width() - total) / 2;
  dvPaintIcon(painter, QRectF(x, 0, kIcon, height()), DvIconRef("plus"), kIcon, ink);
  dvDrawText(painter, this, QRectF(x + kIcon + 8, 0, textWidth + 1, height()), text, style);
}

}  // namespace dravel
