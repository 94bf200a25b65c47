#include <gtest/gtest.h>

#include <functional>

#include "app/state/controller/conflict_view.h"
#include "tests/state/controller/drain_fixture.h"

namespace dravel::test {
namespace {

const QString kResourceChanged = QStringLiteral("El recurso cambió; vuelve a revisarlo.");
const QString kRefreshFirst = QStringLiteral("Actualiza y revisa la información antes de confirmar.");
const QString kHasDependents =
    QStringLiteral("Hay cambios pendientes que dependen de esta creación; reinténtala o descártala.");

class ControllerReviewTest : public DrainFixture {
 public:
  // A patch of task n whose expected values the server no longer holds, sent
  // and answered 409: it waits in conflict.
  QString conflictOn(DravelController& controller, int n, Json patch) {
    Json base = Json::object();
    for (const auto& [key, value] : patch.items()) base[key] = "antes";
    // People and tags are written for the owner the client saw.
    if (patch.contains("tagIds") || patch.contains("assigneeUserIds")) base["userId"] = userId.toStdString();
    const QString opId = await(controller.queue->enqueueTask(taskId(n), std::move(patch), std::move(base)));
    await(controller._flushDurable(controller.epoch));
    EXPECT_EQ(phaseOf(controller, opId), PendingPhase::conflict);
    return opId;
  }

  [[nodiscard]] static std::optional<PendingPhase> phaseOf(const DravelController& controller,
                                                           const QString& opId) {
    for (const auto& op : controller.queue->operations())
      if (op.id == opId) return op.phase;
    return std::nullopt;
  }

  // The operation ids as the journal on disk holds them.
  [[nodiscard]] QStringList journalIds() {
    QStringList ids;
    for (const auto& op : journalQueue(makeRepository())->operations()) ids << op.id;
    return ids;
  }

  // A queued action of the share kind in the given phase.
  QString shareAction(DravelController& controller, PendingPhase phase) {
    const QString opId =
        await(controller.queue->enqueueAction(QStringLiteral("share:create"), QStringLiteral("/api/shares"),
                                              Json{{"granteeEmail", "beto@example.com"},
                                                   {"resourceType", "task"},
                                                   {"resourceId", taskId(1).toStdString()},
                                                   {"role", "viewer"}}));
    await(controller.queue->_setPhase(opId, phase));
    return opId;
  }

  // A group create that may have reached the server, shown under its temporary id.
  QString uncertainGroup(DravelController& controller) {
    const QString tmpId = pendingGroup(controller);
    await(controller.queue->_setPhase(createOpOf(controller, tmpId), PendingPhase::uncertain));
    return tmpId;
  }

  [[nodiscard]] static QString createOpOf(const DravelController& controller, const QString& tmpId) {
    for (const auto& op : controller.queue->operations())
      if (DravelController::_createOpTmpId(op) == tmpId) return op.id;
    return {};
  }
};

// ---- Synchronisation state and label ----

struct SyncCase {
  const char* name;
  std::function<void(ControllerReviewTest&, DravelController&)> set;
  SyncState state;
  const char* label;
};

void PrintTo(const SyncCase& c, std::ostream* os) { *os << c.name; }

class SyncStates : public ControllerReviewTest, public ::testing::WithParamInterface<SyncCase> {};

TEST_P(SyncStates, FollowTheFirstRuleThatHolds) {
  auto controller = ready();
  controller->syncError.reset();
  controller->createErrors.clear();
  GetParam().set(*this, *controller);
  EXPECT_EQ(controller->syncState(), GetParam().state);
  EXPECT_EQ(controller->syncLabel(), QString::fromUtf8(GetParam().label));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SyncStates,
    ::testing::Values(
        SyncCase{"saved", [](auto&, auto&) {}, SyncState::saved, "Todo guardado"},
        SyncCase{"offline_first",
                 [](auto&, DravelController& c) {
                   c.offline = true;
                   c.refreshing = true;
                   c._flushFailed = true;
                 },
                 SyncState::offline, "Sin conexión"},
        SyncCase{"refreshing", [](auto&, DravelController& c) { c.refreshing = true; }, SyncState::syncing,
                 "Sincronizando…"},
        SyncCase{"create_drain", [](auto&, DravelController& c) { c._creatingDrain = true; },
                 SyncState::syncing, "Sincronizando…"},
        SyncCase{"failed_flush_with_text",
                 [](auto&, DravelController& c) {
                   c._flushFailed = true;
                   c.syncError = QStringLiteral("No se pudieron sincronizar los cambios locales.");
                 },
                 SyncState::error, "Error al sincronizar: No se pudieron sincronizar los cambios locales."},
        SyncCase{"conflict_waits_for_review",
                 [](ControllerReviewTest& t, DravelController& c) {
                   t.conflictOn(c, 1, Json{{"content", "<p>local</p>"}});
                   c.syncError.reset();
                 },
                 SyncState::error, "Error al sincronizar: hay cambios que necesitan revisión"},
        SyncCase{"create_error_with_empty_queue",
                 [](auto&, DravelController& c) {
                   c.createErrors[QStringLiteral("tmp_x")] = QStringLiteral("No.");
                 },
                 SyncState::error, "Error al sincronizar: hay cambios que necesitan revisión"},
        SyncCase{"text_with_empty_queue",
                 [](auto&, DravelController& c) { c.syncError = QStringLiteral("Borrador guardado."); },
                 SyncState::error, "Error al sincronizar: Borrador guardado."},
        SyncCase{"text_with_queued_operations_is_pending",
                 [](ControllerReviewTest& t, DravelController& c) {
                   t.shareAction(c, PendingPhase::queued);
                   c.syncError = QStringLiteral("Borrador guardado.");
                 },
                 SyncState::pending, "Cambios pendientes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerReviewTest, ACreateActionStillQueuedIsNoUncertainActionAStructureUpdateIs) {
  auto controller = ready();
  serverDown();
  ASSERT_TRUE(await(controller->createTaskNow(draft("Nueva"))));
  EXPECT_TRUE(controller->uncertainActions().empty());
  shareAction(*controller, PendingPhase::queued);
  EXPECT_EQ(controller->uncertainActions().size(), 1u);
}

// ---- Conflicts ----

TEST_F(ControllerReviewTest, AConflictViewShowsTheDraftBesideTheServersCopy) {
  auto controller = ready();
  const QString opId = conflictOn(*controller, 1, Json{{"content", "<p>local</p>"}});
  const ConflictView view = await(controller->conflictViewFor(opId));
  const Json row = serverTask(taskId(1));
  EXPECT_EQ(view.kind, QStringLiteral("task"));
  EXPECT_EQ(view.resourceId, taskId(1));
  EXPECT_EQ(view.draft, (Json{{"content", "<p>local</p>"}}));
  EXPECT_EQ(view.remote["id"], row["id"]);
  EXPECT_EQ(view.version, row["updatedAt"]);
  EXPECT_THROW(await(controller->conflictViewFor(QStringLiteral("unknown"))), DravelException);
}

TEST_F(ControllerReviewTest, ReloadDropsTheLocalChangesSendsNothingAndTakesTheServersCopy) {
  server.collection(QStringLiteral("tasks"))[taskId(1).toStdString()]["content"] = "<p>servidor</p>";
  auto controller = ready();
  const QString opId = conflictOn(*controller, 1, Json{{"content", "<p>local</p>"}});
  const QString keptId = conflictOn(*controller, 2, Json{{"content", "<p>otra</p>"}});
  const Json version = await(controller->conflictViewFor(opId)).version;
  server.clearRequests();
  ASSERT_TRUE(await(controller->resolveConflict(opId, version, QStringLiteral("reload"))));
  EXPECT_TRUE(server.requestsTo("PUT", QStringLiteral("/api/tasks/") + taskId(1)).isEmpty());
  EXPECT_EQ(journalIds(), QStringList{keptId});
  EXPECT_FALSE(controller->syncError);
  EXPECT_EQ(taskOf(*controller, taskId(1))->content, QStringLiteral("<p>servidor</p>"));
}

TEST_F(ControllerReviewTest, ReapplySendsTheDraftOnTheServersVersionWithoutACatalogueRead) {
  auto controller = ready();
  const QString opId = conflictOn(*controller, 1, Json{{"content", "<p>local</p>"}});
  const Json version = await(controller->conflictViewFor(opId)).version;
  server.clearRequests();
  ASSERT_TRUE(await(controller->resolveConflict(opId, version, QStringLiteral("reapply"))));
  EXPECT_EQ(controller->syncError, QStringLiteral("Borrador guardado; pendiente de sincronización."));
  ASSERT_TRUE(waitUntil([&] { return serverTask(taskId(1))["content"] == "<p>local</p>"; }));
  ASSERT_TRUE(waitUntil([&] { return !controller->hasPendingWrites(); }));
  EXPECT_EQ(server.requestsTo("PUT", QStringLiteral("/api/tasks/") + taskId(1)).size(), 1);
  EXPECT_TRUE(server.requestsTo("GET", QStringLiteral("/api/tags")).isEmpty());
  EXPECT_TRUE(journalIds().isEmpty());
}

TEST_F(ControllerReviewTest, AStaleVersionIsRefusedAndTheConflictStays) {
  auto controller = ready();
  const QString opId = conflictOn(*controller, 1, Json{{"content", "<p>local</p>"}});
  EXPECT_FALSE(
      await(controller->resolveConflict(opId, Json("2001-01-01T00:00:00.000Z"), QStringLiteral("reload"))));
  EXPECT_EQ(controller->error, kResourceChanged);
  EXPECT_EQ(phaseOf(*controller, opId), PendingPhase::conflict);
}

struct ReapplyCase {
  const char* name;
  Json patch;
  const char* error;
};

void PrintTo(const ReapplyCase& c, std::ostream* os) { *os << c.name; }

class RefusedReapplies : public ControllerReviewTest, public ::testing::WithParamInterface<ReapplyCase> {};

TEST_P(RefusedReapplies, LeaveTheConflictAsItWas) {
  // The tag catalogue is the user's own.
  for (auto& [id, tag] : server.collection(QStringLiteral("tags")).items())
    tag["userId"] = userId.toStdString();
  auto controller = ready();
  Json patch = GetParam().patch;
  for (auto& value : patch["tagIds"])
    value = (userId + QString::fromStdString(value.get<std::string>())).toStdString();
  if (patch["tagIds"].is_null()) patch.erase("tagIds");
  const QString opId = conflictOn(*controller, 1, patch);
  const Json version = await(controller->conflictViewFor(opId)).version;
  EXPECT_FALSE(await(controller->resolveConflict(opId, version, QStringLiteral("reapply"))));
  EXPECT_EQ(controller->error, QString::fromUtf8(GetParam().error));
  EXPECT_EQ(phaseOf(*controller, opId), PendingPhase::conflict);
  EXPECT_TRUE(server.requestsTo("PUT", QStringLiteral("/api/tasks/") + taskId(1)).size() <= 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedReapplies,
    ::testing::Values(ReapplyCase{"tag_missing_from_catalogue", Json{{"tagIds", {"-tag-0", "-tag-404"}}},
                                  "Hay etiquetas no disponibles; revisa la selección."},
                      ReapplyCase{"assignee_twice", Json{{"assigneeUserIds", {"beto", "beto"}}},
                                  "Revisa los valores seleccionados."},
                      ReapplyCase{"assignee_without_access", Json{{"assigneeUserIds", {"nadie"}}},
                                  "Hay responsables sin acceso; revisa la selección."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerReviewTest, ReapplyingKnownTagsPassesTheCatalogueCheck) {
  for (auto& [id, tag] : server.collection(QStringLiteral("tags")).items())
    tag["userId"] = userId.toStdString();
  auto controller = ready();
  const QString tag = userId + QStringLiteral("-tag-0");
  const QString opId = conflictOn(*controller, 1, Json{{"tagIds", {tag.toStdString()}}});
  const Json version = await(controller->conflictViewFor(opId)).version;
  server.clearRequests();
  ASSERT_TRUE(await(controller->resolveConflict(opId, version, QStringLiteral("reapply"))))
      << controller->error.value_or(QString()).toStdString();
  EXPECT_FALSE(server.requestsTo("GET", QStringLiteral("/api/tags")).isEmpty());
  ASSERT_TRUE(waitUntil([&] { return serverTask(taskId(1))["tagIds"] == Json{tag.toStdString()}; }));
}

// ---- Uncertain actions ----

TEST_F(ControllerReviewTest, AnUncertainActionIsConfirmedOnlyAfterARefresh) {
  auto controller = ready();
  const QString opId = shareAction(*controller, PendingPhase::uncertain);
  const QString unrelated =
      await(controller->queue->enqueueTask(taskId(2), Json{{"title", "Otra"}}, Json{{"title", "antes"}}));
  controller->markFocusActionPending();
  EXPECT_FALSE(await(controller->resolveUncertainAction(opId)));
  EXPECT_EQ(controller->error, kRefreshFirst);
  EXPECT_EQ(journalIds().size(), 2);

  controller->offline = true;
  await(controller->refresh());
  controller->offline = false;
  controller->reviewRefreshDone = true;
  EXPECT_FALSE(await(controller->resolveUncertainAction(QStringLiteral("other"))));
  EXPECT_EQ(controller->error, QStringLiteral("La acción ya no está disponible."));
  ASSERT_TRUE(await(controller->resolveUncertainAction(opId)));
  EXPECT_EQ(journalIds(), QStringList{unrelated});
  EXPECT_TRUE(server.requestsTo("POST", QStringLiteral("/api/shares")).isEmpty());
}

TEST_F(ControllerReviewTest, AnUncertainCreateWithoutDependentsDropsItsOptimisticObject) {
  auto controller = ready();
  const QString groupTmp = uncertainGroup(*controller);
  controller->reviewRefreshDone = true;
  ASSERT_TRUE(await(controller->resolveUncertainAction(createOpOf(*controller, groupTmp))));
  EXPECT_FALSE(controller->groups.find([&](const TaskGroup& g) { return g.id == groupTmp; }));
  EXPECT_TRUE(journalIds().isEmpty());
}

TEST_F(ControllerReviewTest, AnUncertainCreateThatOthersNameIsNotConfirmedIntoAStrandedQueue) {
  auto controller = ready();
  serverDown();
  const QString groupTmp = uncertainGroup(*controller);
  const auto task = await(controller->createTaskNow(draft("Dentro", groupTmp)));
  ASSERT_TRUE(task);
  const QString edit =
      await(controller->queue->enqueueTask(task->id, Json{{"title", "Otra"}}, Json{{"title", "Dentro"}}));
  const QString unrelated =
      await(controller->queue->enqueueTask(taskId(2), Json{{"title", "Aparte"}}, Json{{"title", "antes"}}));
  const auto before = journalIds();
  controller->offline = false;
  controller->reviewRefreshDone = true;
  EXPECT_FALSE(await(controller->resolveUncertainAction(createOpOf(*controller, groupTmp))));
  EXPECT_EQ(controller->error, kHasDependents);
  EXPECT_EQ(journalIds(), before);
  EXPECT_TRUE(before.contains(edit));

  // Discarding the group discards the task create that names it and the edit
  // of that task, and nothing else.
  await(controller->discardCreate(groupTmp));
  EXPECT_EQ(journalIds(), QStringList{unrelated});
  EXPECT_FALSE(taskOf(*controller, task->id));
  EXPECT_FALSE(controller->groups.find([&](const TaskGroup& g) { return g.id == groupTmp; }));
}

// ---- Denied operations and failed creates ----

TEST_F(ControllerReviewTest, ADeniedPatchRetriedIsSentUnchanged) {
  auto controller = ready();
  const Json row = serverTask(taskId(1));
  const QString opId = await(
      controller->queue->enqueueTask(taskId(1), Json{{"title", "Reintento"}}, Json{{"title", row["title"]}}));
  await(controller->queue->_setPhase(opId, PendingPhase::denied));
  EXPECT_FALSE(await(controller->retryDeniedOperation(QStringLiteral("other"))));
  ASSERT_TRUE(await(controller->retryDeniedOperation(opId)));
  ASSERT_TRUE(waitUntil([&] { return serverTask(taskId(1))["title"] == "Reintento"; }));
  ASSERT_TRUE(waitUntil([&] { return !controller->hasPendingWrites(); }));
}

TEST_F(ControllerReviewTest, ADeniedActionDiscardedLeavesTheJournalAndTheServerReloads) {
  auto controller = ready();
  const QString opId = shareAction(*controller, PendingPhase::denied);
  const QString unrelated =
      await(controller->queue->enqueueTask(taskId(2), Json{{"title", "Otra"}}, Json{{"title", "antes"}}));
  await(controller->queue->_setPhase(unrelated, PendingPhase::parked));
  const int loads = loadsOfTasks();
  ASSERT_TRUE(await(controller->discardDeniedOperation(opId)));
  EXPECT_EQ(journalIds(), QStringList{unrelated});
  EXPECT_GT(loadsOfTasks(), loads);
  EXPECT_TRUE(server.requestsTo("POST", QStringLiteral("/api/shares")).isEmpty());
}

TEST_F(ControllerReviewTest, ARefusedCreateRetriedIsSentOnceMore) {
  auto controller = ready();
  server.fail("POST", QStringLiteral("/api/tasks"),
              Fault{.answer = HttpAnswer::error(400, QStringLiteral("Rechazada.")), .times = 1});
  const auto task = await(controller->createTaskNow(draft("Reintentar")));
  ASSERT_TRUE(task);
  ASSERT_TRUE(waitUntil([&] { return controller->createErrors.count(task->id) == 1; }));
  EXPECT_EQ(controller->syncState(), SyncState::error);

  await(controller->retryCreate(task->id));
  ASSERT_TRUE(waitUntil([&] { return controller->reboundIds.count(task->id) == 1; }));
  EXPECT_EQ(controller->createErrors.count(task->id), 0u);
  EXPECT_EQ(server.requestsTo("POST", QStringLiteral("/api/tasks")).size(), 2);
  EXPECT_TRUE(serverTask(controller->reboundIds[task->id]).is_object());
  EXPECT_TRUE(journalIds().isEmpty());
}

TEST_F(ControllerReviewTest, DiscardingAFailedCreateRemovesItAndWhatNamesIt) {
  auto controller = ready();
  serverDown();
  const auto task = await(controller->createTaskNow(draft("Descartar")));
  ASSERT_TRUE(task);
  static_cast<void>(
      await(controller->queue->enqueueTask(task->id, Json{{"title", "Otra"}}, Json{{"title", "Descartar"}})));
  controller->createErrors[task->id] = QStringLiteral("No se pudo confirmar la creación.");
  await(controller->discardCreate(task->id));
  EXPECT_TRUE(journalIds().isEmpty());
  EXPECT_FALSE(taskOf(*controller, task->id));
  EXPECT_TRUE(controller->createErrors.empty());
}

}  // namespace
}  // namespace dravel::test
