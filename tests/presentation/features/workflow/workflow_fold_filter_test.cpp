// The workflow view on the workspace screen: a section folding on the kit
// clock with its chevron, the toolbar's group and sprint filters after the
// groups or sprints they name are gone, and the zen strip counting what the
// filters leave.
#include <QScrollArea>

#include "app/presentation/features/workflow/workflow_drag.h"
#include "app/presentation/features/workflow/workflow_section_chevron.h"
#include "app/presentation/features/workflow/workflow_toolbar.h"
#include "app/presentation/features/workflow/workflow_view.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_lazy_column.h"
#include "app/ui/controls/dv_reveal.h"
#include "app/ui/controls/dv_select.h"
#include "tests/presentation/workspace/workspace_screen_fixture.h"

namespace dravel::test {
namespace {

WorkflowItem entry(const QString& id, WorkflowSection section = WorkflowSection::focus,
                   std::optional<QString> group = std::nullopt) {
  WorkflowItem e;
  e.workflowType = QStringLiteral("task");
  e.id = id;
  e.title = QStringLiteral("Entrada ") + id;
  e.section = section;
  e.groupId = std::move(group);
  return e;
}

class WorkflowFoldTest : public WorkspaceScreenFixture {
 protected:
  // Opens view 1 on `items`; `motion` turns animations on before the view's first build.
  void openFlow(std::vector<WorkflowItem> items, bool motion = false) {
    controller->workflowItems = RowList<WorkflowItem>::of(std::move(items));
    controller->workflowError.reset();
    open();
    DvEnvironment::of(screen.get()).setReducedMotion(!motion);
    fields().view = 1;
    screen->sync();
    settle();
    ASSERT_NE(screen->workflowView(), nullptr);
  }
  // A new height climbs the nested layouts one posted request at a time.
  static void settleLayouts() {
    for (int i = 0; i < 12; ++i) QCoreApplication::processEvents();
  }
  void resync() {
    screen->sync();
    settleLayouts();
  }
  void toggleFocus() {
    auto* header = find<WorkflowSectionHeader>(QStringLiteral("workflow-section-header-focus"));
    ASSERT_NE(header, nullptr);
    QTest::mouseClick(header->button(), Qt::LeftButton, {}, QPoint(header->width() / 2, 10));
    resync();
  }
  void step(int ms) {
    clock.advance(ms);
    settleLayouts();
  }
  [[nodiscard]] DvReveal* fold() const { return find<DvReveal>(QStringLiteral("workflow-section-body-focus")); }
  [[nodiscard]] WorkflowSectionChevron* chevron() const {
    return find<WorkflowSectionChevron>(QStringLiteral("workflow-section-chevron-focus"));
  }
  [[nodiscard]] DvLazyColumn* focusTable() const { return fold()->findChild<DvLazyColumn*>(); }
  [[nodiscard]] WorkflowToolbar* toolbar() const { return screen->workflowView()->findChild<WorkflowToolbar*>(); }
  [[nodiscard]] static std::vector<WorkflowItem> entries(int n) {
    std::vector<WorkflowItem> out;
    for (int i = 0; i < n; ++i) out.push_back(entry(QStringLiteral("x%1").arg(i)));
    return out;
  }
};

TEST_F(WorkflowFoldTest, TheBodyFoldsAndUnfoldsOver220MsWithItsChevron) {
  openFlow(entries(3), true);
  DvReveal* body = fold();
  ASSERT_NE(body, nullptr);
  ASSERT_NE(chevron(), nullptr);
  const int full = body->height();
  ASSERT_GT(full, 100);
  EXPECT_DOUBLE_EQ(body->amount(), 1) << "the first build is not animated";
  EXPECT_DOUBLE_EQ(chevron()->turn(), 0) << "open: pointing down";
  QWidget* veil = body->findChild<QWidget*>(QStringLiteral("dv-reveal-veil"));
  ASSERT_NE(veil, nullptr);
  EXPECT_FALSE(veil->isVisible());

  toggleFocus();
  ASSERT_TRUE(controller->workflowCollapsedSections.contains(QStringLiteral("focus")));
  EXPECT_EQ(body->height(), full) << "at 0 ms the body still stands whole";
  step(110);
  // Ease in-out cubic is at one half halfway.
  EXPECT_NEAR(body->amount(), 0.5, 0.01);
  EXPECT_NEAR(body->height(), full / 2.0, 2);
  EXPECT_NEAR(chevron()->turn(), 0.5, 0.01);
  EXPECT_TRUE(veil->isVisible()) << "the body fades with its height";
  step(110);
  EXPECT_EQ(body->height(), 0);
  EXPECT_DOUBLE_EQ(chevron()->turn(), 1) << "folded: a quarter turn back";
  EXPECT_FALSE(focusTable()->isVisible());

  toggleFocus();
  EXPECT_EQ(body->height(), 0) << "unfolding starts from nothing";
  EXPECT_TRUE(focusTable()->isVisibleTo(body));
  step(110);
  EXPECT_NEAR(body->height(), full / 2.0, 2);
  EXPECT_NEAR(chevron()->turn(), 0.5, 0.01);
  step(110);
  EXPECT_EQ(body->height(), full);
  EXPECT_DOUBLE_EQ(chevron()->turn(), 0);
  EXPECT_FALSE(veil->isVisible());
  EXPECT_EQ(focusTable()->builtCount(), 3);
}

TEST_F(WorkflowFoldTest, UnderReducedMotionTheFoldAndTheTurnHappenAtOnce) {
  openFlow(entries(2));
  const int full = fold()->height();
  toggleFocus();
  EXPECT_EQ(fold()->height(), 0);
  EXPECT_DOUBLE_EQ(chevron()->turn(), 1);
  toggleFocus();
  EXPECT_EQ(fold()->height(), full);
  EXPECT_DOUBLE_EQ(chevron()->turn(), 0);
}

TEST_F(WorkflowFoldTest, AFoldedSectionIsBuiltFoldedAndUnfoldingBuildsOnlyTheCardsInView) {
  controller->workflowCollapsedSections.insert(QStringLiteral("focus"));
  openFlow(entries(300), true);
  EXPECT_EQ(fold()->height(), 0) << "built folded, without a fold";
  EXPECT_DOUBLE_EQ(chevron()->turn(), 1);
  EXPECT_EQ(focusTable()->builtCount(), 0);
  toggleFocus();
  for (int ms = 0; ms < 220; ms += 20) step(20);
  step(20);
  const int built = focusTable()->builtCount();
  EXPECT_GT(built, 0) << "cards come into view as the body grows";
  EXPECT_LT(built, 40) << "but not the whole list";
  toggleFocus();
  step(220);
  EXPECT_EQ(fold()->height(), 0);
  EXPECT_EQ(focusTable()->builtCount(), built) << "folding keeps what was built and builds nothing";
}

TEST_F(WorkflowFoldTest, TheFilterDropsGroupsAndSprintsThatAreGone) {
  ASSERT_GE(controller->groups.size(), 2u);
  const QString first = controller->groups[0].id;
  const QString second = controller->groups[1].id;
  Sprint sprint;
  sprint.id = QStringLiteral("sprint-fold");
  sprint.groupId = first;
  sprint.name = QStringLiteral("Sprint de prueba");
  std::vector<Sprint> sprints;
  for (const Sprint& s : controller->sprints) sprints.push_back(s);
  sprints.push_back(sprint);
  controller->sprints = RowList<Sprint>::of(sprints);
  openFlow({entry(QStringLiteral("a"), WorkflowSection::focus, first),
            entry(QStringLiteral("b"), WorkflowSection::focus, second)});
  ASSERT_NE(toolbar(), nullptr);
  const auto label = [&] { return toolbar()->groupFilterButton()->label(); };

  struct Case {
    const char* what;
    std::function<void()> change;
    QString label;
    // The sprint select's key, or empty when none is shown.
    QString select;
    QString shown;
  };
  const std::vector<Case> cases = {
      {"two marked groups", [&] { screen->setWorkflowGroupFilter({{first, second}, false, std::nullopt}); },
       QStringLiteral("2 grupos seleccionados"), {}, {}},
      {"a marked group is deleted: the count drops and one group offers its sprints",
       [&] {
         std::vector<TaskGroup> groups;
         for (const TaskGroup& g : controller->groups)
           if (g.id != second) groups.push_back(g);
         controller->groups = RowList<TaskGroup>::of(groups);
       },
       QStringLiteral("1 grupos seleccionados"), QStringLiteral("workflow-sprint-null"),
       QStringLiteral("Todos los sprints")},
      {"a sprint chosen", [&] { screen->workflowToolbarActions().setSprint(sprint.id); },
       QStringLiteral("1 grupos seleccionados"), QStringLiteral("workflow-sprint-sprint-fold"), sprint.name},
      {"the chosen sprint is deleted: the choice reads all sprints",
       [&] {
         std::vector<Sprint> left;
         for (const Sprint& s : controller->sprints)
           if (s.id != sprint.id) left.push_back(s);
         controller->sprints = RowList<Sprint>::of(left);
       },
       QStringLiteral("1 grupos seleccionados"), QStringLiteral("workflow-sprint-null"),
       QStringLiteral("Todos los sprints")},
      {"excluding a marked group: no sprint choice", [&] { screen->setWorkflowGroupFilter({{first}, true, std::nullopt}); },
       QStringLiteral("Excluir: 1"), {}, {}},
      {"excluding nothing reads as every group", [&] { screen->setWorkflowGroupFilter({{}, true, std::nullopt}); },
       QStringLiteral("Todos los grupos"), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    resync();
    EXPECT_EQ(label(), c.label);
    DvSelect* select = toolbar()->sprintSelect();
    if (c.select.isEmpty()) {
      EXPECT_EQ(select, nullptr);
      EXPECT_EQ(screen->workflowGroupFilter().sprintId, std::nullopt);
    } else {
      ASSERT_NE(select, nullptr);
      EXPECT_EQ(select->objectName(), c.select);
      EXPECT_EQ(select->shownText(), c.shown);
    }
  }
  EXPECT_FALSE(screen->workflowGroupFilter().groupIds.contains(second)) << "the deleted group left the set";
  EXPECT_EQ(screen->workflowView()->build().focus.size(), 2u) << "excluding nothing shows every entry";
}

TEST_F(WorkflowFoldTest, TheZenStripCountsTheFocusEntriesTheFilterLeaves) {
  ASSERT_GE(controller->groups.size(), 2u);
  const QString first = controller->groups[0].id;
  const QString second = controller->groups[1].id;
  openFlow({entry(QStringLiteral("a1"), WorkflowSection::focus, first),
            entry(QStringLiteral("a2"), WorkflowSection::focus, first),
            entry(QStringLiteral("a3"), WorkflowSection::focus, first),
            entry(QStringLiteral("b1"), WorkflowSection::focus, second),
            entry(QStringLiteral("b2"), WorkflowSection::focus, second),
            entry(QStringLiteral("w1"), WorkflowSection::watch, second)});
  deviceFiles.zenPrefs.setLimit(5);
  screen->enterZen();
  settle();
  const auto value = [&] { return find<DvLabel>(QStringLiteral("zen-limit-value"))->text(); };
  const auto inc = [&] { return find<DvIconButton>(QStringLiteral("zen-limit-inc"))->interactive(); };
  const auto dec = [&] { return find<DvIconButton>(QStringLiteral("zen-limit-dec"))->interactive(); };
  const int watchInFocus = controller->workflowWatchSupported() ? 0 : 1;

  struct Case {
    const char* what;
    WorkflowGroupFilter filter;
    int shown;
    bool more;
  };
  const std::vector<Case> cases = {
      {"no filter", {}, 5, watchInFocus == 1},
      {"the second group only", {{second}, false, std::nullopt}, 2 + watchInFocus, false},
      {"the second group excluded", {{second}, true, std::nullopt}, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen->setWorkflowGroupFilter(c.filter);
    settle();
    EXPECT_EQ(value(), QString::number(c.shown));
    EXPECT_EQ(screen->workflowView()->build().focus.size(), static_cast<std::size_t>(c.shown))
        << "the strip shows what the view shows";
    EXPECT_EQ(inc(), c.more) << "no more than the filter leaves";
    EXPECT_TRUE(dec());
  }
  // Stepping starts from what is shown under the filter.
  screen->setWorkflowGroupFilter({{second}, false, std::nullopt});
  settle();
  QTest::mouseClick(find(QStringLiteral("zen-limit-dec")), Qt::LeftButton);
  settle();
  EXPECT_EQ(deviceFiles.zenPrefs.limit(), 1 + watchInFocus);
}

}  // namespace
}  // namespace dravel::test
