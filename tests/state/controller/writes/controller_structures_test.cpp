// Structure actions against the local workspace server: optimistic creates,
// compare-and-set updates and deletes, refusals that revoke, group and sprint
// operations, configuration, performance and entity state.
#include <gtest/gtest.h>

#include <QTimeZone>

#include "app/data/demo/fixture_dravel_repository.h"
#include "tests/state/controller/drain_fixture.h"

namespace dravel::test {
namespace {

class ControllerStructuresTest : public DrainFixture {
 public:
  [[nodiscard]] static const TaskGroup* groupIn(const RowList<TaskGroup>& list, const QString& id) {
    return list.find([&](const TaskGroup& g) { return g.id == id; });
  }
  [[nodiscard]] Json& serverGroup(const QString& id) {
    return server.collection(QStringLiteral("groups"))[id.toStdString()];
  }
  // The body of the last write to `path` with `method`.
  [[nodiscard]] Json lastBody(const QByteArray& method, const QString& path) const {
    const auto sent = server.requestsTo(method, path);
    if (sent.isEmpty()) return Json();
    return sent.back().json().value_or(Json());
  }
  [[nodiscard]] static bool snapshotHolds(const Json& snapshot, const char* list, const QString& id) {
    for (const auto& row : snapshot.value(list, Json::array()))
      if (row.value("id", Json()) == id.toStdString()) return true;
    return false;
  }
  // Leaves the snapshot of the sign-in written, so a later rewrite has one to work on.
  void writeSnapshot(DravelController& controller) {
    await(controller.flushSnapshot());
    ASSERT_TRUE(storedSnapshot());
  }
  static GroupDraft groupDraft(const char* title, std::int64_t column = 0) {
    GroupDraft draft;
    draft.title = QString::fromUtf8(title);
    draft.columnIndex = column;
    return draft;
  }
};

TEST_F(ControllerStructuresTest, AnOptimisticGroupCreateShowsATemporaryIdThenTheServerIdEverywhere) {
  auto controller = ready();
  serverDown();
  const auto created = await(controller->createGroupNow(groupDraft("Nuevo", 1)));
  ASSERT_TRUE(created);
  EXPECT_TRUE(created->id.startsWith(QLatin1String("tmp_")));
  EXPECT_TRUE(groupIn(controller->groups, created->id));
  // Last in its column: column 1 holds positions 0 to 2.
  EXPECT_EQ(created->positionInColumn, 3);
  EXPECT_TRUE(controller->_groupCapabilities.contains(created->id));

  back(*controller);
  ASSERT_TRUE(waitUntil([&] { return controller->reboundIds.contains(created->id); }));
  const QString serverId = controller->reboundIds[created->id];
  EXPECT_FALSE(serverId.startsWith(QLatin1String("tmp_")));
  EXPECT_FALSE(groupIn(controller->groups, created->id));
  EXPECT_FALSE(groupIn(controller->_serverGroups, created->id));
  EXPECT_EQ(shown(*controller, serverId).title, QStringLiteral("Nuevo"));
  EXPECT_TRUE(controller->_groupCapabilities.contains(serverId));
  EXPECT_TRUE(server.collection(QStringLiteral("groups")).contains(serverId.toStdString()));
}

TEST_F(ControllerStructuresTest, ARelativeCreateMustGoToTheEndOfTheColumnItNames) {
  auto controller = ready();
  serverDown();
  // Group 2 is first in column 2, which holds two groups; column 3 is empty.
  const QString right = QStringLiteral("create:relative:%1:right").arg(groupId(2));
  const QString below = QStringLiteral("create:relative:%1:below").arg(groupId(2));
  struct Case {
    const char* name;
    QString context;
    std::int64_t column;
    std::int64_t position;
    bool accepted;
  };
  const Case cases[] = {
      {"right but in the anchor's column", right, 2, 2, false},
      {"below but not at the end", below, 2, 1, false},
      {"an unknown direction", QStringLiteral("create:relative:%1:left").arg(groupId(2)), 1, 0, false},
      {"right: the next column, its first place", right, 3, 0, true},
      {"below: the anchor's column, after its last group", below, 2, 2, true},
  };
  for (const auto& c : cases) {
    GroupDraft draft = groupDraft(c.name, c.column);
    draft.positionInColumn = c.position;
    EXPECT_EQ(await(controller->createGroup(draft, c.context)), c.accepted) << c.name;
    const bool shownNow = controller->groups.find([&](const TaskGroup& g) { return g.title == c.name; });
    EXPECT_EQ(shownNow, c.accepted) << c.name;
    if (!c.accepted)
      EXPECT_EQ(controller->error, QStringLiteral("No hay permiso o datos confirmados para esta acción."));
  }
  // A draft stored for the context: the create from the form goes through the draft instead.
  ASSERT_TRUE(await(controller->saveEntityFormDraft(QStringLiteral("group"), below,
                                                    Json{{"title", "Borrador"}}, std::nullopt)));
  GroupDraft draft = groupDraft("Con borrador", 2);
  draft.positionInColumn = 3;
  EXPECT_FALSE(await(controller->createGroup(draft, below)));
}

TEST_F(ControllerStructuresTest, InDemoModeAnUpdateGoesToTheDemoAndIsReloaded) {
  auto demo = makeController(std::make_shared<FixtureDravelRepository>(clock));
  await(demo->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
  ASSERT_EQ(demo->phase, DravelPhase::ready);
  const auto* own = demo->groups.find([&](const TaskGroup& g) { return g.userId == demo->user->id; });
  ASSERT_TRUE(own);
  TaskGroup group = *own;
  group.updatedAt.reset();
  GroupPatch patch;
  patch.title = QStringLiteral("Demo renombrado");
  ASSERT_TRUE(await(demo->updateGroup(group, patch)));
  EXPECT_EQ(shown(*demo, group.id).title, QStringLiteral("Demo renombrado"));
}

TEST_F(ControllerStructuresTest, AnUpdateCarriesTheLastSeenEditTimeAndTakesTheServerRow) {
  auto controller = ready();
  const auto group = shown(*controller, groupId(2));
  ASSERT_TRUE(group.updatedAt);
  GroupPatch patch;
  patch.title = QStringLiteral("Renombrado");
  ASSERT_TRUE(await(controller->updateGroup(group, patch)));
  const Json sent = lastBody("PUT", QStringLiteral("/api/groups/") + group.id);
  EXPECT_EQ(sent["expectedUpdatedAt"], group.updatedAt->toStdString());
  EXPECT_EQ(sent["title"], "Renombrado");
  const auto after = shown(*controller, group.id);
  EXPECT_EQ(after.title, QStringLiteral("Renombrado"));
  EXPECT_NE(after.updatedAt, group.updatedAt);
  EXPECT_EQ(shown(*controller, group.id).title, groupIn(controller->_serverGroups, group.id)->title);
}

TEST_F(ControllerStructuresTest, ADeleteCarriesTheEditTimeInItsQueryAndRemovesTheGroup) {
  auto controller = ready();
  const auto group = shown(*controller, groupId(2));
  ASSERT_TRUE(await(controller->deleteGroup(group)));
  const auto sent = server.requestsTo("DELETE", QStringLiteral("/api/groups/") + group.id);
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].queryValue(QStringLiteral("expectedUpdatedAt")), group.updatedAt);
  EXPECT_TRUE(sent[0].body.isEmpty() || sent[0].json() == Json::object());
  EXPECT_FALSE(groupIn(controller->groups, group.id));
  EXPECT_FALSE(groupIn(controller->_serverGroups, group.id));
}

TEST_F(ControllerStructuresTest, AStaleEditTimeIsAnsweredWithAConflictAndNothingIsApplied) {
  auto controller = ready();
  const auto group = shown(*controller, groupId(2));
  serverGroup(group.id)["updatedAt"] = "2031-01-01T00:00:00.000Z";
  GroupPatch patch;
  patch.title = QStringLiteral("Pisado");
  EXPECT_FALSE(await(controller->updateGroup(group, patch)));
  EXPECT_TRUE(controller->error);
  EXPECT_EQ(shown(*controller, group.id).title, group.title);
  EXPECT_EQ(serverGroup(group.id)["title"], group.title.toStdString());
  EXPECT_EQ(server.requestsTo("PUT", QStringLiteral("/api/groups/") + group.id).size(), 1);
}

TEST_F(ControllerStructuresTest, AnUpdateWithoutAnEditTimeSendsNothing) {
  auto controller = ready();
  auto group = shown(*controller, groupId(2));
  GroupPatch patch;
  patch.title = QStringLiteral("Sin fecha");
  for (const std::optional<QString>& stamp :
       {std::optional<QString>(), std::optional<QString>(QStringLiteral("ayer"))}) {
    group.updatedAt = stamp;
    EXPECT_FALSE(await(controller->updateGroup(group, patch)));
    EXPECT_EQ(controller->error, QStringLiteral("Actualiza el recurso antes de continuar."));
  }
  EXPECT_TRUE(server.requestsTo("PUT", QStringLiteral("/api/groups/") + group.id).isEmpty());
}

TEST_F(ControllerStructuresTest, AForbiddenAnswerRevokesTheGroupButKeepsItListed) {
  auto controller = ready();
  const auto group = shown(*controller, groupId(2));
  serverGroup(group.id)["userId"] = otherUserId.toStdString();
  GroupPatch patch;
  patch.title = QStringLiteral("Prohibido");
  EXPECT_FALSE(await(controller->updateGroup(group, patch)));
  EXPECT_EQ(controller->error, QStringLiteral("Sin permiso."));
  EXPECT_TRUE(controller->_revokedGroupIds.contains(group.id));
  EXPECT_FALSE(controller->_groupCapabilities.contains(group.id));
  EXPECT_TRUE(groupIn(controller->groups, group.id));
  EXPECT_FALSE(controller->canEditGroup(group.id));
}

TEST_F(ControllerStructuresTest, ANotFoundAnswerRemovesTheGroupForGoodAndFromTheSnapshot) {
  auto controller = ready();
  writeSnapshot(*controller);
  ASSERT_TRUE(snapshotHolds(*storedSnapshot(), "groups", groupId(2)));
  const auto group = shown(*controller, groupId(2));
  server.collection(QStringLiteral("groups")).erase(group.id.toStdString());
  GroupPatch patch;
  patch.title = QStringLiteral("Borrado");
  EXPECT_FALSE(await(controller->updateGroup(group, patch)));
  EXPECT_EQ(controller->error, QStringLiteral("Elemento no encontrado."));
  EXPECT_TRUE(controller->_revokedGroupIds.contains(group.id));
  EXPECT_FALSE(groupIn(controller->groups, group.id));
  EXPECT_FALSE(groupIn(controller->_serverGroups, group.id));
  EXPECT_FALSE(controller->workflowItems.find(
      [&](const WorkflowItem& w) { return w.workflowType == QLatin1String("group") && w.id == group.id; }));
  const auto snapshot = storedSnapshot();
  ASSERT_TRUE(snapshot);
  EXPECT_FALSE(snapshotHolds(*snapshot, "groups", group.id));

  // A column operation replays the canvas from the server copy: still gone.
  serverDown();
  ASSERT_TRUE(await(controller->createColumn()));
  EXPECT_TRUE(controller->_columnAt(3));
  EXPECT_FALSE(groupIn(controller->groups, group.id));
}

// The queue takes only plain ids into its paths, so the guarded send is
// scripted here: what matters is which id the controller acts on.
class ScriptedGuardController final : public DravelController {
 public:
  using DravelController::DravelController;
  QCoro::Task<Json> performGuardedAction(QString key, QString path, Json, QString method,
                                         std::optional<Json>) override {
    sent << key + QLatin1Char(' ') + method + QLatin1Char(' ') + path;
    if (refusal) throw *refusal;
    co_return answer;
  }
  QStringList sent;
  Json answer;
  std::optional<DravelException> refusal;
};

TEST_F(ControllerStructuresTest, AGroupWhoseIdNeedsEncodingIsDeletedAndRevokedUnderItsOwnId) {
  const QString odd = QStringLiteral("grupo 1/ñ?x");
  const QString second = QStringLiteral("grupo 2/%");
  for (const auto& id : {odd, second}) {
    Json row = server.collection(QStringLiteral("groups"))[groupId(2).toStdString()];
    row["id"] = id.toStdString();
    server.collection(QStringLiteral("groups"))[id.toStdString()] = row;
  }
  DravelControllerOptions options;
  options.workspaceOrigin = origin;
  options.workspaceStore = store;
  options.clock = &clock;
  ScriptedGuardController controller(makeRepository(), options);
  await(controller.login(kAnaEmail, kAnaPassword));
  ASSERT_EQ(controller.phase, DravelPhase::ready);
  ASSERT_TRUE(waitUntil([&] { return !controller._flushInFlight; }));

  const auto first = shown(controller, odd);
  controller.answer = Json{{"id", odd.toStdString()}, {"deleted", true}};
  ASSERT_TRUE(await(controller.deleteGroup(first)));
  ASSERT_EQ(controller.sent.size(), 1);
  EXPECT_EQ(controller.sent[0], QStringLiteral("group:grupo 1/ñ?x DELETE /api/groups/grupo%201%2F%C3%B1%3Fx"
                                               "?expectedUpdatedAt=") +
                                    QString::fromLatin1(QUrl::toPercentEncoding(*first.updatedAt)));
  EXPECT_FALSE(groupIn(controller.groups, odd));
  EXPECT_FALSE(groupIn(controller._serverGroups, odd));

  controller.refusal = DravelException(QStringLiteral("Elemento no encontrado."), 404);
  EXPECT_FALSE(await(controller.deleteGroup(shown(controller, second))));
  EXPECT_TRUE(controller._revokedGroupIds.contains(second));
  EXPECT_FALSE(groupIn(controller.groups, second));
  EXPECT_FALSE(groupIn(controller._serverGroups, second));
  EXPECT_EQ(controller.error, QStringLiteral("Elemento no encontrado."));

  // Without a queue a sprint create is sent at once; a 404 is its group's.
  controller.queue.reset();
  SprintDraft draft;
  draft.groupId = groupId(2);
  draft.name = QStringLiteral("Directo");
  EXPECT_FALSE(await(controller.createSprint(draft)));
  EXPECT_TRUE(controller.sent.back().startsWith(QLatin1String("sprint:")));
  EXPECT_TRUE(controller._revokedGroupIds.contains(groupId(2)));
  EXPECT_FALSE(groupIn(controller.groups, groupId(2)));
}

TEST_F(ControllerStructuresTest, AnUpdateOfAGroupWhoseCreateIsQueuedWaits) {
  auto controller = ready();
  serverDown();
  const auto created = await(controller->createGroupNow(groupDraft("Pendiente")));
  ASSERT_TRUE(created);
  ASSERT_TRUE(waitUntil([&] { return controller->offline; }));
  controller->offline = false;
  GroupPatch patch;
  patch.title = QStringLiteral("Otro");
  EXPECT_FALSE(await(controller->updateGroup(*created, patch)));
  EXPECT_EQ(controller->error, QStringLiteral("Espera a que termine de crearse antes de modificarlo."));
}

TEST_F(ControllerStructuresTest, GroupMenuWritesSendTheirBodies) {
  auto controller = ready();
  const QString path = QStringLiteral("/api/groups/") + groupId(2);
  {
    ASSERT_TRUE(await(controller->archiveGroup(shown(*controller, groupId(2)), QStringLiteral("completed"))));
    const Json sent = lastBody("PUT", path);
    EXPECT_EQ(sent["archived"], true);
    EXPECT_EQ(sent["archiveStatus"], "completed");
    EXPECT_EQ(sent["status"], "completed");
    EXPECT_EQ(sent["completed"], true);
    EXPECT_EQ(sent["completedAt"], sent["archivedAt"]);
    EXPECT_TRUE(shown(*controller, groupId(2)).archived.value_or(false));
  }
  EXPECT_FALSE(await(controller->archiveGroup(shown(*controller, groupId(2)), QStringLiteral("paused"))));
  ASSERT_TRUE(await(controller->unarchiveGroup(shown(*controller, groupId(2)))));
  EXPECT_FALSE(await(controller->unarchiveGroup(shown(*controller, groupId(2)))));
  {
    ASSERT_TRUE(await(controller->archiveGroup(shown(*controller, groupId(2)), QStringLiteral("paused"))));
    const Json sent = lastBody("PUT", path);
    EXPECT_EQ(sent["archiveStatus"], "paused");
    EXPECT_TRUE(sent.contains("archivedAt"));
    EXPECT_FALSE(sent.contains("completed"));
    EXPECT_FALSE(sent.contains("status"));
  }
  EXPECT_FALSE(await(controller->archiveGroup(shown(*controller, groupId(5)), QStringLiteral("otro"))));
  ASSERT_TRUE(await(controller->clearGroupDueDate(shown(*controller, groupId(5)))));
  EXPECT_EQ(lastBody("PUT", QStringLiteral("/api/groups/") + groupId(5))["dueDate"], "");
  ASSERT_TRUE(await(controller->setGroupDueDate(shown(*controller, groupId(5)), QDate(2026, 3, 5))));
  EXPECT_EQ(lastBody("PUT", QStringLiteral("/api/groups/") + groupId(5))["dueDate"],
            "2026-03-05T00:00:00.000Z");
}

TEST_F(ControllerStructuresTest, DuplicatingAGroupCreatesACopyAtTheEndOfItsColumn) {
  auto controller = ready();
  const auto original = shown(*controller, groupId(1));
  ASSERT_TRUE(await(controller->duplicateGroup(original)));
  const auto* copy = controller->groups.find(
      [&](const TaskGroup& g) { return g.title == original.title + QStringLiteral(" (Copia)"); });
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->columnIndex, original.columnIndex);
  EXPECT_EQ(copy->positionInColumn, 3);
  EXPECT_EQ(copy->color, original.color);
  const auto creates = actionsOf(*controller, QStringLiteral("create-group"));
  if (!creates.empty()) EXPECT_EQ(creates[0].patch["positionInColumn"], 3);
}

TEST_F(ControllerStructuresTest, ASprintNameOfAtMostOneHundredCharactersIsCreatedUnderItsOwnId) {
  auto controller = ready();
  struct Case {
    QString name;
    bool accepted;
  };
  const Case cases[] = {{QString(100, QLatin1Char('a')), true},
                        {QString(101, QLatin1Char('a')), false},
                        {QStringLiteral("   "), false}};
  for (const auto& c : cases) {
    SprintDraft draft;
    draft.groupId = groupId(2);
    draft.name = c.name;
    const QString id = QStringLiteral("0123456789abcdef0123%1").arg(c.name.size(), 4, 10, QLatin1Char('0'));
    EXPECT_EQ(await(controller->createSprint(draft, id)), c.accepted) << c.name.size();
    EXPECT_EQ(controller->sprints.find([&](const Sprint& s) { return s.id == id; }) != nullptr, c.accepted);
  }
  ASSERT_TRUE(waitUntil([&] { return actionsOf(*controller, QStringLiteral("create-sprint")).empty(); }));
  EXPECT_TRUE(server.collection(QStringLiteral("sprints")).contains("0123456789abcdef01230100"));
}

TEST_F(ControllerStructuresTest, ASprintReorderShowsThroughItsOverlayUntilAcknowledged) {
  auto controller = ready();
  const auto before = controller->sprintsOf(groupId(2));
  ASSERT_EQ(before.size(), 2u);
  controller->offline = true;
  ASSERT_TRUE(await(controller->reorderSprints(groupId(2), 0, 1)));
  EXPECT_EQ(controller->sprintsOf(groupId(2)).front().id, before[1].id);
  EXPECT_EQ(actionsOf(*controller, QStringLiteral("sprint-order:")).size(), 2u);
  // A load of the server's old order keeps the queued one.
  static_cast<void>(controller->_apply(controller->_lastWorkspace, false));
  EXPECT_EQ(controller->sprintsOf(groupId(2)).front().id, before[1].id);

  EXPECT_TRUE(await(controller->reorderSprints(groupId(2), 1, 1)));
  EXPECT_FALSE(await(controller->reorderSprints(groupId(2), 0, 2)));
  EXPECT_EQ(actionsOf(*controller, QStringLiteral("sprint-order:")).size(), 2u);

  controller->offline = false;
  await(controller->_flushDurable(controller->epoch));
  ASSERT_TRUE(waitUntil([&] { return actionsOf(*controller, QStringLiteral("sprint-order:")).empty(); }));
  const Json& stored = server.collection(QStringLiteral("sprints"));
  EXPECT_EQ(stored[before[1].id.toStdString()]["order"], 0);
  EXPECT_EQ(stored[before[0].id.toStdString()]["order"], 1);
}

TEST_F(ControllerStructuresTest, AGroupConfigurationIsReadAndSavedAgainstItsRevision) {
  auto controller = ready();
  const auto config = await(controller->getGroupConfiguration(groupId(2)));
  ASSERT_TRUE(config);
  EXPECT_EQ((*config)["revision"], 0);
  EXPECT_TRUE(controller->_groupConfigurations.contains(groupId(2)));

  Json stale = {{"expectedRevision", 3}, {"credits", {{"enabled", true}}}};
  EXPECT_FALSE(await(controller->updateGroupConfiguration(groupId(2), stale)));
  EXPECT_TRUE(
      server.requestsTo("PUT", QStringLiteral("/api/groups/%1/configuration").arg(groupId(2))).isEmpty());

  Json body = {{"expectedRevision", 0},      {"credits", {{"enabled", true}, {"defaultValue", 2}}},
               {"defaults", Json::object()}, {"roles", Json::array()},
               {"members", Json::array()},   {"statusEnabled", false},
               {"statusMode", "none"}};
  ASSERT_TRUE(await(controller->updateGroupConfiguration(groupId(2), body)));
  const Json& stored = controller->_groupConfigurations[groupId(2)];
  EXPECT_EQ(stored["revision"], 1);
  EXPECT_EQ(stored["credits"]["defaultValue"], 2);
}

TEST_F(ControllerStructuresTest, PerformanceAsksForTheUtcDaysAndNamesPeopleOnlyWhenGiven) {
  auto controller = ready();
  const QDateTime start(QDate(2026, 3, 4), QTime(23, 30), QTimeZone(-5 * 3600));
  const QDateTime end(QDate(2026, 3, 10), QTime(8, 0), QTimeZone::utc());
  const QString path = QStringLiteral("/api/groups/%1/performance").arg(groupId(2));
  ASSERT_TRUE(await(controller->getGroupPerformance(groupId(2), start, end, QStringList{})));
  auto sent = server.requestsTo("GET", path);
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].queryValue(QStringLiteral("start")), QStringLiteral("2026-03-05"));
  EXPECT_EQ(sent[0].queryValue(QStringLiteral("end")), QStringLiteral("2026-03-10"));
  EXPECT_FALSE(sent[0].queryValue(QStringLiteral("people")));

  const auto answer = await(controller->getGroupPerformance(
      groupId(2), start, end, QStringList{userId, otherUserId}, QStringLiteral("sprint 1")));
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["people"].size(), 2u);
  EXPECT_EQ((*answer)["sprintId"], "sprint 1");
}

TEST_F(ControllerStructuresTest, EntityStateGoesToTheStatePathOnceCapabilitiesAreLoaded) {
  auto controller = ready();
  const auto group = shown(*controller, groupId(2));
  ASSERT_TRUE(controller->_capabilitiesLoaded);
  ASSERT_TRUE(await(controller->mutateEntityState(QStringLiteral("group"), group.id,
                                                  QStringLiteral("completed"), std::nullopt)));
  const Json sent = lastBody("POST", QStringLiteral("/api/groups/%1/state").arg(group.id));
  EXPECT_EQ(sent["status"], "completed");
  EXPECT_EQ(sent["expectedUpdatedAt"], group.updatedAt->toStdString());
  EXPECT_EQ(shown(*controller, group.id).status, QStringLiteral("completed"));
}

TEST_F(ControllerStructuresTest, EntityStateWithoutCapabilitiesIsACompareAndSetUpdate) {
  auto controller = ready();
  controller->_resetCapabilities();
  ASSERT_FALSE(controller->_capabilitiesLoaded);
  const auto group = shown(*controller, groupId(2));
  ASSERT_TRUE(await(controller->mutateEntityState(QStringLiteral("group"), group.id,
                                                  QStringLiteral("completed"), std::nullopt)));
  const Json sent = lastBody("PUT", QStringLiteral("/api/groups/") + group.id);
  EXPECT_EQ(sent["completed"], true);
  EXPECT_TRUE(sent["completedAt"].is_string());
  EXPECT_EQ(sent["expectedUpdatedAt"], group.updatedAt->toStdString());
  EXPECT_EQ(shown(*controller, group.id).completed, true);

  // Without a last seen edit time nothing is sent.
  const auto sprint = *controller->sprints.find([&](const Sprint& s) { return s.groupId == group.id; });
  auto rows = controller->sprints.values();
  for (auto& row : rows)
    if (row.id == sprint.id) row.updatedAt.reset();
  controller->sprints = RowList<Sprint>::of(rows);
  EXPECT_FALSE(await(controller->mutateEntityState(QStringLiteral("sprint"), sprint.id,
                                                   QStringLiteral("completed"), std::nullopt)));
  EXPECT_EQ(controller->error, QStringLiteral("Actualiza el recurso antes de continuar."));
  EXPECT_TRUE(server.requestsTo("PUT", QStringLiteral("/api/sprints/") + sprint.id).isEmpty());

  // A change made meanwhile on the server is not overwritten.
  controller->sprints = RowList<Sprint>::of([&] {
    for (auto& row : rows)
      if (row.id == sprint.id) row.updatedAt = sprint.updatedAt;
    return rows;
  }());
  server.collection(QStringLiteral("sprints"))[sprint.id.toStdString()]["updatedAt"] =
      "2031-01-01T00:00:00.000Z";
  EXPECT_FALSE(await(controller->mutateEntityState(QStringLiteral("sprint"), sprint.id,
                                                   QStringLiteral("in_progress"), std::nullopt)));
  EXPECT_EQ(server.requestsTo("PUT", QStringLiteral("/api/sprints/") + sprint.id).size(), 1);
  EXPECT_NE(server.collection(QStringLiteral("sprints"))[sprint.id.toStdString()]["status"], "in_progress");
}

}  // namespace
}  // namespace dravel::test
