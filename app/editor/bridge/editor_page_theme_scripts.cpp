// The theme and palette scripts, apart from the other scripts: only these
// need the toolkit's palette (the web engine module carries the others).
#include "app/editor/bridge/editor_page_scripts.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

namespace {

constexpr auto kFallbackTheme = "dark";
constexpr auto kSoftAlphaDark = "0.16";
constexpr auto kSoftAlphaLight = "0.1";

std::string hexColour(const QColor& colour) { return colour.name(QColor::HexRgb).toStdString(); }

}  // namespace

QString editorThemeName(const QString& theme) {
  return DravelPalette::isThemeName(theme) ? theme : QString::fromLatin1(kFallbackTheme);
}

QString editorThemeScript(const QString& session, const QString& theme) {
  return editorPageCall("dravelSetTheme", session, editorJsonText(editorThemeName(theme)));
}

Json editorPaletteObject(const DravelPalette& palette) {
  const QColor accent = palette.accent;
  const QString soft = QStringLiteral("rgba(%1,%2,%3,%4)")
                           .arg(qRound(accent.redF() * 255))
                           .arg(qRound(accent.greenF() * 255))
                           .arg(qRound(accent.blueF() * 255))
                           .arg(QLatin1String(palette.isDark ? kSoftAlphaDark : kSoftAlphaLight));
  Json object = Json::object();
  object["bg"] = hexColour(palette.surface);
  object["surface"] = hexColour(palette.surfaceAlt);
  object["hover"] = hexColour(palette.surfaceHover);
  object["text"] = hexColour(palette.text);
  object["secondary"] = hexColour(palette.textMuted);
  object["muted"] = hexColour(palette.textFaint);
  object["border"] = hexColour(palette.border);
  object["line"] = hexColour(palette.rowLine());
  object["accent"] = hexColour(accent);
  object["accentSoft"] = json::toStd(soft);
  return object;
}

QString editorPaletteScript(const QString& session, const DravelPalette& palette) {
  return QStringLiteral("window.dravelSetPalette && ") +
         editorPageCall("dravelSetPalette", session, editorJsonText(editorPaletteObject(palette)));
}

}  // namespace dravel
