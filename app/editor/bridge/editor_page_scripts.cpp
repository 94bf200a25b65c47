#include "app/editor/bridge/editor_page_scripts.h"

#include "app/ui/foundation/dv_palette.h"

namespace dravel {

namespace {

constexpr auto kMode = "resource";
constexpr auto kFallbackTheme = "dark";
constexpr auto kSoftAlphaDark = "0.16";
constexpr auto kSoftAlphaLight = "0.1";

std::string hexColour(const QColor& colour) { return colour.name(QColor::HexRgb).toStdString(); }

QString call(const char* function, const QString& session, const QString& argument) {
  return QStringLiteral("window.%1(%2, %3)").arg(QLatin1String(function), editorJsonText(session), argument);
}

}  // namespace

QString editorJsonText(const Json& value) { return json::toQString(json::compact(value)); }

QString editorJsonText(const QString& text) { return editorJsonText(Json(json::toStd(text))); }

Json editorInitObject(const EditorInit& init) {
  Json object = Json::object();
  object["version"] = 1;
  object["session"] = json::toStd(init.session);
  object["revision"] = init.revision;
  object["mode"] = kMode;
  object["resourceId"] = json::toStd(init.resourceId);
  object["epoch"] = init.epoch;
  object["enableWrite"] = true;
  object["nativeChrome"] = init.nativeChrome;
  object["projection"] = init.projection;
  object["html"] = json::toStd(init.html);
  return object;
}

QString editorInitializeScript(const EditorInit& init) {
  return QStringLiteral(
             "typeof window.dravelInitialize === 'function' ? JSON.stringify(window.dravelInitialize(%1)) : "
             "'bundle-unavailable'")
      .arg(editorJsonText(editorInitObject(init)));
}

QString editorProjectionScript(const QString& session, const Json& projection) {
  return call("dravelSetProjection", session, editorJsonText(projection));
}

QString editorThemeName(const QString& theme) {
  return DravelPalette::isThemeName(theme) ? theme : QString::fromLatin1(kFallbackTheme);
}

QString editorThemeScript(const QString& session, const QString& theme) {
  return call("dravelSetTheme", session, editorJsonText(editorThemeName(theme)));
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
         call("dravelSetPalette", session, editorJsonText(editorPaletteObject(palette)));
}

QString editorCommandScript(const QString& session, const QString& command) {
  return call("dravelCommand", session, editorJsonText(command));
}

QString editorMenuActionScript(const QString& session, const Json& action) {
  return call("dravelMenu", session, editorJsonText(action));
}

QString editorFocusScript(const QString& session) {
  return QStringLiteral("window.dravelFocus(%1)").arg(editorJsonText(session));
}

QString editorFlushCall(const QString& session) {
  return QStringLiteral("window.dravelFlush(%1)").arg(editorJsonText(session));
}

QString editorFlushBody(const QString& session) {
  return QStringLiteral("return await %1;").arg(editorFlushCall(session));
}

}  // namespace dravel
