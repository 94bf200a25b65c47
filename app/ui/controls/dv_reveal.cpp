#include "app/ui/controls/dv_reveal.h"

#include <QEvent>
#include <cmath>

namespace dravel {

DvReveal::DvReveal(QWidget* parent) : QWidget(parent), _t(0, this) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  connect(&_t, &DvAnimation::valueChanged, this, [this] {
    updateGeometry();
    place();
  });
  connect(&_t, &DvAnimation::finished, this, [this] {
    if (!_open && _child) {
      _child->hide();
      _child->deleteLater();
      _child = nullptr;
    }
    updateGeometry();
  });
}

void DvReveal::open(QWidget* child, bool animate) {
  if (_child && _child != child) _child->deleteLater();
  _child = child;
  _open = true;
  if (child) {
    child->setParent(this);
    child->installEventFilter(this);
    child->show();
  }
  place();
  _t.animateTo(1, DvMotion::visible(this), QEasingCurve::OutCubic);
  if (!animate || DvMotion::visible(this) == 0) _t.setValue(1);
  updateGeometry();
}

void DvReveal::close() {
  if (!_open) return;
  _open = false;
  const int duration = DvMotion::visible(this);
  if (duration == 0) {
    _t.setValue(0);
    if (_child) {
      _child->hide();
      _child->deleteLater();
      _child = nullptr;
    }
    updateGeometry();
    return;
  }
  _t.animateTo(0, duration, QEasingCurve::OutCubic);
}

int DvReveal::childHeight(int width) const {
  if (!_child) return 0;
  return _child->hasHeightForWidth() ? _child->heightForWidth(width) : _child->sizeHint().height();
}

int DvReveal::heightForWidth(int width) const {
  return static_cast<int>(std::lround(childHeight(width) * _t.value()));
}

QSize DvReveal::sizeHint() const {
  const int w = _child ? _child->sizeHint().width() : 0;
  return {w, heightForWidth(width() > 0 ? width() : w)};
}

QSize DvReveal::minimumSizeHint() const { return {0, heightForWidth(width())}; }

void DvReveal::resizeEvent(QResizeEvent*) { place(); }

bool DvReveal::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _child && event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    place();
  }
  return QWidget::eventFilter(watched, event);
}

void DvReveal::place() {
  // Anchored at the top: the child keeps its full height and is clipped.
  if (_child) _child->setGeometry(0, 0, width(), childHeight(width()));
}

}  // namespace dravel
