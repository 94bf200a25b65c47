#include <gtest/gtest.h>

#include "tests/state/controller/drain_fixture.h"

namespace dravel::test {
namespace {

class ControllerDrainsTest : public DrainFixture {
 public:
  [[nodiscard]] static std::optional<QString> columnTitle(const RowList<CanvasColumn>& columns, int index) {
    const auto* column = columns.find([&](const CanvasColumn& c) { return c.index == index; });
    if (!column) return std::nullopt;
    return std::optional<QString>(column->title);
  }

  QString queueTrash(DravelController& controller, int n) {
    const auto* task = taskOf(controller, taskId(n));
    EXPECT_TRUE(task);
    EXPECT_TRUE(await(controller.trashTask(*task)));
    return actionsOf(controller, QStringLiteral("lifecycle:")).back().id;
  }
  void runColumnDrain(DravelController& controller) { await(controller._drainColumnOps(controller.epoch)); }

  // Queued while offline, so that none has left yet: the trash of task 1, a
  // new task and the rename of column 1, in that order.
  void queueOneOfEachDrainedKind(DravelController& controller) {
    controller.offline = true;
    static_cast<void>(queueTrash(controller, 1));
    ASSERT_TRUE(await(controller.createTaskNow(draft("Nueva"))));
    static_cast<void>(columnRename(controller, 1, "Columna"));
    controller.offline = false;
  }

  // A plain guarded action: the first group's new title. A refusal goes to
  // the caller, which here has nothing more to do with it.
  void renameFirstGroup(DravelController& controller, const char* title) {
    ASSERT_FALSE(controller.groups.empty());
    const TaskGroup group = controller.groups[0];
    Json body{{"title", title}, {"expectedUpdatedAt", group.updatedAt.value_or(QString()).toStdString()}};
    try {
      await(controller.performGuardedAction(QStringLiteral("group:") + group.id,
                                            QStringLiteral("/api/groups/") + group.id, std::move(body),
                                            QStringLiteral("PUT")));
    } catch (const DravelException&) {
    }
  }
};

TEST_F(ControllerDrainsTest, ColumnActionsBehindOneInReviewAreDroppedWithOneNotice) {
  auto controller = ready();
  const auto before = columnTitle(controller->columns, 1);
  // The first rename's answer is lost: its outcome stays open.
  server.fail("PUT", QStringLiteral("/api/columns/:index"),
              Fault{.answer = HttpAnswer::error(500, QStringLiteral("Fallo.")), .times = 1});
  controller->offline = true;
  static_cast<void>(columnRename(*controller, 1, "Uno"));
  static_cast<void>(columnRename(*controller, 1, "Dos"));
  static_cast<void>(columnRename(*controller, 2, "Tres"));
  controller->offline = false;
  await(controller->_drainColumnOps(controller->epoch));
  ASSERT_TRUE(waitUntil([&] { return !controller->_columnDrainRunning; }));

  const auto left = actionsOf(*controller, QStringLiteral("column:"));
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].phase, PendingPhase::uncertain);
  EXPECT_EQ(controller->takeSyncNotice(),
            QStringLiteral(
                "Se descartaron 2 cambios del canvas que dependían de una acción pendiente de revisión."));
  EXPECT_EQ(controller->syncError,
            QStringLiteral("Acción pendiente de revisión; actualiza antes de continuar."));
  EXPECT_EQ(columnTitle(controller->columns, 1), before);
  EXPECT_EQ(server.requestsTo("PUT", QStringLiteral("/api/columns/1")).size(), 1);
}

TEST_F(ControllerDrainsTest, TheFiftyFirstAcknowledgementFoldsTheOldestIntoTheServerCopy) {
  auto controller = ready();
  const auto rename = [&](const char* title) {
    PendingOperation op;
    op.id = QStringLiteral("op-%1").arg(title);
    op.kind = PendingKind::action;
    op.resourceId = QStringLiteral("column:1");
    op.base = Json{{"path", "/api/columns/1"}, {"method", "PUT"}};
    op.patch = Json{{"title", title}};
    return op;
  };
  controller->_recordAck(rename("Primero"), std::nullopt);
  for (int i = 0; i < 49; ++i) controller->_recordAck(rename("Medio"), std::nullopt);
  EXPECT_NE(columnTitle(controller->_serverColumns, 1), QStringLiteral("Primero"));
  controller->_recordAck(rename("Último"), std::nullopt);
  EXPECT_EQ(controller->_ackedColumnOps.size(), 50u);
  EXPECT_EQ(controller->_ackedColumnOps.front().sequence, 2u);
  EXPECT_EQ(columnTitle(controller->_serverColumns, 1), QStringLiteral("Primero"));
  controller->_replayColumns();
  EXPECT_EQ(columnTitle(controller->columns, 1), QStringLiteral("Último"));
}

TEST_F(ControllerDrainsTest, ALoadStartedBeforeAnAcknowledgementKeepsTheAcknowledgedResult) {
  auto controller = ready();
  server.fail("GET", QStringLiteral("/api/columns"), Fault{.times = 1, .holdAnswer = true});
  auto loading = controller->refresh();
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() > 0; }));
  static_cast<void>(columnRename(*controller, 1, "Nueva"));
  await(controller->_drainColumnOps(controller->epoch));
  ASSERT_TRUE(waitUntil([&] { return controller->_ackedColumnOps.size() == 1; }));
  server.releaseHeldAnswers();
  await(std::move(loading));
  EXPECT_EQ(columnTitle(controller->columns, 1), QStringLiteral("Nueva"));
}

TEST_F(ControllerDrainsTest, OneQueuedActionOfEachKindReachesTheServerColumnCreateLifecycle) {
  auto controller = ready();
  queueOneOfEachDrainedKind(*controller);
  server.clearRequests();
  await(controller->_flushDurable(controller->epoch));
  ASSERT_TRUE(waitUntil([&] { return writes().size() >= 3; }));
  const auto seen = writes();
  EXPECT_EQ(seen[0], QStringLiteral("PUT /api/columns/1"));
  EXPECT_EQ(seen[1], QStringLiteral("POST /api/tasks"));
  EXPECT_EQ(seen[2], QStringLiteral("POST /api/tasks/%1/lifecycle").arg(taskId(1)));
}

struct UnauthorizedCase {
  const char* name;
  QByteArray method;
  const char* route;
  std::function<void(ControllerDrainsTest&, DravelController&)> queueOne;
  const char* prefix;
};

void PrintTo(const UnauthorizedCase& c, std::ostream* os) { *os << c.name; }

class UnauthorizedDrains : public ControllerDrainsTest,
                           public ::testing::WithParamInterface<UnauthorizedCase> {};

TEST_P(UnauthorizedDrains, KeepTheActionSignOutAndSendItAfterSigningInAgain) {
  auto controller = ready();
  const auto& param = GetParam();
  server.fail(param.method, QString::fromLatin1(param.route),
              Fault{.answer = HttpAnswer::error(401, QStringLiteral("Sesión vencida.")), .times = 1});
  param.queueOne(*this, *controller);
  ASSERT_TRUE(waitUntil([&] { return controller->phase == DravelPhase::signedOut; }));
  EXPECT_TRUE(controller->error);
  auto journal = journalQueue(makeRepository());
  ASSERT_EQ(journal->operations().size(), 1u);
  EXPECT_EQ(journal->operations()[0].phase, PendingPhase::queued);
  EXPECT_TRUE(journal->operations()[0].resourceId.startsWith(QString::fromLatin1(param.prefix)));

  server.clearRequests();
  signInAgain(*controller);
  ASSERT_TRUE(waitUntil([&] { return controller->queue->operations().empty(); }));
  bool sent = false;
  for (const auto& path : writes()) sent = sent || path.startsWith(QString::fromLatin1(param.method));
  EXPECT_TRUE(sent);
}

INSTANTIATE_TEST_SUITE_P(
    Drains, UnauthorizedDrains,
    ::testing::Values(UnauthorizedCase{"column", "PUT", "/api/columns/:index",
                                       [](ControllerDrainsTest& t, DravelController& c) {
                                         static_cast<void>(t.columnRename(c, 1, "Tarde"));
                                         t.runColumnDrain(c);
                                       },
                                       "column:"},
                      UnauthorizedCase{"create", "POST", "/api/tasks",
                                       [](ControllerDrainsTest&, DravelController& c) {
                                         EXPECT_TRUE(await(c.createTaskNow(DrainFixture::draft("Tarde"))));
                                       },
                                       "create-task"},
                      UnauthorizedCase{"lifecycle", "POST", "/api/tasks/:id/lifecycle",
                                       [](ControllerDrainsTest& t, DravelController& c) {
                                         static_cast<void>(t.queueTrash(c, 2));
                                       },
                                       "lifecycle:"},
                      UnauthorizedCase{"guarded", "PUT", "/api/groups/:id",
                                       [](ControllerDrainsTest& t, DravelController& c) {
                                         t.renameFirstGroup(c, "Tarde");
                                       },
                                       "group:"}),
    [](const auto& info) { return std::string(info.param.name); });

// A 401 to one send ends the session with every other queued action still
// unsent; the next sign-in sends them all, the guarded one included.
TEST_F(ControllerDrainsTest, AfterA401EveryKeptActionLeavesOnceSignedInAgain) {
  auto controller = ready();
  queueOneOfEachDrainedKind(*controller);
  const QString groupId = controller->groups[0].id;
  server.fail("PUT", QStringLiteral("/api/groups/:id"),
              Fault{.answer = HttpAnswer::error(401, QStringLiteral("Sesión vencida.")), .times = 1});
  renameFirstGroup(*controller, "Tarde");
  ASSERT_EQ(controller->phase, DravelPhase::signedOut);
  const auto kept = journalQueue(makeRepository())->operations();
  ASSERT_EQ(kept.size(), 4u);
  for (const auto& op : kept) EXPECT_EQ(op.phase, PendingPhase::queued) << op.resourceId.toStdString();

  server.clearRequests();
  signInAgain(*controller);
  ASSERT_TRUE(waitUntil([&] { return controller->queue->operations().empty(); }));
  QStringList seen = writes();
  seen.sort();
  EXPECT_EQ(seen, QStringList({QStringLiteral("POST /api/tasks"),
                               QStringLiteral("POST /api/tasks/%1/lifecycle").arg(taskId(1)),
                               QStringLiteral("PUT /api/columns/1"),
                               QStringLiteral("PUT /api/groups/%1").arg(groupId)}));
  EXPECT_EQ(server.collection(QStringLiteral("groups"))[groupId.toStdString()].value("title", std::string()),
            "Tarde");
  EXPECT_FALSE(controller->guardedActionInFlight);
}

TEST_F(ControllerDrainsTest, AKeptGuardedActionWaitsWhileAnotherOutcomeIsUnderReview) {
  auto controller = ready();
  const QString groupId = controller->groups[0].id;
  server.fail("PUT", QStringLiteral("/api/groups/:id"),
              Fault{.answer = HttpAnswer::error(401, QStringLiteral("Sesión vencida.")), .times = 1});
  renameFirstGroup(*controller, "Tarde");
  ASSERT_EQ(controller->phase, DravelPhase::signedOut);
  // Meanwhile another action's outcome became unknown.
  auto journal = journalQueue(makeRepository());
  ActionOptions options;
  options.method = QStringLiteral("PUT");
  options.receipt = Json{{"ownerId", userId.toStdString()}, {"expected", Json::object()}};
  const QString unknown =
      await(journal->enqueueAction(QStringLiteral("column:1"), QStringLiteral("/api/columns/1"),
                                   Json{{"title", "Otra"}}, std::move(options)));
  await(journal->_setPhase(unknown, PendingPhase::uncertain));

  server.clearRequests();
  signInAgain(*controller);
  EXPECT_TRUE(server.requestsTo("PUT", QStringLiteral("/api/groups/%1").arg(groupId)).empty());
  EXPECT_EQ(controller->queue->operations().size(), 2u);
  EXPECT_FALSE(controller->guardedActionInFlight);
}

TEST_F(ControllerDrainsTest, TwoCreateDrainRequestsWhileOneRunsGiveOneMoreRun) {
  auto controller = ready();
  server.fail("POST", QStringLiteral("/api/tasks"), Fault{.times = 1, .holdAnswer = true});
  ASSERT_TRUE(await(controller->createTaskNow(draft("Una"))));
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() > 0; }));
  controller->offline = true;
  ASSERT_TRUE(await(controller->createTaskNow(draft("Otra"))));
  controller->offline = false;
  await(controller->_drainCreateOps(controller->epoch));
  await(controller->_drainCreateOps(controller->epoch));
  EXPECT_TRUE(controller->_createDrainAgain);
  server.releaseHeldAnswers();
  ASSERT_TRUE(
      waitUntil([&] { return controller->queue->operations().empty() && !controller->_creatingDrain; }));
  EXPECT_EQ(server.requestsTo("POST", QStringLiteral("/api/tasks")).size(), 2);
  EXPECT_FALSE(controller->_createDrainAgain);
}

}  // namespace
}  // namespace dravel::test
