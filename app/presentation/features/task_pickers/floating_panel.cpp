#include "app/presentation/features/task_pickers/floating_panel.h"

#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {
constexpr double kRadius = 12;
constexpr double kGap = 4;
}  // namespace

FloatingPanel::FloatingPanel(QWidget* anchor) : QWidget(nullptr), _anchor(anchor) {
  setAttribute(Qt::WA_NoSystemBackground);
  hide();
}

FloatingPanel::~FloatingPanel() { qApp->removeEventFilter(this); }

void FloatingPanel::open() {
  if (!_anchor || !_anchor->window()) return;
  QWidget* window = _anchor->window();
  if (parentWidget() != window) setParent(window);
  if (!_open) {
    _open = true;
    qApp->installEventFilter(this);
  }
  relayout();
  show();
  raise();
}

void FloatingPanel::close() {
  if (!_open) return;
  _open = false;
  qApp->removeEventFilter(this);
  hide();
}

void FloatingPanel::relayout() {
  if (!_open || !_anchor || !parentWidget()) return;
  const QRect anchor(_anchor->mapTo(parentWidget(), QPoint(0, 0)), _anchor->size());
  QRect rect;
  if (_place) {
    rect = _place(anchor, parentWidget()->size());
  } else {
    rect = QRect(anchor.left(), anchor.bottom() + 1 + DvTokens::ipx(this, kGap), anchor.width(),
                 sizeHint().height());
  }
  if (layout()) rect.setHeight(layout()->totalHeightForWidth(rect.width()) > 0
                                   ? layout()->totalHeightForWidth(rect.width())
                                   : layout()->totalSizeHint().height());
  setGeometry(rect);
}

void FloatingPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const DravelPalette& palette = DravelPalette::of(this);
  painter.setPen(QPen(palette.border, 1));
  painter.setBrush(palette.surface);
  const double r = DvTokens::ipx(this, kRadius);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

bool FloatingPanel::eventFilter(QObject* watched, QEvent* event) {
  if (_open && event->type() == QEvent::MouseButtonPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool inside = widget && (widget == this || isAncestorOf(widget) ||
                                   (_anchor && (widget == _anchor || _anchor->isAncestorOf(widget))));
    if (widget && widget->isWindow() == false && !inside && widget->window() == window()) {
      close();
      if (_onClosed) _onClosed();
    }
  }
  if (_open && (event->type() == QEvent::Resize || event->type() == QEvent::Move) && watched == parentWidget())
    relayout();
  return false;
}

}  // namespace dravel
