// Durations of the kit, the clock every control animates and times on, and
// the one animation helper: a value from a to b over a duration on that clock.
#pragma once

#include <QEasingCurve>
#include <QObject>
#include <cstdint>

#include "app/platform/clock.h"

class QWidget;

namespace dravel {

struct DvMotion {
  static constexpr int kBase = 220;   // the default transition
  static constexpr int kHover = 150;  // hover and position changes
  static constexpr int kSmall = 120;  // small state changes
  static constexpr int kFrameMs = 16;

  // `base`, or zero when `widget`'s window asks for reduced motion.
  [[nodiscard]] static int d(const QWidget* widget, int base = kBase);
  [[nodiscard]] static bool reduced(const QWidget* widget);
  // `base` for a change the user can see: zero also while `widget` is hidden.
  [[nodiscard]] static int visible(const QWidget* widget, int base = kBase);

  // The clock the kit times on: the system clock unless a test sets its own.
  [[nodiscard]] static Clock& clock();
  // Null restores the system clock.
  static void setClock(Clock* clock);
};

// A value running from its current value to a target over a duration, sampled
// from the kit clock, so tests step it with a ManualClock. Emits `valueChanged`
// on every frame while it runs and once when it arrives. A member animation
// takes no parent: a widget's children are walked on each render.
class DvAnimation final : public QObject {
  Q_OBJECT

 public:
  explicit DvAnimation(double value = 0, QObject* parent = nullptr);

  [[nodiscard]] double value() const;
  [[nodiscard]] double target() const { return _to; }
  [[nodiscard]] bool running() const { return _timer.active(); }

  // From the current value to `target`; a duration of zero (reduced motion) jumps.
  void animateTo(double target, int durationMs, QEasingCurve::Type easing = QEasingCurve::InOutCubic);
  // Jumps to `value`, stopping a running animation.
  void setValue(double value);

 signals:
  void valueChanged(double value);
  void finished();

 private:
  void tick();

  double _from;
  double _to;
  std::int64_t _startMs = 0;
  int _durationMs = 0;
  QEasingCurve _curve;
  ClockTimer _timer;
};

}  // namespace dravel
