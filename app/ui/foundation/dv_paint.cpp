#include "app/ui/foundation/dv_paint.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"

namespace dravel {

namespace {
constexpr int kSpinnerTurnMs = 1000;
constexpr double kSpinnerSweep = 270;
}  // namespace

void dvFillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                   const QColor& border, double borderWidth) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (border.isValid() && border.alpha() > 0) {
    const double inset = borderWidth / 2;
    painter.setPen(QPen(border, borderWidth));
    painter.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    const double r = std::max(0.0, radius - inset);
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), r, r);
  } else if (fill.isValid() && fill.alpha() > 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
  }
  painter.restore();
}

void dvDrawText(QPainter& painter, const QWidget* widget, const QRectF& rect, const QString& text,
                const DvTextStyle& style, Qt::Alignment align, bool wrap) {
  if (text.isEmpty()) return;
  painter.save();
  const QFont font = style.fontFor(widget);
  painter.setFont(font);
  painter.setPen(style.color);
  if (wrap) {
    painter.drawText(rect, static_cast<int>(align) | Qt::TextWordWrap, text);
  } else {
    const QFontMetricsF fm(font);
    painter.drawText(rect, static_cast<int>(align) | Qt::TextSingleLine,
                     fm.elidedText(text, Qt::ElideRight, rect.width()));
  }
  painter.restore();
}

double dvTextWidth(const QWidget* widget, const QString& text, const DvTextStyle& style) {
  return QFontMetricsF(style.fontFor(widget)).horizontalAdvance(text);
}

QColor dvOnColor(const QColor& fill) {
  // Relative luminance, so yellow accents get dark text and violet ones white.
  auto lin = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  const double l = 0.2126 * lin(fill.redF()) + 0.7152 * lin(fill.greenF()) + 0.0722 * lin(fill.blueF());
  return l > 0.4 ? QColor(0x17, 0x15, 0x12) : QColor(Qt::white);
}

QColor dvShade(const QColor& color, double amount) {
  QColor hsl = color.toHsl();
  const double l = std::clamp(hsl.lightnessF() + amount, 0.0, 1.0);
  hsl.setHslF(hsl.hslHueF(), hsl.hslSaturationF(), static_cast<float>(l), color.alphaF());
  return hsl.toRgb();
}

void dvPaintSpinner(QPainter& painter, const QRectF& rect, const QColor& color, double phase,
                    double thickness) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(color, thickness);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const double side = std::min(rect.width(), rect.height()) - thickness;
  const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
  const int start = static_cast<int>(std::lround((90 - phase * 360) * 16));
  painter.drawArc(box, start, static_cast<int>(-kSpinnerSweep * 16));
  painter.restore();
}

DvTicker::DvTicker(std::function<void()> onFrame, QObject* parent)
    : QObject(parent), _onFrame(std::move(onFrame)) {}

void DvTicker::setRunning(bool running) {
  if (running == this->running()) return;
  if (running) {
    arm();
  } else {
    _timer.cancel();
  }
}

double DvTicker::phase() {
  return static_cast<double>(DvMotion::clock().nowMs() % kSpinnerTurnMs) / kSpinnerTurnMs;
}

void DvTicker::arm() {
  _timer = DvMotion::clock().callAfter(DvMotion::kFrameMs, [this] {
    arm();
    _onFrame();
  });
}

void dvSetOpacity(QWidget* widget, double opacity) {
  if (!widget) return;
  if (opacity >= 1) {
    widget->setGraphicsEffect(nullptr);
    return;
  }
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(effect);
  }
  effect->setOpacity(opacity);
}

}  // namespace dravel
