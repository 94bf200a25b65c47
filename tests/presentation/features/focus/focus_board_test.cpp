// The focus board on the workspace screen against the local workspace
// server: drops on columns and chips, the selection moved to a sprint,
// Escape, the task menu, and what the board shows of the group.
#include <QContextMenuEvent>
#include <QLineEdit>

#include "app/presentation/features/focus/focus_board.h"
#include "app/presentation/features/focus/focus_card.h"
#include "app/presentation/features/task_drag/task_drag.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_surface.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/overlays/dv_menu.h"
#include "app/ui/overlays/dv_overlay.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/presentation/features/canvas/canvas_fixture.h"
#include "tests/ui/overlays/menu_driver.h"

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
  void openBoard(int width = 1280) {
    seedGroup();
    open(width);
    screen->openFocus(groupId(0));
    settle();
    ASSERT_NE(board(), nullptr);
    (void)waitUntil([&] { return controller->latestNotesReady(); });
    settle();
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
  // Drags by names: a rebuild before the drag starts makes new widgets.
  void drag(const QString& fromName, const QString& toName) {
    DragDriver driver = pointer();
    QWidget* from = named(fromName);
    ASSERT_NE(from, nullptr);
    driver.press(from, {20, 12});
    from = named(fromName);
    ASSERT_NE(from, nullptr);
    driver.moveTo(from, {40, 30}, 2);
    QWidget* to = named(toName);
    ASSERT_NE(to, nullptr);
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
  ASSERT_TRUE(search->lineEdit()->hasFocus());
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
  QSet<QString> selection(moving.begin(), moving.end());
  if (!already.isEmpty()) selection.insert(already);
  screen->session().fields().focusSelection = selection;
  screen->sync();
  settle();
  auto* bar = named(QStringLiteral("focus-selection-bar"));
  ASSERT_NE(bar, nullptr);
  auto* move = screen->findChild<DvMenuButton*>(QStringLiteral("focus-move-to-sprint"));
  ASSERT_NE(move, nullptr);
  move->open();
  settle();
  ASSERT_TRUE(choose(target.name));
  ASSERT_TRUE(waitUntil([&] { return screen->session().fields().focusSelection.isEmpty(); }));
  for (const QString& id : moving)
    EXPECT_TRUE(waitUntil([&] { return serverTask(id)["sprintId"] == target.id.toStdString(); }))
        << id.toStdString() << serverTask(id).dump() << target.id.toStdString();
  DvToastCard* toast = DvToast::current(screen.get());
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->message(), QStringLiteral("2 tareas movidas a ") + target.name);
}

TEST_F(FocusBoardTest, ARightClickOnACardOpensTheTaskMenu) {
  openBoard();
  const TaskItem task = groupTasks().front();
  FocusCard* card = cardOf(task.id);
  ASSERT_NE(card, nullptr);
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
  // The sidebar's room is not taken while it is not built: content = width - 40.
  const std::vector<Case> cases{{1024, false, true, 2}, {1023, true, true, 2}, {940, true, true, 2},
                                {939, true, true, 1},   {640, true, true, 1},  {639, true, true, 0},
                                {400, true, true, 0},   {399, true, false, 0}};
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

}  // namespace
}  // namespace dravel::test
