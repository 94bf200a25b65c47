#include "app/ui/controls/dv_scroll_bar.h"

#include <QPainter>
#include <QScrollArea>
#include <algorithm>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {
constexpr double kMinThumb = 24;
}  // namespace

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
  p.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& pal = DravelPalette::of(this);
  const bool horizontal = orientation() == Qt::Horizontal;
  const double length = horizontal ? width() : height();
  const double range = maximum() - minimum();
  const double thumb = std::max(kMinThumb, length * pageStep() / (range + pageStep()));
  const double at = (value() - minimum()) / range * (length - thumb);
  const double t = (horizontal ? height() : width()) - 2;
  const QRectF box = horizontal ? QRectF(at, 1, thumb, t) : QRectF(1, at, t, thumb);
  const QColor color = underMouse() || isSliderDown() ? pal.textFaint : pal.borderStrong();
  dvFillRounded(p, box, t / 2, color);
}

QScrollArea* dvPageScrollArea(QWidget* parent, const QString& name) {
  auto* area = new QScrollArea(parent);
  area->setObjectName(name);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setVerticalScrollBar(new DvScrollBar(Qt::Vertical));
  area->viewport()->setAutoFillBackground(false);
  return area;
}

}  // namespace dravel
