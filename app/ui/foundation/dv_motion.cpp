#include "app/ui/foundation/dv_motion.h"

#include <QWidget>
#include <algorithm>

#include "app/ui/foundation/dv_environment.h"

namespace dravel {

namespace {
Clock* gClock = nullptr;
}

int DvMotion::d(const QWidget* widget, int base) { return reduced(widget) ? 0 : base; }

int DvMotion::visible(const QWidget* widget, int base) {
  return widget && widget->isVisible() ? d(widget, base) : 0;
}

bool DvMotion::reduced(const QWidget* widget) { return DvEnvironment::of(widget).reducedMotion(); }

Clock& DvMotion::clock() { return gClock ? *gClock : SystemClock::instance(); }

void DvMotion::setClock(Clock* clock) { gClock = clock; }

DvAnimation::DvAnimation(double value, QObject* parent) : QObject(parent), _from(value), _to(value) {}

double DvAnimation::value() const {
  if (!_timer.active() || _durationMs <= 0) return _to;
  const double t =
      std::clamp(static_cast<double>(DvMotion::clock().nowMs() - _startMs) / _durationMs, 0.0, 1.0);
  return _from + (_to - _from) * _curve.valueForProgress(t);
}

void DvAnimation::animateTo(double target, int durationMs, QEasingCurve::Type easing) {
  const double current = value();
  if (target == _to && (_timer.active() || current == target)) return;
  _timer.cancel();
  _from = current;
  _to = target;
  if (durationMs <= 0 || current == target) {
    emit valueChanged(_to);
    emit finished();
    return;
  }
  _durationMs = durationMs;
  _curve = QEasingCurve(easing);
  _startMs = DvMotion::clock().nowMs();
  _timer = DvMotion::clock().callAfter(std::min<int>(DvMotion::kFrameMs, durationMs), [this] { tick(); });
}

void DvAnimation::setValue(double value) {
  const bool moved = value != this->value();
  _timer.cancel();
  _from = _to = value;
  if (moved) emit valueChanged(value);
}

void DvAnimation::tick() {
  const std::int64_t left = _startMs + _durationMs - DvMotion::clock().nowMs();
  const bool done = left <= 0;
  if (done) {
    // The handle that called us is spent; dropping it is safe.
    _timer = ClockTimer();
    _from = _to;
    emit valueChanged(_to);
    emit finished();
    return;
  }
  // The last frame lands on the end, so the value arrives on time.
  _timer = DvMotion::clock().callAfter(std::min<std::int64_t>(DvMotion::kFrameMs, left), [this] { tick(); });
  emit valueChanged(value());
}

}  // namespace dravel
