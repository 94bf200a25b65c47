#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "app/platform/diagnostics.h"
#include "tests/state/controller/controller_fixture.h"

namespace dravel::test {
namespace {

const QString kRefused = QStringLiteral("Actualiza y revisa las acciones pendientes antes de continuar.");

class ControllerQueueTest : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    setAppStorageDirectoryOverride(directory.filePath(QStringLiteral("support")));
  }
  [[nodiscard]] int flushLines() {
    waitForSyncDiagLog();
    QFile file(QDir(directory.filePath(QStringLiteral("support"))).filePath(QStringLiteral("sync_diag.log")));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return static_cast<int>(file.readAll().count(" flush ops="));
  }

  void TearDown() override { setAppStorageDirectoryOverride(QString()); }

 public:
  QString enqueueDocumentCreate(DravelController& controller) {
    return await(controller.queue->enqueueAction(QStringLiteral("create-document"),
                                                 QStringLiteral("/api/documents"), Json{{"title", "Plan"}}));
  }

  QString enqueuePatch(DravelController& controller, int n, Json patch) {
    const auto id = taskId(n);
    Json base = Json::object();
    const Json row = server.collection(QStringLiteral("tasks"))[id.toStdString()];
    for (const auto& [key, value] : patch.items()) base[key] = row[key];
    return await(controller.queue->enqueueTask(id, std::move(patch), std::move(base)));
  }

 protected:
  // One patch whose write the server turns away for now: the queue then
  // holds a retry instant, and the debounced snapshot is out of the way.
  void failOnceForLater(DravelController& controller) {
    settle(controller);
    server.fail("PUT", QStringLiteral("/api/tasks/:id"),
                Fault{.answer = HttpAnswer::error(503, QStringLiteral("No."))});
    static_cast<void>(enqueuePatch(controller, 1, Json{{"title", "Otra"}}));
    await(controller._flushDurable(controller.epoch));
  }

  // Settles the debounced snapshot, so the only timers left are the queue's.
  void settle(DravelController& controller) { await(controller.flushSnapshot()); }

  [[nodiscard]] Outcome guarded(DravelController& controller, Json body = Json{{"title", "Plan"}}) {
    return outcome(controller.performGuardedAction(QStringLiteral("create-document"),
                                                   QStringLiteral("/api/documents"), std::move(body)));
  }
};

TEST_F(ControllerQueueTest, TwoFlushRequestsAtOnceGiveOnePassAndOneMore) {
  auto controller = signedIn();
  ASSERT_TRUE(waitUntil([&] { return !controller->_flushInFlight; }));
  static_cast<void>(enqueuePatch(*controller, 1, Json{{"title", "Otra"}}));
  server.fail("PUT", QStringLiteral("/api/tasks/:id"), Fault{.times = 1, .holdAnswer = true});
  const int before = flushLines();
  auto first = controller->_flushDurable(controller->epoch);
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() > 0; }));
  auto second = controller->_flushDurable(controller->epoch);
  auto third = controller->_flushDurable(controller->epoch);
  EXPECT_EQ(controller->_flushAgainQueue, controller->queue);
  server.releaseHeldAnswers();
  await(std::move(third));
  await(std::move(first));
  await(std::move(second));
  ASSERT_TRUE(waitUntil([&] { return !controller->_flushInFlight; }));
  EXPECT_EQ(flushLines() - before, 2);
  EXPECT_FALSE(controller->_flushAgainQueue);
}

TEST_F(ControllerQueueTest, OfflineNothingIsFlushedAndNoRetryTimerIsArmed) {
  auto controller = signedIn();
  failOnceForLater(*controller);
  ASSERT_TRUE(controller->queue->nextRetryAt());
  ASSERT_TRUE(controller->_queueRetryTimer.active());

  controller->offline = true;
  server.clearRequests();
  await(controller->_flushDurable(controller->epoch));
  controller->_scheduleQueueRetry(controller->queue, controller->epoch);
  EXPECT_FALSE(controller->_queueRetryTimer.active());
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ControllerQueueTest, ARetryInstantInThePastGivesATimerOfOneSecond) {
  auto controller = signedIn();
  failOnceForLater(*controller);
  const auto retryAt = controller->queue->nextRetryAt()->toMSecsSinceEpoch();
  EXPECT_EQ(clock.nextDeadline(), retryAt);

  clock.setNow(retryAt + 60'000);
  controller->_eventRefreshTimer.cancel();
  controller->_scheduleQueueRetry(controller->queue, controller->epoch);
  EXPECT_EQ(clock.nextDeadline(), clock.nowMs() + 1000);
}

struct SyncCase {
  const char* name;
  std::function<void(ControllerQueueTest&, DravelController&)> arrange;
  std::optional<QString> expected;
};

class SyncErrorRules : public ControllerQueueTest, public ::testing::WithParamInterface<SyncCase> {};

TEST_P(SyncErrorRules, TheFirstRuleThatHoldsSetsTheSyncText) {
  auto controller = signedIn();
  ASSERT_TRUE(waitUntil([&] { return !controller->_flushInFlight; }));
  GetParam().arrange(*this, *controller);
  await(controller->_flushDurable(controller->epoch));
  EXPECT_EQ(controller->syncError, GetParam().expected);
}

void inPhase(ControllerQueueTest& test, DravelController& controller, const QString& opId,
             PendingPhase phase) {
  Q_UNUSED(test);
  await(controller.queue->_setPhase(opId, phase));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SyncErrorRules,
    ::testing::Values(
        SyncCase{"tags_before_assignees",
                 [](ControllerQueueTest& t, DravelController& c) {
                   inPhase(t, c,
                           t.enqueuePatch(
                               c, 1, Json{{"tagIds", Json::array()}, {"assigneeUserIds", Json::array()}}),
                           PendingPhase::conflict);
                 },
                 QStringLiteral("Revisa las etiquetas disponibles antes de volver a intentar.")},
        SyncCase{"assignees",
                 [](ControllerQueueTest& t, DravelController& c) {
                   inPhase(t, c, t.enqueuePatch(c, 1, Json{{"assigneeUserIds", Json::array()}}),
                           PendingPhase::conflict);
                 },
                 QStringLiteral(
                     "Revisa la asignación y el acceso de los responsables antes de volver a intentar.")},
        SyncCase{"parked_action",
                 [](ControllerQueueTest& t, DravelController& c) {
                   inPhase(t, c, t.enqueueDocumentCreate(c), PendingPhase::parked);
                 },
                 QStringLiteral("Hay cambios que necesitan revisión.")},
        SyncCase{"queued_action",
                 [](ControllerQueueTest& t, DravelController& c) {
                   static_cast<void>(t.enqueueDocumentCreate(c));
                 },
                 QStringLiteral("Hay cambios pendientes de sincronización.")},
        SyncCase{
            "store_error",
            [](ControllerQueueTest&, DravelController& c) { c._storeError = QStringLiteral("Sin disco."); },
            QStringLiteral("Sin disco.")},
        SyncCase{"all_saved", [](ControllerQueueTest&, DravelController&) {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  std::function<void(ControllerQueueTest&, DravelController&)> arrange;
};

class GuardedRefusals : public ControllerQueueTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(GuardedRefusals, RefuseWithoutSendingAnything) {
  auto controller = signedIn();
  ASSERT_TRUE(waitUntil([&] { return !controller->_flushInFlight; }));
  GetParam().arrange(*this, *controller);
  const auto queued = controller->pendingOperations().size();
  server.clearRequests();

  const auto refused = guarded(*controller);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.message, kRefused);
  EXPECT_EQ(refused.status, 409);
  EXPECT_FALSE(refused.unconfirmed);
  EXPECT_TRUE(server.requestsTo("POST", QStringLiteral("/api/documents")).isEmpty());
  EXPECT_EQ(controller->pendingOperations().size(), queued);
}

INSTANTIATE_TEST_SUITE_P(
    InOrder, GuardedRefusals,
    ::testing::Values(RefusalCase{"no_queue", [](auto&, DravelController& c) { c.queue.reset(); }},
                      RefusalCase{"offline", [](auto&, DravelController& c) { c.offline = true; }},
                      RefusalCase{"refreshing", [](auto&, DravelController& c) { c.refreshing = true; }},
                      RefusalCase{
                          "review_in_flight",
                          [](auto&, DravelController& c) { c.guardedResourcesInFlight.insert("card-1"); }},
                      RefusalCase{"another_guarded_action",
                                  [](auto&, DravelController& c) { c.guardedActionInFlight = true; }},
                      RefusalCase{"uncertain_action",
                                  [](ControllerQueueTest& t, DravelController& c) {
                                    inPhase(t, c, t.enqueueDocumentCreate(c), PendingPhase::uncertain);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerQueueTest, AGuardedActionAnswersTheServersDataAndResetsTheReviewGuards) {
  auto controller = signedIn();
  controller->reviewRefreshDone = true;
  controller->workflowReviewReady = true;
  const auto done = guarded(*controller);
  ASSERT_TRUE(done.ok) << done.message.toStdString() << done.other.toStdString();
  EXPECT_TRUE(done.value.is_object());
  EXPECT_FALSE(controller->guardedActionInFlight);
  EXPECT_FALSE(controller->reviewRefreshDone);
  EXPECT_FALSE(controller->workflowReviewReady);
  EXPECT_TRUE(controller->pendingOperations().empty());
}

TEST_F(ControllerQueueTest, AnUnconfirmedAnswerKeepsTheActionForReview) {
  auto controller = signedIn();
  server.fail("POST", QStringLiteral("/api/documents"), Fault{.answer = HttpAnswer::ok(Json::object())});
  const auto result = guarded(*controller);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.unconfirmed);
  EXPECT_EQ(controller->syncError,
            QStringLiteral("Acción pendiente de revisión; actualiza antes de continuar."));
  EXPECT_FALSE(controller->guardedActionInFlight);
  ASSERT_EQ(controller->uncertainActions().size(), 1u);
  EXPECT_EQ(controller->uncertainActions()[0].resourceId, QStringLiteral("create-document"));
}

TEST_F(ControllerQueueTest, A403InvalidatesTheGroupNamedByTheBody) {
  auto controller = signedIn();
  FlashcardDeck deck;
  deck.id = QStringLiteral("deck-1");
  deck.groupId = QStringLiteral("group-of-deck");
  FlashcardItem card;
  card.id = QStringLiteral("card-1");
  card.groupId = QStringLiteral("group-of-card");
  card.deckId = deck.id;
  controller->decks = RowList<FlashcardDeck>::of({deck});
  controller->cards = RowList<FlashcardItem>::of({card});
  server.fail("POST", QStringLiteral("/api/flashcards"),
              Fault{.answer = HttpAnswer::error(403, QStringLiteral("Sin acceso."))});
  const struct {
    Json body;
    QString group;
  } cases[] = {
      {Json{{"action", "create-deck"}, {"groupId", "group-direct"}}, QStringLiteral("group-direct")},
      {Json{{"action", "update-card"}, {"cardId", "card-1"}}, QStringLiteral("group-of-card")},
      {Json{{"action", "update-deck"}, {"deckId", "deck-1"}}, QStringLiteral("group-of-deck")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group.toStdString());
    controller->_groupCapabilities.insert(c.group, Json{{"canEdit", true}});
    auto client = controller->guardedApiClient();
    ASSERT_TRUE(client);
    const auto refused =
        outcome(client->request(QStringLiteral("POST"), QStringLiteral("/api/flashcards"), c.body));
    EXPECT_EQ(refused.status, 403);
    EXPECT_FALSE(controller->_groupCapabilities.contains(c.group));
    EXPECT_FALSE(controller->guardedActionInFlight);
  }
}

TEST_F(ControllerQueueTest, AGuardedActionAnsweredAfterSignOutThrowsSessionChanged) {
  auto controller = signedIn();
  server.fail("POST", QStringLiteral("/api/documents"), Fault{.holdAnswer = true});
  auto action = controller->performGuardedAction(QStringLiteral("create-document"),
                                                 QStringLiteral("/api/documents"), Json{{"title", "Plan"}});
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() > 0; }));
  await(controller->logout());
  server.releaseHeldAnswers();
  const auto late = outcome(std::move(action));
  EXPECT_EQ(late.message, QStringLiteral("La sesión cambió."));
  EXPECT_EQ(late.status, 409);
  EXPECT_TRUE(late.unconfirmed);
  EXPECT_FALSE(controller->guardedActionInFlight);
  EXPECT_EQ(controller->phase, DravelPhase::signedOut);
}

TEST_F(ControllerQueueTest, TheGuardedClientPassesReadsAndRefusesOtherWrites) {
  auto controller = signedIn();
  auto client = controller->guardedApiClient();
  ASSERT_TRUE(client);
  EXPECT_TRUE(outcome(client->request(QStringLiteral("GET"), QStringLiteral("/api/tasks"))).ok);
  const auto refused = outcome(
      client->request(QStringLiteral("PUT"), QStringLiteral("/api/flashcards"), Json{{"action", "review"}}));
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.message, QStringLiteral("La operación no está habilitada en este cliente."));
}

TEST_F(ControllerQueueTest, AcknowledgedTaskWritesMergeTheServersRow) {
  auto controller = signedIn();
  static_cast<void>(enqueuePatch(*controller, 1, Json{{"title", "Confirmada"}}));
  const auto revision = controller->localRevision;
  await(controller->_flushDurable(controller->epoch));
  EXPECT_TRUE(controller->pendingOperations().empty());
  EXPECT_EQ(taskOf(*controller, taskId(1))->title, QStringLiteral("Confirmada"));
  EXPECT_GT(controller->localRevision, revision);
  EXPECT_TRUE(controller->_isRecentLocal(taskId(1)));
}

TEST_F(ControllerQueueTest, NoticesAreTakenOnceJoinedByLineFeeds) {
  auto controller = signedIn();
  controller->_pushSyncNotice(QStringLiteral("uno"));
  controller->_pushSyncNotice(QStringLiteral("dos"));
  controller->_pushSyncNotice(QStringLiteral("uno"));
  EXPECT_EQ(controller->takeSyncNotice(), QStringLiteral("uno\ndos"));
  EXPECT_FALSE(controller->takeSyncNotice());
}

TEST_F(ControllerQueueTest, ARestoredCreateThatIsNoLongerQueuedIsMarkedUnconfirmed) {
  auto repository = makeRepository();
  static_cast<void>(await(repository->login(kAnaEmail, kAnaPassword)));
  auto seeded = journalQueue(repository);
  const QString tmpId = QStringLiteral("tmp_00000000000000000000000000000009");
  ActionOptions options;
  options.meta = Json{{"tmpId", tmpId.toStdString()}, {"kind", "group"}, {"entity", Json::object()}};
  const auto opId = await(seeded->enqueueAction(QStringLiteral("create-group"), QStringLiteral("/api/groups"),
                                                Json{{"title", "Nuevo"}}, options));
  await(seeded->_setPhase(opId, PendingPhase::uncertain));

  auto controller = signedIn();
  EXPECT_EQ(controller->createError(tmpId), QStringLiteral("No se confirmó la creación."));
}

}  // namespace
}  // namespace dravel::test
