#include "app/presentation/features/account/apple_sign_in_button.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr double kRadius = 8;
constexpr double kSidePad = 16;
constexpr double kLogoShare = 0.4;
constexpr double kGap = 6;
constexpr double kTextShare = 0.37;
constexpr double kLineHeight = 1.2;
constexpr int kTextWeight = 500;
constexpr double kDisabledOpacity = 0.55;
constexpr double kHoveredOpacity = 0.88;
constexpr double kPressedScale = 0.98;
constexpr int kChangeMs = 120;

// The apple with its bite and leaf, in a unit square.
QPainterPath appleLogo() {
  QPainterPath body;
  body.moveTo(0.50, 0.30);
  body.cubicTo(0.60, 0.24, 0.86, 0.22, 0.93, 0.42);
  body.cubicTo(0.78, 0.50, 0.80, 0.72, 0.96, 0.78);
  body.cubicTo(0.90, 0.92, 0.80, 1.00, 0.70, 1.00);
  body.cubicTo(0.60, 1.00, 0.58, 0.95, 0.50, 0.95);
  body.cubicTo(0.42, 0.95, 0.38, 1.00, 0.30, 1.00);
  body.cubicTo(0.16, 1.00, 0.04, 0.76, 0.04, 0.58);
  body.cubicTo(0.04, 0.36, 0.18, 0.26, 0.32, 0.26);
  body.cubicTo(0.40, 0.26, 0.45, 0.30, 0.50, 0.30);
  body.closeSubpath();
  QPainterPath leaf;
  leaf.moveTo(0.50, 0.24);
  leaf.cubicTo(0.49, 0.12, 0.58, 0.02, 0.70, 0.00);
  leaf.cubicTo(0.71, 0.12, 0.62, 0.23, 0.50, 0.24);
  leaf.closeSubpath();
  return body.united(leaf);
}

QFont labelFont(double pixelSize) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
  font.setWeight(static_cast<QFont::Weight>(kTextWeight));
  return font;
}

}  // namespace

AppleSignInButton::AppleSignInButton(Action onPressed, bool busy, QWidget* parent)
    : DvPressable(parent), _onPressed(std::move(onPressed)), _busy(busy), _opacity(1), _scale(1) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setSemanticLabel(QString::fromUtf8(kLabel));
  connect(&_opacity, &DvAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(&_scale, &DvAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(this, &DvPressable::stateChanged, this, [this] {
    _opacity.animateTo(targetOpacity(), DvMotion::d(this, kChangeMs));
    _scale.animateTo(targetScale(), DvMotion::d(this, kChangeMs));
    update();
  });
  refresh();
  _opacity.setValue(targetOpacity());
}

void AppleSignInButton::setOnPressed(Action onPressed) {
  _onPressed = std::move(onPressed);
  refresh();
}

void AppleSignInButton::setBusy(bool busy) {
  if (_busy == busy) return;
  _busy = busy;
  refresh();
}

QString AppleSignInButton::label() const { return QString::fromUtf8(_busy ? kBusyLabel : kLabel); }

double AppleSignInButton::targetOpacity() const {
  const DvPressState st = state();
  if (!st.enabled) return kDisabledOpacity;
  return st.hovered ? kHoveredOpacity : 1.0;
}

double AppleSignInButton::targetScale() const { return state().pressed ? kPressedScale : 1.0; }

void AppleSignInButton::refresh() {
  // Enabled only with an action and while no sign-in runs.
  setOnTap(_onPressed && !_busy ? _onPressed : Action{});
  _opacity.animateTo(targetOpacity(), DvMotion::d(this, kChangeMs));
  updateGeometry();
  update();
}

QSize AppleSignInButton::sizeHint() const {
  const double s = DvEnvironment::of(this).scale();
  const double h = DvTokens::hLg(this) * s;
  const QFontMetricsF metrics(labelFont(h * kTextShare));
  const double w = 2 * kSidePad * s + h * kLogoShare + kGap * s + metrics.horizontalAdvance(label());
  return {static_cast<int>(std::ceil(w)), static_cast<int>(std::lround(h))};
}

QSize AppleSignInButton::minimumSizeHint() const {
  const double s = DvEnvironment::of(this).scale();
  const double h = DvTokens::hLg(this) * s;
  return {static_cast<int>(std::ceil(2 * kSidePad * s + h * kLogoShare)), static_cast<int>(std::lround(h))};
}

void AppleSignInButton::paintEvent(QPaintEvent*) {
  const DravelPalette& palette = DravelPalette::of(this);
  const double s = DvEnvironment::of(this).scale();
  const QColor face = palette.isDark ? QColor(Qt::white) : QColor(Qt::black);
  const QColor ink = palette.isDark ? QColor(Qt::black) : QColor(Qt::white);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);

  const QRectF box = QRectF(rect());
  const double radius = kRadius * s;
  painter.save();
  const double scale = _scale.value();
  painter.translate(box.center());
  painter.scale(scale, scale);
  painter.translate(-box.center());
  painter.setOpacity(_opacity.value());
  QPainterPath outline;
  outline.addRoundedRect(box, radius, radius);
  painter.fillPath(outline, face);

  const double h = box.height();
  const double logo = h * kLogoShare;
  const double gap = kGap * s;
  const QFont font = labelFont(h * kTextShare);
  const QFontMetricsF metrics(font);
  const double room = std::max(0.0, box.width() - 2 * kSidePad * s - logo - gap);
  const QString text = metrics.elidedText(label(), Qt::ElideRight, room);
  const double textWidth = metrics.horizontalAdvance(text);
  const double content = logo + gap + textWidth;
  const double x = box.left() + std::max(kSidePad * s, (box.width() - content) / 2);

  QTransform place;
  place.translate(x, box.center().y() - logo / 2);
  place.scale(logo, logo);
  painter.fillPath(place.map(appleLogo()), ink);

  painter.setFont(font);
  painter.setPen(ink);
  const double lineHeight = font.pixelSize() * kLineHeight;
  painter.drawText(QRectF(x + logo + gap, box.center().y() - lineHeight / 2, textWidth + 1, lineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, text);
  painter.restore();
  dvPaintFocusRing(painter, this, box, radius, state().focused);
}

}  // namespace dravel
