// The looks of what assistants just changed: the easing curves every AI
// effect runs on, the glow with its sweep and sparkle, and the shimmer over a
// pill. Pure painting at a given moment; the controls bring the animation.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace dravel {

// The easing curves of the AI effects, each from 0 to 1 over 0..1.
struct DvAiEase {
  [[nodiscard]] static double inOutCubic(double x);
  [[nodiscard]] static double outCubic(double x);
  [[nodiscard]] static double inCubic(double x);
  [[nodiscard]] static double outBack(double x);
  [[nodiscard]] static double out(double x);
  // clamp((v - a) / (b - a), 0, 1).
  [[nodiscard]] static double interval(double v, double a, double b);
};

// One kind of effect: its length and the phase windows in t (0..1 over the length).
struct DvAiEffectSpec {
  int lengthMs;
  double sweepEnd;     // tint, sweep band and frame end here (not for the bar style)
  double textEnd;      // resolving text ends here; 0: never resolves
  double drawInStart;  // the clockwise draw-in runs between these; equal: never
  double drawInEnd;
  double sparkleRadius;  // the sparkle's base radius
  bool bar;              // the moved-entry style: fading gradient and a bar at the left edge
  double peakDark;       // the sweep band's peak alpha in dark and in light themes
  double peakLight;

  [[nodiscard]] static const DvAiEffectSpec& appear();
  [[nodiscard]] static const DvAiEffectSpec& move();
  [[nodiscard]] static const DvAiEffectSpec& note();
  [[nodiscard]] static const DvAiEffectSpec& subtaskProgress();
};

// What one glow keeps between its frames: the image a frame's tint, sweep and
// frame are put together in, in device pixels. Every frame paints it whole.
class DvAiGlowCache {
 public:
  [[nodiscard]] bool isEmpty() const { return _frame.isNull(); }
  // The image's size in device pixels.
  [[nodiscard]] QSize size() const { return _frame.size(); }
  void clear() { _frame = QImage(); }

 private:
  friend struct DvAiGlowPainter;
  QImage _frame;
};

// The glow of an effect at t over `rect` (device-independent pixels), painted
// in logical pixels times `scale`: tint, sweep band (or the bar style), frame
// and the eight-pointed sparkle at `sparkleAlignment` (-1..1 on each axis).
// With a cache, a painter that maps to whole device pixels gets the frame put
// together from a few rows, the rest of the glow being those rows again.
struct DvAiGlowPainter {
  const DvAiEffectSpec* spec;
  QColor color;
  bool isDark = true;
  double radius = 0;
  QPointF sparkleAlignment{-1, -1};
  double scale = 1;

  void paint(QPainter& painter, const QRectF& rect, double t, DvAiGlowCache* cache = nullptr) const;

 private:
  // The tint, sweep (or bar) and frame over (0, 0, w, h) in logical pixels,
  // under a painter already placed and scaled; only what reaches the rows
  // from `top` to `bottom` (logical) is drawn.
  void paintBody(QPainter& painter, double w, double h, double t, double top, double bottom) const;
  // Puts the body together in `cache` at `dpr`; false when it cannot be.
  bool composeBody(DvAiGlowCache& cache, const QRectF& rect, double dpr, double t) const;
  void paintSparkle(QPainter& painter, double w, double h, double t) const;
};

// The shimmer over a pill at t of its arrival pulse: tint, a band sweeping
// left to right and the outline, all gone by t = 0.8.
struct DvAiShimmerPainter {
  QColor color;
  bool isDark = true;
  double scale = 1;

  void paint(QPainter& painter, const QRectF& rect, double t) const;
};

// Paints the clockwise reveal mask: opaque from twelve o'clock clockwise over
// `amount` of the turn (0..1), transparent after; used with destination-in.
void dvPaintClockwiseMask(QPainter& painter, const QRectF& rect, double amount);

}  // namespace dravel
