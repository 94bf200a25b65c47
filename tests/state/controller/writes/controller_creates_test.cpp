#include <gtest/gtest.h>

#include <QRegularExpression>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/state/local/recent_items.h"
#include "tests/state/controller/drain_fixture.h"

namespace dravel::test {
namespace {

class ControllerCreatesTest : public DrainFixture {
 protected:
  [[nodiscard]] static int countOf(const DravelController& controller, const QString& id) {
    int n = 0;
    for (const auto& task : controller.tasks) n += task.id == id ? 1 : 0;
    return n;
  }
};

TEST_F(ControllerCreatesTest, TemporaryIdsAreTmpAnd32LowercaseHexDigits) {
  const QRegularExpression shape(QStringLiteral("^tmp_[0-9a-f]{32}$"));
  const auto first = DravelController::_newTmpId();
  EXPECT_TRUE(shape.match(first).hasMatch()) << first.toStdString();
  EXPECT_NE(first, DravelController::_newTmpId());
}

TEST_F(ControllerCreatesTest, OfflineCreateShowsAtOnceAndIsSentOnceWhenTheServerIsBack) {
  auto controller = ready();
  serverDown();
  const auto created = await(controller->createTaskNow(draft("Comprar pan")));
  ASSERT_TRUE(created);
  const QString tmpId = created->id;
  EXPECT_TRUE(tmpId.startsWith(QLatin1String("tmp_")));
  EXPECT_EQ(controller->tasks[controller->tasks.size() - 1].id, tmpId);
  EXPECT_TRUE(controller->calendarItems.find([&](const CalendarItem& c) { return c.id == tmpId; }));
  EXPECT_TRUE(controller->_taskCapabilities.contains(tmpId));
  EXPECT_EQ(RecentItems::instance().items().front(), (RecentItem{QStringLiteral("task"), tmpId}));
  ASSERT_TRUE(waitUntil([&] { return controller->offline; }));
  EXPECT_EQ(actionsOf(*controller, QStringLiteral("create-task")).size(), 1u);
  controller->pendingTaskWrites.insert(tmpId);

  back(*controller);
  ASSERT_TRUE(waitUntil([&] { return controller->reboundIds.contains(tmpId); }));
  const QString serverId = controller->reboundIds[tmpId];
  EXPECT_EQ(server.requestsTo("POST", QStringLiteral("/api/tasks")).size(), 1);
  EXPECT_EQ(countOf(*controller, tmpId), 0);
  EXPECT_EQ(countOf(*controller, serverId), 1);
  EXPECT_FALSE(controller->calendarItems.find([&](const CalendarItem& c) { return c.id == tmpId; }));
  EXPECT_TRUE(controller->calendarItems.find([&](const CalendarItem& c) { return c.id == serverId; }));
  EXPECT_FALSE(controller->_taskCapabilities.contains(tmpId));
  EXPECT_TRUE(controller->pendingTaskWrites.contains(serverId));
  EXPECT_FALSE(controller->pendingTaskWrites.contains(tmpId));
  EXPECT_EQ(RecentItems::instance().items().front(), (RecentItem{QStringLiteral("task"), serverId}));
  EXPECT_TRUE(actionsOf(*controller, QStringLiteral("create-task")).empty());
  EXPECT_FALSE(controller->isTaskCreatePending(tmpId));
}

struct RefusedDraft {
  const char* name;
  std::function<void(TaskDraft&, const QString& userId)> change;
  const char* error;
};

class RefusedCreates : public ControllerCreatesTest, public ::testing::WithParamInterface<RefusedDraft> {};

TEST_P(RefusedCreates, LeaveTheListsAloneAndSayWhy) {
  auto controller = ready();
  const auto before = controller->tasks;
  auto made = draft("Tarea");
  GetParam().change(made, userId);
  EXPECT_FALSE(await(controller->createTaskNow(made)));
  EXPECT_EQ(controller->error, QString::fromUtf8(GetParam().error));
  EXPECT_TRUE(controller->tasks.sameAs(before));
  EXPECT_TRUE(actionsOf(*controller, QStringLiteral("create-task")).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Drafts, RefusedCreates,
    ::testing::Values(
        RefusedDraft{"blank_title", [](TaskDraft& d, const QString&) { d.title = QStringLiteral("   "); },
                     "La tarea necesita un título."},
        RefusedDraft{"unknown_status",
                     [](TaskDraft& d, const QString&) { d.status = QStringLiteral("trash"); },
                     "Estado de tarea inválido."},
        RefusedDraft{
            "custom_status_of_another_category",
            [](TaskDraft& d, const QString& user) { d.customStatusId = user + QStringLiteral("-status-2"); },
            "El estado seleccionado no pertenece al catálogo de la cuenta o no coincide con la categoría."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerCreatesTest, TheQueuedBodyHasNoAssigneesKeyWithoutAssignees) {
  auto controller = ready();
  serverDown();
  ASSERT_TRUE(await(controller->createTaskNow(draft("Sin responsables", groupId(0)))));
  const auto creates = actionsOf(*controller, QStringLiteral("create-task"));
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_FALSE(creates[0].patch.contains("assigneeUserIds"));
  EXPECT_EQ(creates[0].patch["groupId"], groupId(0).toStdString());
}

TEST_F(ControllerCreatesTest, ATaskInAPendingGroupWaitsForTheGroupAndFollowsItsServerId) {
  auto controller = ready();
  serverDown();
  const QString groupTmp = pendingGroup(*controller);
  const auto created = await(controller->createTaskNow(draft("Dentro", groupTmp)));
  ASSERT_TRUE(created);
  EXPECT_TRUE(controller->_blockedByTemp(actionsOf(*controller, QStringLiteral("create-task"))[0]));

  back(*controller);
  ASSERT_TRUE(waitUntil([&] { return controller->reboundIds.contains(created->id); }));
  const QString groupId = controller->reboundIds[groupTmp];
  const auto posts = server.requestsTo("POST", QStringLiteral("/api/tasks"));
  ASSERT_EQ(posts.size(), 1);
  EXPECT_EQ(posts[0].json().value()["groupId"], groupId.toStdString());
  const QString taskId = controller->reboundIds[created->id];
  const auto* task = controller->tasks.find([&](const TaskItem& t) { return t.id == taskId; });
  ASSERT_TRUE(task);
  EXPECT_EQ(task->groupId, groupId);
  const auto* item = controller->calendarItems.find([&](const CalendarItem& c) { return c.id == taskId; });
  ASSERT_TRUE(item);
  EXPECT_EQ(item->groupId, groupId);
}

TEST_F(ControllerCreatesTest, TheGroupReceiptRewritesTheCalendarItemsOfItsTasks) {
  auto controller = ready();
  serverDown();
  const QString groupTmp = pendingGroup(*controller);
  const auto created = await(controller->createTaskNow(draft("Dentro", groupTmp)));
  ASSERT_TRUE(created);
  controller->_applyCreatedStructure(QStringLiteral("group"), groupTmp,
                                     Json{{"id", "grupo-servidor"}, {"title", "Nuevo"}}, controller->epoch);
  const auto* item =
      controller->calendarItems.find([&](const CalendarItem& c) { return c.id == created->id; });
  ASSERT_TRUE(item);
  EXPECT_EQ(item->groupId, QStringLiteral("grupo-servidor"));
  EXPECT_TRUE(
      controller->groups.find([](const TaskGroup& g) { return g.id == QLatin1String("grupo-servidor"); }));
}

TEST_F(ControllerCreatesTest, ALiveCopyBeforeTheReceiptLeavesOneTaskInTheOptimisticPlace) {
  auto controller = ready();
  server.fail("POST", QStringLiteral("/api/tasks"), Fault{.times = 1, .holdAnswer = true});
  const auto created = await(controller->createTaskNow(draft("Eco")));
  ASSERT_TRUE(created);
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() > 0; }));
  QString serverId;
  for (const auto& [id, row] : server.collection(QStringLiteral("tasks")).items())
    if (row["title"] == "Eco") serverId = QString::fromStdString(id);
  ASSERT_FALSE(serverId.isEmpty());
  const auto place = controller->tasks.size() - 1;
  // The live copy arrives first, at the end of the list.
  controller->tasks = controller->tasks.appended(TaskItem::fromJson(serverTask(serverId)));

  server.releaseHeldAnswers();
  ASSERT_TRUE(waitUntil([&] { return controller->reboundIds.contains(created->id); }));
  EXPECT_EQ(countOf(*controller, serverId), 1);
  EXPECT_EQ(countOf(*controller, created->id), 0);
  EXPECT_EQ(controller->tasks[place].id, serverId);
}

TEST_F(ControllerCreatesTest, APendingCreateShowsOnceAfterAReloadAndAfterARestart) {
  auto controller = ready();
  serverDown();
  const auto created = await(controller->createTaskNow(draft("Una vez")));
  ASSERT_TRUE(created);
  ASSERT_TRUE(waitUntil([&] { return controller->offline; }));
  static_cast<void>(controller->_apply(controller->_lastWorkspace, false));
  EXPECT_EQ(countOf(*controller, created->id), 1);
  // Only the queue still knows it.
  controller->tasks = {};
  static_cast<void>(controller->_apply(controller->_lastWorkspace, false));
  EXPECT_EQ(countOf(*controller, created->id), 1);

  controller.reset();
  ASSERT_NE(server.start(server.port()), 0);
  server.fail("POST", QStringLiteral("/api/tasks"),
              Fault{.answer = HttpAnswer::error(503, QStringLiteral("No."))});
  auto restarted = makeController(makeRepository());
  await(restarted->restoreSession());
  ASSERT_EQ(restarted->phase, DravelPhase::ready);
  EXPECT_EQ(countOf(*restarted, created->id), 1);
}

TEST_F(ControllerCreatesTest, ARefusedCreateKeepsItsErrorAndTheNextCreateIsStillSent) {
  auto controller = ready();
  serverDown();
  const auto refused = await(controller->createTaskNow(draft("Primera")));
  const auto next = await(controller->createTaskNow(draft("Segunda")));
  ASSERT_TRUE(refused && next);
  server.fail("POST", QStringLiteral("/api/tasks"),
              Fault{.answer = HttpAnswer::error(400, QStringLiteral("Título repetido.")), .times = 1});
  back(*controller);
  ASSERT_TRUE(waitUntil([&] { return controller->reboundIds.contains(next->id); }));
  EXPECT_EQ(controller->createError(refused->id), QStringLiteral("Título repetido."));
  EXPECT_EQ(countOf(*controller, refused->id), 1);
}

TEST_F(ControllerCreatesTest, AStoreWriteThatFailsTakesTheOptimisticTaskBack) {
  auto controller = ready();
  const auto before = controller->tasks.size();
  // The queue refuses to run for a session that is not current any more.
  controller->queue->isCurrent = [] { return false; };
  EXPECT_FALSE(await(controller->createTaskNow(draft("Perdida"))));
  EXPECT_EQ(controller->error, QStringLiteral("No se pudo guardar la tarea en el dispositivo."));
  EXPECT_EQ(controller->tasks.size(), before);
  EXPECT_TRUE(controller->_createDrafts.empty());
}

TEST_F(ControllerCreatesTest, AnUnauthorizedCreateStaysQueuedAndIsSentAfterSigningInAgain) {
  auto controller = ready();
  server.fail("POST", QStringLiteral("/api/tasks"),
              Fault{.answer = HttpAnswer::error(401, QStringLiteral("Sesión vencida.")), .times = 1});
  const auto created = await(controller->createTaskNow(draft("Tras la sesión")));
  ASSERT_TRUE(created);
  ASSERT_TRUE(waitUntil([&] { return controller->phase == DravelPhase::signedOut; }));
  auto journal = journalQueue(makeRepository());
  ASSERT_EQ(journal->operations().size(), 1u);
  EXPECT_EQ(journal->operations()[0].phase, PendingPhase::queued);

  signInAgain(*controller);
  ASSERT_TRUE(waitUntil([&] { return controller->reboundIds.contains(created->id); }));
  EXPECT_EQ(server.requestsTo("POST", QStringLiteral("/api/tasks")).size(), 2);
  EXPECT_TRUE(controller->queue->operations().empty());
  EXPECT_EQ(countOf(*controller, created->id), 0);
  EXPECT_EQ(countOf(*controller, controller->reboundIds[created->id]), 1);
}

TEST_F(ControllerCreatesTest, InDemoModeTheRepositoryCreatesAndTheTaskTakesItsId) {
  auto demo = makeController(std::make_shared<FixtureDravelRepository>(clock));
  await(demo->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
  ASSERT_EQ(demo->phase, DravelPhase::ready);
  const auto created = await(demo->createTaskNow(draft("De prueba")));
  ASSERT_TRUE(created);
  EXPECT_TRUE(created->id.startsWith(QLatin1String("tmp_")));
  ASSERT_TRUE(waitUntil([&] { return demo->reboundIds.contains(created->id); }));
  EXPECT_EQ(countOf(*demo, created->id), 0);
  EXPECT_EQ(countOf(*demo, demo->reboundIds[created->id]), 1);
  EXPECT_TRUE(demo->_repositoryCreates.empty());

  auto task = *demo->tasks.find([&](const TaskItem& t) { return t.id == demo->reboundIds[created->id]; });
  EXPECT_TRUE(await(demo->trashTask(task)));
  EXPECT_TRUE(demo->trash.find([&](const TaskItem& t) { return t.id == task.id; }));
  EXPECT_FALSE(await(demo->deleteTaskForever(TaskItem{.id = QStringLiteral("no-existe")})));
  EXPECT_TRUE(demo->error);
}

}  // namespace
}  // namespace dravel::test
