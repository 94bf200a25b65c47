// The in-window drag manager driven by the pointer through the window:
// which source takes a press, which target takes the drag, how a drag ends.
#include "app/ui/drag/dv_drag_manager.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/ui/controls/dv_pressable.h"
#include "tests/ui/drag/drag_driver.h"
#include "tests/ui/ui_fixture.h"

namespace dravel::test {
namespace {

QPixmap picture() {
  QPixmap made(40, 20);
  made.fill(Qt::red);
  return made;
}

// What a target saw, in order.
struct Seen {
  QStringList events;
  QPoint lastLocal;
};

DvDropTarget* recordingTarget(QWidget* widget, const QString& name, Seen& seen, bool accepts = true,
                              const char* type = "thing") {
  auto* target = new DvDropTarget(widget, QString::fromLatin1(type),
                                  [accepts](const DvDragPayload&) { return accepts; });
  target->setOnEnter([&seen, name](const DvDragEvent&) { seen.events << name + QStringLiteral(":enter"); });
  target->setOnMove([&seen](const DvDragEvent& event) { seen.lastLocal = event.local; });
  target->setOnLeave([&seen, name] { seen.events << name + QStringLiteral(":leave"); });
  target->setOnDrop([&seen, name](const DvDragEvent& event) {
    seen.events << name + QStringLiteral(":drop:") + *event.payload.as<QString>();
  });
  return target;
}

class DvDragManagerTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    source = new QWidget(window.get());
    source->setGeometry(20, 20, 100, 60);
    outer = new QWidget(window.get());
    outer->setGeometry(400, 20, 300, 300);
    inner = new QWidget(outer);
    inner->setGeometry(50, 50, 100, 100);
    showWindow();
  }
  DvDragSource* makeSource(QWidget* widget, const QString& value, bool takes = true) {
    auto* made = new DvDragSource(widget, [value, takes](QPoint) -> std::optional<DvDragStart> {
      if (!takes) return std::nullopt;
      return DvDragStart{{QStringLiteral("thing"), value}, picture(), DvFeedbackAnchor::pointer};
    });
    QObject::connect(made, &DvDragSource::ended, [this](bool dropped) { endings.push_back(dropped); });
    return made;
  }
  [[nodiscard]] DvDragManager& manager() const { return *DvDragManager::of(window.get()); }

  QWidget* source = nullptr;
  QWidget* outer = nullptr;
  QWidget* inner = nullptr;
  std::vector<bool> endings;
};

TEST_F(DvDragManagerTest, TheInnermostAcceptingTargetTakesTheDragAndItsDrop) {
  makeSource(source, QStringLiteral("a"));
  Seen seen;
  recordingTarget(outer, QStringLiteral("outer"), seen);
  recordingTarget(inner, QStringLiteral("inner"), seen);
  DragDriver pointer(window.get());
  pointer.press(source, {10, 10});
  pointer.moveTo(outer, {10, 10});
  ASSERT_TRUE(manager().active());
  EXPECT_TRUE(manager().feedback()->isVisible());
  EXPECT_TRUE(manager().feedback()->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(manager().feedback()->pos(), pointer.windowPoint(outer, {10, 10})) << "anchored at the pointer";
  pointer.moveTo(inner, {30, 70});
  EXPECT_EQ(seen.lastLocal, QPoint(30, 70));
  pointer.release(inner, {30, 70});
  EXPECT_EQ(seen.events, (QStringList{"outer:enter", "outer:leave", "inner:enter", "inner:drop:a"}));
  EXPECT_FALSE(manager().active());
  EXPECT_FALSE(manager().feedback()->isVisible());
  EXPECT_EQ(endings, std::vector<bool>{true});
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(DvDragManagerTest, ATargetThatRefusesPassesTheDragOutwardsOrNowhere) {
  makeSource(source, QStringLiteral("a"));
  Seen seen;
  recordingTarget(outer, QStringLiteral("outer"), seen);
  recordingTarget(inner, QStringLiteral("inner"), seen, /*accepts=*/false);
  recordingTarget(inner, QStringLiteral("other-type"), seen, true, "else");
  DragDriver pointer(window.get());
  pointer.drag(source, {10, 10}, inner, {20, 20});
  EXPECT_EQ(seen.events, (QStringList{"outer:enter", "outer:drop:a"}));
}

TEST_F(DvDragManagerTest, AReleaseOverNothingEndsWithoutADrop) {
  makeSource(source, QStringLiteral("a"));
  Seen seen;
  recordingTarget(outer, QStringLiteral("outer"), seen);
  DragDriver pointer(window.get());
  pointer.press(source, {10, 10});
  pointer.moveTo(outer, {5, 5});
  pointer.moveTo(window.get(), {200, 600});
  pointer.release(window.get(), {200, 600});
  EXPECT_EQ(seen.events, (QStringList{"outer:enter", "outer:leave"}));
  EXPECT_EQ(endings, std::vector<bool>{false});
}

TEST_F(DvDragManagerTest, ALostGrabEndsTheDragWithoutADrop) {
  makeSource(source, QStringLiteral("a"));
  Seen seen;
  recordingTarget(outer, QStringLiteral("outer"), seen);
  DragDriver pointer(window.get());
  pointer.press(source, {10, 10});
  pointer.moveTo(outer, {5, 5});
  ASSERT_TRUE(manager().active());
  outer->grabMouse();
  pointer.moveTo(outer, {20, 20}, 1);
  EXPECT_FALSE(manager().active());
  EXPECT_EQ(endings, std::vector<bool>{false});
  outer->releaseMouse();
  pointer.release(outer, {5, 5});
  EXPECT_EQ(seen.events, (QStringList{"outer:enter", "outer:leave"}));
}

TEST_F(DvDragManagerTest, TheDragOutlivesASourceDestroyedDuringIt) {
  makeSource(source, QStringLiteral("a"));
  Seen seen;
  recordingTarget(outer, QStringLiteral("outer"), seen);
  DragDriver pointer(window.get());
  pointer.press(source, {10, 10});
  pointer.moveTo(window.get(), {300, 300});
  delete source;
  pointer.moveTo(outer, {100, 250});
  pointer.release(outer, {100, 250});
  EXPECT_EQ(seen.events, (QStringList{"outer:enter", "outer:drop:a"}));
  EXPECT_TRUE(endings.empty()) << "the source is gone";
}

TEST_F(DvDragManagerTest, TheInnermostSourceThatMayDragTakesThePress) {
  auto* child = new QWidget(source);
  child->setGeometry(0, 0, 50, 50);
  child->show();
  makeSource(source, QStringLiteral("outer"));
  makeSource(child, QStringLiteral("inner-refuses"), /*takes=*/false);
  Seen seen;
  recordingTarget(outer, QStringLiteral("outer"), seen);
  DragDriver pointer(window.get());
  pointer.drag(child, {10, 10}, outer, {10, 10});
  EXPECT_EQ(seen.events, (QStringList{"outer:enter", "outer:drop:outer"}));
}

TEST_F(DvDragManagerTest, APressThatBecomesADragIsNoTapButAShortOneStillIs) {
  auto* button = new DvPressable(source);
  button->setGeometry(0, 0, 100, 60);
  int taps = 0;
  button->setOnTap([&taps] { ++taps; });
  button->show();
  makeSource(source, QStringLiteral("a"));
  DragDriver pointer(window.get());
  pointer.press(button, {10, 10});
  pointer.moveTo(button, {11, 11}, 1);
  pointer.release(button, {11, 11});
  EXPECT_EQ(taps, 1) << "below the start distance it is a tap";
  EXPECT_FALSE(manager().active());
  pointer.press(button, {10, 10});
  pointer.moveTo(button, {60, 40});
  EXPECT_TRUE(manager().active());
  EXPECT_FALSE(button->state().pressed);
  pointer.release(button, {60, 40});
  EXPECT_EQ(taps, 1);
}

TEST_F(DvDragManagerTest, APressNoSourceTakesPansTheAreaUnderIt) {
  auto* area = new QScrollArea(window.get());
  area->setGeometry(20, 400, 300, 200);
  auto* content = new QWidget;
  content->resize(1200, 180);
  area->setWidget(content);
  area->show();
  dvPanScrollArea(area, Qt::Horizontal);
  QCoreApplication::processEvents();
  DragDriver pointer(window.get());
  pointer.press(content, {200, 50});
  pointer.moveTo(content, {120, 90});
  EXPECT_TRUE(manager().panning());
  pointer.releaseHere();
  EXPECT_EQ(area->horizontalScrollBar()->value(), 80);
  EXPECT_EQ(area->verticalScrollBar()->value(), 0);
  EXPECT_FALSE(manager().panning());
}

TEST_F(DvDragManagerTest, TheGrabOffsetKeepsTheFeedbackWhereThePointerHeldIt) {
  new DvDragSource(source, [](QPoint) -> std::optional<DvDragStart> {
    return DvDragStart{{QStringLiteral("thing"), QString()}, picture(), DvFeedbackAnchor::grabOffset};
  });
  DragDriver pointer(window.get());
  pointer.press(source, {30, 20});
  pointer.moveTo(window.get(), {300, 300});
  EXPECT_EQ(manager().feedback()->pos(), QPoint(270, 280));
  EXPECT_EQ(manager().pointer(), window->mapToGlobal(QPoint(300, 300)));
  pointer.release(window.get(), {300, 300});
}

}  // namespace
}  // namespace dravel::test
