// The workflow list's changes against the local workspace server, by both
// protocols, and in the demo: what is shown, what the server was sent, and
// what holds after a failure.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/data/demo/fixture_dravel_repository.h"
#include "tests/state/controller/controller_fixture.h"
#include "tests/support/workflow_routes.h"

namespace dravel::test {
namespace {

const QString kRemove = QStringLiteral("remove");

class WorkflowListTest : public ControllerFixture {
 protected:
  // Seeded: task-0 to task-4 in that order, the odd ones on the radar.
  [[nodiscard]] WorkflowRef ref(int n) const { return WorkflowRef{QStringLiteral("task"), taskId(n)}; }

  // Signed in at a server that does not offer the native protocol.
  [[nodiscard]] std::unique_ptr<DravelController> webController() {
    server.collection(QStringLiteral("capabilityVersions"))["workflowMutationVersion"] = 0;
    auto controller = signedIn();
    EXPECT_TRUE(controller->_workflowUsesWebApi());
    return controller;
  }

  // "n" for task-n, in list order; the sample's document, group and sprint entries are left out.
  [[nodiscard]] QStringList shown(const DravelController& controller) const {
    QStringList names;
    for (const auto& item : controller.workflowItems)
      if (item.workflowType == QLatin1String(kWorkflowTypeTask)) names << label(item.id);
    return names;
  }
  [[nodiscard]] QStringList onServer() {
    QStringList names;
    for (const auto& [id, row] : server.collection(QStringLiteral("workflow")).items())
      if (json::stringIfString(row, "userId") == userId && json::stringIfString(row, "type") == QStringLiteral("task"))
        names << label(*json::stringIfString(row, "itemId"));
    return names;
  }
  [[nodiscard]] QString label(const QString& id) const {
    return id.startsWith(taskId(0).chopped(1)) ? id.mid(taskId(0).size() - 1) : id;
  }
  [[nodiscard]] QStringList shownSections(const DravelController& controller) const {
    QStringList names;
    for (const auto& item : controller.workflowItems)
      if (item.workflowType == QLatin1String(kWorkflowTypeTask)) names << workflowSectionName(item.section);
    return names;
  }
  // Puts the entry back on the server as a lagging copy of the list would.
  void serverLists(int n) {
    Json row = {{"id", "lagging"},    {"userId", userId.toStdString()},
                {"type", "task"},     {"itemId", taskId(n).toStdString()},
                {"section", "focus"}, {"title", "Vuelve"}};
    server.collection(QStringLiteral("workflow"))["lagging"] = row;
  }
  void failWrites(int status, int times, bool hold = false) {
    Fault fault;
    fault.answer = HttpAnswer::error(status, QStringLiteral("El servidor no guardó el flujo."));
    fault.times = times;
    fault.holdAnswer = hold;
    server.fail("PUT", QStringLiteral("/api/workflow"), fault);
  }
  [[nodiscard]] int count(const QByteArray& method, const char* path) const {
    return server.requestsTo(method, QString::fromLatin1(path)).size();
  }
};

TEST_F(WorkflowListTest, TwoQuickWebMovesSendTheSecondReadOnlyAfterTheFirstWrite) {
  auto controller = webController();
  Fault hold;
  hold.holdAnswer = true;
  hold.times = 1;
  server.fail("PUT", QStringLiteral("/api/workflow"), hold);
  server.clearRequests();

  auto first = controller->moveWorkflow({ref(4)}, ref(0), false);
  auto second = controller->moveWorkflow({ref(1)}, ref(4), false);
  EXPECT_EQ(shown(*controller), QStringList({"1", "4", "0", "2", "3"}));
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
  EXPECT_EQ(count("GET", "/api/workflow"), 1);

  server.releaseHeldAnswers();
  EXPECT_TRUE(await(std::move(first)));
  EXPECT_TRUE(await(std::move(second)));
  QStringList order;
  for (const auto& request : server.requests())
    if (request.path == QLatin1String("/api/workflow")) order << QString::fromLatin1(request.method);
  EXPECT_EQ(order, QStringList({"GET", "PUT", "GET", "PUT"}));
  EXPECT_EQ(onServer(), QStringList({"1", "4", "0", "2", "3"}));
  EXPECT_EQ(shown(*controller), onServer());
  // Dropped next to a focus entry, the radar entry moved into focus.
  EXPECT_EQ(shownSections(*controller), QStringList({"focus", "focus", "focus", "focus", "watch"}));
  const Json body = server.requestsTo("PUT", QStringLiteral("/api/workflow")).back().json().value();
  EXPECT_EQ(body["taskIds"].size(), 5u);
  EXPECT_EQ(body["items"][0]["section"], "focus");
  EXPECT_FALSE(controller->workflowActionError);
}

TEST_F(WorkflowListTest, AConfirmedRemovalStaysHiddenFromReloadsFor30Seconds) {
  auto controller = webController();
  EXPECT_TRUE(await(controller->_workflowAction(kRemove, false, std::nullopt, {ref(2)})));
  EXPECT_EQ(shown(*controller), QStringList({"0", "1", "3", "4"}));
  EXPECT_EQ(onServer(), QStringList({"0", "1", "3", "4"}));

  serverLists(2);
  clock.advance(29'000);
  await(controller->refresh());
  EXPECT_FALSE(shown(*controller).contains("2"));
  clock.advance(2'000);
  await(controller->refresh());
  EXPECT_TRUE(shown(*controller).contains("2"));
}

TEST_F(WorkflowListTest, AFailedRemovalComesBackAndForgetsItsTombstone) {
  auto controller = webController();
  failWrites(422, 1);
  EXPECT_FALSE(await(controller->_workflowAction(kRemove, false, std::nullopt, {ref(2)})));
  EXPECT_EQ(shown(*controller), QStringList({"0", "1", "2", "3", "4"}));
  EXPECT_FALSE(controller->_workflowTombstones.contains(ref(2)));
  EXPECT_EQ(controller->workflowActionError, QStringLiteral("El servidor no guardó el flujo."));
}

TEST_F(WorkflowListTest, AnAnswerWithoutTheRadarEntryTurnsTheRadarOff) {
  for (const bool keeps : {true, false}) {
    SCOPED_TRACE(keeps ? "keeps sections" : "no sections");
    setWorkflowKeepsSections(server, keeps);
    auto controller = webController();
    ASSERT_TRUE(controller->workflowWatchSupported());
    EXPECT_TRUE(await(controller->moveWorkflowToSection({ref(0)}, QStringLiteral("watch"))));
    EXPECT_EQ(controller->workflowWatchSupported(), keeps);
    if (keeps) {
      // After the radar's last entry.
      EXPECT_EQ(shown(*controller), QStringList({"1", "2", "3", "0", "4"}));
      EXPECT_EQ(shownSections(*controller), QStringList({"watch", "focus", "watch", "watch", "focus"}));
    } else {
      EXPECT_EQ(shownSections(*controller), QStringList(5, QStringLiteral("focus")));
      EXPECT_FALSE(await(controller->moveWorkflowToSection({ref(2)}, QStringLiteral("watch"))));
    }
    await(controller->logout());
  }
}

TEST_F(WorkflowListTest, TheNativeRoadSendsItsActionGuardedWithTheTokenRead) {
  auto controller = signedIn();
  ASSERT_TRUE(waitUntil([&] { return !controller->refreshing && !controller->_flushInFlight; }));
  ASSERT_FALSE(controller->_workflowUsesWebApi());
  server.collection(QStringLiteral("workflow-tokens"))[userId.toStdString()] = "wf-7";
  server.clearRequests();

  EXPECT_TRUE(await(controller->_workflowAction(QStringLiteral("add"), false, ref(5), {}, 1)));
  const auto posts = server.requestsTo("POST", QStringLiteral("/api/workflow/native"));
  ASSERT_EQ(posts.size(), 1);
  const Json expected = {{"token", "wf-7"},
                         {"action", "add"},
                         {"item", {{"type", "task"}, {"itemId", taskId(5).toStdString()}}},
                         {"position", 1}};
  EXPECT_EQ(posts[0].json().value().dump(), expected.dump());
  EXPECT_EQ(onServer(), QStringList({"0", "5", "1", "2", "3", "4"}));
  EXPECT_EQ(shown(*controller), onServer());
  EXPECT_TRUE(controller->queue->operations().empty());
  EXPECT_EQ(count("PUT", "/api/workflow"), 0);
  EXPECT_FALSE(controller->workflowBusy);

  // No sections on this road.
  EXPECT_FALSE(await(controller->_workflowAction(QStringLiteral("section"), false, std::nullopt, {ref(0)}, 0,
                                                 QStringLiteral("watch"))));
  EXPECT_EQ(controller->workflowActionError, QStringLiteral("No se pudo actualizar el flujo."));
  EXPECT_EQ(server.requestsTo("POST", QStringLiteral("/api/workflow/native")).size(), 1);
}

TEST_F(WorkflowListTest, TheReviewCheckHoldsOnlyWhenTheListWasReadWithoutAWorkflowEventMeanwhile) {
  auto controller = signedIn();
  ASSERT_TRUE(waitUntil([&] { return !controller->refreshing && !controller->_flushInFlight; }));
  await(controller->refresh());
  ASSERT_TRUE(controller->reviewRefreshDone);
  EXPECT_TRUE(await(controller->reviewWorkflowAction()));
  EXPECT_TRUE(controller->workflowReviewReady);

  controller->workflowReviewReady = false;
  Fault hold;
  hold.holdAnswer = true;
  hold.times = 1;
  server.fail("GET", QStringLiteral("/api/workflow/native"), hold);
  auto checking = controller->reviewWorkflowAction();
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
  ++controller->_workflowEventCount;
  server.releaseHeldAnswers();
  EXPECT_FALSE(await(std::move(checking)));
  EXPECT_FALSE(controller->workflowReviewReady);

  Fault refused;
  refused.answer = HttpAnswer::error(500, QStringLiteral("Fallo."));
  refused.times = 1;
  server.fail("GET", QStringLiteral("/api/workflow/native"), refused);
  EXPECT_FALSE(await(controller->reviewWorkflowAction()));
  EXPECT_EQ(controller->workflowActionError, QStringLiteral("No se pudo comprobar el flujo."));
  EXPECT_FALSE(controller->workflowReviewReady);
}

struct FailedPair {
  const char* name;
  int failedWrites;
  QStringList after;
};

TEST_F(WorkflowListTest, AFailedWebActionLeavesTheListAsTheServerHoldsIt) {
  // First: remove task-0. Second: move task-4 before task-1.
  const std::vector<FailedPair> cases = {
      {"first fails, second succeeds", 1, {"0", "4", "1", "2", "3"}},
      {"both fail", 2, {"0", "1", "2", "3", "4"}},
  };
  for (const auto& pair : cases) {
    SCOPED_TRACE(pair.name);
    server.collection(QStringLiteral("workflow")) = Json::object();
    seedSampleWorkspace(server, userId, kTaskCount);
    auto controller = webController();
    failWrites(503, pair.failedWrites);
    auto first = controller->_workflowAction(kRemove, false, std::nullopt, {ref(0)});
    auto second = controller->moveWorkflow({ref(4)}, ref(1), false);
    EXPECT_EQ(shown(*controller), QStringList({"4", "1", "2", "3"}));
    EXPECT_FALSE(await(std::move(first)));
    EXPECT_EQ(await(std::move(second)), pair.failedWrites == 1);
    EXPECT_EQ(onServer(), pair.after);
    EXPECT_EQ(shown(*controller), pair.after);
    EXPECT_FALSE(controller->_workflowTombstones.contains(ref(0)));
    server.clearFaults();
    await(controller->logout());
  }
}

TEST_F(WorkflowListTest, TheDemoKeepsOrderAndSectionsInItsOwnList) {
  auto repository = std::make_shared<FixtureDravelRepository>(clock);
  auto controller = std::make_unique<DravelController>(repository, DravelControllerOptions{.clock = &clock});
  await(controller->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
  ASSERT_GE(controller->workflowItems.size(), 2u);
  ASSERT_TRUE(controller->workflowWatchSupported());
  const WorkflowRef first{controller->workflowItems[0].workflowType, controller->workflowItems[0].id};
  const WorkflowRef second{controller->workflowItems[1].workflowType, controller->workflowItems[1].id};

  EXPECT_TRUE(await(controller->moveWorkflowToSection({first}, QStringLiteral("watch"))));
  const auto entry = controller->workflowEntry(first.type, first.itemId);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->section, WorkflowSection::watch);
  EXPECT_TRUE(await(controller->_workflowAction(kRemove, false, std::nullopt, {second})));
  const auto order = repository->workflow();
  EXPECT_EQ(std::count(order.begin(), order.end(), second), 0);
  EXPECT_FALSE(controller->workflowEntry(second.type, second.itemId));
  EXPECT_FALSE(controller->workflowBusy);
  EXPECT_TRUE(await(controller->clearWorkflow()));
  EXPECT_TRUE(repository->workflow().empty());
  EXPECT_TRUE(controller->workflowItems.empty());
}

}  // namespace
}  // namespace dravel::test
