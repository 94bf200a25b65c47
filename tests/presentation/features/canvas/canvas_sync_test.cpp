// A sync after a change of one task: the cards and rows it does not touch
// stay the same widgets, and the changed task shows where it now belongs.
#include "app/presentation/features/task_drag/task_drag.h"
#include "app/presentation/workspace/workspace_view_fields.h"
#include "app/ui/controls/dv_animated_list.h"
#include "tests/presentation/features/canvas/canvas_fixture.h"
#include "tests/ui/ui_fixture.h"

namespace dravel::test {
namespace {

class CanvasSyncTest : public CanvasFixture {
 protected:
  // Replaces the task `id` with what `change` makes of it, then syncs the canvas.
  void changeTask(const QString& id, const std::function<void(TaskItem&)>& change) {
    const auto at = controller->tasks.indexOf(id);
    ASSERT_TRUE(at);
    TaskItem changed = controller->tasks[*at];
    change(changed);
    controller->tasks = controller->tasks.replaced(*at, changed);
    canvas().sync();
    settle();
    // Rows let go of are deleted later: gone before the checks look.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  [[nodiscard]] bool shownIn(const QString& groupId, const QString& taskId) const {
    CanvasGroupCard* c = card(groupId);
    CanvasTaskRow* r = row(taskId);
    return c && r && c->isAncestorOf(r);
  }
};

TEST_F(CanvasSyncTest, UnchangedCardsAndRowsStayWhileAChangedTaskMovesAndLeaves) {
  open();
  // Every group's rows shown, so that a task moved in shows wherever it lands.
  for (const TaskGroup& g : controller->groups) screen->session().fields().expandedGroups.insert(g.id);
  canvas().sync();
  settle();
  // Two groups on the canvas, the first with two tasks of its own.
  QStringList groups;
  for (const TaskGroup& g : controller->groups)
    if (card(g.id)) groups << g.id;
  ASSERT_GE(groups.size(), 2);
  const QString home = groups[0];
  const QString other = groups[1];
  QStringList homeTasks;
  for (const char* id : {"sync-a", "sync-b"}) {
    TaskItem added;
    added.id = QString::fromLatin1(id);
    added.title = added.id;
    added.userId = controller->user->id;
    added.groupId = home;
    added.status = QStringLiteral("pending");
    controller->tasks = controller->tasks.appended(added);
    homeTasks << added.id;
  }
  canvas().sync();
  settle();
  ASSERT_TRUE(shownIn(home, homeTasks[0]) && shownIn(home, homeTasks[1]));
  const QString moved = homeTasks[0];
  const QString stays = homeTasks[1];
  CanvasGroupCard* homeCard = card(home);
  CanvasGroupCard* otherCard = card(other);
  CanvasTaskRow* movedRow = row(moved);
  CanvasTaskRow* staysRow = row(stays);

  changeTask(moved, [](TaskItem& t) { t.title = QStringLiteral("Título cambiado"); });
  EXPECT_EQ(card(home), homeCard);
  EXPECT_EQ(card(other), otherCard);
  EXPECT_EQ(row(stays), staysRow);
  ASSERT_EQ(row(moved), movedRow) << "a changed task keeps its row";
  EXPECT_EQ(movedRow->task().title, QStringLiteral("Título cambiado"));

  // The keys the cards and rows glide by: a row's key follows its group's.
  const auto keyedUnder = [&](const QString& taskId) {
    const QStringList ids = canvas().reorderScope()->ids();
    const QString itemKey = QStringLiteral("canvas-item-");
    for (qsizetype i = ids.indexOf(QStringLiteral("canvas-row-") + taskId); i >= 0; --i)
      if (ids[i].startsWith(itemKey)) return ids[i].mid(itemKey.size());
    return QString();
  };
  EXPECT_EQ(keyedUnder(moved), home);
  changeTask(moved, [&](TaskItem& t) { t.groupId = other; });
  EXPECT_TRUE(shownIn(other, moved)) << "the task shows in the group it moved to";
  EXPECT_EQ(keyedUnder(moved), other) << "the keys follow the task to its new group";
  EXPECT_EQ(card(home), homeCard);
  EXPECT_EQ(card(other), otherCard);
  EXPECT_EQ(row(stays), staysRow);
  EXPECT_TRUE(shownIn(home, stays));

  changeTask(moved, [](TaskItem& t) { t.status = QStringLiteral("trash"); });
  EXPECT_EQ(row(moved), nullptr) << "a trashed task leaves the canvas";
  EXPECT_EQ(card(other), otherCard);
  EXPECT_EQ(row(stays), staysRow);
}

// A live change that moves a card to another column: the card glides there on
// the kit clock from where it stood, unless a drag is in progress.
TEST_F(CanvasSyncTest, ACardMovedByALiveChangeGlidesToItsPlaceExceptDuringADrag) {
  open();
  DvEnvironment::of(screen.get()).setReducedMotion(false);
  QStringList groups;
  for (const TaskGroup& g : controller->groups)
    if (card(g.id)) groups << g.id;
  ASSERT_GE(groups.size(), 2);
  const QString moved = groups[0];
  DvReorderScope* scope = canvas().reorderScope();
  const auto ghosts = [&] { return scope->findChildren<DvGhost*>(QStringLiteral("dv-gliding-copy")); };
  // The card's place in its column: the card with the drop bar above it.
  const auto cardPlace = [&] { return card(moved)->parentWidget()->mapTo(scope, QPoint(0, 0)); };
  // Below the second group in its column, or back home.
  const auto moveTo = [&](std::int64_t column, std::int64_t position) {
    const auto at = controller->groups.indexOf(moved);
    TaskGroup changed = controller->groups[*at];
    changed.columnIndex = column;
    changed.positionInColumn = position;
    controller->groups = controller->groups.replaced(*at, changed);
    canvas().sync();
    settle();
    // The card it left is deleted later: gone before the checks look.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  const TaskGroup start = group(moved);
  const TaskGroup neighbour = group(groups[1]);

  struct Case {
    const char* name;
    bool dragging;
  };
  for (const Case& c : {Case{"free", false}, Case{"dragging", true}, Case{"free again", false}}) {
    SCOPED_TRACE(c.name);
    if (c.dragging) {
      TaskDrag::of(screen.get()).setActive(controller->tasks.front());
    } else {
      TaskDrag::of(screen.get()).clear();
    }
    const QPoint before = cardPlace();
    if (group(moved).columnIndex == start.columnIndex) {
      moveTo(neighbour.columnIndex.value_or(0), neighbour.positionInColumn.value_or(0) + 1);
    } else {
      moveTo(start.columnIndex.value_or(0), start.positionInColumn.value_or(0));
    }
    const QPoint after = cardPlace();
    ASSERT_NE(before, after) << "the card stands elsewhere";
    if (c.dragging) {
      EXPECT_FALSE(scope->gliding());
      EXPECT_TRUE(ghosts().isEmpty());
      continue;
    }
    ASSERT_TRUE(scope->gliding());
    // The card leaves from where it stood (its rows glide beside it).
    DvGhost* copy = nullptr;
    for (DvGhost* g : ghosts())
      if (g->pos() == before) copy = g;
    ASSERT_NE(copy, nullptr);
    expectGlidesBetween(clock, *copy, before, after);
    EXPECT_FALSE(scope->gliding());
    EXPECT_TRUE(ghosts().isEmpty());
    EXPECT_EQ(card(moved)->parentWidget()->graphicsEffect(), nullptr) << "the card shows in its place";
  }
}

}  // namespace
}  // namespace dravel::test
