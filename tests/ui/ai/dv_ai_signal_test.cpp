#include "app/ui/ai/dv_ai_signal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsEffect>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QTest>

#include "app/ui/foundation/dv_paint.h"
#include "app/ui/overlays/dv_tooltip.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace dravel {
namespace {

TaskSignal signalOf(TaskSignalKind kind) {
  TaskSignal signal;
  signal.id = QStringLiteral("s1");
  signal.taskId = QStringLiteral("t1");
  signal.kind = kind;
  return signal;
}

void sendMouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}
void press(QWidget* w, QPointF at) {
  sendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}
void moveTo(QWidget* w, QPointF at) { sendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
void release(QWidget* w, QPointF at) {
  sendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

class DvAiSignalPillTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    showWindow();
  }

  DvAiSignalPill* make(DvAiSignalPillOptions options) {
    auto* pill = new DvAiSignalPill(std::move(options), window.get());
    pill->move(20, 20);
    pill->resize(pill->sizeHint());
    pill->show();
    return pill;
  }
  // A pill that counts its taps and dismissals; without `tap` it has no tap action.
  DvAiSignalPill* holdable(bool tap = true) {
    DvAiSignalPillOptions options{.signal = signalOf(TaskSignalKind::needsReview),
                                  .onDismiss = [this] { ++dismissals; }};
    if (tap) options.onTap = [this] { ++taps; };
    return make(std::move(options));
  }
  QWidget* holdFill(DvAiSignalPill* pill) {
    return pill->findChild<QWidget*>(QStringLiteral("ai-signal-hold"));
  }

  int taps = 0;
  int dismissals = 0;
};

TEST_F(DvAiSignalPillTest, MovingMoreThanEighteenPixelsCancelsTheHold) {
  struct Case {
    double distance;
    bool dismissed;
  };
  for (const Case& c : {Case{18, true}, Case{19, false}}) {
    SCOPED_TRACE(c.distance);
    dismissals = 0;
    DvAiSignalPill* pill = holdable();
    const QPointF down(10, 10);
    press(pill, down);
    clock.advance(500);
    EXPECT_TRUE(holdFill(pill)->isVisible());
    moveTo(pill, down + QPointF(c.distance, 0));
    if (!c.dismissed) {
      EXPECT_FALSE(holdFill(pill)->isVisible());
      EXPECT_EQ(pill->holdProgress(), 0);
    }
    clock.advance(2'000);
    release(pill, down + QPointF(c.distance, 0));
    clock.advance(500);
    EXPECT_EQ(dismissals, c.dismissed ? 1 : 0);
    EXPECT_EQ(taps, 0);
    delete pill;
  }
}

TEST_F(DvAiSignalPillTest, AReleaseBeforeTwoSecondsTapsOnceAndNeverDismisses) {
  DvAiSignalPill* pill = holdable();
  press(pill, QPointF(10, 10));
  clock.advance(1'000);
  EXPECT_NEAR(pill->holdProgress(), 0.5, 0.02);
  EXPECT_TRUE(holdFill(pill)->isVisible());
  clock.advance(500);
  release(pill, QPointF(10, 10));
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(holdFill(pill)->isVisible());
  clock.advance(3'000);
  EXPECT_EQ(dismissals, 0);
  EXPECT_EQ(taps, 1);
  // A quick click is one tap as well.
  press(pill, QPointF(10, 10));
  clock.advance(100);
  release(pill, QPointF(10, 10));
  EXPECT_EQ(taps, 2);
}

TEST_F(DvAiSignalPillTest, HoldingTwoSecondsDismissesOnceAndNeverTaps) {
  DvAiSignalPill* pill = holdable();
  press(pill, QPointF(10, 10));
  clock.advance(2'000);
  EXPECT_TRUE(pill->dismissing());
  EXPECT_FALSE(holdFill(pill)->isVisible());
  EXPECT_EQ(dismissals, 0);
  clock.advance(100);  // the exit shrinks and fades the pill
  EXPECT_NE(pill->graphicsEffect(), nullptr);
  clock.advance(120);
  EXPECT_EQ(dismissals, 1);
  release(pill, QPointF(10, 10));
  EXPECT_EQ(taps, 0);
  clock.advance(DvMotion::kFrameMs);
  // Still shown: idle again after the next frame.
  EXPECT_FALSE(pill->dismissing());
  EXPECT_EQ(pill->graphicsEffect(), nullptr);
  clock.advance(5'000);
  EXPECT_EQ(dismissals, 1);
}

TEST_F(DvAiSignalPillTest, UnderReducedMotionTheHoldDismissesAtTwoSecondsWithoutFillOrExit) {
  env->setReducedMotion(true);
  DvAiSignalPill* pill = holdable();
  press(pill, QPointF(10, 10));
  clock.advance(1'000);
  EXPECT_FALSE(holdFill(pill)->isVisible());
  clock.advance(999);
  EXPECT_EQ(dismissals, 0);
  clock.advance(1);
  EXPECT_EQ(dismissals, 1);
  EXPECT_EQ(pill->graphicsEffect(), nullptr);
  release(pill, QPointF(10, 10));
  EXPECT_EQ(taps, 0);
  // And no arrival pulse.
  DvAiSignalPill* arriving = make({.signal = signalOf(TaskSignalKind::working), .pulse = true});
  EXPECT_FALSE(arriving->pulsing());
}

TEST_F(DvAiSignalPillTest, WithoutATapActionThereIsNoHoverNoTapNoKeysButTheHoldStillDismisses) {
  DvAiSignalPill* pill = holdable(false);
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), pill->mapToGlobal(QPointF(10, 10)));
  QApplication::sendEvent(pill, &enter);
  EXPECT_FALSE(pill->state().hovered);
  EXPECT_EQ(pill->focusPolicy(), Qt::NoFocus);
  press(pill, QPointF(10, 10));
  release(pill, QPointF(10, 10));
  QTest::keyClick(pill, Qt::Key_Space);
  EXPECT_EQ(taps, 0);
  press(pill, QPointF(10, 10));
  clock.advance(2'300);
  EXPECT_EQ(dismissals, 1);

  // With a tap action the pointer does tint it.
  DvAiSignalPill* tappable = holdable(true);
  QApplication::sendEvent(tappable, &enter);
  EXPECT_TRUE(tappable->state().hovered);
  tappable->setFocus(Qt::TabFocusReason);
  QTest::keyClick(tappable, Qt::Key_Space);
  EXPECT_EQ(taps, 1);
}

TEST_F(DvAiSignalPillTest, ACompactPillNarrowerThanItsMinimumShowsOnlyItsIcon) {
  DvAiSignalPill* pill =
      make({.signal = signalOf(TaskSignalKind::needsReview), .compact = true, .onTap = [] {}});
  QWidget* label = pill->findChild<QWidget*>(QStringLiteral("ai-signal-label"));
  pill->resize(50, 18);
  EXPECT_TRUE(pill->iconOnlyShown());
  EXPECT_FALSE(label->isVisible());
  EXPECT_EQ(pill->toolTip(), QStringLiteral("Te necesita · revisar"));
  pill->resize(60, 18);
  EXPECT_FALSE(pill->iconOnlyShown());
  EXPECT_TRUE(label->isVisible());
  EXPECT_TRUE(pill->toolTip().isEmpty());
  // A pill that is not compact keeps its label, cut if need be.
  DvAiSignalPill* full = make({.signal = signalOf(TaskSignalKind::needsReview), .onTap = [] {}});
  full->resize(50, 20);
  EXPECT_FALSE(full->iconOnlyShown());
  // Icon-only on request, with the full label as tooltip.
  DvAiSignalPill* icon = make({.signal = signalOf(TaskSignalKind::doneFyi), .iconOnly = true});
  EXPECT_TRUE(icon->iconOnlyShown());
  EXPECT_EQ(icon->toolTip(), QStringLiteral("Listo"));
}

TEST_F(DvAiSignalPillTest, WidthOfEqualsTheLaidOutWidthForEveryCombination) {
  for (double textScale : {1.0, 1.25}) {
    env->setTextScale(textScale);
    for (TaskSignalGroup group : kTaskSignalGroups)
      for (bool compact : {false, true})
        for (int count : {1, 3, 12})
          for (bool warning : {false, true})
            for (bool iconOnly : {false, true}) {
              SCOPED_TRACE(testing::Message() << static_cast<int>(group) << compact << count << warning
                                              << iconOnly << textScale);
              DvAiSignalPillOptions options{
                  .group = group, .count = count, .compact = compact, .iconOnly = iconOnly};
              if (warning) options.warning = QStringLiteral("No se pudo descartar el aviso.");
              DvAiSignalPill* pill = make(options);
              const DvSignalStyle style = pill->styleOf(DravelPalette::of(pill));
              const int expected = DvAiSignalPill::widthOf(pill, style, compact, count, warning, iconOnly);
              const int height = compact ? 18 : 20;
              EXPECT_EQ(pill->sizeHint().width(), std::max(expected, height));
              EXPECT_EQ(pill->iconOnlyShown(), iconOnly);
              // Laid out at that width, nothing is cut and everything lies inside the box.
              QWidget* label = pill->findChild<QWidget*>(QStringLiteral("ai-signal-label"));
              if (!iconOnly) {
                EXPECT_GE(label->width(),
                          dvTextWidth(pill, style.label, DvAiSignalPill::textStyle(style, compact)));
              }
              int right = 0;
              for (auto* part : pill->findChildren<QWidget*>())
                if (part->isVisible() && part->objectName() != QStringLiteral("ai-signal-hold"))
                  right = std::max(right, part->geometry().right() + 1);
              EXPECT_LE(right, expected - 1);
              EXPECT_GE(right, expected - 12);
              delete pill;
            }
  }
}

TEST_F(DvAiSignalPillTest, CountAndSemanticLabelNameTheSignals) {
  DvAiSignalPill* group =
      make({.group = TaskSignalGroup::needsYou, .count = 3, .onDismiss = [] {}, .onTap = [] {}});
  QWidget* count = group->findChild<QWidget*>(QStringLiteral("ai-signal-count"));
  ASSERT_NE(count, nullptr);
  EXPECT_TRUE(count->isVisible());
  EXPECT_EQ(group->accessibleName(),
            QStringLiteral("Aviso de IA: Te necesita, 3. Mantén pulsado para descartar"));
  DvAiSignalPill* single = make({.signal = signalOf(TaskSignalKind::blocked)});
  EXPECT_FALSE(single->findChild<QWidget*>(QStringLiteral("ai-signal-count"))->isVisible());
  EXPECT_EQ(single->accessibleName(), QStringLiteral("Aviso de IA: Bloqueado"));
}

TEST_F(DvAiSignalPillTest, TheArrivalPulsePlaysOnceAndAgainWhenPulseTurnsTrueAgain) {
  DvAiSignalPillOptions options{.signal = signalOf(TaskSignalKind::working), .pulse = true};
  DvAiSignalPill* pill = make(options);
  EXPECT_TRUE(pill->pulsing());
  EXPECT_NE(pill->graphicsEffect(), nullptr);
  clock.advance(700);
  pill->setOptions(options);  // still true: no restart
  EXPECT_TRUE(pill->pulsing());
  clock.advance(700);
  EXPECT_FALSE(pill->pulsing());
  EXPECT_EQ(pill->graphicsEffect(), nullptr);
  options.pulse = false;
  pill->setOptions(options);
  EXPECT_FALSE(pill->pulsing());
  options.pulse = true;
  pill->setOptions(options);
  EXPECT_TRUE(pill->pulsing());
  // A pill made without pulse does not pulse.
  EXPECT_FALSE(make({.signal = signalOf(TaskSignalKind::working)})->pulsing());
}

TEST_F(DvAiSignalPillTest, TheWarningIconSaysItsWarningInTheKitTooltip) {
  const QString warning = QStringLiteral("No se pudo descartar el aviso.");
  DvAiSignalPill* pill = make({.signal = signalOf(TaskSignalKind::needsReview), .warning = warning});
  QWidget* icon = pill->findChild<QWidget*>(QStringLiteral("ai-signal-warning"));
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->isVisible());
  EXPECT_EQ(icon->accessibleName(), warning);
  QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), icon->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(icon, &help);
  ASSERT_NE(DvTooltip::current(window.get()), nullptr);
  EXPECT_EQ(DvTooltip::current(window.get())->text(), warning);
}

class DvAiSignalIconTest : public test::UiTest {};

TEST_F(DvAiSignalIconTest, TurnsOncePer1800MsOnlyWhileItsStyleSpinsAndMotionIsAllowed) {
  showWindow();
  const auto& palette = DravelPalette::of(window.get());
  auto* icon = new DvAiSignalIcon(DvSignalStyle::of(palette, TaskSignalKind::working), 11, window.get());
  icon->show();
  EXPECT_EQ(icon->objectName(), QStringLiteral("ai-signal-icon"));
  EXPECT_TRUE(icon->turning());
  clock.advance(450);
  EXPECT_NEAR(icon->angle(), 90, 1e-9);
  clock.advance(1'800);
  EXPECT_NEAR(icon->angle(), 90, 1e-9);
  icon->setStyle(DvSignalStyle::of(palette, TaskSignalKind::needsReview));
  EXPECT_FALSE(icon->turning());
  icon->setStyle(DvSignalStyle::of(palette, TaskSignalKind::working));
  EXPECT_TRUE(icon->turning());
  env->setReducedMotion(true);
  EXPECT_FALSE(icon->turning());
  EXPECT_EQ(icon->angle(), 0);
}

}  // namespace
}  // namespace dravel
