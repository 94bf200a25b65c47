#include "app/ui/controls/dv_reveal.h"

#include <QEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "app/ui/foundation/dv_palette.h"

namespace dravel {

namespace {

// The page's background laid over the child at the part not yet shown.
class RevealVeil final : public QWidget {
 public:
  explicit RevealVeil(const DvAnimation& amount, QWidget* parent) : QWidget(parent), _amount(amount) {
    setObjectName(QStringLiteral("dv-reveal-veil"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QColor veil = DravelPalette::of(this).bg;
    veil.setAlphaF(std::clamp(1 - _amount.value(), 0.0, 1.0));
    QPainter(this).fillRect(rect(), veil);
  }

 private:
  const DvAnimation& _amount;
};

}  // namespace

DvReveal::DvReveal(QWidget* parent) : QWidget(parent), _t(0) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  connect(&_t, &DvAnimation::valueChanged, this, [this] {
    updateGeometry();
    place();
  });
  connect(&_t, &DvAnimation::finished, this, [this] {
    if (!_open) settleClosed();
    updateGeometry();
    place();
  });
}

void DvReveal::setFades(bool fades) {
  if (fades == (_veil != nullptr)) return;
  if (fades) {
    _veil = new RevealVeil(_t, this);
    place();
  } else {
    delete _veil;
    _veil = nullptr;
  }
}

void DvReveal::open(QWidget* child, bool animate) {
  if (_child && _child != child) _child->deleteLater();
  _child = child;
  _open = true;
  if (child) {
    if (child->parentWidget() != this) {
      child->setParent(this);
      child->installEventFilter(this);
    }
    child->show();
  }
  place();
  _t.animateTo(1, DvMotion::visible(this), _easing);
  if (!animate || DvMotion::visible(this) == 0) _t.setValue(1);
  updateGeometry();
}

void DvReveal::close(bool animate) {
  if (!_open) return;
  _open = false;
  const int duration = animate ? DvMotion::visible(this) : 0;
  if (duration == 0) {
    _t.setValue(0);
    settleClosed();
    updateGeometry();
    place();
    return;
  }
  _t.animateTo(0, duration, _easing);
}

void DvReveal::settleClosed() {
  if (!_child) return;
  _child->hide();
  if (_keepsChild) return;
  _child->deleteLater();
  _child = nullptr;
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

void DvReveal::resizeEvent(QResizeEvent* event) {
  place();
  if (event->size().height() != event->oldSize().height()) emit heightChanged(height());
}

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
  if (_veil) {
    const bool fading = _child && _child->isVisibleTo(this) && _t.value() < 1;
    _veil->setGeometry(0, 0, width(), height());
    _veil->setVisible(fading);
    if (fading) {
      _veil->raise();
      _veil->update();
    }
  }
}

}  // namespace dravel
