#include "app/ui/controls/dv_pressable.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>

#include "app/ui/overlays/dv_tooltip.h"
#include "tests/ui/ui_fixture.h"

namespace dravel {
namespace {

class DvPressableTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    pressable = new DvPressable(window.get());
    pressable->setGeometry(10, 10, 120, 40);
    pressable->setOnTap([this] { ++taps; });
    pressable->setOnLongPress([this] { ++longPresses; });
    pressable->setOnLongPressUp([this] { ++longPressUps; });
    pressable->setOnSecondaryTap([this] { ++secondaryTaps; });
    showWindow();
  }

  [[nodiscard]] std::array<int, 4> counts() const { return {taps, longPresses, longPressUps, secondaryTaps}; }

  DvPressable* pressable = nullptr;
  int taps = 0, longPresses = 0, longPressUps = 0, secondaryTaps = 0;
};

TEST_F(DvPressableTest, ClickTapsAndReleasingOutsideCancels) {
  QTest::mouseClick(pressable, Qt::LeftButton);
  EXPECT_EQ(counts(), (std::array<int, 4>{1, 0, 0, 0}));

  QTest::mousePress(pressable, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(pressable->state().pressed);
  QTest::mouseMove(pressable, QPoint(300, 300));
  QTest::mouseRelease(pressable, Qt::LeftButton, {}, QPoint(300, 300));
  EXPECT_FALSE(pressable->state().pressed);
  EXPECT_EQ(taps, 1);
}

TEST_F(DvPressableTest, EnterAndSpaceActivateWhenFocusedAndShowTheRing) {
  pressable->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(pressable->hasFocus());
  EXPECT_TRUE(pressable->state().focused);
  for (auto key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) QTest::keyClick(pressable, key);
  EXPECT_EQ(taps, 3);
  // Other keys do nothing.
  QTest::keyClick(pressable, Qt::Key_A);
  QTest::keyClick(pressable, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(taps, 3);
}

TEST_F(DvPressableTest, ClickFocusShowsNoRing) {
  pressable->clearFocus();
  QTest::mouseClick(pressable, Qt::LeftButton);
  EXPECT_TRUE(pressable->hasFocus());
  EXPECT_FALSE(pressable->state().focused);
}

TEST_F(DvPressableTest, LongPressFiresOnTheClockAndItsReleaseIsNotATap) {
  QTest::mousePress(pressable, Qt::LeftButton);
  clock.advance(DvPressable::kLongPressMs - 1);
  EXPECT_EQ(longPresses, 0);
  clock.advance(1);
  EXPECT_EQ(longPresses, 1);
  QTest::mouseRelease(pressable, Qt::LeftButton);
  EXPECT_EQ(counts(), (std::array<int, 4>{0, 1, 1, 0}));

  // A short press is a tap, and its long-press timer is gone.
  QTest::mousePress(pressable, Qt::LeftButton);
  clock.advance(100);
  QTest::mouseRelease(pressable, Qt::LeftButton);
  clock.advance(1000);
  EXPECT_EQ(counts(), (std::array<int, 4>{1, 1, 1, 0}));
}

TEST_F(DvPressableTest, RightClickReachesTheSecondaryHandlerOnly) {
  QTest::mouseClick(pressable, Qt::RightButton);
  EXPECT_EQ(counts(), (std::array<int, 4>{0, 0, 0, 1}));
}

TEST_F(DvPressableTest, DisabledOrWithoutTapActionItNeverCalls) {
  auto tryEverything = [&] {
    QTest::mouseClick(pressable, Qt::LeftButton);
    QTest::mouseClick(pressable, Qt::RightButton);
    QTest::mousePress(pressable, Qt::LeftButton);
    clock.advance(2000);
    QTest::mouseRelease(pressable, Qt::LeftButton);
    pressable->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pressable, Qt::Key_Space);
    QTest::keyClick(pressable, Qt::Key_Return);
    pressable->activate();
  };
  pressable->setEnabled(false);
  tryEverything();
  EXPECT_EQ(counts(), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_FALSE(pressable->state().enabled);
  EXPECT_EQ(pressable->focusPolicy(), Qt::NoFocus);

  pressable->setEnabled(true);
  pressable->setOnTap(nullptr);
  tryEverything();
  EXPECT_EQ(counts(), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_FALSE(pressable->interactive());
}

TEST_F(DvPressableTest, DisablingDuringALongPressDropsIt) {
  QTest::mousePress(pressable, Qt::LeftButton);
  pressable->setEnabled(false);
  clock.advance(1000);
  EXPECT_EQ(longPresses, 0);
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(DvPressableTest, HoverEasesInOverTheHoverDuration) {
  QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), pressable->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(pressable, &enter);
  EXPECT_TRUE(pressable->state().hovered);
  EXPECT_LT(pressable->hoverAmount(), 1);
  clock.advance(DvMotion::kHover);
  EXPECT_DOUBLE_EQ(pressable->hoverAmount(), 1);
}

TEST_F(DvPressableTest, AccessibleButtonWithItsLabelAndPressAction) {
  pressable->setSemanticLabel("Guardar");
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(pressable);
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::Button);
  EXPECT_EQ(iface->text(QAccessible::Name), "Guardar");
  ASSERT_NE(iface->actionInterface(), nullptr);
  iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(taps, 1);
  pressable->setEnabled(false);
  EXPECT_TRUE(iface->state().disabled);
}

TEST_F(DvPressableTest, TooltipShowsInTheWindowAndHidesOnLeave) {
  pressable->setToolTip("Más opciones");
  QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), pressable->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(pressable, &help);
  DvTooltip* tip = DvTooltip::current(window.get());
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->text(), "Más opciones");
  EXPECT_GE(tip->geometry().top(), pressable->geometry().bottom());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(pressable, &leave);
  EXPECT_FALSE(tip->isVisible());
}

}  // namespace
}  // namespace dravel
