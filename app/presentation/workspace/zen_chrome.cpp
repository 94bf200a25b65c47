#include "app/presentation/workspace/zen_chrome.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <cmath>

#include "app/presentation/workspace/child_size.h"

namespace dravel {

namespace {

// The standard ease-in-out: slow at both ends.
QEasingCurve easeInOut() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
  return curve;
}

}  // namespace

ZenChrome::ZenChrome(bool hidden, bool collapse, QPointF offset, QWidget* child, QWidget* parent)
    : QWidget(parent),
      _hidden(hidden),
      _collapse(collapse),
      _offset(offset),
      _child(child),
      _c(hidden ? 0 : 1),
      _curve(easeInOut()) {
  if (_child) {
    _child->setParent(this);
    _child->installEventFilter(this);
  }
  setAttribute(Qt::WA_TransparentForMouseEvents, hidden);
  connect(&_c, &DvAnimation::valueChanged, this, [this] { apply(); });
  apply();
}

void ZenChrome::setChromeHidden(bool hidden) {
  if (hidden == _hidden) return;
  _hidden = hidden;
  // The frame and everything in it let the pointer through from the start of a fade-out.
  setAttribute(Qt::WA_TransparentForMouseEvents, hidden);
  _c.animateTo(hidden ? 0 : 1, DvMotion::d(this, kDurationMs), QEasingCurve::Linear);
}

void ZenChrome::setCollapse(bool collapse) {
  _collapse = collapse;
  apply();
}

void ZenChrome::setOffset(QPointF offset) {
  _offset = offset;
  apply();
}

double ZenChrome::eased() const { return _curve.valueForProgress(_c.value()); }

double ZenChrome::heightShare() const { return _collapse ? eased() : 1.0; }

int ZenChrome::childHeight(int width) const { return _child ? boundedHeight(_child, width) : 0; }

int ZenChrome::shareOf(int height) const { return static_cast<int>(std::lround(height * heightShare())); }

QSize ZenChrome::sizeHint() const {
  if (!_child || shown() == 0) return {0, 0};
  const QSize hint = boundedHint(_child, _child->sizeHint());
  return {hint.width(), shareOf(hint.height())};
}

QSize ZenChrome::minimumSizeHint() const {
  if (!_child || shown() == 0) return {0, 0};
  const QSize hint = boundedHint(_child, _child->minimumSizeHint());
  return {hint.width(), shareOf(hint.height())};
}

bool ZenChrome::hasHeightForWidth() const { return _child && _child->hasHeightForWidth(); }

int ZenChrome::heightForWidth(int width) const {
  if (!_child || shown() == 0) return 0;
  return shareOf(childHeight(width));
}

void ZenChrome::resizeEvent(QResizeEvent*) { apply(); }

bool ZenChrome::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _child && event->type() == QEvent::LayoutRequest) {
    _lastHint = QSize();
    apply();
  }
  return QWidget::eventFilter(watched, event);
}

void ZenChrome::apply() {
  // Layouts above re-run only when the room the frame asks for changes.
  const QSize hint = sizeHint();
  if (hint != _lastHint) {
    _lastHint = hint;
    updateGeometry();
  }
  if (!_child) return;
  if (shown() == 0) {
    _child->hide();
    return;
  }
  const double t = eased();
  // Without collapse the child fills the frame; with it, it keeps its own
  // height at the top and the frame's shorter height clips it.
  const int h = _collapse ? childHeight(width()) : height();
  const double rest = 1 - t;
  _child->setGeometry(static_cast<int>(std::lround(_offset.x() * rest * width())),
                      static_cast<int>(std::lround(_offset.y() * rest * h)), width(), h);
  if (t < 1) {
    if (!_fade) {
      _fade = new QGraphicsOpacityEffect(_child);
      _child->setGraphicsEffect(_fade);
    }
    _fade->setOpacity(t);
  } else if (_fade) {
    // Fully shown draws straight, without the effect's off-screen pass.
    _child->setGraphicsEffect(nullptr);
  }
  _child->show();
}

}  // namespace dravel
