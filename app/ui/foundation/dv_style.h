// The kit's style over the platform's: every scroll bar of the application,
// the kit's own and those inside the toolkit's scroll areas, text boxes and
// lists, is a thin rounded thumb on a clear track in the window's palette, so
// no light platform bar shows in a dark theme. Everything else is the
// platform style's.
#pragma once

#include <QProxyStyle>
#include <QRectF>

class QPainter;

namespace dravel {

struct DravelPalette;

// Thickness of a scroll bar in logical pixels, and the shortest thumb.
constexpr double kDvScrollBarThickness = 8;
constexpr double kDvScrollThumbMin = 24;

// The thumb's extent along a bar `length` long, for the bar's range, page
// step and position, at least `minThumb` long: {start, length}. The whole bar
// when there is no range.
struct DvThumbSpan {
  double start = 0;
  double length = 0;
};
[[nodiscard]] DvThumbSpan dvScrollThumbSpan(double length, int minimum, int maximum, int pageStep, int position,
                                            double minThumb);

// The thumb drawn in `box` (its full thickness), brighter while `hot`
// (pointer over the bar or the thumb held).
void dvPaintScrollThumb(QPainter& painter, const QRectF& box, bool hot, const DravelPalette& palette);

class DvStyle final : public QProxyStyle {
  Q_OBJECT

 public:
  DvStyle();

  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
  using QProxyStyle::polish;
  void polish(QWidget* widget) override;
};

// Makes the kit's style the application's, once; nothing without a widget
// application.
void dvInstallStyle();

}  // namespace dravel
