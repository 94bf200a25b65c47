// The group menu's shared tail and its runner against the local workspace
// server, the invitations button and dialog, and the shared column.
#include "app/presentation/features/canvas/group_menu/canvas_group_menu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

#include "app/data/queue/durable_queue.h"
#include "app/models/logic/group_menu_texts.h"
#include "app/presentation/features/canvas/canvas_shared_column.h"
#include "app/presentation/features/canvas/group_menu/canvas_invitations.h"
#include "app/presentation/features/task_form/task_date_dialog.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_combo_row.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/overlays/dv_toast.h"
#include "tests/presentation/features/canvas/canvas_fixture.h"

namespace dravel::test {
namespace {

QStringList idsOf(const std::vector<DvMenuItem>& items) {
  QStringList ids;
  for (const DvMenuItem& item : items) ids << item.id;
  return ids;
}

class CanvasGroupMenuTest : public CanvasFixture {
 protected:
  void run(const QString& id, const TaskGroup& group) {
    running.push_back(runGroupMenu(screen.get(), *controller, services, id, group));
    settle();
  }
  [[nodiscard]] bool done() const {
    for (const auto& task : running)
      if (!task.isReady()) return false;
    return true;
  }
  void finish() {
    ASSERT_TRUE(waitUntil([&] { return done(); }));
  }
  // Presses the visible button labelled `label` in a dialog of the window.
  void press(const QString& label) {
    DvButton* found = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      for (auto* button : screen->window()->findChildren<DvButton*>())
        if (button->isVisible() && button->label() == label) found = button;
      return found != nullptr;
    })) << label.toStdString();
    found->activate();
    settle();
  }
  void choose(const QString& id) {
    DvComboRow* found = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      for (auto* row : screen->window()->findChildren<DvComboRow*>())
        if (row->isVisible() && row->item().id == id) found = row;
      return found != nullptr;
    }));
    found->activate();
    settle();
  }
  [[nodiscard]] QString toastText() const {
    DvToastCard* toast = DvToast::current(screen.get());
    return toast ? toast->message() : QString();
  }
  [[nodiscard]] DvTone toastTone() const {
    DvToastCard* toast = DvToast::current(screen.get());
    return toast ? toast->tone() : DvTone::neutral;
  }
  [[nodiscard]] bool toastReviews() const {
    DvToastCard* toast = DvToast::current(screen.get());
    return toast && toast->hasAction();
  }
  // Moves the seeded tasks `tasks` into group `g` and reloads.
  void intoGroup(int g, std::initializer_list<int> tasks, const char* status = "pending") {
    for (const int n : tasks) {
      Json& row = server.collection(QStringLiteral("tasks"))[taskId(n).toStdString()];
      row["groupId"] = groupId(g).toStdString();
      row["status"] = status;
      row["customStatusId"] = nullptr;
    }
    await(controller->refresh());
  }
  void waitQuiet() {
    ASSERT_TRUE(waitUntil([&] { return !controller->guardedActionInFlight && !controller->refreshing; }));
  }
  void sent() {
    ASSERT_TRUE(waitUntil([&] { return controller->queue->operations().empty(); }));
  }

  GroupMenuServices services;
  std::vector<QCoro::Task<>> running;
};

TEST_F(CanvasGroupMenuTest, TheTailShowsWhatTheGroupAllows) {
  open();
  TaskGroup own = group(groupId(0));
  own.dueDate = QStringLiteral("2026-03-05T00:00:00.000Z");
  const auto shortDue = [&] {
    TaskGroup g = own;
    g.dueDate = QStringLiteral("2026-3-5");
    return g;
  }();
  const auto archived = [&] {
    TaskGroup g = own;
    g.archived = true;
    return g;
  }();
  const auto shared = [&] {
    TaskGroup g = own;
    g.sharedWithMe = true;
    return g;
  }();
  const QStringList all = {"config", "performance", "due",   "clear-due", "duplicate",
                           "ai",     "complete",    "clear", "archive"};
  struct Case {
    const char* name;
    TaskGroup group;
    bool unmanaged;
    QStringList ids;
  };
  const std::vector<Case> cases = {
      {"managed with a full due date", own, false, all},
      {"a due date shorter than 10",
       shortDue,
       false,
       {"config", "performance", "due", "duplicate", "ai", "complete", "clear", "archive"}},
      {"archived and managed", archived, false, {"config", "performance", "duplicate", "ai", "unarchive"}},
      {"archived, not managed", archived, true, {"config", "performance", "ai"}},
      {"not managed", own, true, {"config", "performance", "ai"}},
      {"shared with the user",
       shared,
       false,
       {"config", "performance", "due", "clear-due", "ai", "complete", "clear", "archive"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A guarded action in flight takes the right to manage away.
    controller->guardedActionInFlight = c.unmanaged;
    EXPECT_EQ(idsOf(groupExtraItems(*controller, c.group, services)), c.ids);
  }
  controller->guardedActionInFlight = false;
  EXPECT_EQ(idsOf(groupExtraItems(*controller, own, services, false)).first(), QStringLiteral("performance"));

  // The dialogs other screens give: missing, their entries stay disabled.
  const auto enabled = [&](const GroupMenuServices& given, const char* id) {
    for (const DvMenuItem& item : groupExtraItems(*controller, own, given))
      if (item.id == QLatin1String(id)) return item.enabled;
    return false;
  };
  EXPECT_FALSE(enabled(services, "config"));
  EXPECT_FALSE(enabled(services, "performance"));
  EXPECT_TRUE(enabled(services, "ai"));
  GroupMenuServices given;
  given.showConfig = [](QWidget*, const TaskGroup&) {};
  given.showPerformance = [](QWidget*, const TaskGroup&) {};
  EXPECT_TRUE(enabled(given, "config"));
  EXPECT_TRUE(enabled(given, "performance"));
}

TEST_F(CanvasGroupMenuTest, TheCardsMenuCarriesTheTailAndHandsItsIdsToTheRunner) {
  QStringList shown;
  WorkspacePresenters presenters = recorded.presenters();
  presenters.showGroupConfig = [&](QWidget*, const TaskGroup& g) {
    shown << QStringLiteral("config:") + g.id;
  };
  presenters.showGroupShare = [&](QWidget*, const TaskGroup& g) { shown << QStringLiteral("share:") + g.id; };
  open(1280, presenters);
  CanvasGroupCard* shownCard = card(groupId(0));
  ASSERT_TRUE(shownCard);
  const QStringList ids = idsOf(shownCard->groupMenuItems());
  EXPECT_EQ(ids.mid(0, 4), (QStringList{"focus", "flow", "notes", "config"}));
  EXPECT_LT(ids.indexOf(QStringLiteral("archive")), ids.indexOf(QStringLiteral("title")));
  shownCard->runGroupMenu(QStringLiteral("config"));
  settle();
  EXPECT_EQ(shown, QStringList{QStringLiteral("config:") + groupId(0)});
  // The card's "Compartir" opens the share dialog too.
  auto* share = shownCard->findChild<DvIconButton*>();
  for (auto* button : shownCard->findChildren<DvIconButton*>())
    if (button->accessibleName() == QStringLiteral("Compartir") ||
        button->toolTip() == QStringLiteral("Compartir"))
      share = button;
  ASSERT_TRUE(share);
  share->activate();
  EXPECT_EQ(shown.last(), QStringLiteral("share:") + groupId(0));
}

TEST_F(CanvasGroupMenuTest, DueDateIsSetFromThePickerAndCleared) {
  open();
  const QString path = QStringLiteral("/api/groups/") + groupId(1);
  run(QStringLiteral("due"), group(groupId(1)));
  TaskDateDialog* picker = nullptr;
  ASSERT_TRUE(
      waitUntil([&] { return (picker = screen->window()->findChild<TaskDateDialog*>()) != nullptr; }));
  const QDate day = picker->selected();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(picker, &enter);
  finish();
  EXPECT_EQ(toastText(), QStringLiteral("Fecha límite actualizada"));
  EXPECT_EQ(toastTone(), DvTone::success);
  const auto puts = server.requestsTo("PUT", path);
  ASSERT_EQ(puts.size(), 1);
  EXPECT_EQ(puts[0].json().value()["dueDate"], apiDueDate(day).toStdString());
  waitQuiet();
  ASSERT_GE(group(groupId(1)).dueDate.value_or(QString()).size(), 10);

  // The picker opens on the stored day; "Cerrar" changes nothing.
  run(QStringLiteral("due"), group(groupId(1)));
  ASSERT_TRUE(
      waitUntil([&] { return (picker = screen->window()->findChild<TaskDateDialog*>()) != nullptr; }));
  EXPECT_EQ(picker->selected(), day);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(picker, &escape);
  finish();
  EXPECT_EQ(server.requestsTo("PUT", path).size(), 1);

  ASSERT_TRUE(idsOf(groupExtraItems(*controller, group(groupId(1)), services)).contains("clear-due"));
  run(QStringLiteral("clear-due"), group(groupId(1)));
  finish();
  EXPECT_EQ(toastText(), QStringLiteral("Fecha límite quitada"));
  ASSERT_EQ(server.requestsTo("PUT", path).size(), 2);
  EXPECT_EQ(server.requestsTo("PUT", path)[1].json().value()["dueDate"], "");
}

TEST_F(CanvasGroupMenuTest, DuplicateGoesToTheEndOfTheSameColumn) {
  open();
  const TaskGroup source = group(groupId(0));
  const QStringList before = idsIn(0);
  run(QStringLiteral("duplicate"), source);
  finish();
  EXPECT_EQ(toastText(), QStringLiteral("Grupo duplicado"));
  waitQuiet();
  const TaskGroup* copy = controller->groups.find(
      [&](const TaskGroup& g) { return g.title == source.title + QStringLiteral(" (Copia)"); });
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->columnIndex.value_or(0), source.columnIndex.value_or(0));
  EXPECT_EQ(copy->description, source.description);
  EXPECT_EQ(copy->color, source.color);
  EXPECT_EQ(idsIn(0).size(), before.size() + 1);
  EXPECT_EQ(idsIn(0).last(), copy->id);
}

TEST_F(CanvasGroupMenuTest, ArchiveTakesEachOfTheFourValuesAndUnarchiveUndoesIt) {
  open();
  const QString path = QStringLiteral("/api/groups/") + groupId(2);
  int writes = 0;
  for (const char* value : {"completed", "paused", "cancelled", "postponed"}) {
    SCOPED_TRACE(value);
    run(QStringLiteral("archive"), group(groupId(2)));
    choose(QString::fromLatin1(value));
    finish();
    EXPECT_EQ(toastText(), QStringLiteral("Grupo archivado"));
    ASSERT_EQ(server.requestsTo("PUT", path).size(), ++writes);
    const Json body = server.requestsTo("PUT", path).last().json().value();
    EXPECT_EQ(body["archived"], true);
    EXPECT_EQ(body["archiveStatus"], value);
    EXPECT_EQ(body.contains("completed"), std::string(value) == "completed");
    waitQuiet();
    ASSERT_TRUE(group(groupId(2)).archived.value_or(false));
    EXPECT_EQ(idsOf(groupExtraItems(*controller, group(groupId(2)), services)).last(), "unarchive");

    run(QStringLiteral("unarchive"), group(groupId(2)));
    finish();
    EXPECT_EQ(toastText(), QStringLiteral("Grupo desarchivado"));
    ASSERT_EQ(server.requestsTo("PUT", path).size(), ++writes);
    EXPECT_EQ(server.requestsTo("PUT", path).last().json().value()["archived"], false);
    waitQuiet();
    ASSERT_FALSE(group(groupId(2)).archived.value_or(false));
  }
  // A dismissed choice writes nothing.
  run(QStringLiteral("archive"), group(groupId(2)));
  press(QStringLiteral("Cancelar"));
  finish();
  EXPECT_EQ(server.requestsTo("PUT", path).size(), writes);
}

TEST_F(CanvasGroupMenuTest, ARefusalWhileActionsAreUncertainOffersTheReview) {
  open();
  int reviews = 0;
  services.review = [&] { ++reviews; };
  const QString opId = await(controller->queue->enqueueAction(
      QStringLiteral("share:create"), QStringLiteral("/api/shares"),
      Json{{"granteeEmail", "c@x"}, {"resourceType", "task"}, {"resourceId", "t"}, {"role", "viewer"}}));
  await(controller->queue->_setPhase(opId, PendingPhase::uncertain));
  ASSERT_FALSE(controller->uncertainActions().empty());
  run(QStringLiteral("clear-due"), group(groupId(0)));
  finish();
  EXPECT_EQ(toastText(), QStringLiteral("No se pudo quitar la fecha límite"));
  EXPECT_EQ(toastTone(), DvTone::danger);
  ASSERT_TRUE(toastReviews());
  DvToast::current(screen.get())->triggerAction();
  EXPECT_EQ(reviews, 1);
  EXPECT_TRUE(server.requestsTo("PUT", QStringLiteral("/api/groups/") + groupId(0)).isEmpty());
}

TEST_F(CanvasGroupMenuTest, CopyForAiPutsTheGroupOnTheClipboard) {
  open();
  run(QStringLiteral("ai"), group(groupId(0)));
  finish();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), controller->groupAiCopy(group(groupId(0))));
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("# Proyecto 1")));
  EXPECT_EQ(toastText(), QString::fromUtf8(kCopiedForAi));
}

TEST(GroupBulkOutcome, TellsNothingAllNoneAndSome) {
  struct Case {
    GroupBulkKind kind;
    int targets;
    int changed;
    std::optional<QString> error;
    GroupBulkOutcome outcome;
  };
  const QString refused = QStringLiteral("No hay permiso confirmado para editar esta tarea.");
  const std::vector<Case> cases = {
      {GroupBulkKind::complete,
       0,
       0,
       std::nullopt,
       {QStringLiteral("No había tareas por completar"), DvTone::neutral}},
      {GroupBulkKind::clear, 0, 0, refused, {QStringLiteral("No había tareas que limpiar"), DvTone::neutral}},
      {GroupBulkKind::complete, 1, 1, std::nullopt, {QStringLiteral("1 tarea completada"), DvTone::success}},
      {GroupBulkKind::clear, 3, 3, std::nullopt, {QStringLiteral("3 tareas limpiadas"), DvTone::success}},
      {GroupBulkKind::complete, 2, 0, refused, {refused, DvTone::danger}},
      {GroupBulkKind::complete,
       2,
       0,
       std::nullopt,
       {QStringLiteral("No se pudieron completar las tareas."), DvTone::danger}},
      {GroupBulkKind::clear,
       2,
       0,
       std::nullopt,
       {QStringLiteral("No se pudieron limpiar las tareas."), DvTone::danger}},
      {GroupBulkKind::complete,
       2,
       1,
       refused,
       {QStringLiteral("1 tarea completada · 1 no se pudo completar"), DvTone::danger}},
      {GroupBulkKind::complete,
       5,
       2,
       std::nullopt,
       {QStringLiteral("2 tareas completadas · 3 no se pudieron completar"), DvTone::danger}},
      {GroupBulkKind::clear,
       3,
       1,
       std::nullopt,
       {QStringLiteral("1 tarea limpiada · 2 no se pudieron limpiar"), DvTone::danger}},
      {GroupBulkKind::clear,
       3,
       2,
       std::nullopt,
       {QStringLiteral("2 tareas limpiadas · 1 no se pudo limpiar"), DvTone::danger}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome.message.toStdString());
    EXPECT_EQ(groupBulkOutcome(c.kind, c.targets, c.changed, c.error), c.outcome);
  }
}

TEST_F(CanvasGroupMenuTest, CompleteAllReportsWhatTheTasksShow) {
  open();
  // Nothing to do: every task of the group is completed.
  intoGroup(6, {1, 2}, "completed");
  run(QStringLiteral("complete"), group(groupId(6)));
  press(QStringLiteral("Completar todo"));
  finish();
  EXPECT_EQ(toastText(), QStringLiteral("No había tareas por completar"));
  EXPECT_EQ(toastTone(), DvTone::neutral);

  // All done.
  intoGroup(7, {3, 4});
  run(QStringLiteral("complete"), group(groupId(7)));
  press(QStringLiteral("Completar todo"));
  finish();
  EXPECT_EQ(toastText(), QStringLiteral("2 tareas completadas"));
  EXPECT_EQ(toastTone(), DvTone::success);
  sent();
}

TEST_F(CanvasGroupMenuTest, CompleteAllThatStopsAtARefusalSaysSo) {
  intoGroup(0, {1, 2});
  open();
  // An earlier write of the first task was lost on its way: the run stops there.
  const std::vector<TaskItem> tasks = controller->tasksOfGroup(groupId(0));
  ASSERT_EQ(tasks.size(), 3u);
  controller->uncertainTaskWrites.insert(tasks[0].id);
  run(QStringLiteral("complete"), group(groupId(0)));
  press(QStringLiteral("Completar todo"));
  finish();
  EXPECT_EQ(toastText(),
            QStringLiteral("Actualiza la lista y revisa el estado antes de volver a intentarlo."));
  EXPECT_EQ(toastTone(), DvTone::danger);
}

TEST_F(CanvasGroupMenuTest, ClearLeavesOutTheTasksTheUserMayNotEditAndCountsTheRest) {
  intoGroup(0, {1, 2});
  // Task 2 may be read, not edited.
  Json rights = Json{{"id", taskId(2).toStdString()}, {"canRead", true}, {"canEdit", false}};
  server.collection(QStringLiteral("capabilities"))["tasks"][taskId(2).toStdString()] = rights;
  await(controller->refresh());
  open();
  ASSERT_FALSE(controller->canEditTask(*taskOf(*controller, taskId(2))));
  run(QStringLiteral("clear"), group(groupId(0)));
  press(QStringLiteral("Limpiar grupo"));
  finish();
  EXPECT_EQ(toastText(), QStringLiteral("2 tareas limpiadas"));
  EXPECT_EQ(toastTone(), DvTone::success);
  EXPECT_EQ(controller->tasksOfGroup(groupId(0)).size(), 1u);
  sent();

  // Nothing left the user may clear.
  run(QStringLiteral("clear"), group(groupId(0)));
  press(QStringLiteral("Limpiar grupo"));
  finish();
  EXPECT_EQ(toastText(), QStringLiteral("No había tareas que limpiar"));
}

// ---- Invitations ----

class CanvasInvitationsTest : public CanvasGroupMenuTest {
 protected:
  Json& seedShare(const char* id, const QString& email, const char* title) {
    Json row = Json{{"id", id},
                    {"ownerUserId", otherUserId.toStdString()},
                    {"owner", Json{{"id", otherUserId.toStdString()}, {"name", "Beto"}}},
                    {"granteeEmail", email.toStdString()},
                    {"status", "pending"},
                    {"resourceType", "group"},
                    {"resourceId", "g-beto"},
                    {"resourceTitle", title},
                    {"role", "editor"}};
    Json& shares = server.collection(QStringLiteral("shares"));
    shares[id] = row;
    return shares[id];
  }
  void reloadShares() {
    ASSERT_TRUE(waitUntil([&] { return !controller->_sharesLoading; }));
    await(controller->loadShares());
    settle();
  }
  [[nodiscard]] CanvasInvitationsButton* canvasButton() const { return canvas().invitations(); }
  [[nodiscard]] QWidget* dialog() const {
    return screen->window()->findChild<QWidget*>(QStringLiteral("invitations-dialog"));
  }
};

TEST_F(CanvasInvitationsTest, TheButtonCountsThePendingInvitations) {
  open();
  CanvasInvitationsButton* button = canvasButton();
  ASSERT_TRUE(button && button->isVisible());
  EXPECT_EQ(button->pendingCount(), 0);
  EXPECT_EQ(button->button()->toolTip(), QStringLiteral("Invitaciones compartidas"));
  EXPECT_FALSE(button->badge()->isVisible());

  seedShare("share-1", kAnaEmail, "Proyecto de Beto");
  reloadShares();
  EXPECT_EQ(button->pendingCount(), 1);
  EXPECT_EQ(button->button()->toolTip(), QStringLiteral("Invitaciones pendientes: 1"));
  EXPECT_TRUE(button->badge()->isVisible());
  EXPECT_TRUE(button->badge()->testAttribute(Qt::WA_TransparentForMouseEvents));

  // Below 768 the canvas leaves it to the top bar.
  screen->resize(700, 800);
  settle();
  EXPECT_FALSE(canvasButton()->isVisible());
  CanvasInvitationsButton* inBar = nullptr;
  for (auto* found : screen->findChildren<CanvasInvitationsButton*>())
    if (found != canvasButton() && found->isVisible()) inBar = found;
  ASSERT_TRUE(inBar);
  EXPECT_EQ(inBar->pendingCount(), 1);
}

TEST_F(CanvasInvitationsTest, OnlyTheGranteeMayAnswerAndAnAcceptedOneLeavesTheList) {
  seedShare("share-1", kAnaEmail, "Proyecto de Beto");
  open();
  reloadShares();
  // An invitation addressed to someone else, and one in other letter case.
  ShareInvitation other = controller->pendingInvitations().front();
  other.id = QStringLiteral("share-2");
  other.granteeEmail = QStringLiteral("otra@example.com");
  ShareInvitation upper = controller->pendingInvitations().front();
  upper.granteeEmail = QStringLiteral("ANA@Example.COM");
  controller->_receivedShares = {upper, other};
  controller->_notify();
  canvasButton()->button()->activate();
  ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
  settle();
  auto* accept = dialog()->findChild<DvButton*>(QStringLiteral("invitation-accept-share-1"));
  auto* blocked = dialog()->findChild<DvButton*>(QStringLiteral("invitation-accept-share-2"));
  auto* declineBlocked = dialog()->findChild<DvButton*>(QStringLiteral("invitation-decline-share-2"));
  ASSERT_TRUE(accept && blocked && declineBlocked);
  EXPECT_TRUE(accept->hasTapAction());
  EXPECT_FALSE(blocked->hasTapAction());
  EXPECT_FALSE(declineBlocked->hasTapAction());
  EXPECT_EQ(invitationLine(upper), QStringLiteral("Grupo de Beto · Editor"));

  accept->activate();
  ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("Invitación aceptada"); }));
  EXPECT_EQ(server.collection(QStringLiteral("shares"))["share-1"]["status"], "active");
  // The dialog stays; the refreshed list no longer holds it.
  ASSERT_TRUE(waitUntil(
      [&] { return dialog() && !dialog()->findChild<QWidget*>(QStringLiteral("invitation-share-1")); }));
  EXPECT_TRUE(dialog()->findChild<QWidget*>(QStringLiteral("invitations-empty")));
  EXPECT_EQ(canvasButton()->pendingCount(), 0);
}

TEST_F(CanvasInvitationsTest, AFailedAnswerSaysSoAndKeepsTheInvitation) {
  seedShare("share-1", kAnaEmail, "Proyecto de Beto");
  open();
  reloadShares();
  Fault broken;
  broken.answer = HttpAnswer::error(500, QStringLiteral("Error interno."));
  server.fail("POST", QStringLiteral("/api/shares/share-1/respond"), broken);
  canvasButton()->button()->activate();
  ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
  settle();
  auto* decline = dialog()->findChild<DvButton*>(QStringLiteral("invitation-decline-share-1"));
  ASSERT_TRUE(decline);
  decline->activate();
  ASSERT_TRUE(waitUntil([&] { return toastText() == QStringLiteral("No se pudo responder la invitación"); }));
  EXPECT_EQ(toastTone(), DvTone::danger);
  waitQuiet();
  settle();
  EXPECT_EQ(controller->pendingInvitations().size(), 1u);
  EXPECT_TRUE(dialog()->findChild<QWidget*>(QStringLiteral("invitation-share-1")));
}

TEST_F(CanvasGroupMenuTest, SharedGroupsStandInAColumnOfTheirOwn) {
  Json& row = server.collection(QStringLiteral("groups"))[groupId(5).toStdString()];
  row["sharedWithMe"] = true;
  row["owner"] = Json{{"id", "beto"}, {"name", "  Beto Ruiz "}, {"email", "beto@example.com"}};
  await(controller->refresh());
  ASSERT_TRUE(group(groupId(5)).sharedWithMe);
  open();
  CanvasSharedColumn* shared = canvas().sharedColumn();
  ASSERT_TRUE(shared && shared->isVisible());
  ASSERT_TRUE(shared->cardOf(groupId(5)));
  // The badge, then the owner as a text of its own.
  QWidget* badge = screen->findChild<QWidget*>(QStringLiteral("canvas-shared-badge-") + groupId(5));
  auto* owner = screen->findChild<DvLabel*>(QStringLiteral("canvas-shared-owner-") + groupId(5));
  ASSERT_TRUE(badge && owner);
  EXPECT_TRUE(badge->isVisible());
  EXPECT_EQ(badge->accessibleName(), QStringLiteral("Compartido"));
  EXPECT_EQ(owner->text(), QStringLiteral("Grupo de: Beto Ruiz"));
  EXPECT_LT(badge->mapTo(screen.get(), QPoint()).x(), owner->mapTo(screen.get(), QPoint()).x());
  QWidget* ownBadge = screen->findChild<QWidget*>(QStringLiteral("canvas-shared-badge-") + groupId(0));
  ASSERT_TRUE(ownBadge);
  EXPECT_FALSE(ownBadge->isVisible()) << "an own group has no shared line";
  EXPECT_GT(shared->x(), canvas().column(2)->x()) << "after the columns";
  // Narrow: the last page.
  const int wideColumns = static_cast<int>(canvas().pageCount());
  screen->resize(600, 800);
  settle();
  EXPECT_EQ(canvas().pageCount(), 4) << wideColumns;
  canvas().goToPage(3);
  ASSERT_TRUE(waitUntil([&] { return canvas().sharedColumn()->x() == CanvasView::kNarrowMargin; }));
}

}  // namespace
}  // namespace dravel::test
