// Custom statuses and the workspace tag catalogue, written straight to the
// local workspace server: what is shown before, during and after each write.
#include <gtest/gtest.h>

#include "tests/state/controller/demo_controller.h"
#include "tests/state/controller/signed_in_controller.h"

namespace dravel {
namespace {

using test::Fault;
using test::HttpAnswer;

const QString kStamp = QStringLiteral("2026-03-01T10:00:00.000Z");

class StatusesTest : public test::SignedInControllerTest {
 protected:
  void SetUp() override {
    SignedInControllerTest::SetUp();
    controller = make(repository);
  }

  // A status of the signed-in user, on the server and in the controller's list.
  CustomStatus addStatus(const QString& id, const QString& name, const QString& category, int order,
                         bool isDefault = false) {
    Json row = {{"id", id.toStdString()},     {"userId", userId.toStdString()},
                {"name", name.toStdString()}, {"category", category.toStdString()},
                {"isDefault", isDefault},     {"color", "#112233"},
                {"icon", "circle"},           {"order", order}};
    server.collection(QStringLiteral("custom-statuses"))[id.toStdString()] = row;
    const auto status = CustomStatus::fromJson(row);
    controller->statuses = controller->statuses.appended(status);
    return status;
  }

  FocusTag addTag(const QString& id, const QString& name, std::optional<QString> owner) {
    Json row = {{"id", id.toStdString()}, {"name", name.toStdString()}, {"color", "#445566"}};
    row["userId"] = owner ? Json(owner->toStdString()) : Json();
    server.collection(QStringLiteral("tags"))[id.toStdString()] = row;
    const auto tag = FocusTag::fromJson(row);
    controller->tags = controller->tags.appended(tag);
    return tag;
  }

  [[nodiscard]] const CustomStatus& shown(const QString& id) const {
    const auto* status = controller->statuses.find([&](const CustomStatus& s) { return s.id == id; });
    EXPECT_NE(status, nullptr) << id.toStdString();
    static const CustomStatus none;
    return status ? *status : none;
  }

  [[nodiscard]] QStringList tagNames() const {
    QStringList names;
    for (const auto& tag : controller->tags) names << tag.name;
    return names;
  }

  [[nodiscard]] Json serverStatus(const QString& id) {
    return server.collection(QStringLiteral("custom-statuses"))[id.toStdString()];
  }

  // Refuses the next `times` writes of one status with this answer, held until released.
  void refuseHeld(const char* method, const char* pattern, int status, const QString& message,
                  int times = 1) {
    Fault fault;
    fault.answer = HttpAnswer::error(status, message);
    fault.holdAnswer = true;
    fault.times = times;
    server.fail(method, QString::fromLatin1(pattern), fault);
  }

  std::unique_ptr<DravelController> controller;
};

TEST_F(StatusesTest, ACreateIsShownOnlyOnceTheServerAnswered) {
  addStatus("s-1", "Por hacer", "pending", 0, true);
  addStatus("s-2", "Esperando", "pending", 4);
  Fault hold;
  hold.holdAnswer = true;
  server.fail("POST", QStringLiteral("/api/custom-statuses"), hold);

  auto creating = controller->createCustomStatus(QStringLiteral("  Bloqueada "), QStringLiteral("pending"),
                                                 QStringLiteral("#AbCdEf"), QStringLiteral("lock"));
  ASSERT_TRUE(test::waitUntil([&] { return server.heldAnswerCount() == 1; }));
  EXPECT_EQ(controller->statuses.size(), 2u) << "not shown before the answer";
  server.releaseHeldAnswers();
  EXPECT_TRUE(test::await(std::move(creating)));

  const auto sent = server.requestsTo("POST", QStringLiteral("/api/custom-statuses")).first().json().value();
  EXPECT_EQ(sent, (Json{{"name", "Bloqueada"},
                        {"category", "pending"},
                        {"color", "#AbCdEf"},
                        {"icon", "lock"},
                        {"order", 5}}));
  ASSERT_EQ(controller->statuses.size(), 3u);
  const auto& created = controller->statuses[2];
  EXPECT_TRUE(server.collection(QStringLiteral("custom-statuses")).contains(created.id.toStdString()))
      << "the server's id";
  EXPECT_EQ(created.name, QStringLiteral("Bloqueada"));
  EXPECT_EQ(created.order, 5);
}

TEST_F(StatusesTest, InputIsCheckedBeforeAnythingIsSent) {
  struct Case {
    const char* what;
    QString name;
    QString category;
    QString color;
    QString icon;
    bool accepted;
  };
  const QString forty(40, u'a');
  const Case cases[] = {
      {"40 characters after trimming", QStringLiteral("  ") + forty + QStringLiteral(" "), "completed",
       "#abcdef", "x", true},
      {"41 characters", forty + u'b', "completed", "#abcdef", "x", false},
      {"spaces only", QStringLiteral("   "), "completed", "#abcdef", "x", false},
      {"upper-case colour", QStringLiteral("Uno"), "in_progress", "#ABCDEF", "x", true},
      {"five digits", QStringLiteral("Dos"), "in_progress", "#abcde", "x", false},
      {"seven digits", QStringLiteral("Tres"), "in_progress", "#abcdef0", "x", false},
      {"no hash", QStringLiteral("Cuatro"), "in_progress", "abcdef", "x", false},
      {"unknown category", QStringLiteral("Cinco"), "later", "#abcdef", "x", false},
      {"empty icon", QStringLiteral("Seis"), "pending", "#abcdef", "", false},
      {"icon of 41", QStringLiteral("Siete"), "pending", "#abcdef", QString(41, u'i'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.clearRequests();
    controller->settingsError.reset();
    EXPECT_EQ(test::await(controller->createCustomStatus(c.name, c.category, c.color, c.icon)), c.accepted);
    EXPECT_EQ(server.requestsTo("POST", QStringLiteral("/api/custom-statuses")).size(), c.accepted ? 1 : 0);
    EXPECT_EQ(controller->settingsError,
              c.accepted ? std::nullopt
                         : std::optional<QString>(
                               QStringLiteral("Revisa el nombre, el color y el icono del estado.")));
  }
}

TEST_F(StatusesTest, ARefusedRenameTakesBackOnlyItsOwnChange) {
  addStatus("s-a", "Alfa", "pending", 0);
  addStatus("s-b", "Beta", "pending", 1);
  refuseHeld("PUT", "/api/custom-statuses/:id", 409, QStringLiteral("Ese nombre ya existe."));

  auto renaming = controller->updateCustomStatus(QStringLiteral("s-a"), QStringLiteral("Gamma"));
  EXPECT_EQ(shown("s-a").name, QStringLiteral("Gamma")) << "shown at once";
  ASSERT_TRUE(test::waitUntil([&] { return server.heldAnswerCount() == 1; }));
  // Two later writes while the rename is still open: both succeed.
  EXPECT_TRUE(test::await(
      controller->updateCustomStatus(QStringLiteral("s-a"), std::nullopt, QStringLiteral("#00ff00"))));
  EXPECT_TRUE(test::await(controller->updateCustomStatus(QStringLiteral("s-b"), QStringLiteral("Delta"))));
  EXPECT_EQ(shown("s-a").name, QStringLiteral("Gamma"));

  server.releaseHeldAnswers();
  EXPECT_FALSE(test::await(std::move(renaming)));
  EXPECT_EQ(controller->settingsError, QStringLiteral("Ese nombre ya existe."));
  EXPECT_EQ(shown("s-a").name, QStringLiteral("Alfa")) << "the refused name goes";
  EXPECT_EQ(shown("s-a").color, QStringLiteral("#00ff00")) << "the later colour stays";
  EXPECT_EQ(shown("s-b").name, QStringLiteral("Delta")) << "the other status keeps its rename";
  EXPECT_EQ(serverStatus("s-b")["name"], "Delta");
}

TEST_F(StatusesTest, AnEarlierRefusedChangeDoesNotComeBackWhenALaterOneFails) {
  addStatus("s-a", "Alfa", "pending", 0);
  addStatus("s-b", "Beta", "pending", 1);
  refuseHeld("PUT", "/api/custom-statuses/:id", 500, QStringLiteral("Fallo."), 2);
  refuseHeld("DELETE", "/api/custom-statuses/:id", 500, QStringLiteral("Fallo."));

  auto first = controller->updateCustomStatus(QStringLiteral("s-a"), QStringLiteral("Uno"));
  auto second = controller->updateCustomStatus(QStringLiteral("s-a"), QStringLiteral("Dos"));
  auto renameB = controller->updateCustomStatus(QStringLiteral("s-b"), QStringLiteral("Tres"));
  auto deleting = controller->deleteCustomStatus(QStringLiteral("s-b"));
  ASSERT_TRUE(test::waitUntil([&] { return server.heldAnswerCount() == 3; }));
  EXPECT_EQ(shown("s-a").name, QStringLiteral("Dos"));
  EXPECT_EQ(controller->statuses.size(), 1u);

  server.releaseHeldAnswers();
  EXPECT_FALSE(test::await(std::move(first)));
  EXPECT_FALSE(test::await(std::move(second)));
  EXPECT_TRUE(test::await(std::move(renameB))) << "the fourth write was not refused";
  EXPECT_FALSE(test::await(std::move(deleting)));
  EXPECT_EQ(shown("s-a").name, QStringLiteral("Alfa"));
  ASSERT_EQ(controller->statuses.size(), 2u) << "the refused delete brings the status back";
  EXPECT_EQ(controller->statuses[1].name, QStringLiteral("Tres")) << "with the rename the server took";
}

TEST_F(StatusesTest, AStatusIdIsSentAsOnePathSegment) {
  const QString id = QStringLiteral("a/b?c#d%e..");
  addStatus(id, "Raro", "pending", 0);
  addStatus("a", "Vecino", "pending", 1);
  EXPECT_TRUE(test::await(controller->updateCustomStatus(id, std::nullopt, QStringLiteral("#010203"))));
  const auto puts = server.requestsTo("PUT", QStringLiteral("/api/custom-statuses/a%2Fb%3Fc%23d%25e.."));
  ASSERT_EQ(puts.size(), 1);
  EXPECT_EQ(puts.first().json().value(), (Json{{"color", "#010203"}}));
  EXPECT_EQ(serverStatus(id)["color"], "#010203");
  EXPECT_EQ(serverStatus("a")["color"], "#112233") << "the neighbour is untouched";

  EXPECT_TRUE(test::await(controller->deleteCustomStatus(id)));
  EXPECT_FALSE(server.collection(QStringLiteral("custom-statuses")).contains(id.toStdString()));
  EXPECT_TRUE(server.collection(QStringLiteral("custom-statuses")).contains("a"));

  // Ids that no segment can carry are refused without a request.
  for (const QString& bad : {QString(), QStringLiteral(".."), QStringLiteral(".")}) {
    addStatus(bad, "Sin id", "pending", 2);
    server.clearRequests();
    EXPECT_FALSE(test::await(controller->updateCustomStatus(bad, QStringLiteral("Otro"))));
    EXPECT_FALSE(test::await(controller->deleteCustomStatus(bad)));
    EXPECT_TRUE(server.requests().isEmpty()) << bad.toStdString();
  }
}

TEST_F(StatusesTest, UpdatesAndDeletesFollowTheirRules) {
  addStatus("s-def", "Por hacer", "pending", 0, true);
  addStatus("s-1", "Uno", "pending", 1);

  EXPECT_FALSE(test::await(controller->updateCustomStatus(QStringLiteral("s-def"), QStringLiteral("Otro"))));
  EXPECT_TRUE(test::await(
      controller->updateCustomStatus(QStringLiteral("s-def"), std::nullopt, QStringLiteral("#999999"))))
      << "a default status keeps its name, not its colour";
  server.clearRequests();
  EXPECT_TRUE(test::await(controller->updateCustomStatus(QStringLiteral("s-1"), QStringLiteral(" Uno "),
                                                         QStringLiteral("#112233"))));
  EXPECT_TRUE(server.requests().isEmpty()) << "nothing changed, nothing sent";

  EXPECT_FALSE(test::await(controller->deleteCustomStatus(QStringLiteral("s-def"))));
  EXPECT_EQ(controller->settingsError, QStringLiteral("Los estados por defecto no se pueden borrar."));
  EXPECT_FALSE(test::await(controller->deleteCustomStatus(QStringLiteral("missing"))));
}

TEST_F(StatusesTest, DeletingAStatusTasksStillUseReloadsTheWorkspace) {
  addStatus("s-1", "Uno", "pending", 1);
  addStatus("s-2", "Dos", "pending", 2);
  TaskItem task;
  task.id = QStringLiteral("task-1");
  task.userId = userId;
  task.title = QStringLiteral("Tarea");
  task.customStatusId = QStringLiteral("s-1");
  controller->tasks = RowList<TaskItem>::of({task});

  EXPECT_TRUE(test::await(controller->deleteCustomStatus(QStringLiteral("s-2"))));
  EXPECT_FALSE(controller->refreshing) << "no task used it";
  EXPECT_TRUE(test::await(controller->deleteCustomStatus(QStringLiteral("s-1"))));
  EXPECT_TRUE(controller->refreshing);
  EXPECT_TRUE(test::waitUntil([&] { return !controller->refreshing; }));
  EXPECT_EQ(server.requestsTo("GET", QStringLiteral("/api/tasks")).size(), 1);
}

TEST(StatusesDemoTest, DemoWritesApplyAtOnceUnderLocalIds) {
  ManualClock clock;
  auto controller = test::demoController(clock, QStringLiteral("demo-user"));
  auto* demo = dynamic_cast<FixtureDravelRepository*>(controller->repository.get());
  (void)test::await(demo->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
  EXPECT_TRUE(test::await(controller->createCustomStatus(QStringLiteral("Nueva"), QStringLiteral("pending"),
                                                         QStringLiteral("#123456"), QStringLiteral("star"))));
  ASSERT_EQ(controller->statuses.size(), 1u);
  EXPECT_TRUE(controller->statuses[0].id.startsWith(QStringLiteral("status-")));
  EXPECT_EQ(controller->statuses[0].userId, QStringLiteral("demo-user"));

  // Two tags made within one microsecond still get ids of their own.
  EXPECT_TRUE(test::await(controller->createWorkspaceTag(QStringLiteral("A"), QStringLiteral("#fff"))));
  EXPECT_TRUE(test::await(controller->createWorkspaceTag(QStringLiteral("B"), QStringLiteral("#fff"))));
  ASSERT_EQ(controller->tags.size(), 2u);
  EXPECT_TRUE(controller->tags[0].id.startsWith(QStringLiteral("tag-demo-")));
  EXPECT_NE(controller->tags[0].id, controller->tags[1].id);
  EXPECT_EQ(controller->tags[1].userId, QStringLiteral("demo-user"));
  // The demo's own catalogue follows, so a reload shows the same tags.
  const auto stored = test::await(demo->loadWorkspace()).tags;
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].id, controller->tags[1].id);
}

TEST_F(StatusesTest, AReorderNamesEveryStatusOfItsCategoryOnce) {
  addStatus("p-1", "P1", "pending", 0);
  addStatus("p-2", "P2", "pending", 1);
  addStatus("c-1", "C1", "completed", 0);
  const QString bad = QStringLiteral("Orden de estados inválido.");
  for (const QStringList& ids : {QStringList{"p-1"}, QStringList{"p-1", "p-2", "c-1"},
                                 QStringList{"p-1", "p-1"}, QStringList{"p-1", "c-1"}}) {
    EXPECT_FALSE(test::await(controller->reorderCustomStatuses(QStringLiteral("pending"), ids)));
    EXPECT_EQ(controller->settingsError, bad);
  }
  EXPECT_TRUE(server.requests().isEmpty());

  EXPECT_TRUE(test::await(controller->reorderCustomStatuses(QStringLiteral("pending"), {"p-2", "p-1"})));
  EXPECT_EQ(server.requestsTo("POST", QStringLiteral("/api/custom-statuses")).first().json().value(),
            (Json{{"ids", {"p-2", "p-1"}}}));
  EXPECT_EQ(shown("p-2").order, 0);
  EXPECT_EQ(shown("p-1").order, 1);

  server.fail("POST", QStringLiteral("/api/custom-statuses"),
              Fault{.answer = HttpAnswer::error(422, QStringLiteral("x")), .times = 1});
  EXPECT_FALSE(test::await(controller->reorderCustomStatuses(QStringLiteral("pending"), {"p-1", "p-2"})));
  EXPECT_EQ(shown("p-2").order, 0) << "a refused reorder is taken back";
  EXPECT_EQ(controller->settingsError, QStringLiteral("x"));
}

// ---- Tags ----

TEST_F(StatusesTest, ATagChangesOnlyAfterTheServerAccepted) {
  const auto tag = addTag("t-1", "Rojo", userId);
  Fault hold;
  hold.holdAnswer = true;
  server.fail("PUT", QStringLiteral("/api/tags/:id"), hold);
  const auto revision = controller->localRevision;

  auto renaming = controller->updateWorkspaceTag(tag, QStringLiteral("#ff0000"), QStringLiteral(" Carmesí "));
  ASSERT_TRUE(test::waitUntil([&] { return server.heldAnswerCount() == 1; }));
  EXPECT_EQ(tagNames(), QStringList{"Rojo"});
  server.releaseHeldAnswers();
  EXPECT_TRUE(test::await(std::move(renaming)));
  EXPECT_EQ(tagNames(), QStringList{"Carmesí"});
  EXPECT_EQ(controller->tags[0].userId, userId);
  EXPECT_GT(controller->localRevision, revision);

  server.clearFaults();
  server.fail("PUT", QStringLiteral("/api/tags/:id"),
              Fault{.answer = HttpAnswer::error(403, QStringLiteral("No es tuya.")), .times = 1});
  EXPECT_FALSE(test::await(controller->updateWorkspaceTag(controller->tags[0], QStringLiteral("#000000"),
                                                          QStringLiteral("Negro"))));
  EXPECT_EQ(tagNames(), QStringList{"Carmesí"});
  EXPECT_EQ(controller->error, QStringLiteral("No es tuya."));
}

TEST_F(StatusesTest, TagWritesRefuseBadInputAndOtherPeoplesTagsSilently) {
  const auto foreign = addTag("t-f", "Ajena", QStringLiteral("someone-else"));
  const auto shared = addTag("t/s", "Común", std::nullopt);
  EXPECT_FALSE(test::await(controller->createWorkspaceTag(QStringLiteral("  "), QStringLiteral("#fff"))));
  EXPECT_FALSE(test::await(controller->createWorkspaceTag(QStringLiteral("Azul"), QString())));
  EXPECT_FALSE(
      test::await(controller->updateWorkspaceTag(foreign, QStringLiteral("#fff"), QStringLiteral("Mía"))));
  EXPECT_FALSE(test::await(controller->deleteWorkspaceTag(foreign)));
  EXPECT_TRUE(server.requests().isEmpty());
  EXPECT_FALSE(controller->error);

  // A tag without owner is everyone's; its id travels encoded.
  EXPECT_TRUE(
      test::await(controller->updateWorkspaceTag(shared, QStringLiteral("#fff"), QStringLiteral("Todos"))));
  EXPECT_EQ(server.requestsTo("PUT", QStringLiteral("/api/tags/t%2Fs")).size(), 1);
}

TEST_F(StatusesTest, ACreatedTagIsTheServersAndIsNotAddedTwice) {
  EXPECT_TRUE(
      test::await(controller->createWorkspaceTag(QStringLiteral(" Verde "), QStringLiteral("#00ff00"))));
  ASSERT_EQ(controller->tags.size(), 1u);
  const auto created = controller->tags[0];
  EXPECT_EQ(created.name, QStringLiteral("Verde"));
  EXPECT_EQ(created.userId, userId);
  // The answer to a repeated create names the same tag.
  server.fail("POST", QStringLiteral("/api/tags"),
              Fault{.answer = HttpAnswer::ok(created.toJson()), .times = 1});
  EXPECT_TRUE(
      test::await(controller->createWorkspaceTag(QStringLiteral("Verde"), QStringLiteral("#00ff00"))));
  EXPECT_EQ(controller->tags.size(), 1u);
}

TEST_F(StatusesTest, ADeletedTagLeavesEveryTaskAndDocument) {
  const auto tag = addTag("t-1", "Uno", userId);
  addTag("t-2", "Dos", userId);
  TaskItem task;
  task.id = QStringLiteral("task-1");
  task.userId = userId;
  task.title = QStringLiteral("Tarea");
  task.status = QStringLiteral("pending");
  task.updatedAt = kStamp;
  task.tagIds = {"t-1", "t-2"};
  task.tagIdsKnown = true;
  TaskItem untagged = task;
  untagged.id = QStringLiteral("task-2");
  untagged.tagIds = {"t-2"};
  controller->tasks = RowList<TaskItem>::of({task, untagged});
  TaskDocument document;
  document.id = QStringLiteral("doc-1");
  document.userId = userId;
  document.title = QStringLiteral("Doc");
  document.tagIds = QStringList{"t-1"};
  controller->documents = RowList<TaskDocument>::of({document});
  const auto untouched = controller->tasks.rows()[1];

  EXPECT_TRUE(test::await(controller->deleteWorkspaceTag(tag)));
  EXPECT_EQ(tagNames(), QStringList{"Dos"});
  EXPECT_EQ(controller->tasks[0].tagIds, QStringList{"t-2"});
  EXPECT_EQ(controller->tasks[0].title, QStringLiteral("Tarea"));
  EXPECT_EQ(controller->tasks.rows()[1], untouched) << "a task without the tag keeps its row";
  EXPECT_EQ(controller->documents[0].tagIds, QStringList{});
}

TEST_F(StatusesTest, AReorderPutsUnlistedTagsLast) {
  for (const char* id : {"a", "b", "c", "d"})
    addTag(QString::fromLatin1(id), QString::fromLatin1(id), userId);
  EXPECT_TRUE(test::await(controller->reorderWorkspaceTags({"c", "a"})));
  EXPECT_EQ(tagNames(), (QStringList{"c", "a", "b", "d"}));
  EXPECT_EQ(server.requestsTo("PUT", QStringLiteral("/api/tags/reorder")).first().json().value(),
            (Json{{"tagIds", {"c", "a"}}}));
}

TEST_F(StatusesTest, ATagCatalogIsConfirmedOnlyWithTheRightAndOutsideARefresh) {
  addTag("old", "Vieja", userId);
  TaskItem task;
  task.id = QStringLiteral("task-1");
  task.userId = userId;
  task.title = QStringLiteral("Tarea");
  task.updatedAt = kStamp;
  task.tagIdsKnown = true;
  controller->tasks = RowList<TaskItem>::of({task});
  controller->_capabilitiesLoaded = true;
  controller->_taskCapabilities.insert(task.id, Json{{"canEdit", true}});
  controller->tagsError = QStringLiteral("No se pudieron cargar.");
  const std::vector<FocusTag> fresh = {
      FocusTag{QStringLiteral("new"), QStringLiteral("Nueva"), "#000", userId}};

  controller->refreshing = true;
  controller->confirmTaskTagCatalog(task, fresh);
  EXPECT_EQ(tagNames(), QStringList{"Vieja"});
  controller->refreshing = false;

  TaskItem foreign = task;
  foreign.userId = QStringLiteral("someone-else");
  controller->confirmTaskTagCatalog(foreign, fresh);
  EXPECT_EQ(tagNames(), QStringList{"Vieja"});

  controller->confirmTaskTagCatalog(task, fresh);
  EXPECT_EQ(tagNames(), QStringList{"Nueva"});
  EXPECT_FALSE(controller->tagsError);
  EXPECT_TRUE(controller->_confirmedTagCatalogs.contains(task.id));
}

}  // namespace
}  // namespace dravel
