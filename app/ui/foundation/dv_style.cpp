#include "app/ui/foundation/dv_style.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cmath>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

namespace {

constexpr const char* kFollowing = "dv-style-follows-environment";

}  // namespace

DvThumbSpan dvScrollThumbSpan(double length, int minimum, int maximum, int pageStep, int position,
                              double minThumb) {
  if (maximum <= minimum || length <= 0) return {0, std::max(0.0, length)};
  const double range = static_cast<double>(maximum) - minimum;
  const double page = std::max(0, pageStep);
  const double thumb = std::min(length, std::max(minThumb, length * page / (range + page)));
  const double at = std::clamp(static_cast<double>(position) - minimum, 0.0, range) / range * (length - thumb);
  return {at, thumb};
}

void dvPaintScrollThumb(QPainter& painter, const QRectF& box, bool hot, const DravelPalette& palette) {
  if (box.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  dvFillRounded(painter, box, std::min(box.width(), box.height()) / 2,
                hot ? palette.textFaint : palette.borderStrong());
  painter.restore();
}

DvStyle::DvStyle() = default;

int DvStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  switch (metric) {
    case PM_ScrollBarExtent:
      return DvTokens::ipx(widget, kDvScrollBarThickness);
    case PM_ScrollBarSliderMin:
      return DvTokens::ipx(widget, kDvScrollThumbMin);
    default:
      return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

QRect DvStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                              const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_ScrollBar || bar == nullptr) return QProxyStyle::subControlRect(control, option, sub, widget);
  const QRect r = bar->rect;
  const bool horizontal = bar->orientation == Qt::Horizontal;
  const int length = horizontal ? r.width() : r.height();
  const DvThumbSpan span = dvScrollThumbSpan(length, bar->minimum, bar->maximum, bar->pageStep,
                                             bar->sliderPosition, DvTokens::ipx(widget, kDvScrollThumbMin));
  const int start = static_cast<int>(std::lround(span.start));
  const int end = static_cast<int>(std::lround(span.start + span.length));
  const auto along = [&](int from, int to) {
    const QRect part = horizontal ? QRect(r.x() + from, r.y(), to - from, r.height())
                                  : QRect(r.x(), r.y() + from, r.width(), to - from);
    return horizontal ? visualRect(bar->direction, r, part) : part;
  };
  switch (sub) {
    case SC_ScrollBarGroove:
      return r;
    case SC_ScrollBarSlider:
      return along(start, end);
    case SC_ScrollBarSubPage:
      return along(0, start);
    case SC_ScrollBarAddPage:
      return along(end, length);
    default:
      // No arrow buttons: the track is the whole bar.
      return {};
  }
}

void DvStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                 const QWidget* widget) const {
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (control != CC_ScrollBar || bar == nullptr) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  // A clear track; nothing at all while everything fits.
  if (bar->maximum <= bar->minimum) return;
  const QRectF slider = subControlRect(CC_ScrollBar, option, SC_ScrollBarSlider, widget);
  const QRectF box = bar->orientation == Qt::Horizontal ? slider.adjusted(0, 1, 0, -1) : slider.adjusted(1, 0, -1, 0);
  const bool held = (bar->state & State_Sunken) && (bar->activeSubControls & SC_ScrollBarSlider);
  dvPaintScrollThumb(*painter, box, held || (bar->state & State_MouseOver), DravelPalette::of(widget));
}

void DvStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  auto* bar = qobject_cast<QScrollBar*>(widget);
  if (bar == nullptr) return;
  // Hover brightens the thumb; a theme change repaints the bar.
  bar->setAttribute(Qt::WA_Hover);
  if (bar->property(kFollowing).toBool()) return;
  bar->setProperty(kFollowing, true);
  dvFollowEnvironment(bar);
}

void dvInstallStyle() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  if (qobject_cast<DvStyle*>(QApplication::style()) != nullptr) return;
  QApplication::setStyle(new DvStyle);
}

}  // namespace dravel
