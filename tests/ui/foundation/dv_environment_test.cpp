#include "app/ui/foundation/dv_environment.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/ui/foundation/dv_motion.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_text.h"
#include "app/ui/foundation/dv_tokens.h"
#include "tests/ui/ui_fixture.h"

namespace dravel {
namespace {

using test::UiTest;

void expectNear(const QColor& actual, QRgb expected, const char* what) {
  const QColor e = QColor::fromRgb(expected);
  EXPECT_LE(std::abs(actual.red() - e.red()), 1) << what << " " << actual.name().toStdString();
  EXPECT_LE(std::abs(actual.green() - e.green()), 1) << what << " " << actual.name().toStdString();
  EXPECT_LE(std::abs(actual.blue() - e.blue()), 1) << what << " " << actual.name().toStdString();
  EXPECT_EQ(actual.alpha(), 255) << what;
}

TEST(DravelPalette, DerivedColoursFollowTheirFormulas) {
  struct Row {
    const char* theme;
    QRgb rowLine;       // border at 0.55 over the surface
    QRgb borderStrong;  // text at 0.10 (dark) / 0.08 (light) over the border
    double softAlpha;
  };
  const Row rows[] = {
      {"light", 0xFFF0EEEB, 0xFFD3D1CB, 0.10},
      {"dark", 0xFF26262C, 0xFF424248, 0.16},
  };
  for (const auto& row : rows) {
    const auto& p = DravelPalette::named(QString::fromLatin1(row.theme));
    expectNear(p.rowLine(), row.rowLine, row.theme);
    expectNear(p.borderStrong(), row.borderStrong, row.theme);
    EXPECT_NEAR(p.accentSoft().alphaF(), row.softAlpha, 0.005) << row.theme;
    EXPECT_EQ(p.accentSoft().rgb(), p.accent.rgb()) << row.theme;
  }
}

TEST(DravelPalette, EveryThemeHasItsOwnOpaquePaletteAndUnknownNamesFallBackToDark) {
  const QStringList names = DravelPalette::themeNames();
  EXPECT_EQ(names, (QStringList{"light", "light-warm", "light-cool", "dark", "dark-warm", "dark-github"}));
  for (const auto& name : names) {
    const auto& p = DravelPalette::named(name);
    EXPECT_EQ(p.name, name);
    EXPECT_EQ(p.isDark, name.startsWith("dark"));
    EXPECT_NEAR(p.accentSoft().alphaF(), p.isDark ? 0.16 : 0.10, 0.005);
    for (const QColor& c : {p.bg, p.dot, p.accent, p.surface, p.surfaceAlt, p.surfaceHover, p.text,
                            p.textMuted, p.textFaint, p.border}) {
      EXPECT_TRUE(c.isValid() && c.alpha() == 255) << name.toStdString();
    }
    // Text must read on the surface: dark themes light text, light themes dark text.
    EXPECT_EQ(p.text.lightness() > p.surface.lightness(), p.isDark) << name.toStdString();
  }
  EXPECT_EQ(DravelPalette::named("sepia").name, "dark");
  EXPECT_EQ(DravelPalette::named("").name, "dark");
  EXPECT_EQ(DravelPalette::of(nullptr).name, DvEnvironment::fallback().palette().name);
}

TEST(DvTone, BaseColours) {
  EXPECT_EQ(dvToneColor(DvTone::violet).rgba(), 0xFF5B4BD6u);
  EXPECT_EQ(dvToneColor(DvTone::neutral).rgba(), 0xFF8D8A82u);
  EXPECT_EQ(dvToneColor(DvTone::danger).rgba(), 0xFFD0443Au);
  EXPECT_EQ(dvToneColor(DvTone::success).rgba(), 0xFF2F8F5Bu);
  EXPECT_EQ(dvToneColor(DvTone::warning).rgba(), 0xFFC98A1Bu);
}

TEST(DvText, StylesCarryTheirSizesWeightsAndSpacing) {
  struct Row {
    DvTextStyle style;
    double size;
    int weight;
    double spacing;
  };
  const QColor c(Qt::red);
  const Row rows[] = {
      {DvText::heading(c), 18, 600, -0.3}, {DvText::title(c), 14.5, 600, 0},
      {DvText::label(c), 13, 500, 0},      {DvText::body(c), 13.5, 400, 0},
      {DvText::small(c), 12.5, 400, 0},    {DvText::caption(c), 11.5, 400, 0},
      {DvText::overline(c), 11, 500, 0.5}, {DvText::body(c, 600), 13.5, 600, 0},
  };
  for (const auto& row : rows) {
    EXPECT_DOUBLE_EQ(row.style.size, row.size);
    EXPECT_EQ(row.style.weight, row.weight);
    EXPECT_DOUBLE_EQ(row.style.letterSpacing, row.spacing);
    EXPECT_DOUBLE_EQ(row.style.lineHeight, 1.35);
    EXPECT_EQ(row.style.color, c);
  }
  // The interface scale grows the font.
  EXPECT_NEAR(DvText::body(c).font(2.0).pointSizeF(), 2 * DvText::body(c).font(1.0).pointSizeF(), 0.01);
}

class DvEnvironmentTest : public UiTest {};

TEST_F(DvEnvironmentTest, DensityTurnsCompactAt720LogicalPixelsOnDesktop) {
  struct Row {
    int width;
    double scale;
    bool desktop;
    bool compact;
    int hSm, hMd, hLg, hRow;
  };
  const Row rows[] = {
      {719, 1.0, true, false, 34, 40, 46, 44},   {720, 1.0, true, true, 28, 32, 38, 32},
      {1440, 2.0, true, true, 28, 32, 38, 32},   {1439, 2.0, true, false, 34, 40, 46, 44},
      {1280, 1.0, false, false, 34, 40, 46, 44},
  };
  QWidget child(window.get());
  for (const auto& row : rows) {
    env->setDesktop(row.desktop);
    env->setScale(row.scale);
    window->resize(row.width, 600);
    EXPECT_EQ(DvTokens::compact(&child), row.compact) << row.width << " @" << row.scale;
    EXPECT_EQ(DvTokens::hSm(&child), row.hSm) << row.width;
    EXPECT_EQ(DvTokens::hMd(&child), row.hMd) << row.width;
    EXPECT_EQ(DvTokens::hLg(&child), row.hLg) << row.width;
    EXPECT_EQ(DvTokens::hRow(&child), row.hRow) << row.width;
  }
}

TEST_F(DvEnvironmentTest, ChildrenFindTheirWindowsEnvironmentAndHearItsChanges) {
  showWindow();
  QWidget middle(window.get());
  QWidget leaf(&middle);
  EXPECT_EQ(&DvEnvironment::of(&leaf), env);
  QWidget orphan;
  EXPECT_EQ(&DvEnvironment::of(&orphan), &DvEnvironment::fallback());

  QSignalSpy changed(env, &DvEnvironment::changed);
  env->setTheme("light-cool");
  EXPECT_EQ(DravelPalette::of(&leaf).name, "light-cool");
  env->setTheme("light-cool");  // no change, no signal
  env->setTheme("nope");
  EXPECT_EQ(DravelPalette::of(&leaf).name, "dark");
  EXPECT_EQ(changed.count(), 2);

  // Crossing the density breakpoint is a change; a resize that keeps it is not.
  window->resize(800, 600);
  changed.clear();
  window->resize(900, 600);
  EXPECT_EQ(changed.count(), 0);
  window->resize(700, 600);
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(DvEnvironmentTest, PagePaddingAndInsets) {
  DvTopInset inset(window.get());
  inset.setInsets(68, 90);
  QWidget page(&inset);
  window->resize(640, 600);
  EXPECT_EQ(DvPageBody::padding(&page), QMargins(24, 68 + 28, 24, 90 + 32));
  EXPECT_EQ(DvPageBody::padding(&page, 10, 0), QMargins(24, 38, 24, 32));
  window->resize(639, 600);
  EXPECT_EQ(DvPageBody::padding(&page), QMargins(16, 68 + 24, 16, 90 + 24));
  QWidget outside(window.get());
  EXPECT_EQ(DvTopInset::of(&outside), 0);
  EXPECT_EQ(DvTopInset::bottomOf(&outside), 0);
  EXPECT_EQ(DvPageBody::padding(&outside), QMargins(16, 24, 16, 24));
}

TEST_F(DvEnvironmentTest, MotionDropsToZeroUnderReducedMotion) {
  QWidget child(window.get());
  EXPECT_EQ(DvMotion::d(&child), 220);
  EXPECT_EQ(DvMotion::d(&child, DvMotion::kHover), 150);
  EXPECT_FALSE(DvMotion::reduced(&child));
  env->setReducedMotion(true);
  EXPECT_EQ(DvMotion::d(&child), 0);
  EXPECT_EQ(DvMotion::d(&child, 950), 0);
  EXPECT_TRUE(DvMotion::reduced(&child));
}

TEST_F(DvEnvironmentTest, AnimationRunsOnTheKitClockAndRetargetsFromWhereItIs) {
  DvAnimation anim(0);
  QSignalSpy finished(&anim, &DvAnimation::finished);
  anim.animateTo(100, 200, QEasingCurve::Linear);
  EXPECT_TRUE(anim.running());
  EXPECT_DOUBLE_EQ(anim.value(), 0);
  clock.advance(50);
  EXPECT_NEAR(anim.value(), 25, 1e-9);
  // Retargeting starts from the current value, not from the old start.
  anim.animateTo(0, 100, QEasingCurve::Linear);
  clock.advance(50);
  EXPECT_NEAR(anim.value(), 12.5, 1e-9);
  clock.advance(60);
  EXPECT_FALSE(anim.running());
  EXPECT_DOUBLE_EQ(anim.value(), 0);
  EXPECT_EQ(finished.count(), 1);
  EXPECT_EQ(clock.pendingTimers(), 0u);

  // A zero duration (reduced motion) arrives at once, with no timer left behind.
  anim.animateTo(5, 0);
  EXPECT_DOUBLE_EQ(anim.value(), 5);
  EXPECT_FALSE(anim.running());
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(DvEnvironmentTest, DestroyingARunningAnimationCancelsItsFrames) {
  {
    DvAnimation anim(0);
    anim.animateTo(1, 220);
    EXPECT_EQ(clock.pendingTimers(), 1u);
  }
  EXPECT_EQ(clock.pendingTimers(), 0u);
  clock.advance(500);  // nothing dangling fires
}

}  // namespace
}  // namespace dravel
