// The script texts the host evaluates in the editor page: calls of the
// page's global functions, every argument written by the JSON encoder.
#pragma once

#include <QString>
#include <cstdint>

#include "app/models/json/json.h"

namespace dravel {

struct DravelPalette;

// What the page is initialised with.
struct EditorInit {
  QString session;
  std::int64_t revision = 0;
  QString resourceId;
  std::int64_t epoch = 0;
  bool nativeChrome = false;  // the host drives a native toolbar and menus
  Json projection = Json::object();
  QString html;
};

// The init object, keys in the order the page reads them.
[[nodiscard]] Json editorInitObject(const EditorInit& init);
// Evaluates to the page's answer as JSON text, or "bundle-unavailable".
[[nodiscard]] QString editorInitializeScript(const EditorInit& init);
[[nodiscard]] QString editorProjectionScript(const QString& session, const Json& projection);
// The theme name sent for `theme`: one of the six, "dark" for any other.
[[nodiscard]] QString editorThemeName(const QString& theme);
[[nodiscard]] QString editorThemeScript(const QString& session, const QString& theme);
// The page's colours of `palette`: "#rrggbb" each, the soft accent as rgba().
[[nodiscard]] Json editorPaletteObject(const DravelPalette& palette);
[[nodiscard]] QString editorPaletteScript(const QString& session, const DravelPalette& palette);
[[nodiscard]] QString editorCommandScript(const QString& session, const QString& command);
[[nodiscard]] QString editorMenuActionScript(const QString& session, const Json& action);
[[nodiscard]] QString editorFocusScript(const QString& session);
// The flush call as a plain expression, evaluated when the awaited form fails.
[[nodiscard]] QString editorFlushCall(const QString& session);
// The flush as the body of an asynchronous function (see editorAsyncRunScript).
[[nodiscard]] QString editorFlushBody(const QString& session);

// `window.<function>(<session as JSON>, <argument>)`.
[[nodiscard]] QString editorPageCall(const char* function, const QString& session, const QString& argument);

// `value` as JSON text, the form every argument is written in.
[[nodiscard]] QString editorJsonText(const Json& value);
[[nodiscard]] QString editorJsonText(const QString& text);

}  // namespace dravel
