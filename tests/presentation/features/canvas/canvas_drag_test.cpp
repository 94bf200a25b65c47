// Groups and tasks dragged on the canvas with the pointer, against the
// local workspace server: what reaches the server, what the lists show,
// and what the drag leaves behind.
#include <QScrollBar>

#include "app/presentation/features/canvas/canvas_new_column_slot.h"
#include "app/presentation/features/task_drag/task_drag.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "tests/presentation/features/canvas/canvas_fixture.h"

namespace dravel::test {
namespace {

class CanvasDragTest : public CanvasFixture {
 protected:
  // Holds a group's card by its header and brings it over `to` at `local`.
  void holdGroupOver(DragDriver& driver, const QString& groupId, const QWidget* to, QPoint local) {
    CanvasGroupCard* held = card(groupId);
    ASSERT_NE(held, nullptr);
    driver.press(held, {60, 14});
    driver.moveTo(to, local);
  }
  [[nodiscard]] QPoint centreOf(const QWidget* widget, int dy = 0) const {
    return widget->mapTo(screen.get(), QPoint(widget->width() / 2, widget->height() / 2 + dy));
  }
  [[nodiscard]] QStringList barsShown() const {
    QStringList shown;
    for (QWidget* bar : screen->findChildren<QWidget*>(QStringLiteral("canvas-drop-bar"))) {
      if (bar->isVisibleTo(screen.get())) shown << bar->parentWidget()->objectName();
    }
    return shown;
  }
};

TEST_F(CanvasDragTest, AGroupDroppedBetweenTheCardsOfAnotherColumnMovesThereOnTheServer) {
  open();
  const QString moving = groupId(0);
  ASSERT_EQ(idsIn(1), (QStringList{groupId(1), groupId(4), groupId(7)}));
  DragDriver driver = pointer();
  // Above the centre of the second card of column 1: slot 1.
  CanvasGroupCard* second = card(groupId(4));
  holdGroupOver(driver, moving, second, {100, 5});
  EXPECT_TRUE(CanvasGroupDrag::of(screen.get()).active().has_value());
  EXPECT_EQ(column(1).hoverSlot(), 1);
  EXPECT_EQ(barsShown(), QStringList{QStringLiteral("canvas-item-") + groupId(4)});
  EXPECT_TRUE(DvDragManager::of(screen.get())->feedback()->isVisible());
  driver.releaseHere();
  EXPECT_FALSE(CanvasGroupDrag::of(screen.get()).active().has_value());
  EXPECT_TRUE(barsShown().isEmpty());
  ASSERT_TRUE(waitUntil([&] { return idsIn(1).size() == 4; }));
  EXPECT_EQ(idsIn(1), (QStringList{groupId(1), moving, groupId(4), groupId(7)}));
  ASSERT_TRUE(waitUntil([&] { return serverGroup(moving)["columnIndex"] == 1; }));
  EXPECT_EQ(serverGroup(moving)["positionInColumn"], 1);
  EXPECT_EQ(serverGroup(groupId(4))["positionInColumn"], 2);
  EXPECT_EQ(serverGroup(groupId(3))["positionInColumn"], 0) << "the source column closes up";
}

TEST_F(CanvasDragTest, ItsOwnSlotAndTheOneBelowShowNoBarAndSendNothing) {
  open();
  DragDriver driver = pointer();
  // Group 3 is second in column 0; just below its own centre is its own slot + 1.
  holdGroupOver(driver, groupId(3), card(groupId(3)), {100, card(groupId(3))->height() / 2 + 10});
  EXPECT_EQ(column(0).hoverSlot(), 2);
  EXPECT_TRUE(barsShown().isEmpty());
  driver.moveTo(card(groupId(0)), {100, card(groupId(0))->height() - 5});
  EXPECT_EQ(column(0).hoverSlot(), 1);
  EXPECT_TRUE(barsShown().isEmpty());
  driver.releaseHere();
  settle();
  EXPECT_TRUE(server.requests().empty()) << "nothing sent";
  EXPECT_EQ(idsIn(0), (QStringList{groupId(0), groupId(3), groupId(6)}));
}

TEST_F(CanvasDragTest, AboveTheFirstCardIsSlotZeroAndBelowTheLastIsTheEnd) {
  open();
  DragDriver driver = pointer();
  holdGroupOver(driver, groupId(2), card(groupId(1)), {100, 3});
  EXPECT_EQ(column(1).hoverSlot(), 0);
  EXPECT_EQ(barsShown(), QStringList{QStringLiteral("canvas-item-") + groupId(1)});
  // The last card comes into view as the column scrolls.
  column(1).verticalScrollBar()->setValue(column(1).verticalScrollBar()->maximum());
  driver.moveTo(card(groupId(7)), {100, card(groupId(7))->height() - 3});
  EXPECT_EQ(column(1).hoverSlot(), 3);
  EXPECT_EQ(barsShown(), QStringList{QStringLiteral("canvas-column-tail")});
  driver.releaseHere();
  ASSERT_TRUE(waitUntil([&] { return idsIn(1).size() == 4; }));
  EXPECT_EQ(idsIn(1).last(), groupId(2));
}

TEST_F(CanvasDragTest, AGroupDroppedOnTheNewColumnSlotStartsANewColumn) {
  open();
  auto* slot = screen->findChild<CanvasNewColumnSlot*>(QStringLiteral("canvas-new-column"));
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->size(), CanvasNewColumnSlot::kIdle);
  DragDriver driver = pointer();
  holdGroupOver(driver, groupId(5), slot, {20, 20});
  settle();
  EXPECT_EQ(slot->size(), CanvasNewColumnSlot::kDropping) << "it grows during a group drag";
  EXPECT_TRUE(slot->groupHovers());
  driver.moveTo(slot, {100, 100});
  driver.releaseHere();
  ASSERT_TRUE(waitUntil([&] { return group(groupId(5)).columnIndex == 3; }));
  EXPECT_EQ(group(groupId(5)).positionInColumn, 0);
  ASSERT_TRUE(waitUntil([&] { return serverGroup(groupId(5))["columnIndex"] == 3; }));
  settle();
  EXPECT_EQ(slot->size(), CanvasNewColumnSlot::kIdle);
}

TEST_F(CanvasDragTest, AColumnBelowZeroTakesNoGroupButItsGroupsStillLeave) {
  // Quick open's "Nueva columna al inicio" makes a column before the first.
  Json& groups = server.collection(QStringLiteral("groups"));
  groups[groupId(6).toStdString()]["columnIndex"] = -1;
  groups[groupId(6).toStdString()]["positionInColumn"] = 0;
  await(controller->refresh());
  open();
  CanvasColumnGroups* negative = canvas().column(-1);
  ASSERT_NE(negative, nullptr);
  DragDriver driver = pointer();
  holdGroupOver(driver, groupId(0), card(groupId(6)), {100, 3});
  EXPECT_FALSE(negative->hoverSlot().has_value());
  EXPECT_TRUE(barsShown().isEmpty());
  driver.releaseHere();
  settle();
  EXPECT_TRUE(server.requestsTo("PUT", QStringLiteral("/api/columns/groups")).empty());
  EXPECT_EQ(group(groupId(0)).columnIndex, 0);
  // Its own group can still be dragged out.
  holdGroupOver(driver, groupId(6), card(groupId(1)), {100, 3});
  EXPECT_EQ(column(1).hoverSlot(), 0);
  driver.releaseHere();
  ASSERT_TRUE(waitUntil([&] { return group(groupId(6)).columnIndex == 1; }));
}

TEST_F(CanvasDragTest, ATaskDroppedOnAnotherCardGoesToItsEnd) {
  open();
  const TaskItem moving = *controller->tasks.byId(taskId(1));
  ASSERT_EQ(moving.groupId, groupId(1));
  DragDriver driver = pointer();
  driver.press(row(taskId(1)), {60, 17});
  driver.moveTo(card(groupId(2)), {100, 30});
  ASSERT_TRUE(TaskDrag::of(screen.get()).active().has_value());
  EXPECT_TRUE(card(groupId(2))->taskHovers());
  driver.releaseHere();
  EXPECT_FALSE(TaskDrag::of(screen.get()).active().has_value());
  EXPECT_FALSE(TaskDrag::of(screen.get()).pointer().has_value());
  ASSERT_TRUE(waitUntil([&] {
    const std::vector<TaskItem> ordered = controller->orderedTasksOf(groupId(2));
    return controller->tasks.byId(taskId(1))->groupId == groupId(2) && ordered.back().id == taskId(1);
  }));
}

TEST_F(CanvasDragTest, ATaskDroppedOnARowsUpperOrLowerHalfGoesBeforeOrAfterIt) {
  Json& tasks = server.collection(QStringLiteral("tasks"));
  for (const int n : {1, 2, 3}) tasks[taskId(n).toStdString()]["groupId"] = groupId(0).toStdString();
  await(controller->refresh());
  open();
  screen->session().fields().expandedGroups.insert(groupId(0));
  screen->sync();
  settle();
  const auto order = [&] {
    QStringList ids;
    for (const TaskItem& t : controller->orderedTasksOf(groupId(0))) ids << t.id;
    return ids;
  };
  const QStringList before = order();
  ASSERT_EQ(before.size(), 4);
  // A row makes its line when a task first hovers it.
  EXPECT_EQ(row(before[0])->findChild<QWidget*>(QStringLiteral("task-drop-line")), nullptr);
  DragDriver driver = pointer();
  // The last task onto the upper half of the first row: first.
  driver.press(row(before[3]), {60, 17});
  driver.moveTo(row(before[0]), {80, 6});
  EXPECT_EQ(row(before[0])->dropAfter(), false);
  auto* line = row(before[0])->findChild<QWidget*>(QStringLiteral("task-drop-line"));
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->isVisible());
  EXPECT_EQ(line->y(), 0);
  driver.releaseHere();
  ASSERT_TRUE(waitUntil([&] { return order().first() == before[3]; }));
  // The new first onto the lower half of the last row shown: after it.
  const QStringList now = order();
  driver.press(row(now[0]), {60, 17});
  driver.moveTo(row(now[2]), {80, 28});
  EXPECT_EQ(row(now[2])->dropAfter(), true);
  driver.releaseHere();
  ASSERT_TRUE(waitUntil([&] { return order().indexOf(now[0]) == 2; }));
  EXPECT_EQ(order(), (QStringList{now[1], now[2], now[0], now[3]}));
}

TEST_F(CanvasDragTest, ATaskOverItsOwnRowOrARowThatRefusesItShowsNoLineAndChangesNothing) {
  open();
  DragDriver driver = pointer();
  driver.press(row(taskId(0)), {60, 17});
  driver.moveTo(row(taskId(0)), {80, 28});
  driver.moveTo(row(taskId(0)), {90, 26});
  auto* line = row(taskId(0))->findChild<QWidget*>(QStringLiteral("task-drop-line"));
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->isVisible()) << "its own row takes the drag";
  driver.releaseHere();
  settle();
  EXPECT_TRUE(server.requests().empty());

  // While a guarded action runs no row or card takes a task: no line.
  driver.press(row(taskId(1)), {60, 17});
  driver.moveTo(screen.get(), {1100, 500});
  controller->guardedActionInFlight = true;
  driver.moveTo(row(taskId(2)), {80, 6});
  const auto* refused = row(taskId(2))->findChild<QWidget*>(QStringLiteral("task-drop-line"));
  EXPECT_TRUE(!refused || !refused->isVisible());
  EXPECT_FALSE(row(taskId(2))->dropAfter().has_value());
  EXPECT_FALSE(card(groupId(2))->taskHovers());
  driver.releaseHere();
  controller->guardedActionInFlight = false;
  settle();
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(controller->tasks.byId(taskId(1))->groupId, groupId(1));
}

TEST_F(CanvasDragTest, AColumnScrollsWhileADraggedTaskNearsItsBottomEdge) {
  open(1280);
  // Expand every card of column 0 so it overflows 800 px.
  for (const int g : {0, 3, 6}) screen->session().fields().expandedGroups.insert(groupId(g));
  screen->sync();
  settle();
  CanvasColumnGroups& list = column(0);
  ASSERT_GT(list.verticalScrollBar()->maximum(), 0);
  DragDriver driver = pointer();
  driver.press(row(taskId(0)), {60, 17});
  driver.moveTo(&list, {150, list.height() - 20});
  ASSERT_TRUE(TaskDrag::of(screen.get()).pointer().has_value());
  EXPECT_TRUE(list.autoScrolling());
  clock.advance(16 * 5);
  EXPECT_EQ(list.verticalScrollBar()->value(), std::min(5 * 14, list.verticalScrollBar()->maximum()));
  driver.moveTo(&list, {150, list.height() / 2});
  const int held = list.verticalScrollBar()->value();
  clock.advance(16 * 5);
  EXPECT_EQ(list.verticalScrollBar()->value(), held) << "outside the band it stays";
  driver.releaseHere();
  EXPECT_FALSE(list.autoScrolling());
}

TEST_F(CanvasDragTest, ARowRebuiltAwayMidDragLeavesNoDragState) {
  open();
  DragDriver driver = pointer();
  driver.press(row(taskId(0)), {60, 17});
  driver.moveTo(screen.get(), {1100, 500});
  ASSERT_TRUE(TaskDrag::of(screen.get()).active().has_value());
  // Another device moves the task away: its row is rebuilt away.
  TaskItem moved = *controller->tasks.byId(taskId(0));
  moved.groupId = groupId(1);
  controller->tasks = controller->tasks.replaced(*controller->tasks.indexOf(taskId(0)), moved);
  emit controller->changed();
  settle();
  EXPECT_EQ(card(groupId(0))->findChild<CanvasTaskRow*>(QStringLiteral("canvas-row-") + taskId(0)), nullptr);
  settle();
  EXPECT_FALSE(TaskDrag::of(screen.get()).active().has_value());
  EXPECT_FALSE(TaskDrag::of(screen.get()).pointer().has_value());
  driver.releaseHere();
}

}  // namespace
}  // namespace dravel::test
