// Zen mode on the workspace screen: when it is active, Escape, the strip
// over the workflow view and what it stores, and the subtask lists' state
// per view with the status writes they send.
#include <QKeyEvent>

#include "app/presentation/features/workflow/zen_controls.h"
#include "app/presentation/features/workflow/zen_subtasks.h"
#include "app/presentation/workspace/zen_chrome.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/overlays/dv_overlay.h"
#include "tests/presentation/workspace/workspace_screen_fixture.h"

namespace dravel::test {
namespace {

class WorkspaceZenTest : public WorkspaceScreenFixture {
 protected:
  void showWorkflow() {
    fields().view = 1;
    screen->sync();
    settle();
  }
  void pressEscape() {
    QTest::keyClick(screen->windowHandle(), Qt::Key_Escape);
    settle();
  }
  [[nodiscard]] ZenChrome* strip() const { return find<ZenChrome>(QStringLiteral("workspace-zen-strip")); }
  [[nodiscard]] static WorkflowItem taskEntry(const QString& id) {
    WorkflowItem entry;
    entry.workflowType = QStringLiteral("task");
    entry.id = id;
    return entry;
  }
  [[nodiscard]] const TaskItem* taskById(const char* id) const {
    return controller->tasks.find([id](const TaskItem& t) { return t.id == QLatin1String(id); });
  }
};

TEST_F(WorkspaceZenTest, ActiveOnlyOnTheWorkflowViewWithNoTaskOrDocumentTabInFront) {
  open();
  screen->enterZen();
  ASSERT_FALSE(controller->documents.empty());
  const TaskDocument document = controller->documents[0];
  enum class Front { home, task, document };
  for (int view = 0; view <= 6; ++view) {
    for (const Front front : {Front::home, Front::task, Front::document}) {
      SCOPED_TRACE(testing::Message() << "view " << view << " front " << static_cast<int>(front));
      session().tabs().activate(session().tabs().home().uid);
      fields().view = view;
      if (front == Front::task) session().tabs().open(WorkspaceTabKind::task, task().id);
      if (front == Front::document) session().tabs().open(WorkspaceTabKind::document, document.id);
      screen->sync();
      EXPECT_EQ(screen->zenActive(), view == 1 && front == Front::home);
      EXPECT_TRUE(screen->zen()) << "switching views and tabs keeps the flag";
    }
  }
  session().tabs().activate(session().tabs().home().uid);
  fields().view = 1;
  screen->sync();
  EXPECT_TRUE(screen->zenActive()) << "active again on return";
  EXPECT_EQ(screen->topInset(), 0) << "the chrome goes away";
}

TEST_F(WorkspaceZenTest, EscapeClearsTheSelectionFirstThenLeavesZen) {
  open();
  showWorkflow();
  screen->enterZen();
  screen->workflowSelection() = {WorkflowRef{QStringLiteral("task"), task(0).id},
                                 WorkflowRef{QStringLiteral("task"), task(1).id}};
  pressEscape();
  EXPECT_TRUE(screen->workflowSelection().isEmpty());
  EXPECT_TRUE(screen->zenActive()) << "the first Escape only clears the selection";
  pressEscape();
  EXPECT_FALSE(screen->zen());
  EXPECT_FALSE(screen->_onZenEscape(QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier)))
      << "outside zen Escape is not zen's";
}

TEST_F(WorkspaceZenTest, EscapeIsIgnoredOnKeyUpUnderADialogAndBehindATaskTab) {
  open();
  showWorkflow();
  screen->enterZen();
  const QKeyEvent up(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  EXPECT_FALSE(screen->_onZenEscape(up));
  const QKeyEvent other(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  EXPECT_FALSE(screen->_onZenEscape(other));
  EXPECT_TRUE(screen->zen());

  DvRoute* dialog = DvRoute::push(
      screen.get(), [](DvRoute*) { return new QWidget; }, DvRouteOptions{});
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(screen->_onZenEscape(QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier)));
  EXPECT_TRUE(screen->zen()) << "a dialog above keeps zen";
  dialog->dismiss();
  settle();

  session().tabs().open(WorkspaceTabKind::task, task().id);
  screen->sync();
  EXPECT_FALSE(screen->_onZenEscape(QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier)));
  EXPECT_TRUE(screen->zen()) << "behind a task tab zen is not active";
}

TEST_F(WorkspaceZenTest, TheStripStandsTopRightInZenAndStoresWhatItSteps) {
  open();
  showWorkflow();
  ASSERT_NE(strip(), nullptr);
  EXPECT_TRUE(strip()->chromeHidden()) << "hidden outside zen";
  const int focus = screen->_zenFocusEntries();
  ASSERT_GE(focus, 2);
  deviceFiles.zenPrefs.setLimit(focus + 3);
  screen->enterZen();
  settle();
  EXPECT_FALSE(strip()->chromeHidden());
  QWidget* stack = find(QStringLiteral("workspace-view-stack"));
  EXPECT_EQ(strip()->y(), 12);
  EXPECT_EQ(stack->width() - strip()->geometry().right() - 1, 16);

  EXPECT_EQ(find<DvLabel>(QStringLiteral("zen-limit-value"))->text(), QString::number(focus))
      << "the stored limit is capped by the focus entries";
  EXPECT_FALSE(find<DvIconButton>(QStringLiteral("zen-limit-inc"))->interactive());
  QTest::mouseClick(find(QStringLiteral("zen-limit-dec")), Qt::LeftButton);
  settle();
  EXPECT_EQ(deviceFiles.zenPrefs.limit(), focus - 1) << "steps from what is shown";

  deviceFiles.zenPrefs.setLimit(1);
  settle();
  EXPECT_FALSE(find<DvIconButton>(QStringLiteral("zen-limit-dec"))->interactive());

  const bool timer = deviceFiles.zenPrefs.showTimer();
  QTest::mouseClick(find(QStringLiteral("zen-timer-toggle")), Qt::LeftButton);
  settle();
  EXPECT_EQ(deviceFiles.zenPrefs.showTimer(), !timer);
  EXPECT_EQ(screen->timerVisible(), !timer);
  QTest::mouseClick(find(QStringLiteral("zen-subtasks-toggle")), Qt::LeftButton);
  settle();
  EXPECT_TRUE(deviceFiles.zenPrefs.showSubtasks());

  // What the strip stored is in workflow_zen.json for the next start.
  WorkflowZenPrefs reread(deviceFiles.folder());
  await(reread.load());
  EXPECT_EQ(reread.limit(), 1);
  EXPECT_EQ(reread.showTimer(), !timer);
  EXPECT_TRUE(reread.showSubtasks());
  EXPECT_FALSE(reread.listSubtasks());
  EXPECT_FALSE(reread.cardsSubtasks());

  QTest::mouseClick(find(QStringLiteral("zen-exit")), Qt::LeftButton);
  settle();
  EXPECT_FALSE(screen->zen());
  EXPECT_TRUE(strip()->chromeHidden());
}

TEST_F(WorkspaceZenTest, WithMotionTheChromeFadesAndTakesNoClickMeanwhile) {
  open();
  showWorkflow();
  DvEnvironment::of(screen.get()).setReducedMotion(false);
  QWidget* link = find(QStringLiteral("workspace-top-link-3"));
  ASSERT_NE(link, nullptr);
  screen->enterZen();
  settle();
  clock.advance(100);
  settle();
  auto* top = find<ZenChrome>(QStringLiteral("workspace-top-chrome"));
  ASSERT_GT(top->shown(), 0);
  ASSERT_LT(top->shown(), 1);
  // Through the window, so the click lands where the pointer would.
  QTest::mouseClick(screen->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    link->mapTo(screen->window(), link->rect().center()));
  settle();
  EXPECT_EQ(fields().view, 1) << "the fading bar takes no click";
  EXPECT_GT(strip()->shown(), 0);
  clock.advance(400);
  settle();
  EXPECT_EQ(top->shown(), 0);
  EXPECT_EQ(strip()->shown(), 1);

  screen->_exitZen();
  settle();
  clock.advance(100);
  settle();
  EXPECT_LT(strip()->shown(), 1);
  EXPECT_TRUE(strip()->testAttribute(Qt::WA_TransparentForMouseEvents)) << "the leaving strip takes no click";
  clock.advance(400);
  settle();
  EXPECT_EQ(top->shown(), 1);
}

TEST_F(WorkspaceZenTest, EachViewKeepsItsOwnSwitchAndFlips) {
  open();
  showWorkflow();
  const QString id = QStringLiteral("task-1");
  controller->workflowLayout = QStringLiteral("cards");
  EXPECT_EQ(screen->_subtasksView(), QStringLiteral("cards"));
  EXPECT_FALSE(screen->_zenSubtasksOpen(id));
  screen->_toggleZenSubtasks(id);
  EXPECT_TRUE(screen->_zenSubtasksOpen(id)) << "one task unfolded in cards";

  screen->enterZen();
  EXPECT_EQ(screen->_subtasksView(), QStringLiteral("zen"));
  EXPECT_FALSE(screen->_zenSubtasksOpen(id)) << "folding in cards leaves zen alone";
  screen->_exitZen();

  controller->workflowLayout = QStringLiteral("list");
  screen->_toggleZenSubtasks(id);
  EXPECT_TRUE(screen->_zenSubtasksOpen(id));
  screen->_setSubtasksSwitchOn(true);
  EXPECT_TRUE(deviceFiles.zenPrefs.listSubtasks());
  EXPECT_TRUE(screen->_zenSubtasksOpen(id)) << "the switch empties the list view's flips: it follows the switch";
  screen->_setSubtasksSwitchOn(false);
  EXPECT_FALSE(screen->_zenSubtasksOpen(id));
  EXPECT_FALSE(deviceFiles.zenPrefs.cardsSubtasks());
  EXPECT_FALSE(deviceFiles.zenPrefs.showSubtasks());

  controller->workflowLayout = QStringLiteral("cards");
  EXPECT_TRUE(screen->_zenSubtasksOpen(id)) << "the cards view keeps its flip";
}

TEST_F(WorkspaceZenTest, ListsAndChevronsOnlyForTasksWithVisibleSubtasks) {
  open();
  showWorkflow();
  const TaskItem* withSubtasks = taskById("task-1");
  const TaskItem* without = taskById("task-2");
  ASSERT_NE(withSubtasks, nullptr);
  ASSERT_NE(without, nullptr);
  std::unique_ptr<ZenSubtasks> list(screen->_zenSubtasks(taskEntry(withSubtasks->id), withSubtasks, 38));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->objectName(), QStringLiteral("zen-subtasks-host-task-1"));
  EXPECT_TRUE(list->editable());
  EXPECT_EQ(screen->_zenSubtasks(taskEntry(without->id), without), nullptr);
  WorkflowItem group;
  group.workflowType = QStringLiteral("group");
  group.id = withSubtasks->id;
  EXPECT_EQ(screen->_zenSubtasks(group, withSubtasks), nullptr) << "only task entries";

  screen->workflowLeaving().insert(QStringLiteral("task:task-1"));
  std::unique_ptr<ZenSubtasks> leaving(screen->_zenSubtasks(taskEntry(withSubtasks->id), withSubtasks));
  EXPECT_FALSE(leaving->editable());
  screen->workflowLeaving().clear();

  std::vector<QWidget*> gap = screen->_zenTitleGap(taskEntry(without->id), without, 24, 0);
  ASSERT_EQ(gap.size(), 3u);
  auto* inert = qobject_cast<ZenSubtasksChevron*>(gap[1]);
  ASSERT_NE(inert, nullptr);
  EXPECT_EQ(inert->button(), nullptr);
  EXPECT_EQ(inert->sizeHint(), QSize(20, 24));
  EXPECT_EQ(gap[0]->width() + gap[2]->width(), 9);
  for (QWidget* w : gap) delete w;

  gap = screen->_zenTitleGap(taskEntry(withSubtasks->id), withSubtasks, 24, 0);
  auto* chevron = qobject_cast<ZenSubtasksChevron*>(gap[1]);
  ASSERT_NE(chevron->button(), nullptr);
  EXPECT_EQ(chevron->button()->semanticLabel(), QStringLiteral("Subtareas: 1 de 2 completadas"));
  const bool before = screen->_zenSubtasksOpen(withSubtasks->id);
  chevron->button()->activate();
  EXPECT_NE(screen->_zenSubtasksOpen(withSubtasks->id), before);
  for (QWidget* w : gap) delete w;
}

TEST_F(WorkspaceZenTest, TwoQuickChangesOnOneTaskBothReachTheController) {
  open();
  showWorkflow();
  const TaskItem* task1 = taskById("task-1");
  ASSERT_NE(task1, nullptr);
  deviceFiles.zenPrefs.setCardsSubtasks(true);
  deviceFiles.zenPrefs.setListSubtasks(true);
  auto* list = screen->_zenSubtasks(taskEntry(task1->id), task1, 38);
  ASSERT_NE(list, nullptr);
  list->setParent(screen.get());
  list->setGeometry(0, 0, 500, 200);
  list->show();
  settle();
  auto* first = list->findChild<DvPressable*>(QStringLiteral("zen-subtask-status-sub-1"));
  auto* second = list->findChild<DvPressable*>(QStringLiteral("zen-subtask-status-sub-2"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  QTest::mouseClick(first, Qt::LeftButton);   // completed -> pending
  QTest::mouseClick(second, Qt::LeftButton);  // pending -> in_progress
  ASSERT_TRUE(waitUntil([&] {
    settle();
    const TaskItem* now = taskById("task-1");
    return now && controller->pendingTaskWrites.isEmpty() && now->subtasks &&
           (*now->subtasks)[1].status == QStringLiteral("in_progress");
  }));
  const TaskItem* now = taskById("task-1");
  EXPECT_EQ((*now->subtasks)[0].status, QStringLiteral("pending")) << "the second change kept the first";
  EXPECT_EQ((*now->subtasks)[1].status, QStringLiteral("in_progress"));
}

TEST_F(WorkspaceZenTest, TheToolbarFollowsZenTheLayoutAndTheGroupFilter) {
  open();
  showWorkflow();
  auto* toolbar = new WorkflowToolbar(*controller, screen->workflowToolbarActions(), screen.get());
  const auto sync = [&] {
    toolbar->sync(screen->workflowToolbarState());
    toolbar->setGeometry(0, 100, 1280, toolbar->heightForWidth(1280));
    toolbar->show();
    settle();
  };
  const auto visible = [&](const QString& key) {
    QWidget* w = toolbar->findChild<QWidget*>(key);
    return w && w->isVisibleTo(toolbar);
  };
  controller->workflowLayout = QStringLiteral("cards");
  sync();
  EXPECT_TRUE(visible(QStringLiteral("workflow-subtasks-toggle")));
  EXPECT_EQ(visible(QStringLiteral("workflow-sections-menu")), controller->workflowWatchSupported());
  EXPECT_FALSE(visible(QStringLiteral("workflow-columns-menu"))) << "columns only in the list layout";
  EXPECT_EQ(toolbar->groupFilterButton()->label(), QStringLiteral("Todos los grupos"));

  QTest::mouseClick(toolbar->findChild<QWidget*>(QStringLiteral("workflow-subtasks-toggle")), Qt::LeftButton);
  settle();
  EXPECT_TRUE(deviceFiles.zenPrefs.cardsSubtasks());
  EXPECT_FALSE(deviceFiles.zenPrefs.listSubtasks()) << "only the current view's switch";
  EXPECT_FALSE(deviceFiles.zenPrefs.showSubtasks());

  controller->workflowLayout = QStringLiteral("list");
  sync();
  EXPECT_TRUE(visible(QStringLiteral("workflow-columns-menu")));

  QTest::mouseClick(toolbar->findChild<QWidget*>(QStringLiteral("zen-enter")), Qt::LeftButton);
  settle();
  EXPECT_TRUE(screen->zenActive());
  sync();
  EXPECT_FALSE(visible(QStringLiteral("workflow-subtasks-toggle"))) << "in zen the strip holds the switch";
  EXPECT_FALSE(visible(QStringLiteral("workflow-sections-menu")));
  screen->_exitZen();

  // One marked group in the showing mode offers its sprints.
  ASSERT_GE(controller->groups.size(), 2u);
  const QString first = controller->groups[0].id;
  const QString second = controller->groups[1].id;
  screen->setWorkflowGroupFilter({{first}, false, std::nullopt});
  sync();
  EXPECT_EQ(toolbar->groupFilterButton()->label(), QStringLiteral("1 grupos seleccionados"));
  ASSERT_NE(toolbar->sprintSelect(), nullptr);
  EXPECT_EQ(toolbar->sprintSelect()->objectName(), QStringLiteral("workflow-sprint-null"));
  EXPECT_EQ(toolbar->sprintSelect()->width(), 200);
  EXPECT_EQ(toolbar->sprintSelect()->shownText(), QStringLiteral("Todos los sprints"));
  const Sprint* sprint = controller->sprints.find([&](const Sprint& s) { return s.groupId == first; });
  if (sprint) {
    screen->workflowToolbarActions().setSprint(sprint->id);
    settle();
    sync();
    EXPECT_EQ(toolbar->sprintSelect()->objectName(), QStringLiteral("workflow-sprint-") + sprint->id)
        << "built afresh for the new filter";
    EXPECT_EQ(toolbar->sprintSelect()->shownText(), sprint->name);
  }
  screen->setWorkflowGroupFilter(workflowFilterWithGroup(screen->workflowGroupFilter(), second, true));
  sync();
  EXPECT_EQ(toolbar->sprintSelect(), nullptr);
  EXPECT_EQ(screen->workflowGroupFilter().sprintId, std::nullopt) << "a second group drops the sprint";
  screen->setWorkflowGroupFilter({{first}, true, std::nullopt});
  sync();
  EXPECT_EQ(toolbar->groupFilterButton()->label(), QStringLiteral("Excluir: 1"));
  EXPECT_EQ(toolbar->sprintSelect(), nullptr) << "no sprint while excluding";
}

TEST_F(WorkspaceZenTest, TheGroupFilterButtonOpensThePopupByItAndChangesApplyAtOnce) {
  open();
  showWorkflow();
  auto* toolbar = new WorkflowToolbar(*controller, screen->workflowToolbarActions(), screen.get());
  toolbar->sync(screen->workflowToolbarState());
  toolbar->setGeometry(40, 100, 1200, toolbar->heightForWidth(1200));
  toolbar->show();
  settle();
  QTest::mouseClick(toolbar->groupFilterButton(), Qt::LeftButton);
  settle();
  DvOverlayStack* stack = DvOverlayStack::of(screen.get());
  ASSERT_EQ(stack->depth(), 1);
  EXPECT_FALSE(stack->top()->options().dimmed) << "a clear barrier from 800 wide";
  const QString id = controller->groups[0].id;
  QTest::mouseClick(stack->top()->findChild<QWidget*>(QStringLiteral("workflow-group-filter-") + id), Qt::LeftButton);
  EXPECT_EQ(screen->workflowGroupFilter().groupIds, QSet<QString>{id}) << "applied before the popup closes";
  stack->top()->requestDismiss();
  settle();
  EXPECT_EQ(stack->depth(), 0);
  EXPECT_EQ(screen->workflowGroupFilter().groupIds, QSet<QString>{id}) << "closing keeps what was changed";
}

}  // namespace
}  // namespace dravel::test
