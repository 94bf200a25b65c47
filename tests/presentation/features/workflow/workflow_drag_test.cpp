// The workflow list's drag controls with drags synthesised through the window.
#include "app/presentation/features/workflow/workflow_drag.h"

#include <gtest/gtest.h>

#include <QAccessible>

#include "app/ui/drag/dv_drag_manager.h"
#include "tests/ui/drag/drag_driver.h"
#include "tests/ui/ui_fixture.h"

namespace dravel::test {
namespace {

const WorkflowRef kRef{QStringLiteral("task"), QStringLiteral("t1")};

QPixmap picture() {
  QPixmap made(60, 20);
  made.fill(Qt::blue);
  return made;
}

class WorkflowDragTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    handle = new QWidget(window.get());
    handle->setGeometry(20, 20, 30, 30);
    source = new WorkflowDragSource(handle, kRef, picture());
    row = new QWidget(window.get());
    row->setGeometry(200, 200, 300, 40);
    drop = new WorkflowDrop(row, true, [this](const WorkflowRef& ref, bool after) {
      drops << QStringLiteral("%1:%2").arg(ref.itemId,
                                           after ? QStringLiteral("after") : QStringLiteral("before"));
    });
    header = new WorkflowSectionHeader(
        true, true, QStringLiteral("En el radar"),
        [this] {
          ++toggles;
          header->setCollapsed(!header->collapsed());
        },
        [this](const WorkflowRef& ref) { drops << QStringLiteral("header:") + ref.itemId; }, {},
        window.get());
    header->setGeometry(200, 400, 300, 36);
    showWindow();
  }
  [[nodiscard]] bool active() const { return WorkflowDrag::of(window.get()).active(); }
  // Grabs the handle 5 px in and brings the drag over `to`.
  DragDriver dragOnto(const QWidget* to, QPoint local) {
    DragDriver pointer(window.get());
    pointer.press(handle, {5, 5});
    pointer.moveTo(to, local);
    return pointer;
  }

  QWidget* handle = nullptr;
  WorkflowDragSource* source = nullptr;
  QWidget* row = nullptr;
  WorkflowDrop* drop = nullptr;
  WorkflowSectionHeader* header = nullptr;
  QStringList drops;
  int toggles = 0;
};

TEST_F(WorkflowDragTest, Resting600MsOnAFoldedHeaderOpensItOnce) {
  DragDriver pointer = dragOnto(header, {50, 18});
  ASSERT_TRUE(active());
  EXPECT_TRUE(header->dragOver());
  clock.advance(599);
  EXPECT_EQ(toggles, 0);
  clock.advance(1);
  EXPECT_EQ(toggles, 1);
  clock.advance(2000);
  EXPECT_EQ(toggles, 1);
  // Open now: the drop still lands on the header.
  pointer.release(header, {50, 18});
  EXPECT_EQ(drops, QStringList{QStringLiteral("header:t1")});
  EXPECT_FALSE(active());
}

TEST_F(WorkflowDragTest, LeavingBeforeTheDelayOpensNothingAndComingBackWaitsAnew) {
  DragDriver pointer = dragOnto(header, {50, 18});
  clock.advance(500);
  pointer.moveTo(row, {10, 10});
  EXPECT_FALSE(header->armed());
  clock.advance(1000);
  EXPECT_EQ(toggles, 0);
  pointer.moveTo(header, {60, 18});
  clock.advance(500);
  EXPECT_EQ(toggles, 0);
  clock.advance(100);
  EXPECT_EQ(toggles, 1);
  pointer.releaseHere();
}

TEST_F(WorkflowDragTest, AnOpenHeaderArmsNothingButTakesTheDrop) {
  header->setCollapsed(false);
  DragDriver pointer = dragOnto(header, {50, 18});
  EXPECT_TRUE(header->dragOver());
  EXPECT_FALSE(header->armed());
  clock.advance(1000);
  EXPECT_EQ(toggles, 0);
  pointer.release(header, {50, 18});
  EXPECT_EQ(drops, QStringList{QStringLiteral("header:t1")});
}

TEST_F(WorkflowDragTest, DisabledTargetsNeitherHighlightNorAccept) {
  drop->setEnabled(false);
  header->setEnabled(false);
  std::vector<bool> endings;
  DvDragManager* manager = DvDragManager::of(window.get());
  QObject::connect(manager, &DvDragManager::dragEnded, [&](bool dropped) { endings.push_back(dropped); });
  DragDriver pointer = dragOnto(row, {20, 20});
  EXPECT_FALSE(drop->highlighted());
  pointer.moveTo(header, {50, 18});
  EXPECT_FALSE(header->dragOver());
  clock.advance(1000);
  EXPECT_EQ(toggles, 0);
  pointer.release(header, {50, 18});
  EXPECT_TRUE(drops.isEmpty());
  EXPECT_EQ(endings, std::vector<bool>{false});
}

TEST_F(WorkflowDragTest, TheImagesCornerOnARowsHalvesDecidesBeforeOrAfter) {
  EXPECT_FALSE(workflowDropAfter(19.9, 40));
  EXPECT_TRUE(workflowDropAfter(20, 40));
  // Grabbed 5 px in: the image's corner is 5 px above the pointer.
  DragDriver pointer = dragOnto(row, {30, 24});
  EXPECT_TRUE(drop->highlighted());
  pointer.release(row, {30, 24});
  EXPECT_FALSE(drop->highlighted());
  DragDriver again = dragOnto(row, {30, 25});
  again.release(row, {30, 25});
  EXPECT_EQ(drops, (QStringList{QStringLiteral("t1:before"), QStringLiteral("t1:after")}));
}

TEST_F(WorkflowDragTest, ARowRemovedMidDragClearsTheFlag) {
  DragDriver pointer = dragOnto(row, {20, 20});
  ASSERT_TRUE(active());
  delete handle;
  handle = nullptr;
  EXPECT_FALSE(active());
  pointer.releaseHere();
}

TEST_F(WorkflowDragTest, TheHeaderIsAnnouncedWithItsLabelAndState) {
  QAccessibleInterface* button = QAccessible::queryAccessibleInterface(header->button());
  ASSERT_TRUE(button);
  EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("En el radar"));
  EXPECT_TRUE(button->state().collapsed);
  header->setCollapsed(false);
  EXPECT_TRUE(button->state().expanded);
  header->button()->activate();
  EXPECT_EQ(toggles, 1);
}

}  // namespace
}  // namespace dravel::test
