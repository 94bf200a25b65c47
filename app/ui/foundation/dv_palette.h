// The colour roles of a theme and the built-in palettes of the six themes,
// plus the tones (violet, neutral, danger, success, warning) controls are drawn in.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace dravel {

struct DravelPalette {
  QString name;
  bool isDark = true;
  QColor bg;   // page background
  QColor dot;  // canvas dot colour
  QColor accent;
  QColor surface;
  QColor surfaceAlt;  // input fill, second surface
  QColor surfaceHover;
  QColor text;
  QColor textMuted;
  QColor textFaint;
  QColor border;

  // The accent at 16 % opacity in dark themes, 10 % in light ones.
  [[nodiscard]] QColor accentSoft() const;
  // The border at 55 % opacity blended over the surface (opaque).
  [[nodiscard]] QColor rowLine() const;
  // The text at 10 % (dark) or 8 % (light) opacity blended over the border (opaque).
  [[nodiscard]] QColor borderStrong() const;
  // Icons drawn without a colour of their own.
  [[nodiscard]] QColor iconColor() const { return textMuted; }

  // The palette of the current theme of `widget`'s window; the built-in "dark"
  // one when the widget has no environment.
  [[nodiscard]] static const DravelPalette& of(const QWidget* widget);
  // The built-in palette of a theme name; "dark" for a name outside the six.
  [[nodiscard]] static const DravelPalette& named(const QString& theme);
  [[nodiscard]] static bool isThemeName(const QString& theme);
  // "light", "light-warm", "light-cool", "dark", "dark-warm", "dark-github".
  [[nodiscard]] static QStringList themeNames();

  bool operator==(const DravelPalette&) const = default;
};

// `top` at opacity `alpha` composited over the opaque `base`.
[[nodiscard]] QColor dvBlend(const QColor& top, double alpha, const QColor& base);
// `color` with its alpha multiplied by `opacity`.
[[nodiscard]] QColor dvWithAlpha(const QColor& color, double opacity);
// `a` to `b` by `t` (0..1), alpha included; an invalid colour counts as transparent.
[[nodiscard]] QColor dvMix(QColor a, QColor b, double t);

enum class DvTone { violet, neutral, danger, success, warning };

// The base colour of a tone; also the colour of warning, error and success lines and boxes.
[[nodiscard]] QColor dvToneColor(DvTone tone);
// The colour a control of `tone` draws its accent in: violet follows the theme's accent.
[[nodiscard]] QColor dvToneAccent(DvTone tone, const DravelPalette& palette);
// The tone at the soft opacity (16 % dark, 10 % light) for fills behind tone text.
[[nodiscard]] QColor dvToneSoft(DvTone tone, const DravelPalette& palette);

}  // namespace dravel
