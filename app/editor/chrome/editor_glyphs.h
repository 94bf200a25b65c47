// The icon-font glyphs of the native chrome: one per tool and per icon key
// of the page's menus, a default for keys the page may add later.
#pragma once

#include <QColor>
#include <QString>

namespace dravel {

struct DravelPalette;

// The glyph of a menu item's or tab's icon key; the default for unknown keys.
[[nodiscard]] char32_t editorMenuGlyph(const QString& key);
// The glyph of a toolbar tool; `headingLevel` picks the heading tool's glyph.
[[nodiscard]] char32_t editorToolGlyph(const QString& tool, int headingLevel = 0);
// The glyph of "Ocultar teclado".
[[nodiscard]] char32_t editorDismissGlyph();
// The colour of a menu glyph: the two status keys have their own, others the faint text.
[[nodiscard]] QColor editorMenuGlyphColor(const QString& key, const DravelPalette& palette);

}  // namespace dravel
