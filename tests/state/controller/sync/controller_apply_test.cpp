#include <gtest/gtest.h>

#include "tests/state/controller/controller_fixture.h"

namespace dravel::test {
namespace {

constexpr char kTmpId[] = "tmp_0123456789abcdef0123456789abcdef";

class ControllerApplyTest : public ControllerFixture {
 protected:
  // Keeps queued task patches from reaching the server, so the journal
  // still holds them when the workspace is applied.
  void holdTaskWrites() {
    server.fail("PUT", QStringLiteral("/api/tasks/:id"),
                Fault{.answer = HttpAnswer::error(503, QStringLiteral("Mantenimiento."))});
  }

  [[nodiscard]] Json serverTask(const QString& id) {
    return server.collection(QStringLiteral("tasks"))[id.toStdString()];
  }

  [[nodiscard]] QString sprintOf(int group) const {
    return userId + QStringLiteral("-sprint-") + QString::number(group);
  }
};

TEST_F(ControllerApplyTest, TheJournalShowsThroughTheListsWhileTheSnapshotKeepsTheServersRows) {
  auto repository = makeRepository();
  static_cast<void>(await(repository->login(kAnaEmail, kAnaPassword)));
  auto seeded = journalQueue(repository);
  const auto edited = taskId(1);
  const auto trashed = taskId(2);
  const Json before = serverTask(edited);
  static_cast<void>(await(seeded->enqueueTask(edited, Json{{"title", "Editada sin conexión"}},
                                              Json{{"title", before["title"]}})));
  ActionOptions create;
  create.meta = Json{
      {"tmpId", kTmpId},
      {"kind", "task"},
      {"task", Json{{"id", kTmpId}, {"userId", userId.toStdString()}, {"title", "Creada sin conexión"}}}};
  static_cast<void>(await(seeded->enqueueAction(QStringLiteral("create-task"), QStringLiteral("/api/tasks"),
                                                Json{{"title", "Creada sin conexión"}}, create)));
  ActionOptions trash;
  trash.receipt = Json{{"taskId", trashed.toStdString()}, {"ownerId", userId.toStdString()}};
  static_cast<void>(await(seeded->enqueueAction(
      QStringLiteral("lifecycle:") + trashed, QStringLiteral("/api/tasks/%1/lifecycle").arg(trashed),
      Json{{"action", "trash"}, {"expectedUpdatedAt", serverTask(trashed)["updatedAt"]}}, trash)));
  const auto sprint = sprintOf(0);
  ActionOptions order;
  order.method = QStringLiteral("PUT");
  order.receipt = Json{{"ownerId", userId.toStdString()}};
  static_cast<void>(
      await(seeded->enqueueAction(QStringLiteral("sprint-order:") + sprint,
                                  QStringLiteral("/api/sprints/") + sprint, Json{{"order", 41}}, order)));
  holdTaskWrites();

  auto controller = signedIn();
  ASSERT_TRUE(taskOf(*controller, edited));
  EXPECT_EQ(taskOf(*controller, edited)->title, QStringLiteral("Editada sin conexión"));
  ASSERT_TRUE(taskOf(*controller, QString::fromLatin1(kTmpId)));
  EXPECT_EQ(taskOf(*controller, QString::fromLatin1(kTmpId))->title, QStringLiteral("Creada sin conexión"));
  EXPECT_FALSE(taskOf(*controller, trashed));
  const auto* ordered = controller->sprints.find([&](const Sprint& s) { return s.id == sprint; });
  ASSERT_TRUE(ordered);
  EXPECT_EQ(ordered->order, 41);

  await(controller->flushSnapshot());
  const auto snapshot = storedSnapshot();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(storedTask(*snapshot, edited)["title"], before["title"]);
  EXPECT_TRUE(storedTask(*snapshot, QString::fromLatin1(kTmpId)).is_null());
  EXPECT_FALSE(storedTask(*snapshot, trashed).is_null());
  for (const auto& row : (*snapshot)["sprints"])
    if (row["id"] == sprint.toStdString()) EXPECT_NE(row["order"], 41);
}

TEST_F(ControllerApplyTest, APatchThatMakesItsRowUnreadableLeavesTheLoadWorkingAndWaitsForReview) {
  auto repository = makeRepository();
  static_cast<void>(await(repository->login(kAnaEmail, kAnaPassword)));
  auto seeded = journalQueue(repository);
  const auto broken = taskId(3);
  const Json before = serverTask(broken);
  static_cast<void>(
      await(seeded->enqueueTask(broken, Json{{"title", 12345}}, Json{{"title", before["title"]}})));
  holdTaskWrites();

  auto controller = signedIn();
  EXPECT_EQ(controller->tasks.size(), static_cast<std::size_t>(kTaskCount));
  ASSERT_TRUE(taskOf(*controller, broken));
  EXPECT_EQ(taskOf(*controller, broken)->title, QString::fromStdString(before["title"].get<std::string>()));
  ASSERT_TRUE(waitUntil([&] {
    const auto ops = controller->pendingOperations();
    return ops.size() == 1 && ops[0].phase == PendingPhase::conflict;
  }));

  // The next load works too, and the patch is still there for the user.
  await(controller->refresh());
  EXPECT_EQ(controller->phase, DravelPhase::ready);
  EXPECT_FALSE(controller->error);
  EXPECT_EQ(controller->pendingOperations().size(), 1u);
}

TEST_F(ControllerApplyTest, FailedDocumentAndWorkflowLoadsKeepWhatWasShownAndOtherListsTakeTheirError) {
  auto controller = signedIn();
  const auto documentsBefore = controller->documents.size();
  const auto workflowBefore = controller->workflowItems.size();
  ASSERT_GT(documentsBefore, 0u);
  server.fail("GET", QStringLiteral("/api/documents"),
              Fault{.answer = HttpAnswer::error(500, QStringLiteral("Error."))});
  server.fail("GET", QStringLiteral("/api/workflow/widget"),
              Fault{.answer = HttpAnswer::error(500, QStringLiteral("Error."))});
  server.fail("GET", QStringLiteral("/api/calendar"),
              Fault{.answer = HttpAnswer::error(500, QStringLiteral("Error."))});

  await(controller->refresh());
  EXPECT_TRUE(controller->documentsError);
  EXPECT_EQ(controller->documents.size(), documentsBefore);
  EXPECT_TRUE(controller->workflowError);
  EXPECT_EQ(controller->workflowItems.size(), workflowBefore);
  EXPECT_TRUE(controller->calendarError);
  EXPECT_TRUE(controller->calendarItems.empty());
}

TEST_F(ControllerApplyTest, ALoadedConfigurationKeepsTheKeysItDoesNotSend) {
  auto controller = signedIn();
  Workspace workspace;
  workspace.settingsTheme = QStringLiteral("light");
  workspace.settingsConfig = Json{{"defaultView", "focus"}};
  static_cast<void>(controller->_apply(workspace));
  EXPECT_EQ(controller->theme, "light");
  EXPECT_EQ(controller->sharedConfig["defaultView"], "focus");
  EXPECT_EQ(controller->sharedConfig["urgencyDaysThreshold"], 7);

  controller->settingsSaving = true;
  workspace.settingsTheme = QStringLiteral("dark");
  static_cast<void>(controller->_apply(workspace));
  EXPECT_EQ(controller->theme, "light");
}

}  // namespace
}  // namespace dravel::test
