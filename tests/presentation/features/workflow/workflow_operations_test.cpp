// The workflow view's changes of the flow on the demo controller: guards,
// step and section moves, removal, status changes with completion and undo
// on the kit clock, the leave transition, the confirmed clear and the back
// action in zen.
#include "app/presentation/features/workflow/workflow_operations.h"

#include <QGraphicsEffect>
#include <QLabel>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/presentation/features/groups/entity_state_control.h"
#include "app/presentation/features/task_status/task_status_visual.h"
#include "app/presentation/features/workflow/workflow_drag.h"
#include "app/presentation/features/workflow/workflow_view.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/presentation/workspace/workspace_screen_fixture.h"
#include "tests/ui/drag/drag_driver.h"

namespace dravel::test {
namespace {

const QString kTask = QStringLiteral("task");
const QString kCompleted = QStringLiteral("completed");

class WorkflowOperationsTest : public WorkspaceScreenFixture {
 protected:
  [[nodiscard]] FixtureDravelRepository& demo() const {
    return *std::dynamic_pointer_cast<FixtureDravelRepository>(controller->repository);
  }
  // The flow of these entries, all in "En curso" unless named in `watch`, read back from the demo.
  void openFlow(const std::vector<WorkflowRef>& refs, const std::vector<WorkflowRef>& watch = {}) {
    demo().setFixtureWorkflow(refs);
    FixtureWorkflowSections sections;
    for (const WorkflowRef& ref : refs) {
      const bool radar = std::find(watch.begin(), watch.end(), ref) != watch.end();
      sections.emplace_back(ref, radar ? QStringLiteral("watch") : QStringLiteral("focus"));
    }
    demo().setFixtureWorkflowSections(sections);
    await(controller->refresh());
    ASSERT_EQ(flow().size(), refs.size());
    open();
    fields().view = 1;
    screen->sync();
    settle();
    ASSERT_NE(view(), nullptr);
  }
  [[nodiscard]] WorkflowView* view() const { return screen->workflowView(); }
  [[nodiscard]] WorkflowOperations& ops() const { return view()->operations(); }
  [[nodiscard]] WorkflowRef ref(std::size_t i) const { return {kTask, task(i).id}; }
  [[nodiscard]] std::vector<WorkflowRef> flow() const {
    std::vector<WorkflowRef> out;
    for (const WorkflowItem& item : controller->workflowItems) out.push_back(workflowRef(item));
    return out;
  }
  [[nodiscard]] const WorkflowItem& entryOf(const WorkflowRef& r) const {
    return *controller->workflowItems.find(
        [&](const WorkflowItem& item) { return item.workflowType == r.type && item.id == r.itemId; });
  }
  [[nodiscard]] const TaskItem& taskOf(const QString& id) const { return *controller->tasks.byId(id); }
  [[nodiscard]] DvToastCard* toast() const { return DvToast::current(screen.get()); }
  void select(std::initializer_list<WorkflowRef> refs) {
    for (const WorkflowRef& r : refs) screen->workflowSelection().insert(r);
    screen->sync();
    settle();
  }
  // A task of the sample that is not completed yet, with its index.
  [[nodiscard]] std::size_t openTask(std::size_t from = 0) const {
    for (std::size_t i = from; i < controller->tasks.size(); ++i)
      if (task(i).status != kCompleted) return i;
    return from;
  }
  void setReducedMotion(bool reduced) { DvEnvironment::of(screen.get()).setReducedMotion(reduced); }
};

TEST_F(WorkflowOperationsTest, EveryOperationChecksItsGuardWhenItRuns) {
  openFlow({ref(0), ref(1), ref(2)});
  struct Case {
    const char* name;
    std::function<void()> bar;
    std::function<void()> run;
  };
  const auto busy = [&] { controller->workflowBusy = true; };
  const std::vector<Case> cases = {
      {"move while a workflow action runs", busy, [&] { await(ops().moveWorkflow(ref(0), ref(2), true)); }},
      {"section move while a workflow action runs", busy,
       [&] { await(ops().moveWorkflowToSection({ref(0)}, QStringLiteral("watch"))); }},
      {"section move without refs", [] {},
       [&] { await(ops().moveWorkflowToSection({}, QStringLiteral("watch"))); }},
      {"section move without the radar", [&] { controller->_disableWorkflowWatch(); },
       [&] { await(ops().moveWorkflowToSection({ref(0)}, QStringLiteral("watch"))); }},
      {"removal while a workflow action runs", busy, [&] { await(ops().removeWorkflow({ref(1)})); }},
      {"removal without refs", [] {}, [&] { await(ops().removeWorkflow({})); }},
      {"step past the top", [] {},
       [&] {
         ops().moveWorkflowStep(entryOf(ref(0)), {&entryOf(ref(0)), &entryOf(ref(1))}, 0, -1);
       }},
  };
  const std::vector<WorkflowRef> before = flow();
  for (const Case& c : cases) {
    c.bar();
    c.run();
    settle();
    EXPECT_EQ(flow(), before) << c.name;
    EXPECT_EQ(toast(), nullptr) << c.name;
    controller->workflowBusy = false;
  }
}

TEST_F(WorkflowOperationsTest, TheClearAndRemoveButtonsFollowTheGuard) {
  openFlow({ref(0), ref(1)});
  select({ref(0)});
  auto* clear = find<DvButton>(QStringLiteral("workflow-clear"));
  auto* remove = find<DvButton>(QStringLiteral("workflow-selection-remove"));
  ASSERT_NE(clear, nullptr);
  ASSERT_NE(remove, nullptr);
  EXPECT_TRUE(clear->isEnabled());
  EXPECT_TRUE(remove->isEnabled());
  controller->workflowBusy = true;
  screen->sync();
  settle();
  // The bar is made again on each sync; the old one goes once control is back.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(find<DvButton>(QStringLiteral("workflow-clear"))->isEnabled());
  EXPECT_FALSE(find<DvButton>(QStringLiteral("workflow-selection-remove"))->isEnabled());
  controller->workflowBusy = false;
}

TEST_F(WorkflowOperationsTest, StepMovesPassOverSelectedNeighboursOnly) {
  // [W, X*, Y*, Z]: down on X puts X and Y after Z; up on Y puts both before W.
  openFlow({ref(0), ref(1), ref(2), ref(3)});
  const auto shown = [&] {
    std::vector<const WorkflowItem*> list;
    for (const WorkflowItem& item : controller->workflowItems) list.push_back(&item);
    return list;
  };
  select({ref(1), ref(2)});
  ops().moveWorkflowStep(entryOf(ref(1)), shown(), 1, +1);
  ASSERT_TRUE(waitUntil([&] { return flow() == std::vector<WorkflowRef>{ref(0), ref(3), ref(1), ref(2)}; }));
  EXPECT_TRUE(screen->workflowSelection().isEmpty()) << "a made move empties the selection";

  demo().setFixtureWorkflow({ref(0), ref(1), ref(2), ref(3)});
  await(controller->refresh());
  select({ref(1), ref(2)});
  ops().moveWorkflowStep(entryOf(ref(2)), shown(), 2, -1);
  ASSERT_TRUE(waitUntil([&] { return flow() == std::vector<WorkflowRef>{ref(1), ref(2), ref(0), ref(3)}; }));

  // [W*, X*]: up on X finds nothing to pass to.
  demo().setFixtureWorkflow({ref(0), ref(1)});
  await(controller->refresh());
  select({ref(0), ref(1)});
  ops().moveWorkflowStep(entryOf(ref(1)), shown(), 1, -1);
  settle();
  EXPECT_EQ(flow(), (std::vector<WorkflowRef>{ref(0), ref(1)}));
  EXPECT_EQ(screen->workflowSelection().size(), 2);
}

TEST_F(WorkflowOperationsTest, ASelectedEntryDroppedOnAnotherSelectedOneDoesNothing) {
  openFlow({ref(0), ref(1), ref(2)});
  select({ref(0), ref(2)});
  await(ops().moveWorkflow(ref(0), ref(2), true));
  settle();
  EXPECT_EQ(flow(), (std::vector<WorkflowRef>{ref(0), ref(1), ref(2)}));
  EXPECT_EQ(screen->workflowSelection().size(), 2) << "the selection is kept";
  // Onto an entry that is not selected the whole selection travels.
  await(ops().moveWorkflow(ref(2), ref(1), false));
  EXPECT_EQ(flow(), (std::vector<WorkflowRef>{ref(0), ref(2), ref(1)}));
}

TEST_F(WorkflowOperationsTest, SectionMovesByTheCallTheHeaderAndThePill) {
  openFlow({ref(0), ref(1), ref(2)});
  const auto section = [&](const WorkflowRef& r) { return entryOf(r).section; };
  select({ref(0), ref(2)});
  await(ops().moveWorkflowToSection({ref(0), ref(2)}, QStringLiteral("watch")));
  EXPECT_EQ(section(ref(0)), WorkflowSection::watch);
  EXPECT_EQ(section(ref(1)), WorkflowSection::focus);
  EXPECT_EQ(section(ref(2)), WorkflowSection::watch);
  EXPECT_TRUE(screen->workflowSelection().isEmpty());
  settle();

  // A handle dragging ref 1 onto the radar's header moves it there.
  auto* handle = new QWidget(screen.get());
  handle->setGeometry(4, 300, 20, 20);
  handle->show();
  new WorkflowDragSource(handle, ref(1), QPixmap(20, 20));
  auto* watchHeader = find<WorkflowSectionHeader>(QStringLiteral("workflow-section-header-watch"));
  ASSERT_NE(watchHeader, nullptr);
  DragDriver pointer(screen.get());
  pointer.drag(handle, {5, 5}, watchHeader, {60, 10});
  ASSERT_TRUE(waitUntil([&] { return section(ref(1)) == WorkflowSection::watch; }));
  EXPECT_EQ(section(ref(0)), WorkflowSection::watch);

  // With the radar empty, the pill in "En curso" takes the drop.
  demo().setFixtureWorkflowSections({{ref(0), QStringLiteral("focus")},
                                     {ref(1), QStringLiteral("focus")},
                                     {ref(2), QStringLiteral("focus")}});
  await(controller->refresh());
  screen->sync();
  settle();
  QWidget* pill = find(QStringLiteral("workflow-empty-watch"));
  ASSERT_NE(pill, nullptr);
  ASSERT_TRUE(pill->isVisibleTo(screen.get()));
  pointer.drag(handle, {5, 5}, pill, {20, 14});
  ASSERT_TRUE(waitUntil([&] { return section(ref(1)) == WorkflowSection::watch; }));
  EXPECT_EQ(section(ref(0)), WorkflowSection::focus);
}

TEST_F(WorkflowOperationsTest, RemovalKeepsTheOtherSelectedEntriesSelected) {
  openFlow({ref(0), ref(1), ref(2)});
  select({ref(0), ref(1)});
  await(ops().removeWorkflow({ref(0)}));
  EXPECT_EQ(flow(), (std::vector<WorkflowRef>{ref(1), ref(2)}));
  EXPECT_EQ(screen->workflowSelection(), QSet<WorkflowRef>{ref(1)});
  // "Quitar" takes every selected entry out; the tasks stay.
  select({ref(2)});
  find<DvButton>(QStringLiteral("workflow-selection-remove"))->activate();
  ASSERT_TRUE(waitUntil([&] { return controller->workflowItems.empty(); }));
  EXPECT_TRUE(screen->workflowSelection().isEmpty());
  EXPECT_NE(controller->tasks.byId(ref(2).itemId), nullptr);
}

TEST(WorkflowRotation, LooksOnlyAtTheStatus) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"pending", "in_progress"}, {"in_progress", "completed"}, {"completed", "pending"},
      {"blocked", "pending"},     {"custom", "pending"},        {"", "pending"},
  };
  for (const auto& [from, to] : cases)
    EXPECT_EQ(workflowRotatedStatus(QString::fromLatin1(from)), QString::fromLatin1(to)) << from;
}

TEST_F(WorkflowOperationsTest, EntityStateByKind) {
  open();
  TaskGroup flagged = controller->groups[0];
  const TaskGroup group = flagged;
  flagged.status.reset();
  flagged.completed = true;
  flagged.customStatusId = QStringLiteral("c1");
  controller->groups = RowList<TaskGroup>::of({flagged});
  EXPECT_EQ(workflowEntityState(*controller, QStringLiteral("group"), group.id),
            (WorkflowEntityState{kCompleted, QStringLiteral("c1")}));
  flagged.completed = false;
  controller->groups = RowList<TaskGroup>::of({flagged});
  EXPECT_EQ(workflowEntityState(*controller, QStringLiteral("group"), group.id).status,
            QStringLiteral("pending"));
  EXPECT_EQ(workflowEntityState(*controller, QStringLiteral("group"), QStringLiteral("gone")),
            (WorkflowEntityState{QStringLiteral("pending"), std::nullopt}));
  EXPECT_EQ(workflowEntityState(*controller, QStringLiteral("sprint"), QStringLiteral("gone")).status,
            QStringLiteral("pending"));
  EXPECT_EQ(workflowEntityState(*controller, QStringLiteral("document"), QStringLiteral("gone")).status,
            QStringLiteral("pending"));
  EXPECT_EQ(workflowEntityCompletedText(QStringLiteral("sprint")),
            QStringLiteral("Sprint completado y quitado del flujo"));
  EXPECT_EQ(workflowEntityCompletedText(QStringLiteral("task")),
            QStringLiteral("Tarea completado y quitado del flujo"));
}

TEST_F(WorkflowOperationsTest, ACompletionLeavesOnTheKitClockAndDeshacerPutsItBack) {
  const std::size_t i = openTask(1);
  openFlow({ref(0), ref(i), ref(openTask(i + 1))});
  setReducedMotion(false);
  const QString id = task(i).id;
  const QString keptStatus = task(i).status;
  const std::optional<QString> keptCustom = task(i).customStatusId;
  const QString key = QStringLiteral("task:") + id;

  // The tap on the entry's status control rotates; here straight to completed.
  auto* holder = new QWidget(screen.get());
  QWidget* status = ops().entryStatus(entryOf(ref(i)), holder);
  ASSERT_NE(status, nullptr);
  auto* control = holder->findChild<DvIconButton*>(QStringLiteral("workflow-status-") + id);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->sizeHint(), QSize(28, 28));
  EXPECT_TRUE(control->isEnabled());
  auto* leaving = new QLabel(QStringLiteral("fila"));
  leaving->setFixedHeight(40);
  QWidget* wrapped = ops().leave(entryOf(ref(i)), leaving);
  wrapped->setParent(holder);
  EXPECT_EQ(wrapped->sizeHint().height(), 40) << "the first build stands at its target";

  auto completing = ops().setTaskStatus(taskOf(id), kCompleted, std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return taskOf(id).status == kCompleted; }));
  settle();
  EXPECT_TRUE(screen->workflowLeaving().contains(key));
  EXPECT_FALSE(control->isEnabled()) << "a leaving entry's status control rests";
  clock.advance(110);
  settle();
  const int half = wrapped->sizeHint().height();
  EXPECT_GT(half, 0);
  EXPECT_LT(half, 40);
  EXPECT_NE(leaving->graphicsEffect(), nullptr) << "drawn at a fraction of its opacity";
  EXPECT_EQ(flow().size(), 3u);
  EXPECT_EQ(toast(), nullptr);
  clock.advance(110);
  await(std::move(completing));
  EXPECT_EQ(wrapped->sizeHint().height(), 0);
  EXPECT_FALSE(screen->workflowLeaving().contains(key));
  EXPECT_EQ(flow().size(), 2u);
  ASSERT_NE(toast(), nullptr);
  EXPECT_EQ(toast()->message(), QStringLiteral("Completada y quitada del flujo"));
  EXPECT_TRUE(toast()->hasAction());
  EXPECT_EQ(toast()->durationMs(), 8000);

  toast()->triggerAction();
  ASSERT_TRUE(waitUntil([&] { return flow().size() == 3u && taskOf(id).status == keptStatus; }));
  EXPECT_EQ(flow()[1], ref(i)) << "back at its former index";
  EXPECT_EQ(taskOf(id).customStatusId, keptCustom);
}

TEST_F(WorkflowOperationsTest, TheTaskControlRotatesOnATapAndOpensTheMenuOnASecondaryOne) {
  std::size_t i = 0;
  while (i < controller->tasks.size() && task(i).status != QStringLiteral("pending")) ++i;
  ASSERT_LT(i, controller->tasks.size());
  openFlow({ref(i), ref(i == 0 ? 1 : 0)});
  const QString id = task(i).id;
  auto* holder = new QWidget(screen.get());
  holder->setGeometry(100, 100, 60, 60);
  QWidget* status = ops().entryStatus(entryOf(ref(i)), holder);
  ASSERT_NE(status, nullptr);
  status->setGeometry(0, 0, 28, 28);
  holder->show();
  auto* control = holder->findChild<DvIconButton*>(QStringLiteral("workflow-status-") + id);
  ASSERT_NE(control, nullptr);
  control->setGeometry(0, 0, 28, 28);
  EXPECT_EQ(control->accessibleName(), QStringLiteral("Estado: Pendiente"));
  QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(14, 14));
  ASSERT_TRUE(waitUntil([&] { return taskOf(id).status == QStringLiteral("in_progress"); }));
  EXPECT_EQ(flow().size(), 2u);
  ASSERT_TRUE(waitUntil([&] { return control->accessibleName() == QStringLiteral("Estado: En progreso"); }));

  QTest::mousePress(control, Qt::RightButton, {}, QPoint(14, 14));
  QTest::mouseRelease(control, Qt::RightButton, {}, QPoint(14, 14));
  ASSERT_TRUE(waitUntil([&] { return DvOverlayStack::of(screen.get())->depth() == 1; }));
  auto* panel = DvOverlayStack::of(screen.get())->top()->findChild<DvMenuPanel*>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->width(), 220);
  EXPECT_LE(panel->height(), 420);
  const auto& entries = panel->entries();
  const auto pending = std::find_if(entries.begin(), entries.end(), [](const DvMenuItem& e) {
    return statusMenuValue(e.id) && statusMenuValue(e.id)->status == QStringLiteral("pending");
  });
  ASSERT_NE(pending, entries.end());
  panel->setHighlighted(static_cast<int>(pending - entries.begin()));
  panel->activateHighlighted();
  ASSERT_TRUE(waitUntil([&] { return taskOf(id).status == QStringLiteral("pending"); }));
}

TEST_F(WorkflowOperationsTest, ACompletionStopsWithItsViewAndLeavesNothingShrinking) {
  const std::size_t i = openTask();
  openFlow({ref(i)});
  setReducedMotion(false);
  const QString id = task(i).id;
  QPointer<WorkflowView> was = view();
  auto completing = ops().setTaskStatus(taskOf(id), kCompleted, std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return taskOf(id).status == kCompleted; }));
  ASSERT_FALSE(screen->workflowLeaving().isEmpty());
  // Another view is shown before the entry has left.
  screen->onNavigate(0);
  settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(was.isNull());
  clock.advance(220);
  await(std::move(completing));
  EXPECT_EQ(flow().size(), 1u) << "nothing more once the view is gone";
  EXPECT_EQ(toast(), nullptr);
  screen->onNavigate(1);
  settle();
  ASSERT_NE(view(), nullptr);
  EXPECT_TRUE(screen->workflowLeaving().isEmpty()) << "the entry does not stay shrunk";
}

TEST_F(WorkflowOperationsTest, StatusChangesThatAreRefusedBarredOrNotApplied) {
  const std::size_t i = openTask();
  openFlow({ref(i)});
  const QString id = task(i).id;

  // A status the task's state rules forbid: a neutral toast, nothing changed.
  TaskItem ruled = taskOf(id);
  ruled.stateCapabilitiesEnabled = true;
  ruled.stateCapabilitiesAllowed = QStringList{QStringLiteral("pending")};
  const QString before = taskOf(id).status;
  await(ops().setTaskStatus(ruled, kCompleted, std::nullopt));
  ASSERT_NE(toast(), nullptr);
  EXPECT_EQ(toast()->message(), QStringLiteral("Este cambio de estado no está permitido."));
  EXPECT_EQ(toast()->tone(), DvTone::neutral);
  EXPECT_EQ(taskOf(id).status, before);
  toast()->close();

  // The controller refuses the write: its text in a danger toast, the entry stays and rests no more.
  controller->guardedActionInFlight = true;
  await(ops().setTaskStatus(taskOf(id), kCompleted, std::nullopt));
  controller->guardedActionInFlight = false;
  ASSERT_NE(toast(), nullptr);
  EXPECT_EQ(toast()->tone(), DvTone::danger);
  EXPECT_EQ(toast()->message(), controller->error.value_or(QStringLiteral("No se pudo cambiar el estado.")));
  EXPECT_TRUE(screen->workflowLeaving().isEmpty());
  EXPECT_EQ(flow().size(), 1u);
  toast()->close();

  // Completed while the flow may not change: only the status.
  controller->workflowBusy = true;
  await(ops().setTaskStatus(taskOf(id), kCompleted, std::nullopt));
  controller->workflowBusy = false;
  settle();
  EXPECT_EQ(taskOf(id).status, kCompleted);
  EXPECT_EQ(flow().size(), 1u);
  EXPECT_TRUE(screen->workflowLeaving().isEmpty());
  EXPECT_EQ(toast(), nullptr) << "no undo is offered";
}

TEST_F(WorkflowOperationsTest, AnEntityCompletionThatCannotLeaveTheFlowRestoresItsState) {
  // The lists are replaced by each refresh: the group is named by its id.
  const WorkflowRef g{QStringLiteral("group"), controller->groups[0].id};
  openFlow({g, ref(0)});
  setReducedMotion(false);
  const WorkflowEntityState before = workflowEntityState(*controller, g.type, g.itemId);
  ASSERT_NE(before.status, kCompleted);
  // The group's control is the canvas state control.
  auto* holder = new QWidget(screen.get());
  ASSERT_NE(ops().entryStatus(entryOf(g), holder), nullptr);
  EXPECT_NE(holder->findChild<EntityStateControl*>(), nullptr);

  auto completing = ops().setEntityStatus(entryOf(g), kCompleted, std::nullopt);
  ASSERT_TRUE(
      waitUntil([&] { return workflowEntityState(*controller, g.type, g.itemId).status == kCompleted; }));
  EXPECT_TRUE(screen->workflowLeaving().contains(QStringLiteral("group:") + g.itemId));
  // A workflow action starts meanwhile: the removal is refused.
  controller->workflowBusy = true;
  clock.advance(220);
  await(std::move(completing));
  controller->workflowBusy = false;
  EXPECT_EQ(workflowEntityState(*controller, g.type, g.itemId), before);
  EXPECT_EQ(flow().size(), 2u);
  EXPECT_TRUE(screen->workflowLeaving().isEmpty());
  ASSERT_NE(toast(), nullptr);
  EXPECT_EQ(toast()->tone(), DvTone::danger);
  EXPECT_EQ(toast()->message(),
            controller->workflowActionError.value_or(QStringLiteral("No se pudo quitar del flujo.")));

  // Made: the kind's toast, and "Deshacer" brings back state and place.
  setReducedMotion(true);
  await(ops().setEntityStatus(entryOf(g), kCompleted, std::nullopt));
  EXPECT_EQ(flow(), std::vector<WorkflowRef>{ref(0)});
  ASSERT_NE(toast(), nullptr);
  EXPECT_EQ(toast()->message(), QStringLiteral("Grupo completado y quitado del flujo"));
  toast()->triggerAction();
  ASSERT_TRUE(waitUntil([&] { return flow().size() == 2u; }));
  EXPECT_EQ(flow()[0], g);
  EXPECT_EQ(workflowEntityState(*controller, g.type, g.itemId), before);
}

TEST_F(WorkflowOperationsTest, ClearingAsksAndChecksTheSameUserAgain) {
  openFlow({ref(0), ref(1)});
  select({ref(0)});
  const auto answer = [&](const char* button) {
    ASSERT_TRUE(waitUntil([&] { return find<DvButton>(QString::fromLatin1(button)) != nullptr; }));
    find<DvButton>(QString::fromLatin1(button))->activate();
  };
  // Cancelled: nothing changes.
  auto asking = ops().confirmClearWorkflow();
  answer("dv-cancel");
  await(std::move(asking));
  EXPECT_EQ(flow().size(), 2u);
  // Another user signed in while the dialog was open: nothing happens.
  asking = ops().confirmClearWorkflow();
  ASSERT_TRUE(waitUntil([&] { return find<DvButton>(QStringLiteral("dv-confirm")) != nullptr; }));
  const QString signedIn = controller->user->id;
  controller->user->id = QStringLiteral("someone-else");
  answer("dv-confirm");
  await(std::move(asking));
  controller->user->id = signedIn;
  settle();
  EXPECT_EQ(flow().size(), 2u);
  EXPECT_EQ(toast(), nullptr);
  // Confirmed through the header's button: the flow and the selection are empty.
  find<DvButton>(QStringLiteral("workflow-clear"))->activate();
  answer("dv-confirm");
  ASSERT_TRUE(waitUntil([&] { return controller->workflowItems.empty(); }));
  EXPECT_TRUE(screen->workflowSelection().isEmpty());
}

TEST_F(WorkflowOperationsTest, TheBackActionLeavesZenFirst) {
  openFlow({ref(0)});
  screen->enterZen();
  settle();
  ASSERT_TRUE(screen->zen());
  QTest::mousePress(view(), Qt::BackButton, {}, QPoint(10, 10));
  settle();
  EXPECT_FALSE(screen->zen());
  EXPECT_EQ(fields().view, 1) << "the view stays";
  // Out of zen a back press changes nothing here.
  QTest::mousePress(view(), Qt::BackButton, {}, QPoint(10, 10));
  settle();
  EXPECT_FALSE(screen->zen());
  EXPECT_EQ(fields().view, 1);
  screen->enterZen();
  settle();
  QTest::keyClick(view(), Qt::Key_Back);
  settle();
  EXPECT_FALSE(screen->zen());
}

}  // namespace
}  // namespace dravel::test
