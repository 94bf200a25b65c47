// The task drag pieces every list shares: the sprint row's reorder
// arithmetic and its task test, the row dropped on, the task source and
// the edge scroll of a list that runs only while a task is dragged.
#include "app/presentation/features/task_drag/task_drag.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/presentation/features/task_drag/sprint_row_drop.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/drag/dv_drag_manager.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_motion.h"
#include "tests/support/test_support.h"
#include "tests/ui/drag/drag_driver.h"

namespace dravel::test {
namespace {

TEST(SprintDropMoveTest, TheIndexArithmeticOfASprintLetGoOnARow) {
  const std::vector<QString> ids{"s0", "s1", "s2", "s3", "s4"};
  struct Case {
    const char* dropped;
    const char* row;
    bool below;
    std::optional<std::pair<int, int>> move;
  };
  for (const Case& c : {
           Case{"s2", "s3", false, std::pair{2, 2}},  // upper half of the row below: unchanged
           Case{"s2", "s3", true, std::pair{2, 3}},   // lower half: below it
           Case{"s3", "s0", false, std::pair{3, 0}},  // upper half of the first row: to the top
           Case{"s0", "s4", true, std::pair{0, 4}},   // lower half of the last: to the end
           Case{"s4", "s1", true, std::pair{4, 2}}, Case{"s2", "s2", true, std::nullopt},  // its own row
           Case{"sx", "s2", false, std::nullopt},                                          // not in the group
       }) {
    EXPECT_EQ(sprintDropMove(ids, QString::fromLatin1(c.dropped), QString::fromLatin1(c.row), c.below),
              c.move)
        << c.dropped << " on " << c.row << (c.below ? " below" : " above");
  }
}

class TaskDragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DvMotion::setClock(&clock);
    controller = std::make_unique<DravelController>(std::make_shared<FixtureDravelRepository>(clock),
                                                    DravelControllerOptions{.clock = &clock});
    await(controller->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
    ASSERT_EQ(controller->phase, DravelPhase::ready);
    window = std::make_unique<QWidget>();
    DvEnvironment::attach(window.get()).setReducedMotion(true);
    window->resize(900, 700);
  }
  void TearDown() override {
    window.reset();
    controller.reset();
    DvMotion::setClock(nullptr);
  }
  void show() {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // A task that has a sprint, and a sprint of its group that it is not in.
  [[nodiscard]] std::pair<TaskItem, Sprint> taskAndOtherSprint() const {
    for (const TaskItem& task : controller->tasks) {
      if (!task.groupId || !controller->canEditTask(task)) continue;
      for (const Sprint& sprint : controller->sprintsOf(*task.groupId)) {
        if (task.sprintId != sprint.id && controller->canPlaceTaskInSprint(task, sprint.id))
          return {task, sprint};
      }
    }
    return {};
  }

  ManualClock clock;
  std::unique_ptr<DravelController> controller;
  std::unique_ptr<QWidget> window;
};

TEST_F(TaskDragTest, ASprintRowTakesATaskOfItsGroupOnlyOnceConfirmedAndNotItsOwn) {
  auto [task, sprint] = taskAndOtherSprint();
  ASSERT_FALSE(task.id.isEmpty());
  EXPECT_TRUE(sprintRowAcceptsTask(*controller, task, sprint));
  TaskItem inIt = task;
  inIt.sprintId = sprint.id;
  EXPECT_FALSE(sprintRowAcceptsTask(*controller, inIt, sprint)) << "already in it";
  Sprint unconfirmed = sprint;
  unconfirmed.id = QStringLiteral("tmp_sprint");
  EXPECT_FALSE(sprintRowAcceptsTask(*controller, task, unconfirmed));
  Sprint elsewhere = sprint;
  elsewhere.groupId = QStringLiteral("another-group");
  EXPECT_FALSE(sprintRowAcceptsTask(*controller, task, elsewhere));
}

TEST_F(TaskDragTest, ATaskDroppedOnASprintRowMovesIntoThatSprint) {
  auto [task, sprint] = taskAndOtherSprint();
  ASSERT_FALSE(task.id.isEmpty());
  auto* source = new DvLabel(task.title, DvTextRole::body, DvColorRole::text, window.get());
  source->setGeometry(20, 20, 200, 30);
  new TaskDraggable(*controller, task, source);
  std::optional<bool> dropped;
  auto* row = new SprintRowDrop(
      *controller, sprint,
      [](QWidget* parent, bool hovers) {
        auto* face = new DvLabel(hovers ? QStringLiteral("sobre") : QStringLiteral("fila"), DvTextRole::body,
                                 DvColorRole::text, parent);
        face->setObjectName(QStringLiteral("sprint-face"));
        return face;
      },
      [&dropped](const TaskItem&, bool updated) { dropped = updated; }, window.get());
  row->setGeometry(20, 300, 300, 40);
  show();
  DragDriver pointer(window.get());
  pointer.press(source, {20, 10});
  pointer.moveTo(row, {100, 20});
  ASSERT_TRUE(TaskDrag::of(window.get()).active().has_value());
  EXPECT_TRUE(row->taskHovers());
  EXPECT_FALSE(row->dropLine().has_value()) << "the line is for sprints";
  pointer.releaseHere();
  EXPECT_FALSE(TaskDrag::of(window.get()).active().has_value());
  ASSERT_TRUE(waitUntil([&] { return dropped.has_value(); }));
  EXPECT_TRUE(*dropped);
  EXPECT_EQ(controller->tasks.byId(task.id)->sprintId, sprint.id);
}

TEST_F(TaskDragTest, ATaskTheUserMayNotEditIsNotDragged) {
  TaskItem task = controller->tasks[0];
  task.userId = QStringLiteral("someone-else");
  task.id = QStringLiteral("not-mine");
  auto* source = new QWidget(window.get());
  source->setGeometry(20, 20, 200, 30);
  new TaskDraggable(*controller, task, source);
  show();
  if (controller->canEditTask(task)) GTEST_SKIP() << "the demo grants every task";
  DragDriver pointer(window.get());
  pointer.press(source, {20, 10});
  pointer.moveTo(window.get(), {400, 400});
  EXPECT_FALSE(DvDragManager::of(window.get())->active());
  EXPECT_FALSE(TaskDrag::of(window.get()).active().has_value());
  pointer.releaseHere();
}

TEST_F(TaskDragTest, TheEdgeScrollOfAListTicksOnlyWhileATaskPointerIsSet) {
  auto* area = new QScrollArea(window.get());
  area->setGeometry(0, 0, 300, 400);
  auto* content = new QWidget;
  content->resize(280, 2000);
  area->setWidget(content);
  auto* scroll = new TaskDragEdgeScroll(area);
  show();
  TaskDrag& state = TaskDrag::of(window.get());
  EXPECT_FALSE(scroll->ticking());
  const QPoint origin = area->mapToGlobal(QPoint(0, 0));
  state.setPointer(origin + QPoint(100, 390));
  EXPECT_TRUE(scroll->ticking());
  clock.advance(16 * 3);
  EXPECT_EQ(area->verticalScrollBar()->value(), 3 * 14);
  // Beside the list, nothing moves.
  state.setPointer(origin + QPoint(320, 390));
  clock.advance(16 * 3);
  EXPECT_EQ(area->verticalScrollBar()->value(), 3 * 14);
  state.clear();
  EXPECT_FALSE(scroll->ticking());
}

}  // namespace
}  // namespace dravel::test
