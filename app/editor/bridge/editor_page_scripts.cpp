#include "app/editor/bridge/editor_page_scripts.h"

namespace dravel {

namespace {

constexpr auto kMode = "resource";

}  // namespace

QString editorPageCall(const char* function, const QString& session, const QString& argument) {
  return QStringLiteral("window.%1(%2, %3)").arg(QLatin1String(function), editorJsonText(session), argument);
}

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
  return editorPageCall("dravelSetProjection", session, editorJsonText(projection));
}

QString editorCommandScript(const QString& session, const QString& command) {
  return editorPageCall("dravelCommand", session, editorJsonText(command));
}

QString editorMenuActionScript(const QString& session, const Json& action) {
  return editorPageCall("dravelMenu", session, editorJsonText(action));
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
