// A whole offline session end to end: changes made with the server down,
// the process restarted over the same store and keyring, then the server
// back. Each change reaches the server once and the journal ends empty.
#include <gtest/gtest.h>

#include "tests/state/controller/drain_fixture.h"

namespace dravel::test {
namespace {

class ControllerOfflineScenarioTest : public DrainFixture {
 protected:
  [[nodiscard]] QString serverField(const QString& taskId, const char* key) {
    return QString::fromStdString(serverTask(taskId).value(key, std::string()));
  }
  [[nodiscard]] static TaskItem shownTask(const DravelController& controller, const QString& id) {
    const auto* task = controller.tasks.find([&](const TaskItem& t) { return t.id == id; });
    EXPECT_TRUE(task) << id.toStdString();
    return task ? *task : TaskItem{};
  }
};

TEST_F(ControllerOfflineScenarioTest, OfflineChangesSurviveARestartAndReachTheServerOnce) {
  auto controller = ready();
  // Time passes after the sign-in, long enough for its snapshot's write.
  clock.advance(controller->_snapshotDelayMs);
  ASSERT_TRUE(waitUntil([&] { return storedSnapshot().has_value(); }));
  const QString trashedId = taskId(1);
  serverDown();

  GroupDraft group;
  group.title = QStringLiteral("Mudanza");
  group.columnIndex = 0;
  const auto createdGroup = await(controller->createGroupNow(group));
  ASSERT_TRUE(createdGroup);
  const auto createdTask = await(controller->createTaskNow(draft("Cajas", createdGroup->id)));
  ASSERT_TRUE(createdTask);
  const QString taskTmp = createdTask->id;
  ASSERT_TRUE(await(
      controller->updateTask(shownTask(*controller, taskTmp), TaskPatch{Json{{"title", "Cajas grandes"}}})));
  ASSERT_TRUE(await(
      controller->updateTask(shownTask(*controller, taskTmp), TaskPatch{Json{{"title", "Cajas y cinta"}}})));
  ASSERT_TRUE(await(controller->trashTask(shownTask(*controller, trashedId))));
  ASSERT_TRUE(waitUntil([&] { return controller->offline; }));
  ASSERT_FALSE(controller->trash.empty());
  ASSERT_TRUE(await(controller->restoreTask(controller->trash[0])));
  ASSERT_TRUE(waitUntil([&] { return !controller->_flushInFlight; }));

  // The process ends; a new one starts over the same store and keyring.
  controller.reset();
  server.clearRequests();
  auto restarted = makeController(makeRepository());
  await(restarted->restoreSession());
  ASSERT_EQ(restarted->phase, DravelPhase::ready) << restarted->error.value_or(QString()).toStdString();
  EXPECT_EQ(shownTask(*restarted, taskTmp).title, QStringLiteral("Cajas y cinta"));
  EXPECT_TRUE(taskOf(*restarted, trashedId));

  back(*restarted);
  ASSERT_TRUE(waitUntil([&] { return restarted->reboundIds.contains(taskTmp); }));
  ASSERT_TRUE(waitUntil([&] { return restarted->queue->operations().empty(); }));
  ASSERT_TRUE(waitUntil([&] { return !restarted->_flushInFlight; }));
  const QString groupServerId = restarted->reboundIds[createdGroup->id];
  const QString taskServerId = restarted->reboundIds[taskTmp];
  ASSERT_FALSE(groupServerId.isEmpty());

  // What reached the server, each write once.
  const QStringList sent = writes();
  EXPECT_EQ(sent.count(QStringLiteral("POST /api/groups")), 1) << sent.join(u'\n').toStdString();
  const auto taskPosts = server.requestsTo("POST", QStringLiteral("/api/tasks"));
  ASSERT_EQ(taskPosts.size(), 1);
  EXPECT_EQ(taskPosts[0].json().value_or(Json())["groupId"], groupServerId.toStdString());
  const QString taskPath = QStringLiteral("PUT /api/tasks/") + taskServerId;
  // The two edits may leave as one write or two, or ride in the create.
  const auto titleWrites = sent.count(taskPath);
  EXPECT_LE(titleWrites, 2);
  if (titleWrites == 0) {
    EXPECT_EQ(taskPosts[0].json().value_or(Json())["title"], "Cajas y cinta");
  }
  const QString lifecyclePath = QStringLiteral("POST /api/tasks/%1/lifecycle").arg(trashedId);
  const auto lifecycles = server.requestsTo("POST", QStringLiteral("/api/tasks/%1/lifecycle").arg(trashedId));
  ASSERT_TRUE(lifecycles.isEmpty() || lifecycles.size() == 2);
  if (lifecycles.size() == 2) {
    EXPECT_EQ(lifecycles[0].json().value_or(Json())["action"], "trash");
    EXPECT_EQ(lifecycles[1].json().value_or(Json())["action"], "restore");
  }
  QStringList expected = {QStringLiteral("POST /api/groups"), QStringLiteral("POST /api/tasks")};
  for (qsizetype n = 0; n < titleWrites; ++n) expected << taskPath;
  for (qsizetype n = 0; n < lifecycles.size(); ++n) expected << lifecyclePath;
  QStringList unexpected = sent;
  for (const auto& write : expected) unexpected.removeOne(write);
  EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(u'\n').toStdString();

  // The server's state at the end.
  const Json serverGroup =
      server.collection(QStringLiteral("groups")).value(groupServerId.toStdString(), Json());
  EXPECT_EQ(serverGroup.value("title", std::string()), "Mudanza");
  EXPECT_EQ(serverField(taskServerId, "title"), QStringLiteral("Cajas y cinta"));
  EXPECT_EQ(serverField(taskServerId, "groupId"), groupServerId);
  EXPECT_NE(serverField(trashedId, "status"), QStringLiteral("trash"));
  EXPECT_EQ(shownTask(*restarted, taskServerId).title, QStringLiteral("Cajas y cinta"));

  EXPECT_TRUE(journalQueue(makeRepository())->operations().empty());
}

}  // namespace
}  // namespace dravel::test
