#include "app/presentation/features/timers/timer_preview.h"

#include <QPainter>
#include <algorithm>
#include <numbers>

namespace dravel {

namespace {

constexpr std::int64_t kHourMs = 3'600'000;
constexpr std::int64_t kMinuteMs = 60'000;

}  // namespace

TimerPreview timerPreview(const SharedTimerState& state, std::int64_t nowMs) {
  const bool pausedNow = state.status == SharedTimerStatus::paused;
  if (state.mode == SharedTimerMode::stopwatch) {
    const std::int64_t elapsed = state.elapsedAt(nowMs);
    return {formatTimerClock(elapsed), static_cast<double>(elapsed % kHourMs) / static_cast<double>(kHourMs),
            pausedNow ? QStringLiteral("En pausa") : QStringLiteral("Trabajado")};
  }
  const PomodoroPosition position = state.positionAt(nowMs);
  const std::int64_t remaining = position.durationMs - position.elapsedMs;
  QString caption;
  if (pausedNow) {
    caption = QStringLiteral("En pausa");
  } else if (position.kind == PomodoroPhaseKind::rest) {
    caption = QStringLiteral("Descanso");
  } else if (position.session < state.config.sessions) {
    caption = QStringLiteral("Descanso en %1 min").arg((remaining + kMinuteMs - 1) / kMinuteMs);
  } else {
    caption = QStringLiteral("Última sesión");
  }
  return {formatTimerClock(remaining), position.progress(), caption};
}

QColor timerPhaseColor(const DravelPalette& palette, const SharedTimerState& state, std::int64_t nowMs) {
  if (state.mode == SharedTimerMode::pomodoro && state.positionAt(nowMs).kind == PomodoroPhaseKind::rest)
    return QColor::fromRgba(kTimerRestColor);
  return palette.accent;
}

void paintTimerRing(QPainter& painter, const QRectF& box, double progress, double strokeWidth,
                    const QColor& color, const QColor& trackColor) {
  const double half = strokeWidth / 2;
  const QRectF ring = box.adjusted(half, half, -half, -half);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  QPen pen(trackColor, strokeWidth);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  painter.drawEllipse(ring);
  const double sweep = std::clamp(progress, 0.0, 1.0);
  if (sweep > 0) {
    pen.setColor(color);
    painter.setPen(pen);
    // Qt counts angles counter-clockwise in sixteenths of a degree: from the
    // top, a negative span runs clockwise.
    painter.drawArc(ring, 90 * 16, -static_cast<int>(std::lround(sweep * 360 * 16)));
  }
  painter.restore();
}

TimerRing::TimerRing(double diameter, double strokeWidth, QWidget* parent)
    : QWidget(parent), _strokeWidth(strokeWidth) {
  const int side = static_cast<int>(std::lround(diameter));
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TimerRing::setRing(double progress, const QColor& color, const QColor& trackColor) {
  if (progress == _progress && color == _color && trackColor == _track) return;
  _progress = progress;
  _color = color;
  _track = trackColor;
  update();
}

void TimerRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintTimerRing(painter, rect(), _progress, _strokeWidth, _color, _track);
}

}  // namespace dravel
