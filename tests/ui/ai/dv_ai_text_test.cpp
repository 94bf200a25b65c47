#include "app/ui/ai/dv_ai_text.h"

#include <gtest/gtest.h>

#include <QImage>

#include "app/ui/ai/dv_ai_effects.h"
#include "tests/support/test_support.h"
#include "tests/ui/ai/ai_ui_fixture.h"

namespace dravel {
namespace {

TEST(DvAiGlyphTest, EachCharacterResolvesThroughItsOwnAlphabet) {
  struct Case {
    const char* c;
    int i, k;
    const char* glyph;
  };
  const Case cases[] = {
      {"A", 0, 0, "C"},              // capitals
      {"Ñ", 10, 59, "S"},            // capitals, with an accent
      {"a", 0, 0, "c"},              // small letters
      {"é", 4, 12, "r"},             //
      {"7", 0, 0, "<"},              // digits and signs
      {"#", 3, 5, "8"},              //
      {"א", 1, 2, "*"},              // a letter without case takes digits and signs
      {"😀", 7, 3, "9"},              // so does an emoji
      {"Z", 300000, 60, "D"},        // the index wraps at 2^31, computed in 64 bits
      {"q", 2147483646, 1000, "d"},  //
      {" ", 5, 7, " "},              // blanks stay
      {"\t", 5, 7, "\t"},            //
      {"\u00a0", 5, 7, "\u00a0"},    //
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.c);
    EXPECT_EQ(dvAiGlyphFor(QString::fromUtf8(c.c), c.i, c.k), QString::fromUtf8(c.glyph));
  }
  // The same index and step always give the same glyph; another step moves it.
  EXPECT_EQ(dvAiGlyphFor("x", 12, 30), dvAiGlyphFor("x", 12, 30));
  EXPECT_NE(dvAiGlyphFor("x", 12, 30), dvAiGlyphFor("x", 12, 31));
}

// The view alone, without the window's background.
QImage transparentRender(QWidget* view) {
  QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

class DvAiTextTest : public test::AiUiTest {
 protected:
  // A text inside a host that starts playing `kind` now.
  DvAiText* playing(const QString& text, AiEffectKind kind, int maxLines = 1, int width = 400) {
    const QString key = QStringLiteral("k%1").arg(++_keys);
    registry.mark(key, kind);
    auto* view = new DvAiText(text, DvText::body(QColor(0, 255, 0)), maxLines);
    auto* host = new DvAiEffectHost(&registry, key, view, 0, QPointF(1, -1), window.get());
    host->resize(width, maxLines == 1 ? host->sizeHint().height() : host->heightForWidth(width));
    host->show();
    return view;
  }
  int _keys = 0;
};

TEST_F(DvAiTextTest, ATwentyCharacterTitleIsRevealed855MsIntoAnAppearEffect) {
  showWindow();
  const QString title = QStringLiteral("Informe del trimestr");
  ASSERT_EQ(title.size(), 20);
  DvAiText* text = playing(title, AiEffectKind::appear);
  ASSERT_TRUE(text->resolving());
  EXPECT_EQ(text->revealedCount(), 0);
  clock.advance(800);
  EXPECT_LT(text->revealedCount(), 20);
  EXPECT_FALSE(text->shownGlyphs().isEmpty());
  clock.advance(55);
  EXPECT_EQ(text->revealedCount(), 20);
  EXPECT_TRUE(text->shownGlyphs().isEmpty());
  // The next frame finds the window over and shows the text plainly.
  clock.advance(DvMotion::kFrameMs);
  EXPECT_FALSE(text->resolving());
}

TEST_F(DvAiTextTest, NoteTextResolvesUntilItsWindowAndMoveNeverResolves) {
  showWindow();
  DvAiText* note = playing(QStringLiteral("Una nota"), AiEffectKind::note);
  EXPECT_TRUE(note->resolving());
  clock.advance(680);
  EXPECT_TRUE(note->resolving());
  clock.advance(16 + DvMotion::kFrameMs);  // 0.29 of 2400 ms is 696 ms
  EXPECT_FALSE(note->resolving());
  DvAiText* moved = playing(QStringLiteral("Una fila"), AiEffectKind::move);
  EXPECT_FALSE(moved->resolving());
}

TEST_F(DvAiTextTest, BlanksStayAndEmojiClustersCountAsOneCharacter) {
  showWindow();
  // A flag (two regional indicators) and a thumb with a skin tone: one character each.
  const QString text = QString::fromUtf8("ab cd 🇪🇸 👍🏽");
  DvAiText* view = playing(text, AiEffectKind::appear);
  EXPECT_EQ(view->characterCount(), 9);
  // At the start nothing is revealed: every non-blank character shows a glyph.
  const QStringList glyphs = view->shownGlyphs();
  ASSERT_EQ(glyphs.size(), 6);
  EXPECT_EQ(glyphs[0], dvAiGlyphFor("a", 0, 0));
  EXPECT_EQ(glyphs[2], dvAiGlyphFor("c", 3, 0));
  EXPECT_EQ(glyphs[4], dvAiGlyphFor(QString::fromUtf8("🇪🇸"), 6, 0));
  // The same step paints the same glyphs.
  EXPECT_EQ(view->shownGlyphs(), glyphs);
  clock.advance(50);  // step floor(t * 60) = 1
  EXPECT_NE(view->shownGlyphs(), glyphs);
}

TEST_F(DvAiTextTest, HiddenCharactersAreTransparentAndTheLayoutDoesNotMove) {
  showWindow();
  DvAiText* view = playing(QStringLiteral("Texto verde"), AiEffectKind::appear);
  const QSize before = view->size();
  const QImage image = transparentRender(view);
  // Nothing is revealed yet: no pixel of the text's own green, only glyphs in the accent.
  int green = 0, drawn = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.alpha() == 0) continue;
      ++drawn;
      if (c.green() > 150 && c.red() < 80 && c.blue() < 80) ++green;
    }
  EXPECT_EQ(green, 0);
  clock.advance(100);  // the glyphs have faded in
  const QImage later = transparentRender(view);
  int accent = 0;
  for (int y = 0; y < later.height(); ++y)
    for (int x = 0; x < later.width(); ++x) accent += later.pixelColor(x, y).alpha() > 0 ? 1 : 0;
  EXPECT_GT(accent, drawn);
  EXPECT_EQ(view->size(), before);
  clock.advance(3'000);
  EXPECT_EQ(view->size(), before);
}

TEST_F(DvAiTextTest, GlyphCacheLivesOnlyWhileTheTextResolves) {
  showWindow();
  DvAiText* view = playing(QStringLiteral("aaaa bbbb"), AiEffectKind::appear);
  (void)view->grab();
  EXPECT_GT(view->cachedGlyphs(), 0);
  EXPECT_LE(view->cachedGlyphs(), 8);
  const int before = view->cachedGlyphs();
  env->setTextScale(1.3);  // another text scale lays the glyphs out anew
  (void)view->grab();
  EXPECT_GT(view->cachedGlyphs(), 0);
  EXPECT_LE(view->cachedGlyphs(), before);
  clock.advance(3'000);
  (void)view->grab();
  EXPECT_EQ(view->cachedGlyphs(), 0);
}

// Revealed lines are drawn from glyphs kept between frames: they look as the
// same text painted plainly does.
TEST_F(DvAiTextTest, RevealedLinesLookAsThePlainText) {
  showWindow();
  const QString word = QStringLiteral("palabra");
  const int words = 12;
  const QString text = (word + QLatin1Char(' ')).repeated(words).trimmed();
  const int width = DvAiText(word, DvText::body(QColor(0, 255, 0))).sizeHint().width() * 3 / 2;
  DvAiText* resolving = playing(text, AiEffectKind::note, 0, width);
  auto* plain = new DvAiText(text, DvText::body(QColor(0, 255, 0)), 0, Qt::ElideRight, window.get());
  plain->resize(resolving->size());
  plain->show();
  clock.advance(450);  // faded in, the reveal well on its way
  ASSERT_TRUE(resolving->resolving());
  const int shown = resolving->revealedCount();
  ASSERT_GT(shown, 2 * 8);
  ASSERT_LT(shown, resolving->characterCount());
  // One word a line: "palabra " is a line's 8 characters.
  const QImage a = transparentRender(resolving), b = transparentRender(plain);
  const double line = static_cast<double>(resolving->height()) / words;
  const int whole = static_cast<int>((shown / 8) * line) - 1;
  for (int y = 0; y < whole; ++y)
    for (int x = 0; x < a.width(); ++x) ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << x << "," << y;
  // The lines still hidden show glyphs, not the text.
  EXPECT_NE(a.copy(0, whole + 2 * line, a.width(), line), b.copy(0, whole + 2 * line, a.width(), line));
}

// What a text keeps between frames goes with a new width or theme: the next
// frame is the frame of a text built afresh in the same place of the effect.
TEST_F(DvAiTextTest, AFrameAfterAResizeOrAThemeChangeIsAFreshTextsFrame) {
  showWindow();
  const QString text = QStringLiteral("Lista de pasos: revisar, ordenar y enviar el informe ").repeated(4);
  registry.mark(QStringLiteral("both"), AiEffectKind::note);
  auto* holder = new QWidget;
  holder->setFixedSize(700, 500);
  auto* kept = new DvAiText(text, std::nullopt, 0, Qt::ElideRight, holder);
  kept->setGeometry(0, 0, 320, kept->heightForWidth(320));
  auto* host =
      new DvAiEffectHost(&registry, QStringLiteral("both"), holder, 12, QPointF(-1, 1), window.get());
  host->show();
  clock.advance(300);
  ASSERT_TRUE(kept->resolving());
  (void)transparentRender(kept);
  EXPECT_GT(kept->cachedLines(), 0);
  EXPECT_GT(kept->cachedGlyphs(), 0);

  kept->resize(260, kept->heightForWidth(260));
  EXPECT_EQ(kept->cachedLines(), 0);
  env->setTheme(QStringLiteral("light"));
  // Built now, it joins the running effect with nothing kept.
  auto* fresh = new DvAiText(text, std::nullopt, 0, Qt::ElideRight, holder);
  fresh->setGeometry(0, 250, 260, fresh->heightForWidth(260));
  fresh->show();
  ASSERT_TRUE(fresh->resolving());
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(transparentRender(kept), transparentRender(fresh));
    EXPECT_EQ(kept->cachedGlyphs(), fresh->cachedGlyphs());
    clock.advance(DvMotion::kFrameMs);
  }
}

// The height at a width follows the text, the line limit, the width and the size, asked once or often.
TEST_F(DvAiTextTest, TheHeightFollowsWhatItIsWorkedOutFrom) {
  const QString text = QStringLiteral("palabra ").repeated(40).trimmed();
  auto* view = new DvAiText(QStringLiteral("palabra"), std::nullopt, 0, Qt::ElideRight, window.get());
  const int line = view->heightForWidth(200);
  EXPECT_EQ(view->heightForWidth(200), line);
  view->setText(text);
  const int many = view->heightForWidth(200);
  EXPECT_GT(many, 3 * line);
  EXPECT_LT(view->heightForWidth(400), many);
  EXPECT_EQ(view->heightForWidth(200), many);
  view->setMaxLines(2);
  // Two lines at the line height, rounded once.
  EXPECT_NEAR(view->heightForWidth(200), view->heightForWidth(4000) * 2, 1);
  view->setMaxLines(0);
  view->setStyle(DvText::heading(QColor(0, 0, 0)));
  EXPECT_GT(view->heightForWidth(200), many);
  view->setText(QStringLiteral("palabra"));
  EXPECT_LT(view->heightForWidth(200), many);
}

TEST_F(DvAiTextTest, LongTextIsCutWithAnEllipsisOnItsLastLine) {
  showWindow();
  const QString text = QStringLiteral("palabra ").repeated(40).trimmed();
  auto* view = new DvAiText(text, std::nullopt, 2, Qt::ElideRight, window.get());
  view->resize(200, view->heightForWidth(200));
  view->show();
  EXPECT_EQ(view->heightForWidth(200), view->heightForWidth(200));
  const int twoLines = view->heightForWidth(200);
  auto* one = new DvAiText(text, std::nullopt, 1, Qt::ElideRight, window.get());
  EXPECT_LT(one->sizeHint().height() * 1.5, twoLines);
  auto* unlimited = new DvAiText(text, std::nullopt, 0, Qt::ElideRight, window.get());
  EXPECT_GT(unlimited->heightForWidth(200), twoLines * 3);
  // The glyphs of characters past the ellipsis are left out.
  registry.mark(QStringLiteral("cut"), AiEffectKind::appear);
  auto* cut = new DvAiText(text, std::nullopt, 2);
  auto* host = new DvAiEffectHost(&registry, QStringLiteral("cut"), cut, 0, QPointF(), window.get());
  host->resize(200, host->heightForWidth(200));
  host->show();
  const int glyphs = static_cast<int>(cut->shownGlyphs().size());
  EXPECT_GT(glyphs, 10);
  EXPECT_LT(glyphs, 100);  // of 280 letters
}

}  // namespace
}  // namespace dravel
