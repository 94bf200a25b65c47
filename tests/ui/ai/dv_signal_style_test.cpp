#include "app/ui/ai/dv_signal_style.h"

#include <gtest/gtest.h>

#include "app/ui/ai/dv_ai_signal.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace dravel {
namespace {

const DravelPalette& dark() { return DravelPalette::named(QStringLiteral("dark")); }
const DravelPalette& light() { return DravelPalette::named(QStringLiteral("light")); }

TEST(DvSignalStyleTest, EveryKindHasItsTextsHueAndFlags) {
  struct Case {
    TaskSignalKind kind;
    const char* label;
    const char* shortLabel;
    QRgb light, dark;
    bool emphasis, spins;
    DvIconRef icon;
  };
  const Case cases[] = {
      {TaskSignalKind::needsReview, "Te necesita · revisar", "Revisar", 0xFFC2550A, 0xFFFFA264, true, false,
       DvIconRef("eye")},
      {TaskSignalKind::waitingReply, "Te necesita · respuesta", "Responder", 0xFF946500, 0xFFF2C14E, true,
       false, DvSignalIcons::reply()},
      {TaskSignalKind::working, "Trabajando", "Trabajando", 0xFF5B4BD6, 0xFFB7ADFF, false, true,
       DvSignalIcons::working()},
      {TaskSignalKind::blocked, "Bloqueado", "Bloqueado", 0xFFBE3445, 0xFFFF8E98, false, false,
       DvSignalIcons::blocked()},
      {TaskSignalKind::doneFyi, "Listo", "Listo", 0xFF2B8553, 0xFF72D39C, false, false,
       DvIconRef("check-circle")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (const DravelPalette* palette : {&light(), &dark()}) {
      const DvSignalStyle style = DvSignalStyle::of(*palette, c.kind);
      EXPECT_EQ(style.label, QString::fromUtf8(c.label));
      EXPECT_EQ(style.shortLabel, QString::fromUtf8(c.shortLabel));
      EXPECT_EQ(style.color.rgba(), palette->isDark ? c.dark : c.light);
      EXPECT_EQ(style.emphasis, c.emphasis);
      EXPECT_EQ(style.spins, c.spins);
      EXPECT_EQ(style.icon, c.icon);
      // Fill and outline are the hue at the opacity of theme and emphasis.
      const double fill = palette->isDark ? (c.emphasis ? 0.20 : 0.14) : (c.emphasis ? 0.13 : 0.09);
      const double border = palette->isDark ? (c.emphasis ? 0.55 : 0.30) : (c.emphasis ? 0.42 : 0.22);
      EXPECT_EQ(style.background.rgb(), style.color.rgb());
      EXPECT_NEAR(style.background.alphaF(), fill, 0.003);
      EXPECT_EQ(style.border.rgb(), style.color.rgb());
      EXPECT_NEAR(style.border.alphaF(), border, 0.003);
    }
  }
  // Each role keeps one glyph: the kinds' icons all differ.
  EXPECT_NE(DvSignalIcons::reply(), DvSignalIcons::working());
  EXPECT_NE(DvSignalIcons::needsYou(), DvSignalIcons::review());
}

TEST(DvSignalStyleTest, GroupsTakeTheirOnlyKindsStyleButNeedsYouHasItsOwn) {
  for (const DravelPalette* palette : {&light(), &dark()}) {
    const DvSignalStyle needsYou = DvSignalStyle::group(*palette, TaskSignalGroup::needsYou);
    EXPECT_EQ(needsYou.label, QStringLiteral("Te necesita"));
    EXPECT_EQ(needsYou.shortLabel, QStringLiteral("Te necesita"));
    EXPECT_TRUE(needsYou.emphasis);
    EXPECT_FALSE(needsYou.spins);
    EXPECT_EQ(needsYou.icon, DvSignalIcons::needsYou());
    EXPECT_EQ(needsYou.color, DvSignalStyle::of(*palette, TaskSignalKind::needsReview).color);
    EXPECT_EQ(DvSignalStyle::group(*palette, TaskSignalGroup::blocked),
              DvSignalStyle::of(*palette, TaskSignalKind::blocked));
    EXPECT_EQ(DvSignalStyle::group(*palette, TaskSignalGroup::working),
              DvSignalStyle::of(*palette, TaskSignalKind::working));
    EXPECT_TRUE(DvSignalStyle::group(*palette, TaskSignalGroup::working).spins);
    EXPECT_EQ(DvSignalStyle::group(*palette, TaskSignalGroup::done),
              DvSignalStyle::of(*palette, TaskSignalKind::doneFyi));
  }
}

class DvSignalStyleThemeTest : public test::UiTest {};

TEST_F(DvSignalStyleThemeTest, ASwitchOfThemeChangesAllThreeColoursAtTheNextBuild) {
  env->setTheme(QStringLiteral("dark"));
  TaskSignal signal;
  signal.id = QStringLiteral("s1");
  signal.taskId = QStringLiteral("t1");
  for (TaskSignalKind kind : kTaskSignalKinds) {
    signal.kind = kind;
    auto* pill = new DvAiSignalPill({.signal = signal}, window.get());
    const DvSignalStyle before = pill->styleOf(DravelPalette::of(pill));
    env->setTheme(QStringLiteral("light"));
    const DvSignalStyle after = pill->styleOf(DravelPalette::of(pill));
    EXPECT_NE(before.color, after.color);
    EXPECT_NE(before.background, after.background);
    EXPECT_NE(before.border, after.border);
    EXPECT_EQ(after, DvSignalStyle::of(light(), kind));
    env->setTheme(QStringLiteral("dark"));
  }
  for (TaskSignalGroup group : kTaskSignalGroups) {
    const DvSignalStyle a = DvSignalStyle::group(dark(), group);
    const DvSignalStyle b = DvSignalStyle::group(light(), group);
    EXPECT_NE(a.color, b.color);
    EXPECT_NE(a.background, b.background);
    EXPECT_NE(a.border, b.border);
  }
}

}  // namespace
}  // namespace dravel
