#include "app/editor/chrome/editor_glyphs.h"

#include <QHash>
#include <QSet>

#include "app/ui/foundation/dv_palette.h"

namespace dravel {

namespace {

// Code points of the kit's icon font.
constexpr char32_t kCircle = 0xE076;
constexpr char32_t kType = 0xE198;
constexpr char32_t kHeading = 0xE384;
constexpr char32_t kHeading1 = 0xE385;
constexpr char32_t kHeading2 = 0xE386;
constexpr char32_t kHeading3 = 0xE387;
constexpr char32_t kList = 0xE106;
constexpr char32_t kListOrdered = 0xE1D1;
constexpr char32_t kListChecks = 0xE1D0;
constexpr char32_t kQuote = 0xE239;
constexpr char32_t kCode = 0xE093;
constexpr char32_t kTable = 0xE17D;
constexpr char32_t kMinus = 0xE11C;
constexpr char32_t kAtSign = 0xE04E;
constexpr char32_t kFileText = 0xE0CC;
constexpr char32_t kCircleCheck = 0xE226;
constexpr char32_t kFolder = 0xE0D7;
constexpr char32_t kLayers = 0xE529;
constexpr char32_t kCircleCheckBig = 0xE07C;
constexpr char32_t kLoaderCircle = 0xE10A;
constexpr char32_t kSquarePlus = 0xE173;
constexpr char32_t kBold = 0xE05D;
constexpr char32_t kItalic = 0xE0FB;
constexpr char32_t kIndentDecrease = 0xE107;
constexpr char32_t kIndentIncrease = 0xE108;
constexpr char32_t kUndo = 0xE2A1;
constexpr char32_t kRedo = 0xE2A0;
constexpr char32_t kKeyboardOff = 0xE5DE;

constexpr QRgb kCompletedGreen = 0xFF2F8F5B;

const QHash<QString, char32_t>& menuGlyphs() {
  static const QHash<QString, char32_t> glyphs{
      {QStringLiteral("text"), kType},
      {QStringLiteral("h1"), kHeading1},
      {QStringLiteral("h2"), kHeading2},
      {QStringLiteral("h3"), kHeading3},
      {QStringLiteral("ul"), kList},
      {QStringLiteral("ol"), kListOrdered},
      {QStringLiteral("task"), kListChecks},
      {QStringLiteral("quote"), kQuote},
      {QStringLiteral("code"), kCode},
      {QStringLiteral("table"), kTable},
      {QStringLiteral("hr"), kMinus},
      {QStringLiteral("mention"), kAtSign},
      {QStringLiteral("document"), kFileText},
      {QStringLiteral("task-item"), kCircleCheck},
      {QStringLiteral("group"), kFolder},
      {QStringLiteral("all"), kLayers},
      {QStringLiteral("status-completed"), kCircleCheckBig},
      {QStringLiteral("status-in_progress"), kLoaderCircle},
  };
  return glyphs;
}

const QHash<QString, char32_t>& toolGlyphs() {
  static const QHash<QString, char32_t> glyphs{
      {QStringLiteral("slash"), kSquarePlus},
      {QStringLiteral("heading"), kHeading},
      {QStringLiteral("bold"), kBold},
      {QStringLiteral("italic"), kItalic},
      {QStringLiteral("outdent"), kIndentDecrease},
      {QStringLiteral("indent"), kIndentIncrease},
      {QStringLiteral("undo"), kUndo},
      {QStringLiteral("redo"), kRedo},
  };
  return glyphs;
}

}  // namespace

char32_t editorMenuGlyph(const QString& key) { return menuGlyphs().value(key, kCircle); }

char32_t editorToolGlyph(const QString& tool, int headingLevel) {
  if (tool == QLatin1String("heading") && headingLevel >= 1 && headingLevel <= 3) {
    return editorMenuGlyph(QStringLiteral("h%1").arg(headingLevel));
  }
  // The tools that insert what a menu row inserts share its glyph.
  static const QSet<QString> sharedWithMenu{QStringLiteral("mention"), QStringLiteral("ul"),
                                            QStringLiteral("task"),    QStringLiteral("quote"),
                                            QStringLiteral("code"),    QStringLiteral("table")};
  if (sharedWithMenu.contains(tool)) return editorMenuGlyph(tool);
  return toolGlyphs().value(tool, kCircle);
}

char32_t editorDismissGlyph() { return kKeyboardOff; }

QColor editorMenuGlyphColor(const QString& key, const DravelPalette& palette) {
  if (key == QLatin1String("status-completed")) return QColor::fromRgba(kCompletedGreen);
  if (key == QLatin1String("status-in_progress")) return palette.accent;
  return palette.textFaint;
}

}  // namespace dravel
