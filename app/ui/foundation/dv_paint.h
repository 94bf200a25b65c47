// Drawing pieces the controls share: rounded faces, text in a kit style,
// the colour that reads on a fill, and the spinner's arc.
#pragma once

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QString>
#include <functional>

#include "app/platform/clock.h"
#include "app/ui/foundation/dv_text.h"

class QPainter;
class QWidget;

namespace dravel {

// A rounded rectangle with an optional 1-pixel border drawn inside it.
void dvFillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                   const QColor& border = QColor(), double borderWidth = 1);

// Text in `style` as `widget`'s window scales it, elided to one line unless `wrap`.
void dvDrawText(QPainter& painter, const QWidget* widget, const QRectF& rect, const QString& text,
                const DvTextStyle& style, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter,
                bool wrap = false);
// Width of `text` in `style` for `widget`.
[[nodiscard]] double dvTextWidth(const QWidget* widget, const QString& text, const DvTextStyle& style);

// Near-black or white, whichever reads on `fill`.
[[nodiscard]] QColor dvOnColor(const QColor& fill);
// `color` lightened (positive) or darkened (negative) by `amount` of lightness.
[[nodiscard]] QColor dvShade(const QColor& color, double amount);

// Draws `widget` and its children at `opacity`; fully opaque it draws
// straight, without the effect's off-screen pass.
void dvSetOpacity(QWidget* widget, double opacity);

// A three-quarter arc turned by `phase` (0..1 of a turn).
void dvPaintSpinner(QPainter& painter, const QRectF& rect, const QColor& color, double phase,
                    double thickness);

// Calls `onFrame` on every frame of the kit clock while running (spinners).
class DvTicker final : public QObject {
  Q_OBJECT

 public:
  explicit DvTicker(std::function<void()> onFrame, QObject* parent = nullptr);
  void setRunning(bool running);
  [[nodiscard]] bool running() const { return _timer.active(); }
  // Turn of a spinner at the clock's current time, one turn per second.
  [[nodiscard]] static double phase();

 private:
  void arm();
  std::function<void()> _onFrame;
  ClockTimer _timer;
};

}  // namespace dravel
