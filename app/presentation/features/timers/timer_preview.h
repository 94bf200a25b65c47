// What the shared timer's button and panel show of a state: the clock
// text, the progress of the ring and the caption, the phase colour, and
// the ring itself.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "app/models/records/shared_timer.h"
#include "app/ui/foundation/dv_palette.h"

class QPainter;

namespace dravel {

// The green of a break.
inline constexpr QRgb kTimerRestColor = 0xFF2F9E75;

struct TimerPreview {
  QString clock;
  // 0..1
  double progress = 0;
  QString caption;

  friend bool operator==(const TimerPreview&, const TimerPreview&) = default;
};

[[nodiscard]] TimerPreview timerPreview(const SharedTimerState& state, std::int64_t nowMs);
// Green in a pomodoro's break, the accent otherwise.
[[nodiscard]] QColor timerPhaseColor(const DravelPalette& palette, const SharedTimerState& state,
                                     std::int64_t nowMs);

// A full circle in the track colour and, from the top clockwise, the arc
// of the progress; round caps, no fill.
void paintTimerRing(QPainter& painter, const QRectF& box, double progress, double strokeWidth,
                    const QColor& color, const QColor& trackColor);

// The ring as a widget of its own; repaints only when a value changes.
class TimerRing final : public QWidget {
  Q_OBJECT

 public:
  TimerRing(double diameter, double strokeWidth, QWidget* parent = nullptr);

  void setRing(double progress, const QColor& color, const QColor& trackColor);
  [[nodiscard]] double progress() const { return _progress; }
  [[nodiscard]] QColor color() const { return _color; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double _strokeWidth;
  double _progress = 0;
  QColor _color;
  QColor _track;
};

}  // namespace dravel
