// The focus board on the workspace screen against the local workspace
// server: drops on columns and chips, the selection moved to a sprint,
// Escape, the task menu, and what the board shows of the group.
#include "app/presentation/features/focus/focus_board.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include "app/presentation/features/focus/focus_card.h"
#include "app/presentation/features/focus/focus_sidebar.h"
#include "app/presentation/features/focus_timer/focus_timer_bar.h"
#include "app/presentation/features/focus_timer/focus_timer_dialog.h"
#include "app/presentation/features/task_drag/sprint_row_drop.h"
#include "app/presentation/features/task_drag/task_drag.h"
#include "app/presentation/features/workflow/workflow_drag.h"
#include "app/state/focus_timer/focus_timer_controller.h"
#include "app/ui/controls/dv_animated_list.h"
#include "app/ui/ai/dv_ai_signal_views.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/presentation/features/canvas/canvas_fixture.h"
#include "tests/ui/overlays/menu_driver.h"
#include "tests/ui/ui_fixture.h"

namespace dravel::test {
namespace {

class FocusBoardTest : public CanvasFixture {
 protected:
  // Group 0 gets tasks in every status, one of them in its first sprint.
  void seedGroup() {
    Json& tasks = server.collection(QStringLiteral("tasks"));
    const Json model = tasks[taskId(0).toStdString()];
    const char* statuses[] = {"pending", "pending", "in_progress", "completed", "completed"};
    for (int i = 0; i < 5; ++i) {
      Json row = model;
      const std::string id = "focus-" + std::to_string(i);
      row["id"] = id;
      row["title"] = "Tarea " + std::to_string(i);
      row["groupId"] = groupId(0).toStdString();
      row["status"] = statuses[i];
      row["customStatusId"] = Json();
      row["sprintId"] = i == 0 ? Json(userId.toStdString() + "-sprint-0") : Json();
      tasks[id] = row;
    }
    await(controller->refresh());
  }
  void openBoard(int width = 1280, WorkspacePresenters presenters = {}) {
    seedGroup();
    open(width, std::move(presenters));
    screen->openFocus(groupId(0));
    settle();
    ASSERT_NE(board(), nullptr);
    (void)waitUntil([&] { return controller->latestNotesReady(); });
    settle();
    // The board's columns build their cards once laid out.
    (void)waitUntil([&] { return screen->findChild<FocusCard*>() != nullptr; }, 5000);
  }
  [[nodiscard]] FocusBoard* board() const { return screen->focusBoard(); }
  [[nodiscard]] QWidget* named(const QString& name) const { return screen->findChild<QWidget*>(name); }
  [[nodiscard]] FocusCard* cardOf(const QString& taskId) const {
    return screen->findChild<FocusCard*>(QStringLiteral("focus-card-") + taskId);
  }
  [[nodiscard]] std::vector<TaskItem> groupTasks() const {
    std::vector<TaskItem> out;
    for (const TaskItem& t : controller->tasks)
      if (t.groupId == groupId(0)) out.push_back(t);
    return out;
  }
  [[nodiscard]] std::optional<TaskItem> firstWithStatus(const char* status) const {
    for (const TaskItem& t : groupTasks())
      if (t.status == QLatin1String(status)) return t;
    return std::nullopt;
  }
  [[nodiscard]] Json serverTask(const QString& id) {
    return server.collection(QStringLiteral("tasks"))[id.toStdString()];
  }
  // Drags by names: a rebuild before the drag starts makes new widgets, and
  // a rebuilt column builds its cards once laid out. When the pressed widget
  // went away the drag lets go at once; the callers try again.
  void drag(const QString& fromName, const QString& toName) {
    DragDriver driver = pointer();
    ASSERT_TRUE(waitUntil([&] { return named(fromName) && named(fromName)->isVisible(); }, 30'000))
        << fromName.toStdString();
    driver.press(named(fromName), {20, 12});
    QWidget* from = named(fromName);
    if (!from) {
      driver.releaseHere();
      settle();
      return;
    }
    driver.moveTo(from, {40, 30}, 2);
    QWidget* to = named(toName);
    if (!to) {
      driver.releaseHere();
      settle();
      return;
    }
    driver.moveTo(to, {to->width() / 2, std::min(to->height() / 2, 40)}, 8);
    driver.releaseHere();
    settle();
  }
  // A rebuild between the press and the drag's start (a live event, the
  // notes arriving) takes the pressed card away on a loaded machine: the
  // drag is tried again until the task's status changes locally.
  void dragUntilStatus(const QString& taskId, const QString& toName, const char* status) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      drag(QStringLiteral("focus-card-") + taskId, toName);
      if (waitUntil([&] { return controller->tasks.byId(taskId)->status == QLatin1String(status); }, 3000)) return;
    }
  }
  // Two of group 0's tasks carry a tag and an assignee (in the local lists).
  void giveTagsAndPeople() {
    FocusTag tag;
    tag.id = QStringLiteral("tag-alfa");
    tag.name = QStringLiteral("Alfa");
    tag.color = QStringLiteral("#7c3aed");
    controller->tags = RowList<FocusTag>::of({tag});
    int given = 0;
    for (const TaskItem& t : groupTasks()) {
      if (given == 2) break;
      TaskItem changed = t;
      changed.tagIds = {tag.id};
      changed.assigneeUserIds = {QStringLiteral("person-ana")};
      FocusAssignee ana;
      ana.id = QStringLiteral("person-ana");
      ana.name = QStringLiteral("Ana Martínez");
      ana.email = QStringLiteral("ana@example.com");
      changed.assignees = {ana};
      controller->tasks = controller->tasks.replaced(*controller->tasks.indexOf(t.id), changed);
      ++given;
    }
    screen->sync();
    settle();
  }
  [[nodiscard]] DvMenuPanel* openMenu() const { return openMenuPanel(screen.get()); }
  bool choose(const QString& label) { return chooseMenuEntry(screen.get(), label); }
};

TEST_F(FocusBoardTest, ACardDroppedOnAnotherColumnChangesItsStatusOnTheServer) {
  openBoard();
  std::optional<TaskItem> moving = firstWithStatus("pending");
  if (!moving) moving = firstWithStatus("in_progress");
  ASSERT_TRUE(moving);
  dragUntilStatus(moving->id, QStringLiteral("focus-col-completed"), "completed");
  ASSERT_TRUE(waitUntil([&] { return serverTask(moving->id)["status"] == "completed"; }));
  ASSERT_TRUE(waitUntil([&] { return cardOf(moving->id) && cardOf(moving->id)->task().status == "completed"; }));
}

TEST_F(FocusBoardTest, ADropOnTheColumnATaskIsAlreadyInSendsNothing) {
  openBoard();
  const std::optional<TaskItem> task = firstWithStatus("completed");
  ASSERT_TRUE(task);
  server.clearRequests();
  drag(QStringLiteral("focus-card-") + task->id, QStringLiteral("focus-col-completed"));
  settle();
  EXPECT_TRUE(server.requestsTo("PATCH", QStringLiteral("/api/tasks/") + task->id).isEmpty());
  EXPECT_TRUE(server.requestsTo("PUT", QStringLiteral("/api/tasks/") + task->id).isEmpty());
}

TEST_F(FocusBoardTest, ANarrowBoardShowsOneColumnAndTakesDropsOnItsChips) {
  openBoard(600);
  screen->session().fields().focusMobileColumn = 5;
  screen->sync();
  settle();
  // The index is clamped: the last column shows and its chip is selected.
  auto* chip = qobject_cast<DvChip*>(named(QStringLiteral("focus-chip-completed")));
  ASSERT_NE(chip, nullptr);
  EXPECT_TRUE(chip->selected());
  EXPECT_NE(named(QStringLiteral("focus-col-completed")), nullptr);
  EXPECT_EQ(named(QStringLiteral("focus-col-pending")), nullptr);
  const std::optional<TaskItem> task = firstWithStatus("completed");
  ASSERT_TRUE(task);
  dragUntilStatus(task->id, QStringLiteral("focus-chip-pending"), "pending");
  ASSERT_TRUE(waitUntil([&] { return serverTask(task->id)["status"] == "pending"; }))
      << "local: " << controller->tasks.byId(task->id)->status.toStdString()
      << " sync: " << controller->syncError.value_or(QString()).toStdString();
  EXPECT_EQ(screen->session().fields().focusMobileColumn, 5) << "a chip drop switches no column";
}

TEST_F(FocusBoardTest, EscapeLeavesTheSearchFieldFirstThenTheBoard) {
  openBoard();
  auto* search = screen->findChild<DvTextField*>(QStringLiteral("focus-search"));
  ASSERT_NE(search, nullptr);
  search->lineEdit()->setFocus();
  settle();
  ASSERT_TRUE(search->lineEdit()->hasFocus())
      << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " "
      << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
  QTest::keyClick(search->lineEdit(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(search->lineEdit()->hasFocus());
  EXPECT_EQ(screen->session().fields().view, WorkspaceScreen::kFocusView);
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : board(), Qt::Key_Escape);
  settle();
  // The board stands in a focus tab: back is the home tab.
  EXPECT_EQ(screen->session().tabs().active().uid, screen->session().tabs().home().uid);
  EXPECT_NE(screen->session().fields().view, WorkspaceScreen::kFocusView);
}

TEST_F(FocusBoardTest, TheSearchFieldShowsTheQueryTheBoardFiltersBy) {
  open();
  screen->session().fields().focusQuery = QStringLiteral("zzz");
  screen->openFocus(groupId(0));
  settle();
  screen->session().fields().focusQuery = QStringLiteral("zzz");
  screen->sync();
  settle();
  auto* search = screen->findChild<DvTextField*>(QStringLiteral("focus-search"));
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->text(), screen->session().fields().focusQuery);
  EXPECT_TRUE(board()->shownTasks().empty() || search->text().isEmpty());
}

TEST_F(FocusBoardTest, TrashedTasksLeaveTheCountsAndSelectedTasksOfOtherGroupsLeaveTheSelection) {
  openBoard();
  const std::vector<TaskItem> tasks = groupTasks();
  ASSERT_GE(tasks.size(), 2U);
  int done = 0;
  for (const TaskItem& t : tasks) done += t.status == "completed" ? 1 : 0;
  auto* header = screen->findChild<DvPageHeader*>(QStringLiteral("focus-page-header"));
  ASSERT_NE(header, nullptr);
  const QString expected = QStringLiteral("%1 de %2 completadas").arg(done).arg(tasks.size());
  EXPECT_TRUE(header->findChildren<DvLabel*>().size() > 0);
  bool found = false;
  for (DvLabel* label : header->findChildren<DvLabel*>()) found = found || label->text().endsWith(expected);
  EXPECT_TRUE(found) << expected.toStdString();
  // One task goes to the trash: it leaves the total.
  TaskItem trashed = tasks.front();
  trashed.status = QStringLiteral("trash");
  controller->tasks = controller->tasks.replaced(*controller->tasks.indexOf(trashed.id), trashed);
  screen->session().fields().focusSelection = {trashed.id, QStringLiteral("not-a-task")};
  screen->sync();
  settle();
  const int doneAfter = done - (tasks.front().status == "completed" ? 1 : 0);
  const QString after = QStringLiteral("%1 de %2 completadas").arg(doneAfter).arg(tasks.size() - 1);
  found = false;
  header = screen->findChild<DvPageHeader*>(QStringLiteral("focus-page-header"));
  for (DvLabel* label : header->findChildren<DvLabel*>()) found = found || label->text().endsWith(after);
  EXPECT_TRUE(found) << after.toStdString();
  EXPECT_EQ(screen->session().fields().focusSelection, QSet<QString>{trashed.id});
}

TEST_F(FocusBoardTest, ASelectionMovesToASprintOneTaskAtATime) {
  openBoard();
  const std::vector<Sprint> sprints = controller->sprintsOf(groupId(0));
  ASSERT_FALSE(sprints.empty());
  const Sprint target = sprints.front();
  QStringList moving;
  QString already;
  for (const TaskItem& t : groupTasks()) {
    if (t.sprintId == target.id && already.isEmpty()) already = t.id;
    else if (t.sprintId != target.id && moving.size() < 2) moving << t.id;
  }
  ASSERT_EQ(moving.size(), 2);
  ASSERT_FALSE(already.isEmpty());
  QSet<QString> selection(moving.begin(), moving.end());
  selection.insert(already);
  screen->session().fields().focusSelection = selection;
  screen->sync();
  settle();
  // A rebuild (a live event, the notes) may replace the bar between finding
  // it and opening its menu on a loaded machine: find it again each try.
  ASSERT_TRUE(waitUntil([&] {
    if (!openMenu()) {
      auto* move = screen->findChild<DvMenuButton*>(QStringLiteral("focus-move-to-sprint"));
      if (move) move->open();
      settle();
    }
    return openMenu() != nullptr;
  }, 30'000));
  ASSERT_TRUE(choose(target.name));
  const QString expected = QStringLiteral("2 tareas movidas a ") + target.name;
  // The toast comes last: wait for it rather than for the selection.
  ASSERT_TRUE(waitUntil([&] {
    DvToastCard* toast = DvToast::current(screen.get());
    return toast && toast->message() == expected;
  }, 30'000)) << (DvToast::current(screen.get()) ? DvToast::current(screen.get())->message().toStdString() : "none");
  EXPECT_TRUE(screen->session().fields().focusSelection.isEmpty()) << "the one already there leaves it too";
  for (const QString& id : moving)
    EXPECT_TRUE(waitUntil([&] { return serverTask(id)["sprintId"] == target.id.toStdString(); }, 30'000))
        << id.toStdString() << serverTask(id).dump() << target.id.toStdString();
}

TEST_F(FocusBoardTest, ASelectionMoveThatFailsKeepsTheTaskSelectedAndSaysSo) {
  openBoard();
  const std::vector<Sprint> sprints = controller->sprintsOf(groupId(0));
  ASSERT_GE(sprints.size(), 2U);
  const Sprint target = sprints.back();
  QString id;
  for (const TaskItem& t : groupTasks())
    if (t.sprintId != target.id && id.isEmpty()) id = t.id;
  ASSERT_FALSE(id.isEmpty());
  // The task's rights no longer allow an edit: the write is refused.
  controller->_taskCapabilities[id] = Json::object({{"canEdit", false}});
  ASSERT_FALSE(controller->canEditTask(*controller->tasks.byId(id)));
  screen->session().fields().focusSelection = {id};
  screen->sync();
  settle();
  ASSERT_TRUE(waitUntil([&] {
    if (!openMenu()) {
      if (auto* move = screen->findChild<DvMenuButton*>(QStringLiteral("focus-move-to-sprint"))) move->open();
      settle();
    }
    return openMenu() != nullptr;
  }, 30'000));
  ASSERT_TRUE(choose(target.name));
  ASSERT_TRUE(waitUntil([&] {
    DvToastCard* toast = DvToast::current(screen.get());
    return toast && toast->message() == QStringLiteral("0 movidas; 1 no se pudo mover");
  }, 30'000)) << (DvToast::current(screen.get()) ? DvToast::current(screen.get())->message().toStdString() : "none");
  EXPECT_EQ(screen->session().fields().focusSelection, QSet<QString>{id});
  EXPECT_NE(serverTask(id)["sprintId"], target.id.toStdString());
}

TEST_F(FocusBoardTest, ARightClickOnACardOpensTheTaskMenu) {
  openBoard();
  // The columns build their cards once laid out.
  ASSERT_TRUE(waitUntil([&] { return screen->findChild<FocusCard*>() != nullptr; }));
  FocusCard* card = screen->findChild<FocusCard*>();
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(20, 12), card->mapToGlobal(QPoint(20, 12)));
  QCoreApplication::sendEvent(card, &menuEvent);
  settle();
  DvMenuPanel* panel = openMenu();
  ASSERT_NE(panel, nullptr);
  bool hasStatus = false;
  for (const DvMenuItem& item : panel->entries()) hasStatus = hasStatus || item.label == QStringLiteral("Estado");
  EXPECT_TRUE(hasStatus);
}

TEST_F(FocusBoardTest, TheHeaderAndToolbarFollowTheWindowWidth) {
  openBoard(1280);
  struct Case {
    int width;
    bool drawerButton;
    bool labelledBack;
    int form;
  };
  // Content = width - 40, less 260 beside the sidebar (from 1024).
  const std::vector<Case> cases{{1200, false, true, 2}, {1199, false, true, 1}, {1024, false, true, 1},
                                {1023, true, true, 2},  {940, true, true, 2},   {939, true, true, 1},
                                {640, true, true, 1},   {639, true, true, 0},   {400, true, true, 0},
                                {399, true, false, 0}};
  for (const Case& c : cases) {
    screen->resize(c.width, 800);
    settle();
    // Narrow windows keep the home tab alone: the board opens there.
    if (c.width < 640) screen->openFocus(groupId(0));
    screen->sync();
    settle();
    EXPECT_EQ(named(QStringLiteral("focus-open-drawer")) != nullptr, c.drawerButton) << c.width;
    EXPECT_EQ(qobject_cast<DvButton*>(named(QStringLiteral("focus-back"))) != nullptr, c.labelledBack) << c.width;
    QWidget* toolbar = named(QStringLiteral("focus-toolbar"));
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->property("form").toInt(), c.form) << c.width;
  }
}

TEST_F(FocusBoardTest, TheSettingsMenuHoldsTheGroupsEntriesAndEndsWithTheAppSettings) {
  openBoard();
  auto* settings = screen->findChild<DvMenuButton*>(QStringLiteral("focus-settings"));
  ASSERT_NE(settings, nullptr);
  settings->open();
  settle();
  DvMenuPanel* panel = openMenu();
  ASSERT_NE(panel, nullptr);
  QStringList labels;
  for (const DvMenuItem& item : panel->entries())
    if (item.kind == DvMenuKind::item) labels << item.label;
  EXPECT_EQ(labels.front(), QStringLiteral("Configuración del grupo"));
  EXPECT_EQ(labels.back(), QStringLiteral("Ajustes de la aplicación"));
  EXPECT_FALSE(labels.contains(QStringLiteral("Configuración"))) << "the tail comes without its config entry";
}

TEST_F(FocusBoardTest, WithoutAGroupTheBoardAsksForOne) {
  open();
  screen->session().fields().view = WorkspaceScreen::kFocusView;
  screen->session().fields().focusGroupId.reset();
  screen->sync();
  settle();
  ASSERT_NE(board(), nullptr);
  EXPECT_EQ(board()->accessibleName(), QStringLiteral("focus:null:inicio"));
  EXPECT_NE(named(QStringLiteral("focus-empty")), nullptr);
  EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("focus-timer-slot")), nullptr);
}


// The side panel: beside a wide board, as a drawer over a narrower one.
TEST_F(FocusBoardTest, TheSidebarStandsBesideAWideBoardAndFoldsAway) {
  openBoard(1280);
  QWidget* sidebar = named(QStringLiteral("focus-sidebar"));
  ASSERT_NE(sidebar, nullptr);
  EXPECT_EQ(sidebar->width(), kFocusSidebarWidth);
  const std::vector<TaskItem> tasks = groupTasks();
  QSet<QString> people;
  int done = 0;
  for (const TaskItem& t : tasks) {
    for (const QString& id : t.assigneeUserIds) people.insert(id);
    done += t.status == "completed" ? 1 : 0;
  }
  auto* summary = screen->findChild<DvLabel*>(QStringLiteral("focus-sidebar-summary"));
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->text(), QStringLiteral("%1 tareas · %2 personas").arg(tasks.size()).arg(people.size()));
  EXPECT_EQ(screen->findChild<DvLabel*>(QStringLiteral("focus-sidebar-progress"))->text(),
            QStringLiteral("%1 de %2 tareas completadas").arg(done).arg(tasks.size()));
  EXPECT_NE(screen->findChild<DvAiSignalsSection*>(), nullptr);
  auto* fold = qobject_cast<DvIconButton*>(named(QStringLiteral("focus-sidebar-fold")));
  ASSERT_NE(fold, nullptr);
  EXPECT_EQ(fold->toolTip(), QStringLiteral("Plegar barra lateral"));
  fold->activate();
  ASSERT_TRUE(waitUntil([&] { return named(QStringLiteral("focus-sidebar")) == nullptr; }));
  auto* show = qobject_cast<DvIconButton*>(named(QStringLiteral("focus-show-sidebar")));
  ASSERT_NE(show, nullptr);
  show->activate();
  ASSERT_TRUE(waitUntil([&] { return named(QStringLiteral("focus-sidebar")) != nullptr; }));
  // Below 1024 the panel goes into the drawer.
  screen->resize(1023, 800);
  settle();
  screen->sync();
  settle();
  EXPECT_EQ(named(QStringLiteral("focus-sidebar")), nullptr);
  EXPECT_NE(named(QStringLiteral("focus-open-drawer")), nullptr);
}

TEST_F(FocusBoardTest, TheDrawerOpensOverANarrowerBoardAndItsScrimClosesIt) {
  openBoard(900);
  struct Case {
    int width;
    int panel;
  };
  for (const Case& c : std::vector<Case>{{900, 360}, {500, 460}}) {
    screen->resize(c.width, 800);
    settle();
    if (c.width < 640) screen->openFocus(groupId(0));
    screen->sync();
    settle();
    auto* open = qobject_cast<DvIconButton*>(named(QStringLiteral("focus-open-drawer")));
    ASSERT_NE(open, nullptr) << c.width;
    open->activate();
    ASSERT_TRUE(waitUntil([&] { return named(QStringLiteral("focus-drawer-panel")) != nullptr; })) << c.width;
    auto* drawer = screen->findChild<FocusDrawer*>(QStringLiteral("focus-drawer"));
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->panel()->width(), c.panel) << c.width;
    EXPECT_EQ(drawer->panel()->x(), 8) << "open: its left edge at 8";
    auto* close = qobject_cast<DvIconButton*>(drawer->findChild<DvIconButton*>(QStringLiteral("focus-sidebar-fold")));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->toolTip(), QStringLiteral("Cerrar panel"));
    // A press on the scrim, right of the panel.
    QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(drawer->width() - 10, drawer->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return !screen->session().fields().focusDrawerOpen; })) << c.width;
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<FocusDrawer*>(QStringLiteral("focus-drawer")) == nullptr; }));
  }
  // A wide build clears the flag.
  screen->session().fields().focusDrawerOpen = true;
  screen->resize(1280, 800);
  settle();
  screen->sync();
  settle();
  EXPECT_FALSE(screen->session().fields().focusDrawerOpen);
  EXPECT_EQ(screen->findChild<FocusDrawer*>(QStringLiteral("focus-drawer")), nullptr);
}

TEST_F(FocusBoardTest, TheDrawerSlidesInAndOutOnTheClock) {
  openBoard(900);
  DvEnvironment::of(screen.get()).setReducedMotion(false);
  const auto drawer = [&] { return screen->findChild<FocusDrawer*>(QStringLiteral("focus-drawer")); };
  screen->session().fields().focusDrawerOpen = true;
  screen->sync();
  settle();
  ASSERT_NE(drawer(), nullptr);
  EXPECT_LT(drawer()->panel()->x(), 0) << "starts off to the left";
  // A rebuild halfway carries on the slide.
  clock.advance(DvMotion::kBase / 2);
  settle();
  const double halfway = drawer()->value();
  EXPECT_GT(halfway, 0);
  EXPECT_LT(halfway, 1);
  screen->sync();
  settle();
  EXPECT_GE(drawer()->value(), halfway);
  EXPECT_LT(drawer()->value(), 1);
  clock.advance(DvMotion::kBase + 20);
  ASSERT_TRUE(waitUntil([&] { return drawer() && drawer()->value() >= 1; }));
  EXPECT_EQ(drawer()->panel()->x(), 8);
  board()->back();
  settle();
  EXPECT_TRUE(screen->session().fields().focusDrawerOpen) << "the flag clears once it has slid out";
  clock.advance(DvMotion::kBase + 20);
  ASSERT_TRUE(waitUntil([&] { return !screen->session().fields().focusDrawerOpen; }));
  DvEnvironment::of(screen.get()).setReducedMotion(true);
}

TEST_F(FocusBoardTest, ChoosingAGroupRetargetsTheFocusTabAndClearsItsChoices) {
  openBoard(1280);
  WorkspaceViewFields& fields = screen->session().fields();
  const std::vector<TaskItem> tasks = groupTasks();
  fields.focusSprintId = controller->sprintsOf(groupId(0)).front().id;
  fields.focusSelection = {tasks.front().id};
  fields.focusPeople = {QStringLiteral("someone")};
  fields.focusTags = {QStringLiteral("tag")};
  fields.focusQuery = QStringLiteral("x");
  fields.focusLayout = 1;
  screen->sync();
  settle();
  const auto pick = [&](const QString& label) {
    auto* select = screen->findChild<DvSelect*>(QStringLiteral("focus-group-picker"));
    ASSERT_NE(select, nullptr);
    select->open();
    settle();
    ASSERT_TRUE(choose(label)) << label.toStdString();
    settle();
  };
  pick(group(groupId(1)).title);
  EXPECT_EQ(fields.focusGroupId, groupId(1));
  EXPECT_EQ(screen->session().tabs().active().id, groupId(1)) << "the focus tab follows";
  EXPECT_FALSE(fields.focusSprintId);
  EXPECT_TRUE(fields.focusSelection.isEmpty());
  EXPECT_TRUE(fields.focusPeople.isEmpty());
  EXPECT_TRUE(fields.focusTags.isEmpty());
  EXPECT_EQ(fields.focusQuery, QStringLiteral("x")) << "the search stays";
  EXPECT_EQ(fields.focusLayout, 1) << "the layout stays";
  pick(QStringLiteral("Todos los grupos"));
  EXPECT_FALSE(fields.focusGroupId);
  EXPECT_EQ(screen->session().tabs().active().id, groupId(1)) << "no group: the tab keeps its target";
  ASSERT_TRUE(waitUntil([&] { return named(QStringLiteral("focus-empty")) != nullptr; }));
}

TEST_F(FocusBoardTest, ATaskDroppedOnASprintRowMovesIntoItWithAToast) {
  openBoard(1280);
  const Sprint target = controller->sprintsOf(groupId(0)).back();
  QString id;
  for (const TaskItem& t : groupTasks())
    if (t.sprintId != target.id && id.isEmpty()) id = t.id;
  ASSERT_FALSE(id.isEmpty());
  // A rebuild between the press and the drag takes the card away: try again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    drag(QStringLiteral("focus-card-") + id, QStringLiteral("focus-sprint-") + target.id);
    if (waitUntil([&] { return controller->tasks.byId(id)->sprintId == target.id; }, 3000)) break;
  }
  ASSERT_TRUE(waitUntil([&] { return serverTask(id)["sprintId"] == target.id.toStdString(); }, 30'000));
  ASSERT_TRUE(waitUntil([&] {
    DvToastCard* toast = DvToast::current(screen.get());
    return toast && toast->message() == QStringLiteral("Movida a ") + target.name;
  }, 30'000));
}

TEST_F(FocusBoardTest, SprintsReorderByTheirMenuAndByTheirHandle) {
  openBoard(1280);
  const auto order = [&] {
    QStringList ids;
    for (const Sprint& sprint : controller->sprintsOf(groupId(0))) ids << sprint.id;
    return ids;
  };
  const QStringList before = order();
  ASSERT_EQ(before.size(), 2);
  // "Subir sprint" on the second.
  ASSERT_TRUE(waitUntil([&] {
    if (!openMenu()) {
      if (auto* menu = screen->findChild<DvMenuButton*>(QStringLiteral("focus-sprint-menu-") + before[1]))
        menu->open();
      settle();
    }
    return openMenu() != nullptr;
  }, 30'000));
  ASSERT_TRUE(choose(QStringLiteral("Subir sprint")));
  ASSERT_TRUE(waitUntil([&] { return order() == QStringList{before[1], before[0]}; }, 30'000));
  const auto serverOrder = [&](const QString& id) {
    return server.collection(QStringLiteral("sprints"))[id.toStdString()].value("order", Json(0)).get<double>();
  };
  EXPECT_TRUE(waitUntil([&] { return serverOrder(before[1]) < serverOrder(before[0]); }, 30'000))
      << "the server keeps it";
  screen->sync();
  settle();
  // The first sprint's handle (now second) let go on the upper half of the first row.
  for (int attempt = 0; attempt < 3 && order() != before; ++attempt) {
    DragDriver driver = pointer();
    const QString handle = QStringLiteral("focus-sprint-handle-") + before[0];
    ASSERT_NE(named(handle), nullptr);
    driver.press(named(handle), {10, 16});
    ASSERT_NE(named(handle), nullptr);
    driver.moveTo(named(handle), {10, 40}, 2);
    QWidget* row = named(QStringLiteral("focus-sprint-") + before[1]);
    ASSERT_NE(row, nullptr);
    driver.moveTo(row, {row->width() / 2, 6}, 8);
    driver.releaseHere();
    settle();
    (void)waitUntil([&] { return order() == before; }, 3000);
  }
  ASSERT_TRUE(waitUntil([&] { return order() == before; }, 30'000));
}

TEST_F(FocusBoardTest, TheSprintMenuFollowsTheRightsAndThePlaceOfTheSprint) {
  openBoard(1280);
  const std::vector<Sprint> sprints = controller->sprintsOf(groupId(0));
  ASSERT_EQ(sprints.size(), 2U);
  const auto ids = [&](const Sprint& sprint, bool demo) {
    QStringList out;
    for (const DvMenuItem& item : focusSprintMenuItems(*controller, demo, sprint))
      out << (item.kind == DvMenuKind::divider ? QStringLiteral("-")
                                               : item.id + (item.enabled ? QString() : QStringLiteral("(off)")));
    return out;
  };
  Sprint unstamped = sprints.back();
  unstamped.updatedAt = QStringLiteral("not a date");
  struct Case {
    const char* name;
    Sprint sprint;
    bool demo;
    QStringList expected;
  };
  const std::vector<Case> cases{
      {"first", sprints.front(), false,
       {"notes", "workflow", "edit", "icon", "-", "up(off)", "down", "delete"}},
      {"last", sprints.back(), false, {"notes", "workflow", "edit", "icon", "-", "up", "down(off)", "delete"}},
      {"unreadable stamp", unstamped, false, {"notes", "workflow", "up", "down(off)"}},
      {"unreadable stamp in the demo", unstamped, true,
       {"notes", "workflow", "edit", "icon", "-", "up", "down(off)", "delete"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ids(c.sprint, c.demo), c.expected) << c.name;
  // One sprint: no handle, and neither move is offered.
  std::vector<Sprint> kept;
  for (const Sprint& s : controller->sprints)
    if (s.id != sprints.back().id) kept.push_back(s);
  controller->sprints = RowList<Sprint>::of(std::move(kept));
  EXPECT_EQ(ids(sprints.front(), false),
            (QStringList{"notes", "workflow", "edit", "icon", "-", "up(off)", "down(off)", "delete"}));
  screen->sync();
  settle();
  EXPECT_EQ(named(QStringLiteral("focus-sprint-handle-") + sprints.front().id), nullptr);
  EXPECT_NE(named(QStringLiteral("focus-sprint-") + sprints.front().id), nullptr);
}

// The people and tag pickers edit the board's live filter.
TEST_F(FocusBoardTest, ThePickersEditTheLiveFilterAndListChoicesWithoutAnOption) {
  openBoard(1280);
  WorkspaceViewFields& fields = screen->session().fields();
  giveTagsAndPeople();
  const std::vector<FocusTag> options = controller->focusTagOptions(groupId(0));
  ASSERT_FALSE(options.empty());
  fields.focusTags = {QStringLiteral("gone-tag")};
  screen->sync();
  settle();
  EXPECT_TRUE(board()->shownTasks().empty()) << "a tag without an option still filters";
  auto* button = qobject_cast<DvButton*>(named(QStringLiteral("focus-filter-tags")));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->label(), QStringLiteral("Etiquetas (1)"));
  button->activate();
  ASSERT_TRUE(waitUntil([&] { return named(QStringLiteral("focus-picker")) != nullptr; }));
  settle();
  const auto box = [&](const QString& id) {
    return screen->findChild<DvCheckbox*>(QStringLiteral("focus-picker-") + id);
  };
  ASSERT_NE(box(QStringLiteral("gone-tag")), nullptr);
  EXPECT_TRUE(box(QStringLiteral("gone-tag"))->value());
  EXPECT_EQ(box(QStringLiteral("gone-tag"))->semanticLabel(), QStringLiteral("No disponible"));
  // Ticking an option adds it, and the board follows at once.
  const QString tag = options.front().id;
  ASSERT_NE(box(tag), nullptr);
  EXPECT_FALSE(box(tag)->value());
  box(tag)->activate();
  settle();
  EXPECT_EQ(fields.focusTags, (QSet<QString>{QStringLiteral("gone-tag"), tag}));
  ASSERT_TRUE(waitUntil([&] { return !board()->shownTasks().empty(); }));
  for (const TaskItem& t : board()->shownTasks()) EXPECT_TRUE(t.tagIds.contains(tag)) << t.id.toStdString();
  // The stale one is unticked.
  ASSERT_TRUE(waitUntil([&] { return box(QStringLiteral("gone-tag")) && box(QStringLiteral("gone-tag"))->value(); }));
  box(QStringLiteral("gone-tag"))->activate();
  settle();
  EXPECT_EQ(fields.focusTags, QSet<QString>{tag});
  // The query hides the others; "Limpiar" empties the whole set.
  auto* search = screen->findChild<DvTextField*>(QStringLiteral("focus-picker-search"));
  ASSERT_NE(search, nullptr);
  search->lineEdit()->insert(QStringLiteral("zzz-no-such-tag"));
  settle();
  ASSERT_TRUE(waitUntil([&] { return box(tag) == nullptr; }));
  qobject_cast<DvButton*>(named(QStringLiteral("focus-picker-clear")))->activate();
  settle();
  EXPECT_TRUE(fields.focusTags.isEmpty());
  qobject_cast<DvButton*>(named(QStringLiteral("focus-picker-done")))->activate();
  ASSERT_TRUE(waitUntil([&] { return named(QStringLiteral("focus-picker")) == nullptr; }));
}

TEST_F(FocusBoardTest, ThePeoplePickerListsTheAssigneesByNameAndEmail) {
  openBoard(1280);
  giveTagsAndPeople();
  const std::vector<FocusAssignee> people = controller->focusAssigneeOptions(groupId(0));
  ASSERT_FALSE(people.empty());
  const std::vector<FocusPickerOption> options =
      focusPickerOptions(*controller, groupId(0), true, {QStringLiteral("gone")});
  ASSERT_EQ(options.size(), people.size() + 1);
  EXPECT_EQ(options.front().detail, people.front().email);
  EXPECT_EQ(options.back().label, QStringLiteral("No disponible"));
  EXPECT_FALSE(options.back().available);
  EXPECT_TRUE(focusPickerMatches(options.front(), people.front().email.toLower()));
  EXPECT_FALSE(focusPickerMatches(options.front(), QStringLiteral("zzz-nobody")));
  // Without a group both buttons are inert.
  screen->session().fields().focusGroupId.reset();
  screen->sync();
  settle();
  auto* button = qobject_cast<DvButton*>(named(QStringLiteral("focus-filter-people")));
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->hasTapAction());
}


TEST_F(FocusBoardTest, ABoardColumnBuildsOnlyTheCardsInView) {
  openBoard(1280);
  // Sixty more pending tasks in the group, in the local list.
  std::vector<TaskItem> all(controller->tasks.begin(), controller->tasks.end());
  const TaskItem model = groupTasks().front();
  QString last;
  for (int i = 0; i < 60; ++i) {
    TaskItem task = model;
    task.id = QStringLiteral("many-%1").arg(i);
    task.title = QStringLiteral("Muchas %1").arg(i);
    task.status = QStringLiteral("pending");
    task.customStatusId.reset();
    all.push_back(task);
    last = task.id;
  }
  controller->tasks = RowList<TaskItem>::of(std::move(all));
  screen->sync();
  settle();
  const auto builtCards = [&] {
    QWidget* column = named(QStringLiteral("focus-col-pending"));
    return column ? column->findChildren<FocusCard*>().size() : 0;
  };
  ASSERT_TRUE(waitUntil([&] { return builtCards() > 0; }));
  const auto built = builtCards();
  EXPECT_LT(built, 60) << "the cards out of view wait";
  EXPECT_EQ(cardOf(last), nullptr);
  // Found afresh each time: a rebuild makes a new column.
  const auto scrollToEnd = [&] {
    QWidget* cards = named(QStringLiteral("focus-cards-pending"));
    auto* area = cards && cards->parentWidget() ? qobject_cast<QScrollArea*>(cards->parentWidget()->parentWidget())
                                                : nullptr;
    if (area) area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    return area != nullptr;
  };
  ASSERT_TRUE(scrollToEnd());
  ASSERT_TRUE(waitUntil([&] {
    settle();
    scrollToEnd();
    return cardOf(last) != nullptr;
  })) << "scrolled to the end, the last card is built";
}

// A live change of one task's text keeps the board and the other cards as
// they were and builds that task's card afresh.
TEST_F(FocusBoardTest, ALiveChangeOfOneTaskRebuildsItsCardAlone) {
  openBoard(1280);
  // Answers still on their way after the opening (the flow's list) land first.
  for (int round = 0; round < 3; ++round) {
    screen->sync();
    settle();
  }
  const std::vector<TaskItem> tasks = groupTasks();
  ASSERT_GE(tasks.size(), 3u);
  // Guarded: a card made again can take a deleted one's address.
  std::map<QString, QPointer<FocusCard>> before;
  for (const TaskItem& t : tasks)
    if (FocusCard* card = cardOf(t.id)) before[t.id] = card;
  QWidget* header = named(QStringLiteral("focus-page-header"));
  QWidget* column = named(QStringLiteral("focus-col-pending"));
  ASSERT_NE(header, nullptr);
  const TaskItem changedFrom = *firstWithStatus("pending");
  ASSERT_NE(before[changedFrom.id], nullptr);

  TaskItem changed = changedFrom;
  changed.title = QStringLiteral("Tarea renombrada");
  controller->tasks = controller->tasks.replaced(*controller->tasks.indexOf(changed.id), changed);
  screen->sync();
  settle();

  EXPECT_EQ(named(QStringLiteral("focus-page-header")), header);
  EXPECT_EQ(named(QStringLiteral("focus-col-pending")), column);
  for (const TaskItem& t : tasks) {
    if (t.id == changed.id || !before.contains(t.id)) continue;
    EXPECT_EQ(cardOf(t.id), before[t.id].data()) << t.id.toStdString() << " kept its card";
  }
  ASSERT_TRUE(waitUntil([&] { return cardOf(changed.id) && cardOf(changed.id)->isVisible(); }));
  EXPECT_EQ(cardOf(changed.id)->task().title, QStringLiteral("Tarea renombrada"));
  EXPECT_TRUE(column->isAncestorOf(cardOf(changed.id)));
  EXPECT_EQ(board()->shownTasks().size(), tasks.size());
}

// A new title is taken by the card in place; a change of anything else the
// card shows builds that card afresh; the column and the other cards stay.
TEST_F(FocusBoardTest, ALiveChangeRetitlesACardInPlaceAndRebuildsItForAnythingElse) {
  struct Case {
    const char* name;
    std::function<void(TaskItem&)> change;
    bool sameCard;
  };
  const std::vector<Case> cases = {
      {"title", [](TaskItem& t) { t.title = QStringLiteral("Título nuevo"); }, true},
      {"urgency", [](TaskItem& t) { t.urgency = QStringLiteral("critical"); }, false},
      {"blocked", [](TaskItem& t) {
         t.isBlocked = true;
         t.blockingReason = QStringLiteral("Falta el presupuesto");
       }, false},
  };
  openBoard(1280);
  for (int round = 0; round < 3; ++round) {
    screen->sync();
    settle();
  }
  const QString id = firstWithStatus("pending")->id;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(waitUntil([&] { return cardOf(id) != nullptr; }));
    // Guarded: a card made again can take a deleted one's address.
    QPointer<FocusCard> before = cardOf(id);
    QWidget* column = named(QStringLiteral("focus-col-pending"));
    std::map<QString, QPointer<FocusCard>> others;
    for (const TaskItem& t : groupTasks())
      if (t.id != id) others[t.id] = cardOf(t.id);
    TaskItem changed = *controller->tasks.byId(id);
    c.change(changed);
    controller->tasks = controller->tasks.replaced(*controller->tasks.indexOf(id), changed);
    screen->sync();
    settle();
    ASSERT_TRUE(waitUntil([&] { return cardOf(id) && cardOf(id)->isVisible(); }));
    EXPECT_EQ(cardOf(id) == before.data(), c.sameCard);
    EXPECT_EQ(cardOf(id)->task(), changed) << "the card holds the new row";
    EXPECT_EQ(named(QStringLiteral("focus-col-pending")), column);
    for (const auto& [other, card] : others) EXPECT_EQ(cardOf(other), card.data()) << other.toStdString();
  }
  const auto* title = cardOf(id)->findChild<DvLabel*>();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), QStringLiteral("Título nuevo"));
}

// Changes that reach past the card: the board follows them as a whole.
TEST_F(FocusBoardTest, ALiveChangeMovesACardToItsNewColumnOrTakesItOffTheBoard) {
  struct Case {
    const char* name;
    const char* taskId;
    const char* query;
    std::function<void(TaskItem&)> change;
    const char* column;  // none: off the board
  };
  const std::vector<Case> cases = {
      {"status", "focus-1", "", [](TaskItem& t) { t.status = QStringLiteral("completed"); }, "focus-col-completed"},
      {"filtered out", "focus-0", "Tarea", [](TaskItem& t) { t.title = QStringLiteral("Otra cosa"); }, nullptr},
      {"trashed", "focus-2", "", [](TaskItem& t) { t.status = QStringLiteral("trash"); }, nullptr},
  };
  openBoard(1280);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen->session().fields().focusQuery = QString::fromLatin1(c.query);
    screen->sync();
    settle();
    const TaskItem* task = controller->tasks.byId(QString::fromLatin1(c.taskId));
    ASSERT_NE(task, nullptr);
    ASSERT_TRUE(waitUntil([&] { return cardOf(task->id) != nullptr; }));
    const std::size_t shown = board()->shownTasks().size();
    TaskItem changed = *task;
    c.change(changed);
    controller->tasks = controller->tasks.replaced(*controller->tasks.indexOf(changed.id), changed);
    screen->sync();
    settle();
    if (c.column) {
      ASSERT_TRUE(waitUntil([&] { return cardOf(changed.id) != nullptr; }));
      EXPECT_TRUE(named(QString::fromLatin1(c.column))->isAncestorOf(cardOf(changed.id)));
      EXPECT_EQ(board()->shownTasks().size(), shown);
    } else {
      EXPECT_TRUE(waitUntil([&] { return cardOf(changed.id) == nullptr; }));
      EXPECT_EQ(board()->shownTasks().size(), shown - 1);
    }
  }
}

// A live change that moves a card to another column glides it there from
// where it stood; while a workflow row is dragged the card just lands.
TEST_F(FocusBoardTest, ACardMovedToAnotherColumnByALiveChangeGlidesExceptDuringADrag) {
  openBoard(1280);
  DvEnvironment::of(screen.get()).setReducedMotion(false);
  screen->session().fields().focusLayout = 1;
  screen->sync();
  settle();
  auto* scope = board()->findChild<DvReorderScope*>(QStringLiteral("focus-reorder"));
  ASSERT_NE(scope, nullptr);
  const auto ghosts = [&] { return scope->findChildren<DvGhost*>(QStringLiteral("dv-gliding-copy")); };
  struct Case {
    const char* name;
    const char* taskId;
    bool dragging;
  };
  for (const Case& c : {Case{"free", "focus-1", false}, Case{"dragging", "focus-0", true}}) {
    SCOPED_TRACE(c.name);
    WorkflowDrag::of(screen.get()).setActive(c.dragging);
    const QString id = QString::fromLatin1(c.taskId);
    ASSERT_NE(cardOf(id), nullptr);
    const QPoint before = cardOf(id)->mapTo(scope, QPoint(0, 0));
    TaskItem changed = *controller->tasks.byId(id);
    changed.status = QStringLiteral("completed");
    controller->tasks = controller->tasks.replaced(*controller->tasks.indexOf(id), changed);
    screen->sync();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(cardOf(id), nullptr);
    EXPECT_TRUE(named(QStringLiteral("focus-col-completed"))->isAncestorOf(cardOf(id)));
    const QPoint after = cardOf(id)->mapTo(scope, QPoint(0, 0));
    ASSERT_NE(before, after);
    DvGhost* copy = nullptr;
    for (DvGhost* g : ghosts())
      if (g->pos() == before) copy = g;
    if (c.dragging) {
      EXPECT_EQ(copy, nullptr);
      EXPECT_FALSE(scope->gliding());
      continue;
    }
    ASSERT_NE(copy, nullptr) << "the card leaves from where it stood";
    expectGlidesBetween(clock, *copy, before, after);
    EXPECT_FALSE(scope->gliding());
    EXPECT_EQ(cardOf(id)->graphicsEffect(), nullptr) << "the card shows in its place";
  }
  WorkflowDrag::of(screen.get()).setActive(false);
}

// On the board a live change that moves a card to another column glides it
// there; one that takes it off the board leaves a copy fading where it
// stood, inside its column's scroll. While a workflow row is dragged
// neither plays.
TEST_F(FocusBoardTest, BoardCardsGlideToTheirNewColumnAndFadeWhenTheyLeaveExceptDuringADrag) {
  openBoard(1280);
  DvEnvironment::of(screen.get()).setReducedMotion(false);
  auto* scope = board()->findChild<DvReorderScope*>(QStringLiteral("focus-reorder"));
  ASSERT_NE(scope, nullptr);
  struct Case {
    const char* name;
    const char* taskId;
    const char* status;
    bool dragging;
    bool glides;
    bool fades;
  };
  const Case cases[] = {
      {"moved", "focus-1", "completed", false, true, false},
      {"left the board", "focus-2", "blocked", false, false, true},
      {"moved while dragging", "focus-0", "in_progress", true, false, false},
      {"left while dragging", "focus-3", "blocked", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkflowDrag::of(screen.get()).setActive(c.dragging);
    const QString id = QString::fromLatin1(c.taskId);
    ASSERT_TRUE(waitUntil([&] { return cardOf(id) && cardOf(id)->isVisible(); }));
    QWidget* from = cardOf(id)->parentWidget();
    while (from && !from->objectName().startsWith(QStringLiteral("focus-cards-")))
      from = from->parentWidget();
    ASSERT_NE(from, nullptr);
    const QString list = from->objectName();
    const QPoint before = cardOf(id)->mapTo(scope, QPoint(0, 0));
    const QPoint inList = cardOf(id)->mapTo(from, QPoint(0, 0));
    TaskItem changed = *controller->tasks.byId(id);
    changed.status = QString::fromLatin1(c.status);
    controller->tasks = controller->tasks.replaced(*controller->tasks.indexOf(id), changed);
    screen->sync();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DvGhost* glide = nullptr;
    for (DvGhost* g : scope->findChildren<DvGhost*>(QStringLiteral("dv-gliding-copy")))
      if (g->pos() == before) glide = g;
    QWidget* column = named(list);
    ASSERT_NE(column, nullptr) << "the column stays";
    DvGhost* fade = nullptr;
    for (DvGhost* g : column->findChildren<DvGhost*>(QStringLiteral("dv-fading-copy")))
      if (g->pos() == inList) fade = g;
    EXPECT_EQ(fade != nullptr, c.fades);
    if (c.glides) {
      ASSERT_NE(glide, nullptr) << "the card leaves from where it stood";
      ASSERT_NE(cardOf(id), nullptr);
      expectGlidesBetween(clock, *glide, before, cardOf(id)->mapTo(scope, QPoint(0, 0)));
    } else {
      EXPECT_EQ(glide, nullptr);
    }
    if (fade) {
      EXPECT_EQ(cardOf(id), nullptr);
      QPointer<DvGhost> held(fade);
      clock.advance(DvMotion::kBase + DvMotion::kFrameMs);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(held.isNull()) << "the copy is gone once faded";
    }
    EXPECT_FALSE(scope->gliding());
  }
  WorkflowDrag::of(screen.get()).setActive(false);
}

// The focus timer bar on the board, with its own controller over the real
// encrypted store: it lives through the board's builds.
class FocusBoardTimerTest : public FocusBoardTest {
 protected:
  void openTimerBoard(int width = 1280) {
    WorkspacePresenters presenters = recorded.presenters();
    presenters.focusTimerBar = [this](const QString& id) -> QWidget* {
      return new FocusTimerBar(*controller, id, lifecycle);
    };
    openBoard(width, std::move(presenters));
    ASSERT_TRUE(waitUntil([&] { return bar() && !bar()->timer().loading; }));
    ASSERT_TRUE(waitUntil([&] { return !controller->_flushInFlight && !controller->refreshing; }));
    settle();
  }
  [[nodiscard]] FocusTimerBar* bar() const { return screen->findChild<FocusTimerBar*>(); }
  [[nodiscard]] DvRoute* topRoute() const { return DvOverlayStack::of(screen.get())->top(); }
  void press(QWidget& root, const char* name) {
    auto* pressable = root.findChild<DvPressable*>(QString::fromLatin1(name));
    ASSERT_NE(pressable, nullptr) << name;
    ASSERT_TRUE(pressable->interactive()) << name;
    pressable->activate();
  }
  // Inside the window, 28 pixels off the board's bottom-right corner, right
  // after the board opens and again once an hour on the clock widens it.
  void expectPlacedAsItGrows() {
    ASSERT_TRUE(bar()->shown());
    const QRect window = screen->rect();
    const QRect area(board()->mapTo(screen.get(), QPoint(0, 0)), board()->size());
    const auto placed = [&] {
      const QRect at = barInWindow();
      return window.contains(at) && area.right() - at.right() == 28 && area.bottom() - at.bottom() == 28;
    };
    EXPECT_TRUE(placed()) << barInWindow().x() << " + " << barInWindow().width() << " in " << window.width();
    const int before = bar()->width();
    ASSERT_TRUE(await(bar()->timer().toggle()));
    clock.advance(3'600'000);
    ASSERT_TRUE(waitUntil([&] {
      settle();
      return bar()->width() > before;
    }));
    settle();
    EXPECT_TRUE(placed()) << barInWindow().x() << " + " << barInWindow().width() << " in " << window.width();
  }
  // The bar's rectangle in the window's coordinates.
  [[nodiscard]] QRect barInWindow() const {
    return QRect(bar()->mapTo(screen.get(), QPoint(0, 0)), bar()->size());
  }

  AppLifecycleSource lifecycle;
};

TEST_F(FocusBoardTimerTest, BookingFromTheDialogClosesItAndTheNextStartIsAccepted) {
  openTimerBoard();
  QPointer<FocusTimerBar> kept(bar());
  FocusTimerController& timer = kept->timer();
  const TaskItem task = groupTasks().front();
  ASSERT_TRUE(await(timer.setTask(task.id)));
  ASSERT_TRUE(await(timer.toggle()));
  clock.advance(90'000);
  ASSERT_TRUE(await(timer.toggle()));
  kept->open();
  settle();
  ASSERT_NE(topRoute(), nullptr);
  DvRoute& dialog = *topRoute();
  server.clearRequests();
  press(dialog, "focus-timer-register");
  const QString timePath = QStringLiteral("/api/tasks/") + task.id + QStringLiteral("/time");
  ASSERT_TRUE(waitUntil([&] { return !server.requestsTo("POST", timePath).isEmpty(); }));
  // The booking is followed by a refresh, and the board by a whole build.
  ASSERT_TRUE(waitUntil([&] {
    settle();
    return !timer.saving && !timer.hasPendingRecord() && !controller->refreshing &&
           !controller->_flushInFlight;
  }));
  settle();
  ASSERT_TRUE(kept) << "the build kept the bar and its controller";
  EXPECT_EQ(bar(), kept.data());
  EXPECT_EQ(timer.session.workMs, 0);
  press(dialog, "focus-timer-close");
  ASSERT_TRUE(waitUntil([&] {
    settle();
    return topRoute() == nullptr;
  }));
  EXPECT_FALSE(kept->dialogOpen());
  press(*kept, "focus-timer-toggle");
  ASSERT_TRUE(waitUntil([&] { return timer.session.running && !timer.saving; }));
  EXPECT_EQ(timer.error, std::nullopt);
}

TEST_F(FocusBoardTimerTest, BuildsKeepTheBarAndWriteNoJournalAndANewGroupGetsANewBar) {
  openTimerBoard();
  QPointer<FocusTimerBar> kept(bar());
  const int writes = counting->journalWrites;
  // A width change, a refresh with new lists and an offline turn each rebuild the board whole.
  const std::function<void()> rebuilds[] = {
      [&] { screen->resize(1100, 800); },
      [&] { await(controller->refresh()); },
      [&] {
        controller->offline = true;
        screen->sync();
      },
      [&] {
        controller->offline = false;
        screen->sync();
      },
  };
  for (const auto& rebuild : rebuilds) {
    rebuild();
    settle();
  }
  ASSERT_TRUE(kept);
  EXPECT_EQ(bar(), kept.data());
  EXPECT_FALSE(kept->timer().loading);
  EXPECT_EQ(counting->journalWrites, writes) << "a build is no persistence point";
  // Starting is one.
  ASSERT_TRUE(await(kept->timer().toggle()));
  EXPECT_EQ(counting->journalWrites, writes + 1);
  EXPECT_EQ(kept->timer().error, std::nullopt);

  screen->session().fields().focusGroupId = groupId(1);
  screen->sync();
  settle();
  ASSERT_TRUE(waitUntil([&] { return !kept; })) << "the old group's bar goes";
  ASSERT_NE(bar(), nullptr);
  EXPECT_EQ(bar()->groupId(), groupId(1));
}

TEST_F(FocusBoardTimerTest, TheBarSitsInTheBoardsCornerFromTheStartAndAsItGrows) {
  openTimerBoard(1280);
  expectPlacedAsItGrows();
}

TEST_F(FocusBoardTimerTest, TheBarSitsInTheCornerOfANarrowerBoardToo) {
  openTimerBoard(700);
  expectPlacedAsItGrows();
}

}  // namespace
}  // namespace dravel::test
