#include "app/ui/controls/dv_combo_row.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

DvComboRow::DvComboRow(DvMenuItem item, Action onTap, QWidget* parent)
    : DvPressable(parent), _item(std::move(item)) {
  setSemanticLabel(_item.label);
  setOnTap(_item.enabled ? std::move(onTap) : Action());
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  dvFollowEnvironment(this);
}

void DvComboRow::setItem(DvMenuItem item) {
  _item = std::move(item);
  setSemanticLabel(_item.label);
  updateGeometry();
  update();
}

void DvComboRow::setHighlighted(bool highlighted) {
  if (highlighted == _highlighted) return;
  _highlighted = highlighted;
  update();
}

void DvComboRow::setSelected(bool selected) {
  if (selected == _selected) return;
  _selected = selected;
  update();
}

QSize DvComboRow::sizeHint() const {
  return QSize(dvMenuRowWidth(this, _item), dvMenuRowHeight(this, _item));
}

QSize DvComboRow::minimumSizeHint() const { return QSize(0, dvMenuRowHeight(this, _item)); }

void DvComboRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const DvPressState s = state();
  DvRowLook look;
  look.highlighted = _highlighted || s.hovered;
  look.pressed = s.pressed;
  look.selected = _selected;
  dvPaintMenuRow(p, this, QRectF(rect()), _item, look);
  dvPaintFocusRing(p, this, QRectF(rect()), DvTokens::px(this, DvTokens::rSm), s.focused);
}

DvBoundedScroll::DvBoundedScroll(QWidget* content, int maxHeight, QWidget* parent)
    : QScrollArea(parent), _max(maxHeight) {
  setWidget(content);
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  // The viewport has no layout to pass the content's size changes on: watch them.
  content->installEventFilter(this);
  dvFollowEnvironment(this, [this] {
    if (widget() && widget()->layout()) widget()->layout()->invalidate();
  });
}

bool DvBoundedScroll::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
  return QScrollArea::eventFilter(watched, event);
}

void DvBoundedScroll::setMaxHeight(int maxHeight) {
  _max = maxHeight;
  updateGeometry();
}

QSize DvBoundedScroll::sizeHint() const {
  const QSize content = widget() ? widget()->sizeHint() : QSize();
  return QSize(content.width(), std::min(content.height(), DvTokens::ipx(this, _max)));
}

QSize DvBoundedScroll::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

}  // namespace dravel
