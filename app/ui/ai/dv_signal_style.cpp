#include "app/ui/ai/dv_signal_style.h"

namespace dravel {

namespace {

enum class Hue { orange, amber, red, violet, green };

struct HueColors {
  QRgb light;
  QRgb dark;
};

HueColors colorsOf(Hue hue) {
  switch (hue) {
    case Hue::orange:
      return {0xFFC2550A, 0xFFFFA264};
    case Hue::amber:
      return {0xFF946500, 0xFFF2C14E};
    case Hue::red:
      return {0xFFBE3445, 0xFFFF8E98};
    case Hue::violet:
      return {0xFF5B4BD6, 0xFFB7ADFF};
    case Hue::green:
      return {0xFF2B8553, 0xFF72D39C};
  }
  return {0xFF5B4BD6, 0xFFB7ADFF};
}

// Fill and outline opacities: dark or light theme, with or without emphasis.
constexpr double kFillDarkEmphasis = 0.20, kFillDark = 0.14, kFillLightEmphasis = 0.13, kFillLight = 0.09;
constexpr double kBorderDarkEmphasis = 0.55, kBorderDark = 0.30, kBorderLightEmphasis = 0.42,
                 kBorderLight = 0.22;

// Glyphs of the icon font for the roles that have none in the named set.
constexpr char32_t kReplyGlyph = 0xE569;     // message-circle-reply
constexpr char32_t kWorkingGlyph = 0xE30B;   // cog
constexpr char32_t kBlockedGlyph = 0xE051;   // ban, as the blockers view in the navigation
constexpr char32_t kNeedsYouGlyph = 0xE1D7;  // hand

DvSignalStyle make(const DravelPalette& palette, Hue hue, DvIconRef icon, const QString& label,
                   const QString& shortLabel, bool emphasis, bool spins = false) {
  const HueColors colors = colorsOf(hue);
  const bool dark = palette.isDark;
  const QColor color = QColor::fromRgba(dark ? colors.dark : colors.light);
  const double fill =
      dark ? (emphasis ? kFillDarkEmphasis : kFillDark) : (emphasis ? kFillLightEmphasis : kFillLight);
  const double border = dark ? (emphasis ? kBorderDarkEmphasis : kBorderDark)
                             : (emphasis ? kBorderLightEmphasis : kBorderLight);
  return DvSignalStyle{
      label,    shortLabel, std::move(icon), color, dvWithAlpha(color, fill), dvWithAlpha(color, border),
      emphasis, spins};
}

}  // namespace

DvIconRef DvSignalIcons::review() { return DvIconRef("eye"); }
DvIconRef DvSignalIcons::reply() { return DvIconRef(kReplyGlyph); }
DvIconRef DvSignalIcons::working() { return DvIconRef(kWorkingGlyph); }
DvIconRef DvSignalIcons::blocked() { return DvIconRef(kBlockedGlyph); }
DvIconRef DvSignalIcons::completed() { return DvIconRef("check-circle"); }
DvIconRef DvSignalIcons::needsYou() { return DvIconRef(kNeedsYouGlyph); }
DvIconRef DvSignalIcons::warning() { return DvIconRef("alert-triangle"); }

DvSignalStyle DvSignalStyle::of(const DravelPalette& palette, TaskSignalKind kind) {
  const QString full = dravel::label(kind);
  const QString brief = dravel::shortLabel(kind);
  switch (kind) {
    case TaskSignalKind::needsReview:
      return make(palette, Hue::orange, DvSignalIcons::review(), full, brief, true);
    case TaskSignalKind::waitingReply:
      return make(palette, Hue::amber, DvSignalIcons::reply(), full, brief, true);
    case TaskSignalKind::working:
      return make(palette, Hue::violet, DvSignalIcons::working(), full, brief, false, true);
    case TaskSignalKind::blocked:
      return make(palette, Hue::red, DvSignalIcons::blocked(), full, brief, false);
    case TaskSignalKind::doneFyi:
      return make(palette, Hue::green, DvSignalIcons::completed(), full, brief, false);
  }
  return make(palette, Hue::violet, DvSignalIcons::working(), full, brief, false);
}

DvSignalStyle DvSignalStyle::group(const DravelPalette& palette, TaskSignalGroup group) {
  switch (group) {
    case TaskSignalGroup::needsYou: {
      const QString text = dravel::label(group);
      return make(palette, Hue::orange, DvSignalIcons::needsYou(), text, text, true);
    }
    case TaskSignalGroup::blocked:
      return of(palette, TaskSignalKind::blocked);
    case TaskSignalGroup::working:
      return of(palette, TaskSignalKind::working);
    case TaskSignalGroup::done:
      return of(palette, TaskSignalKind::doneFyi);
  }
  return of(palette, TaskSignalKind::doneFyi);
}

}  // namespace dravel
