// The kit's text styles: sizes in logical pixels, line height 1.35, each made for a colour.
#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace dravel {

struct DvTextStyle {
  double size = 13.5;  // logical pixels
  int weight = 400;
  double letterSpacing = 0;  // logical pixels
  double lineHeight = 1.35;
  QColor color;

  // The font at `scale` (interface scale times text scale).
  [[nodiscard]] QFont font(double scale = 1.0) const;
  // The font as `widget`'s window shows it.
  [[nodiscard]] QFont fontFor(const QWidget* widget) const;
  // Height of one line in device-independent pixels at `scale`.
  [[nodiscard]] double lineHeightPx(double scale = 1.0) const { return size * lineHeight * scale; }

  [[nodiscard]] DvTextStyle withColor(const QColor& c) const;
  [[nodiscard]] DvTextStyle withWeight(int w) const;
};

struct DvText {
  static constexpr double kLineHeight = 1.35;

  // A style of the given colour, weight and size.
  [[nodiscard]] static DvTextStyle make(const QColor& color, int weight, double size);
  [[nodiscard]] static DvTextStyle heading(const QColor& color, int weight = 600);   // 18, spacing -0.3
  [[nodiscard]] static DvTextStyle title(const QColor& color, int weight = 600);     // 14.5
  [[nodiscard]] static DvTextStyle label(const QColor& color, int weight = 500);     // 13
  [[nodiscard]] static DvTextStyle body(const QColor& color, int weight = 400);      // 13.5
  [[nodiscard]] static DvTextStyle small(const QColor& color, int weight = 400);     // 12.5
  [[nodiscard]] static DvTextStyle caption(const QColor& color, int weight = 400);   // 11.5
  [[nodiscard]] static DvTextStyle overline(const QColor& color, int weight = 500);  // 11, spacing 0.5
};

}  // namespace dravel
