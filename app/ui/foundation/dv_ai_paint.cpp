#include "app/ui/foundation/dv_ai_paint.h"

#include <QConicalGradient>
#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "app/ui/foundation/dv_palette.h"

namespace dravel {

namespace {

// Glow: tint, frame and the bar style's gradient and bar.
constexpr double kTintDark = 0.10, kTintLight = 0.05;
constexpr double kFrameDark = 0.8, kFrameLight = 0.5;
constexpr double kBarFrameDark = 0.55, kBarFrameLight = 0.35;
constexpr double kBarFillDark = 0.30, kBarFillLight = 0.20, kBarFillStop = 0.6;
constexpr double kBarWidth = 2, kBarAlpha = 0.85;
// The sweep band: half a width wide, its centre from -0.3 to 1.3 of the width.
constexpr double kBandStart = -0.3, kBandTravel = 1.6, kBandHalf = 0.25;
// The sparkle: grows in over the first 0.08, fades over the last 0.28, turns 0.6 rad.
constexpr double kSparkleGrowEnd = 0.08, kSparkleFadeStart = 0.72, kSparkleBarEnd = 0.55;
constexpr double kSparkleDarkFactor = 1.25, kSparkleInset = 4, kSparkleInner = 0.32, kSparkleTurn = 0.6;
// The shimmer is over by 0.8 of its animation; its band is 0.6 of the width wide.
constexpr double kShimmerEnd = 0.8, kShimmerBandHalf = 0.3, kShimmerStart = -0.4, kShimmerTravel = 1.8;
constexpr double kShimmerTintDark = 0.14, kShimmerTintLight = 0.08;
constexpr double kShimmerPeakDark = 0.55, kShimmerPeakLight = 0.35;
constexpr double kShimmerLineDark = 0.8, kShimmerLineLight = 0.55;
// A stop just after the reveal's edge, so the edge is sharp.
constexpr double kMaskEdge = 1e-4;

// A horizontal band from transparent through `peak` back to transparent.
void fillBand(QPainter& painter, double left, double right, double height, const QColor& peak) {
  QLinearGradient band(left, 0, right, 0);
  band.setColorAt(0, dvWithAlpha(peak, 0));
  band.setColorAt(0.5, peak);
  band.setColorAt(1, dvWithAlpha(peak, 0));
  painter.fillRect(QRectF(left, 0, right - left, height), band);
}

// A 1-wide outline just inside the rounded rectangle (0, 0, width, height),
// in logical pixels under the painter's scale. The straight runs are filled
// as rectangles and only the corners stroked: a stroke of the whole outline
// rasterizes the whole rectangle, which costs a large glow several times more.
// Only the corners reaching the rows from `top` to `bottom` are stroked.
void strokeOutline(QPainter& painter, double width, double height, double radius, const QColor& color,
                   double top = -std::numeric_limits<double>::infinity(),
                   double bottom = std::numeric_limits<double>::infinity()) {
  if (width < 2 || height < 2) return;
  const double r = std::clamp(radius, 0.0, std::min(width, height) / 2);
  const double edge = std::max(r, 1.0);
  painter.fillRect(QRectF(r, 0, width - 2 * r, 1), color);
  painter.fillRect(QRectF(r, height - 1, width - 2 * r, 1), color);
  painter.fillRect(QRectF(0, edge, 1, height - 2 * edge), color);
  painter.fillRect(QRectF(width - 1, edge, 1, height - 2 * edge), color);
  if (r < 1) return;
  painter.setPen(QPen(color, 1, Qt::SolidLine, Qt::FlatCap));
  painter.setBrush(Qt::NoBrush);
  const double d = 2 * r - 1;  // the corners' centre line, half a pixel in
  if (top < r + 1) {
    painter.drawArc(QRectF(0.5, 0.5, d, d), 90 * 16, 90 * 16);
    painter.drawArc(QRectF(width - 0.5 - d, 0.5, d, d), 0, 90 * 16);
  }
  if (bottom > height - r - 1) {
    painter.drawArc(QRectF(0.5, height - 0.5 - d, d, d), 180 * 16, 90 * 16);
    painter.drawArc(QRectF(width - 0.5 - d, height - 0.5 - d, d, d), 270 * 16, 90 * 16);
  }
}

}  // namespace

double DvAiEase::inOutCubic(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2;
}

double DvAiEase::outCubic(double x) { return 1 - std::pow(1 - std::clamp(x, 0.0, 1.0), 3); }

double DvAiEase::inCubic(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * x;
}

double DvAiEase::outBack(double x) {
  constexpr double c1 = 1.70158, c3 = c1 + 1;
  const double u = std::clamp(x, 0.0, 1.0) - 1;
  return 1 + c3 * u * u * u + c1 * u * u;
}

double DvAiEase::out(double x) {
  // The standard ease-out: the cubic Bézier (0, 0), (0.58, 1).
  static const QEasingCurve curve = [] {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return c;
  }();
  x = std::clamp(x, 0.0, 1.0);
  if (x <= 0 || x >= 1) return x;
  return curve.valueForProgress(x);
}

double DvAiEase::interval(double v, double a, double b) { return std::clamp((v - a) / (b - a), 0.0, 1.0); }

const DvAiEffectSpec& DvAiEffectSpec::appear() {
  static const DvAiEffectSpec spec{3000, 0.37, 0.285, 0.03, 0.2, 5, false, 0.38, 0.16};
  return spec;
}

const DvAiEffectSpec& DvAiEffectSpec::move() {
  static const DvAiEffectSpec spec{900, 0, 0, 0, 0, 5, true, 0.34, 0.12};
  return spec;
}

const DvAiEffectSpec& DvAiEffectSpec::note() {
  static const DvAiEffectSpec spec{2400, 0.34, 0.29, 0, 0, 4, false, 0.34, 0.12};
  return spec;
}

const DvAiEffectSpec& DvAiEffectSpec::subtaskProgress() {
  static const DvAiEffectSpec spec{950, 1.0, 0, 0, 0, 5, false, 0.34, 0.12};
  return spec;
}

void DvAiGlowPainter::paint(QPainter& painter, const QRectF& rect, double t, DvAiGlowCache* cache) const {
  if (!spec || rect.width() <= 0 || rect.height() <= 0 || scale <= 0) return;
  t = std::clamp(t, 0.0, 1.0);
  const double W = rect.width() / scale, H = rect.height() / scale;
  // Put together from rows only where the painter lands on whole device pixels.
  const QTransform device = painter.deviceTransform();
  const double dpr = device.m11();
  const QPointF origin = device.map(rect.topLeft());
  const bool onPixels = cache && device.type() <= QTransform::TxScale && dpr > 0 && device.m22() == dpr &&
                        origin.x() == std::round(origin.x()) && origin.y() == std::round(origin.y());
  painter.save();
  if (onPixels && composeBody(*cache, rect, dpr, t)) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect.topLeft(), cache->_frame);
  } else {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    painter.scale(scale, scale);
    constexpr double kAll = std::numeric_limits<double>::infinity();
    paintBody(painter, W, H, t, -kAll, kAll);
  }
  painter.restore();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(rect.topLeft());
  painter.scale(scale, scale);
  paintSparkle(painter, W, H, t);
  painter.restore();
}

bool DvAiGlowPainter::composeBody(DvAiGlowCache& cache, const QRectF& rect, double dpr, double t) const {
  const QSize size(static_cast<int>(std::ceil(rect.width() * dpr)),
                   static_cast<int>(std::ceil(rect.height() * dpr)));
  if (size.isEmpty()) return false;
  QImage& frame = cache._frame;
  if (frame.size() != size) frame = QImage(size, QImage::Format_ARGB32_Premultiplied);
  if (frame.isNull()) return false;
  frame.setDevicePixelRatio(1);
  // Below the corners and the frame's top run and above the bottom ones
  // every row is the same: those are painted once and copied.
  const double unit = dpr * scale;
  const int edge = static_cast<int>(std::ceil(std::max(radius, 1.0) * unit)) + 1;
  const int rows = size.height();
  const bool alike = rows > 2 * edge + 2;
  const int topRows = alike ? edge + 1 : rows;
  const auto bytes = static_cast<size_t>(frame.bytesPerLine());
  std::memset(frame.scanLine(0), 0, bytes * static_cast<size_t>(topRows));
  if (alike) std::memset(frame.scanLine(rows - edge), 0, bytes * static_cast<size_t>(edge));
  {
    QPainter p(&frame);
    const auto pass = [&](int from, int to) {
      p.save();
      p.setClipRect(QRect(0, from, size.width(), to - from));
      p.setRenderHint(QPainter::Antialiasing);
      p.scale(unit, unit);
      paintBody(p, rect.width() / scale, rect.height() / scale, t, from / unit, to / unit);
      p.restore();
    };
    pass(0, topRows);
    if (alike) pass(rows - edge, rows);
  }
  if (alike) {
    const uchar* row = frame.constScanLine(edge);
    for (int y = edge + 1; y < rows - edge; ++y) std::memcpy(frame.scanLine(y), row, bytes);
  }
  frame.setDevicePixelRatio(dpr);
  return true;
}

void DvAiGlowPainter::paintBody(QPainter& painter, double W, double H, double t, double top,
                                double bottom) const {
  // Every fill is one pass over the shape: a clip of the whole shape, or a
  // second fill, costs a large glow as much again.
  const QRectF area(0, 0, W, H);
  QPainterPath shape;
  shape.addRoundedRect(area, radius, radius);
  const auto fill = [&](const QBrush& brush, const QRectF& part) {
    if (radius <= 0) {
      painter.fillRect(part, brush);
      return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    QPainterPath piece;
    piece.addRect(part);
    painter.drawPath(part == area ? shape : shape.intersected(piece));
  };
  double fade = 0;  // what is left of the frame
  if (!spec->bar) {
    const double e = DvAiEase::interval(t, 0, spec->sweepEnd);
    fade = 1 - e;
    if (e < 1) {
      // The tint with the sweep band laid over it, as one gradient.
      const double tint = (isDark ? kTintDark : kTintLight) * (1 - e);
      const double peak = (isDark ? spec->peakDark : spec->peakLight) * std::sqrt(1 - e);
      const double w = std::max(W, 1.0);
      const double centre = kBandStart * w + kBandTravel * w * DvAiEase::inOutCubic(e);
      QLinearGradient wash(centre - kBandHalf * w, 0, centre + kBandHalf * w, 0);
      wash.setColorAt(0, dvWithAlpha(color, tint));
      wash.setColorAt(0.5, dvWithAlpha(color, 1 - (1 - tint) * (1 - peak)));
      wash.setColorAt(1, dvWithAlpha(color, tint));
      fill(wash, area);
    }
  } else {
    const double m = DvAiEase::outCubic(t);
    fade = 1 - t;
    QLinearGradient wash(0, 0, W, 0);
    wash.setColorAt(0, dvWithAlpha(color, (isDark ? kBarFillDark : kBarFillLight) * (1 - m)));
    wash.setColorAt(kBarFillStop, dvWithAlpha(color, 0));
    wash.setColorAt(1, dvWithAlpha(color, 0));
    fill(wash, QRectF(0, 0, W * kBarFillStop, H));
    fill(dvWithAlpha(color, kBarAlpha * (1 - m)), QRectF(0, 0, kBarWidth, H));
  }

  if (fade > 0) {
    const double alpha =
        spec->bar ? (isDark ? kBarFrameDark : kBarFrameLight) : (isDark ? kFrameDark : kFrameLight);
    strokeOutline(painter, W, H, radius, dvWithAlpha(color, fade * alpha), top, bottom);
  }
}

void DvAiGlowPainter::paintSparkle(QPainter& painter, double W, double H, double t) const {
  double size = 0, alpha = 0;
  if (!spec->bar) {
    size = DvAiEase::outBack(DvAiEase::interval(t, 0, kSparkleGrowEnd));
    alpha = 1 - DvAiEase::inCubic(DvAiEase::interval(t, kSparkleFadeStart, 1));
  } else {
    size = alpha = std::sin(std::numbers::pi * DvAiEase::interval(t, 0, kSparkleBarEnd));
  }
  if (size <= 0 || alpha <= 0) return;
  const double r = spec->sparkleRadius * (isDark ? kSparkleDarkFactor : 1) * size;
  const double h = kSparkleInset + r;
  const QPointF centre((W - 2 * h) * (sparkleAlignment.x() + 1) / 2 + h,
                       h + (H - 2 * h) * (sparkleAlignment.y() + 1) / 2);
  QPolygonF star;
  for (int i = 0; i < 8; ++i) {
    const double angle = i * std::numbers::pi / 4 - std::numbers::pi / 2 + kSparkleTurn * t;
    const double d = i % 2 == 0 ? r : kSparkleInner * r;
    star << centre + QPointF(std::cos(angle) * d, std::sin(angle) * d);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(dvWithAlpha(color, std::min(1.0, alpha)));
  painter.drawPolygon(star);
}

void DvAiShimmerPainter::paint(QPainter& painter, const QRectF& rect, double t) const {
  if (rect.width() <= 0 || rect.height() <= 0 || scale <= 0) return;
  const double p = std::clamp(t / kShimmerEnd, 0.0, 1.0);
  if (p >= 1) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(rect.topLeft());
  painter.scale(scale, scale);
  const double W = rect.width() / scale, H = rect.height() / scale;
  QPainterPath pill;
  pill.addRoundedRect(QRectF(0, 0, W, H), H / 2, H / 2);
  painter.save();
  painter.setClipPath(pill, Qt::IntersectClip);
  painter.fillRect(QRectF(0, 0, W, H),
                   dvWithAlpha(color, (isDark ? kShimmerTintDark : kShimmerTintLight) * (1 - p)));
  const double centre = kShimmerStart * W + kShimmerTravel * W * DvAiEase::inOutCubic(p);
  const double peak = (isDark ? kShimmerPeakDark : kShimmerPeakLight) * std::sqrt(1 - p);
  fillBand(painter, centre - kShimmerBandHalf * W, centre + kShimmerBandHalf * W, H,
           dvWithAlpha(color, peak));
  painter.restore();
  strokeOutline(painter, W, H, H / 2,
                dvWithAlpha(color, (isDark ? kShimmerLineDark : kShimmerLineLight) * (1 - p)));
  painter.restore();
}

void dvPaintClockwiseMask(QPainter& painter, const QRectF& rect, double amount) {
  if (amount >= 1) return;
  painter.save();
  if (amount <= 0) {
    painter.fillRect(rect, Qt::transparent);
    painter.restore();
    return;
  }
  // Qt's conical gradient turns counter-clockwise from its start angle:
  // start at twelve o'clock and mirror it left to right to turn clockwise.
  const QPointF centre = rect.center();
  QConicalGradient sweep(centre, 90);
  sweep.setColorAt(0, Qt::black);
  sweep.setColorAt(amount, Qt::black);
  sweep.setColorAt(std::min(1.0, amount + kMaskEdge), Qt::transparent);
  sweep.setColorAt(1, Qt::transparent);
  painter.translate(centre.x(), 0);
  painter.scale(-1, 1);
  painter.translate(-centre.x(), 0);
  painter.fillRect(rect, sweep);
  painter.restore();
}

}  // namespace dravel
