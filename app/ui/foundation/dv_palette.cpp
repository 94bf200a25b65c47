#include "app/ui/foundation/dv_palette.h"

#include "app/ui/foundation/dv_environment.h"

namespace dravel {

namespace {

constexpr double kAccentSoftDark = 0.16;
constexpr double kAccentSoftLight = 0.10;
constexpr double kRowLineAlpha = 0.55;
constexpr double kBorderStrongDark = 0.10;
constexpr double kBorderStrongLight = 0.08;

DravelPalette make(const char* name, bool dark, QRgb bg, QRgb dot, QRgb accent, QRgb surface, QRgb surfaceAlt,
                   QRgb surfaceHover, QRgb text, QRgb textMuted, QRgb textFaint, QRgb border) {
  return DravelPalette{QString::fromLatin1(name),   dark,
                       QColor::fromRgb(bg),         QColor::fromRgb(dot),
                       QColor::fromRgb(accent),     QColor::fromRgb(surface),
                       QColor::fromRgb(surfaceAlt), QColor::fromRgb(surfaceHover),
                       QColor::fromRgb(text),       QColor::fromRgb(textMuted),
                       QColor::fromRgb(textFaint),  QColor::fromRgb(border)};
}

const std::vector<DravelPalette>& builtIn() {
  // Order is the order the settings offer the themes in.
  static const std::vector<DravelPalette> palettes{
      make("light", false, 0xFFFAFAF7, 0xFFD6D3CB, 0xFF5B4BD6, 0xFFFFFFFF, 0xFFF3F2EE, 0xFFECEBE6, 0xFF1C1B19,
           0xFF66645C, 0xFF9C9A92, 0xFFE3E1DA),
      make("light-warm", false, 0xFFFBF7F0, 0xFFDED0BA, 0xFFB45309, 0xFFFFFDF8, 0xFFF5EEE2, 0xFFEFE6D6,
           0xFF2A2118, 0xFF735F48, 0xFFA6957D, 0xFFE8DCC8),
      make("light-cool", false, 0xFFF5F8FB, 0xFFCAD5E2, 0xFF0284C7, 0xFFFFFFFF, 0xFFEEF3F8, 0xFFE5ECF4,
           0xFF0F1B2A, 0xFF4F6176, 0xFF8A99AC, 0xFFD8E1EB),
      make("dark", true, 0xFF121214, 0xFF2A2A2F, 0xFF8B7CF6, 0xFF1B1B1F, 0xFF232328, 0xFF2A2A30, 0xFFEDEDEF,
           0xFFA3A3AD, 0xFF6E6E78, 0xFF2F2F36),
      make("dark-warm", true, 0xFF17130F, 0xFF342A20, 0xFFFBBF24, 0xFF1F1A15, 0xFF28211A, 0xFF30281F,
           0xFFF2E8DA, 0xFFB5A48C, 0xFF7F715E, 0xFF3A3026),
      make("dark-github", true, 0xFF0D1117, 0xFF21262D, 0xFF58A6FF, 0xFF161B22, 0xFF1C2128, 0xFF21262D,
           0xFFE6EDF3, 0xFF8B949E, 0xFF6E7681, 0xFF30363D),
  };
  return palettes;
}

}  // namespace

QColor dvBlend(const QColor& top, double alpha, const QColor& base) {
  const double a = std::clamp(alpha * top.alphaF(), 0.0, 1.0);
  return QColor::fromRgbF(static_cast<float>(top.redF() * a + base.redF() * (1 - a)),
                          static_cast<float>(top.greenF() * a + base.greenF() * (1 - a)),
                          static_cast<float>(top.blueF() * a + base.blueF() * (1 - a)), 1.0f);
}

QColor dvWithAlpha(const QColor& color, double opacity) {
  QColor c = color;
  c.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
  return c;
}

QColor dvMix(QColor a, QColor b, double t) {
  if (t <= 0) return a;
  if (t >= 1) return b;
  if (!a.isValid()) a = QColor(0, 0, 0, 0);
  if (!b.isValid()) b = QColor(0, 0, 0, 0);
  const auto at = [t](float x, float y) { return static_cast<float>(x + (y - x) * t); };
  return QColor::fromRgbF(at(a.redF(), b.redF()), at(a.greenF(), b.greenF()), at(a.blueF(), b.blueF()),
                          at(a.alphaF(), b.alphaF()));
}

QColor DravelPalette::accentSoft() const {
  return dvWithAlpha(accent, isDark ? kAccentSoftDark : kAccentSoftLight);
}

QColor DravelPalette::rowLine() const { return dvBlend(border, kRowLineAlpha, surface); }

QColor DravelPalette::borderStrong() const {
  return dvBlend(text, isDark ? kBorderStrongDark : kBorderStrongLight, border);
}

const DravelPalette& DravelPalette::of(const QWidget* widget) { return DvEnvironment::of(widget).palette(); }

const DravelPalette& DravelPalette::named(const QString& theme) {
  const auto& all = builtIn();
  for (const auto& p : all) {
    if (p.name == theme) return p;
  }
  for (const auto& p : all) {
    if (p.name == QLatin1String("dark")) return p;
  }
  return all.front();
}

bool DravelPalette::isThemeName(const QString& theme) {
  const auto& all = builtIn();
  return std::any_of(all.begin(), all.end(), [&](const DravelPalette& p) { return p.name == theme; });
}

QStringList DravelPalette::themeNames() {
  QStringList names;
  for (const auto& p : builtIn()) names << p.name;
  return names;
}

QColor dvToneColor(DvTone tone) {
  switch (tone) {
    case DvTone::violet:
      return QColor::fromRgb(0xFF5B4BD6);
    case DvTone::neutral:
      return QColor::fromRgb(0xFF8D8A82);
    case DvTone::danger:
      return QColor::fromRgb(0xFFD0443A);
    case DvTone::success:
      return QColor::fromRgb(0xFF2F8F5B);
    case DvTone::warning:
      return QColor::fromRgb(0xFFC98A1B);
  }
  return QColor::fromRgb(0xFF8D8A82);
}

QColor dvToneAccent(DvTone tone, const DravelPalette& palette) {
  switch (tone) {
    case DvTone::violet:
      return palette.accent;
    case DvTone::neutral:
      return palette.textMuted;
    default:
      return dvToneColor(tone);
  }
}

QColor dvToneSoft(DvTone tone, const DravelPalette& palette) {
  return dvWithAlpha(dvToneAccent(tone, palette), palette.isDark ? kAccentSoftDark : kAccentSoftLight);
}

}  // namespace dravel
