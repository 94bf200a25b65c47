#include "app/ui/foundation/dv_text.h"

#include <QApplication>

#include "app/ui/foundation/dv_environment.h"

namespace dravel {

namespace {

// Qt sizes fonts in points at 96 logical dots per inch; the kit thinks in pixels.
constexpr double kPointsPerPixel = 72.0 / 96.0;

constexpr double kHeading = 18, kTitle = 14.5, kLabel = 13, kBody = 13.5, kSmall = 12.5, kCaption = 11.5,
                 kOverline = 11;
constexpr double kHeadingSpacing = -0.3, kOverlineSpacing = 0.5;

}  // namespace

QFont DvTextStyle::font(double scale) const {
  QFont f = QApplication::font();
  f.setPointSizeF(size * scale * kPointsPerPixel);
  f.setWeight(static_cast<QFont::Weight>(weight));
  if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing * scale);
  f.setHintingPreference(QFont::PreferVerticalHinting);
  return f;
}

QFont DvTextStyle::fontFor(const QWidget* widget) const {
  const auto& env = DvEnvironment::of(widget);
  return font(env.scale() * env.textScale());
}

DvTextStyle DvTextStyle::withColor(const QColor& c) const {
  DvTextStyle s = *this;
  s.color = c;
  return s;
}

DvTextStyle DvTextStyle::withWeight(int w) const {
  DvTextStyle s = *this;
  s.weight = w;
  return s;
}

DvTextStyle DvText::make(const QColor& color, int weight, double size) {
  return DvTextStyle{size, weight, 0, kLineHeight, color};
}

DvTextStyle DvText::heading(const QColor& color, int weight) {
  auto s = make(color, weight, kHeading);
  s.letterSpacing = kHeadingSpacing;
  return s;
}
DvTextStyle DvText::title(const QColor& color, int weight) { return make(color, weight, kTitle); }
DvTextStyle DvText::label(const QColor& color, int weight) { return make(color, weight, kLabel); }
DvTextStyle DvText::body(const QColor& color, int weight) { return make(color, weight, kBody); }
DvTextStyle DvText::small(const QColor& color, int weight) { return make(color, weight, kSmall); }
DvTextStyle DvText::caption(const QColor& color, int weight) { return make(color, weight, kCaption); }
DvTextStyle DvText::overline(const QColor& color, int weight) {
  auto s = make(color, weight, kOverline);
  s.letterSpacing = kOverlineSpacing;
  return s;
}

}  // namespace dravel
