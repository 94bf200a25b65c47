#include "app/presentation/workspace/dv_big_button.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <cmath>

#include "app/presentation/workspace/child_size.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr double kPadding = 12;
constexpr double kRadius = 12;
constexpr double kDisabledOpacity = 0.5;

}  // namespace

DvBigButton::DvBigButton(Action onTap, QWidget* child, QWidget* parent) : DvPressable(parent) {
  setOnTap(std::move(onTap));
  adoptFaceView(_child, child);
  if (_child) _child->installEventFilter(this);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  policy.setHeightForWidth(hasHeightForWidth());
  setSizePolicy(policy);
  dvFollowEnvironment(this, [this] { placeChild(); });
  // Giving or taking the action (or disabling the tile) changes its opacity.
  connect(this, &DvPressable::stateChanged, this, [this] { applyOpacity(); });
  applyOpacity();
}

DvBigButton::Look DvBigButton::look() const {
  const auto& p = DravelPalette::of(this);
  const DvPressState st = state();
  if (!st.enabled) return {QColor(), p.border, kDisabledOpacity};
  const double hover = hoverAmount();
  return {hover > 0 ? dvWithAlpha(p.surfaceHover, hover) : QColor(),
          dvBlend(p.borderStrong(), hover, p.border), 1};
}

int DvBigButton::padding() const { return DvTokens::ipx(this, kPadding); }

int DvBigButton::childHeight(int innerWidth) const { return _child ? boundedHeight(_child, innerWidth) : 0; }

QSize DvBigButton::sizeHint() const {
  const int pad = padding() * 2;
  const int minHeight = DvTokens::ipx(this, kMinHeight);
  const QSize hint = _child ? boundedHint(_child, _child->sizeHint()) : QSize(0, 0);
  return {hint.width() + pad, std::max(minHeight, hint.height() + pad)};
}

QSize DvBigButton::minimumSizeHint() const {
  const int pad = padding() * 2;
  const QSize hint = _child ? boundedHint(_child, _child->minimumSizeHint()) : QSize(0, 0);
  return {hint.width() + pad, std::max(DvTokens::ipx(this, kMinHeight), hint.height() + pad)};
}

bool DvBigButton::hasHeightForWidth() const { return _child && _child->hasHeightForWidth(); }

int DvBigButton::heightForWidth(int width) const {
  const int pad = padding() * 2;
  return std::max(DvTokens::ipx(this, kMinHeight), childHeight(std::max(0, width - pad)) + pad);
}

void DvBigButton::resizeEvent(QResizeEvent* event) {
  DvPressable::resizeEvent(event);
  placeChild();
}

bool DvBigButton::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _child && event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    placeChild();
  }
  return DvPressable::eventFilter(watched, event);
}

void DvBigButton::placeChild() {
  if (!_child) return;
  const QRect inner = rect().marginsRemoved(QMargins(padding(), padding(), padding(), padding()));
  const int w = std::min(inner.width(), boundedHint(_child, _child->sizeHint()).width());
  const int h = std::min(inner.height(), childHeight(w));
  _child->setGeometry(inner.x() + (inner.width() - w) / 2, inner.y() + (inner.height() - h) / 2, w, h);
}

void DvBigButton::applyOpacity() {
  if (!_child) return;
  const bool faded = !state().enabled;
  if (faded && !_fade) {
    _fade = new QGraphicsOpacityEffect(_child);
    _fade->setOpacity(kDisabledOpacity);
    _child->setGraphicsEffect(_fade);
  } else if (!faded && _fade) {
    _child->setGraphicsEffect(nullptr);
  }
}

void DvBigButton::paintEvent(QPaintEvent*) {
  const double s = DvEnvironment::of(this).scale();
  const Look l = look();
  const DvPressState st = state();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(l.opacity);
  const QRectF face(rect());
  const double radius = kRadius * s;
  dvFillRounded(painter, face, radius, l.fill, l.border);
  painter.setOpacity(1);
  dvPaintFocusRing(painter, this, face, radius, st.focused);
}

}  // namespace dravel
