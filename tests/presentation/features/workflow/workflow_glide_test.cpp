// Cards and rows of the workflow view that change place between two builds
// glide there on the kit clock, except while the user drags.
#include <QCoreApplication>

#include "app/presentation/features/task_drag/task_drag.h"
#include "app/presentation/features/workflow/workflow_drag.h"
#include "app/presentation/features/workflow/workflow_view.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_lazy_column.h"
#include "app/ui/foundation/dv_environment.h"
#include "tests/presentation/features/workflow/workflow_screen_fixture.h"
#include "tests/presentation/features/workflow/workflow_test_entries.h"
#include "tests/ui/ui_fixture.h"

namespace dravel::test {
namespace {

constexpr auto kCards = "cards";
constexpr auto kList = "list";

class WorkflowGlideTest : public WorkflowScreenFixture {
 protected:
  // A flow of the first `n` tasks, in the layout, with motion.
  void openTasks(const char* layout, int n = 6) {
    controller->workflowLayout = QString::fromLatin1(layout);
    std::vector<WorkflowItem> items;
    for (int i = 0; i < n; ++i) items.push_back(entry("task", task(static_cast<std::size_t>(i)).id));
    openFlow(std::move(items));
    DvEnvironment::of(screen.get()).setReducedMotion(false);
  }
  [[nodiscard]] QWidget* holder(const WorkflowItem& e) const { return find(workflowEntryKey(e)); }
  [[nodiscard]] static DvLazyColumn* columnOf(const QWidget* holder) {
    return holder ? qobject_cast<DvLazyColumn*>(holder->parentWidget()) : nullptr;
  }
  // The flow with the entry at `from` put at `to`, as a live change brings it.
  void moveEntry(std::size_t from, std::size_t to) {
    std::vector<WorkflowItem> items = controller->workflowItems.values();
    const WorkflowItem moved = items[from];
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(from));
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(to), moved);
    controller->workflowItems = RowList<WorkflowItem>::of(std::move(items));
    resync();
  }
  // The keys of the built cards of `column`, in their order.
  [[nodiscard]] static QStringList builtKeys(const DvLazyColumn& column) {
    QStringList keys;
    for (const int i : column.builtIndexes()) keys << column.cardAt(i)->objectName();
    return keys;
  }
  void finishGlides() {
    clock.advance(DvMotion::kBase + DvMotion::kFrameMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

// Every entry's card or row is keyed by its type and id, in the flow's order,
// and a moved entry's key moves with it.
TEST_F(WorkflowGlideTest, CardsAndRowsAreKeyedByTypeAndIdInTheFlowsOrder) {
  ASSERT_FALSE(controller->groups.empty());
  ASSERT_FALSE(controller->sprints.empty());
  ASSERT_FALSE(controller->documents.empty());
  const WorkflowItem t = entry("task", task(0).id);
  const WorkflowItem d = entry("document", controller->documents[0].id);
  const WorkflowItem g = entry("group", controller->groups[0].id);
  const WorkflowItem s = entry("sprint", controller->sprints[0].id);
  const QString tk = QStringLiteral("wf-task:") + t.id;
  const QString dk = QStringLiteral("wf-document:") + d.id;
  const QString gk = QStringLiteral("wf-group:") + g.id;
  const QString sk = QStringLiteral("wf-sprint:") + s.id;
  struct Case {
    const char* layout;
    std::vector<WorkflowItem> flow;
    QStringList keys;
  };
  for (const Case& c :
       {Case{kCards, {t, d, g, s}, {tk, dk, gk, sk}}, Case{kCards, {s, g, t, d}, {sk, gk, tk, dk}},
        Case{kList, {t, d, g, s}, {tk, dk, gk, sk}}, Case{kList, {d, s, t, g}, {dk, sk, tk, gk}}}) {
    SCOPED_TRACE(std::string(c.layout) + " " + c.keys.join(QLatin1Char(' ')).toStdString());
    controller->workflowLayout = QString::fromLatin1(c.layout);
    openFlow(c.flow);
    DvLazyColumn* column = columnOf(holder(c.flow.front()));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(builtKeys(*column), c.keys);
  }
  // The same flow with its last entry first: the keys follow the entries.
  controller->workflowLayout = QString::fromLatin1(kCards);
  openFlow({t, d, g, s});
  QWidget* sprintCard = holder(s);
  moveEntry(3, 0);
  EXPECT_EQ(builtKeys(*columnOf(holder(t))), (QStringList{sk, tk, dk, gk}));
  EXPECT_EQ(holder(s), sprintCard) << "a moved entry keeps its card";
}

// The screen's drag predicate reads the three drags of the window, and while
// it holds, a moved card stands in its new place at once.
TEST_F(WorkflowGlideTest, NoGlideWhileATaskAGroupOrAWorkflowRowIsDragged) {
  openTasks(kCards);
  struct Case {
    const char* name;
    std::function<void(bool)> drag;
    bool dragging;
  };
  const std::vector<Case> cases = {
      {"no drag", [](bool) {}, false},
      {"a task",
       [&](bool on) {
         TaskDrag::of(screen.get()).setActive(on ? std::optional<TaskItem>(task(0)) : std::nullopt);
       },
       true},
      {"a group",
       [&](bool on) {
         CanvasGroupDrag::of(screen.get())
             .setActive(on ? std::optional<TaskGroup>(controller->groups[0]) : std::nullopt);
       },
       true},
      {"a workflow row", [&](bool on) { WorkflowDrag::of(screen.get()).setActive(on); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.drag(true);
    EXPECT_EQ(screen->userDragging(), c.dragging);
    const WorkflowItem moved = controller->workflowItems[3];
    QWidget* card = holder(moved);
    ASSERT_NE(card, nullptr);
    DvLazyColumn* column = columnOf(card);
    const QPoint from = card->pos();
    moveEntry(3, 0);
    EXPECT_EQ(column->gliding(), !c.dragging);
    EXPECT_EQ(card->pos() == from, !c.dragging) << "it leaves from where it stood only when no drag runs";
    c.drag(false);
    EXPECT_FALSE(screen->userDragging());
    finishGlides();
    EXPECT_EQ(card->pos(), QPoint(0, 0));
  }
}

// A card or row moved by a live change glides to its place: halfway it
// stands between its two places, at the end in the new one.
TEST_F(WorkflowGlideTest, AMovedCardOrRowGlidesToItsPlace) {
  for (const char* layout : {kCards, kList}) {
    SCOPED_TRACE(layout);
    openTasks(layout);
    const WorkflowItem moved = controller->workflowItems[4];
    const WorkflowItem first = controller->workflowItems[0];
    QWidget* card = holder(moved);
    QWidget* neighbour = holder(first);
    ASSERT_TRUE(card && neighbour);
    const QPoint from = card->pos();
    const QPoint neighbourFrom = neighbour->pos();
    moveEntry(4, 0);
    ASSERT_EQ(holder(moved), card);
    DvLazyColumn* column = columnOf(card);
    ASSERT_TRUE(column->gliding());
    EXPECT_EQ(card->pos(), from);
    expectGlidesBetween(clock, *card, from, QPoint(0, 0));
    EXPECT_FALSE(column->gliding());
    EXPECT_EQ(card->pos(), QPoint(0, 0));
    EXPECT_GT(neighbour->y(), neighbourFrom.y()) << "the first card made room below it";
    EXPECT_EQ(neighbour->y(), card->height());
  }
}

}  // namespace
}  // namespace dravel::test
