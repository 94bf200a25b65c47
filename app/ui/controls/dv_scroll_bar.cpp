#include "app/ui/controls/dv_scroll_bar.h"

#include <QPainter>
#include <QScrollArea>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_style.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

DvScrollBar::DvScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
  dvFollowEnvironment(this);
}

QSize DvScrollBar::sizeHint() const {
  const int t = DvTokens::ipx(this, kThickness);
  return orientation() == Qt::Horizontal ? QSize(t * 4, t) : QSize(t, t * 4);
}

void DvScrollBar::paintEvent(QPaintEvent*) {
  if (maximum() <= minimum()) return;
  QPainter p(this);
  const bool horizontal = orientation() == Qt::Horizontal;
  const DvThumbSpan span = dvScrollThumbSpan(horizontal ? width() : height(), minimum(), maximum(), pageStep(),
                                             sliderPosition(), DvTokens::ipx(this, kDvScrollThumbMin));
  const double t = (horizontal ? height() : width()) - 2;
  const QRectF box = horizontal ? QRectF(span.start, 1, span.length, t) : QRectF(1, span.start, t, span.length);
  dvPaintScrollThumb(p, box, underMouse() || isSliderDown(), DravelPalette::of(this));
}

QScrollArea* dvPageScrollArea(QWidget* parent, const QString& name) {
  auto* area = new QScrollArea(parent);
  area->setObjectName(name);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setVerticalScrollBar(new DvScrollBar(Qt::Vertical));
  // The bar's room is kept even with nothing to scroll (it paints nothing
  // then): a page whose height follows its width would otherwise swing
  // between fitting with and without the bar, resizing itself without end.
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  area->viewport()->setAutoFillBackground(false);
  return area;
}

}  // namespace dravel
