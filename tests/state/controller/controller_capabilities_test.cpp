// Capabilities loading and access invalidation, against the local workspace server.
#include <gtest/gtest.h>

#include "app/state/controller/dravel_controller_private.h"
#include "tests/state/controller/signed_in_controller.h"

namespace dravel {
namespace {

using test::Fault;
using test::HttpAnswer;

TaskItem task(const QString& id) {
  TaskItem item;
  item.id = id;
  return item;
}

class CapabilitiesTest : public test::SignedInControllerTest {
 protected:
  void SetUp() override {
    SignedInControllerTest::SetUp();
    controller = make(repository);
  }

  QList<test::RecordedRequest> capabilityRequests() const {
    return server.requestsTo("POST", QStringLiteral("/api/client-capabilities"));
  }
  void scriptEntry(const char* kind, const char* id, Json entry) {
    server.collection(QStringLiteral("capabilities"))[kind][id] = std::move(entry);
  }

  std::unique_ptr<DravelController> controller;
};

TEST_F(CapabilitiesTest, TwoHundredAndOneIdsGoInTwoRequests) {
  std::vector<TaskItem> items;
  for (int i = 0; i < 200; ++i) items.push_back(task(QStringLiteral("t%1").arg(i)));
  items.push_back(task(QStringLiteral("tmp_0123")));
  controller->tasks = RowList<TaskItem>::of(items);
  Sprint sprint;
  sprint.id = QStringLiteral("s1");
  controller->sprints = RowList<Sprint>::of({sprint});

  test::await(controller->_loadCapabilities(1));
  const auto sent = capabilityRequests();
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0].json()->at("tasks").size(), 200u);
  EXPECT_FALSE(sent[0].json()->contains("sprints"));
  EXPECT_EQ(*sent[1].json(), (Json{{"sprints", {"s1"}}}));
  EXPECT_TRUE(controller->_capabilitiesLoaded);
  EXPECT_TRUE(controller->_entityMutationSupported && controller->_notesMutationSupported);
  EXPECT_EQ(controller->_taskCapabilities.size(), 201) << "200 from the server and the pending create";
  EXPECT_EQ(controller->_taskCapabilities.value(QStringLiteral("tmp_0123"))["canEdit"], true);
  EXPECT_TRUE(controller->_sprintCapabilities.contains(QStringLiteral("s1")));
}

TEST_F(CapabilitiesTest, NoIdsSendOneEmptyRequestAndLearnTheFlags) {
  server.collection(QStringLiteral("capabilityVersions")) = {{"entityMutationVersion", 2},
                                                             {"notesMutationVersion", nullptr}};
  test::await(controller->_loadCapabilities(1));
  const auto sent = capabilityRequests();
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(*sent[0].json(), Json::object());
  EXPECT_TRUE(controller->_capabilitiesLoaded);
  EXPECT_FALSE(controller->_entityMutationSupported) << "version 2";
  EXPECT_FALSE(controller->_notesMutationSupported) << "key absent";
  EXPECT_TRUE(controller->_entityStateMutationSupported);
  EXPECT_TRUE(controller->_workflowMutationSupported);
  EXPECT_TRUE(controller->_focusTimeRegistrationSupported);
}

TEST_F(CapabilitiesTest, UnreadableAndMalformedEntriesAreNotKept) {
  controller->tasks = RowList<TaskItem>::of({task("a"), task("b"), task("c")});
  scriptEntry("tasks", "a", Json{{"id", "a"}, {"canRead", false}});
  scriptEntry("tasks", "b", Json{{"id", 7}, {"canRead", true}});
  test::await(controller->_loadCapabilities(1));
  EXPECT_EQ(controller->_taskCapabilities.keys(), QList<QString>{QStringLiteral("c")});
}

TEST_F(CapabilitiesTest, AServerEntryReplacesATemporaryOneUnderItsIdAndTheOthersStay) {
  controller->tasks = RowList<TaskItem>::of({task("tmp_a"), task("tmp_b"), task("c")});
  server.route("POST", QStringLiteral("/api/client-capabilities"),
               [](const test::RecordedRequest&, const test::RouteParams&) {
                 return test::HttpAnswer::ok(Json{{"tasks",
                                                   {{{"id", "tmp_a"}, {"canRead", true}, {"canEdit", false}},
                                                    {{"id", "c"}, {"canRead", true}}}},
                                                  {"groups", Json::array()},
                                                  {"sprints", Json::array()},
                                                  {"documents", Json::array()}});
               });
  test::await(controller->_loadCapabilities(1));
  ASSERT_TRUE(controller->_capabilitiesLoaded);
  EXPECT_EQ(controller->_taskCapabilities.size(), 3);
  EXPECT_EQ(controller->_taskCapabilities.value(QStringLiteral("tmp_a"))["canEdit"], false) << "the server's";
  EXPECT_EQ(controller->_taskCapabilities.value(QStringLiteral("tmp_b"))["canEdit"], true)
      << "the temporary one";
  EXPECT_TRUE(controller->_taskCapabilities.contains(QStringLiteral("c")));
}

// Many batches, answered through a route that tags each entry with the
// first task id of its request, so that which batch an entry came from shows.
class CapabilityBatchesTest : public CapabilitiesTest {
 protected:
  static constexpr int kTasks = 1500;  // eight batches with the group and the sprint
  static constexpr int kBatches = 8;
  // As long as the server's own entries: each batch's answer is then large
  // enough to be read off the event loop's thread, as a real one is.
  static constexpr const char* kNote = "puede leer, editar y borrar; puede crear tareas en el grupo";

  void SetUp() override {
    CapabilitiesTest::SetUp();
    std::vector<TaskItem> items{task(QStringLiteral("tmp_pending"))};
    for (int i = 0; i < kTasks; ++i)
      items.push_back(task(QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0'))));
    // Listed again in the last batch: the later batch's entry counts.
    items[1 + 1401] = task(QStringLiteral("t0005"));
    controller->tasks = RowList<TaskItem>::of(items);
    TaskGroup group;
    group.id = QStringLiteral("g1");
    controller->groups = RowList<TaskGroup>::of({group});
    Sprint sprint;
    sprint.id = QStringLiteral("s1");
    controller->sprints = RowList<Sprint>::of({sprint});

    server.route("POST", QStringLiteral("/api/client-capabilities"),
                 [this](const test::RecordedRequest& request, const test::RouteParams&) {
                   const Json body = request.json().value_or(Json::object());
                   const Json tag = body.contains("tasks") ? body["tasks"][0] : Json("none");
                   if (const auto special = answers.find(tag.get<std::string>()); special != answers.end())
                     return special->second;
                   Json data{{"entityMutationVersion", 1},
                             {"entityStateMutationVersion", 1},
                             {"focusTimeRegistrationVersion", 1},
                             {"workflowMutationVersion", 1},
                             {"notesMutationVersion", tag == "t0800" ? 2 : 1}};
                   for (const char* kind : {"tasks", "groups", "sprints", "documents"}) {
                     Json entries = Json::array();
                     for (const Json& id : body.value(kind, Json::array()))
                       entries.push_back({{"id", id}, {"canRead", true}, {"batch", tag}, {"note", kNote}});
                     data[kind] = std::move(entries);
                   }
                   return test::HttpAnswer::ok(data);
                 });
  }

  // Starts the load with every batch's answer held and writes, while it
  // runs, the held answer of the batch sent last, each time. The batch whose
  // first task is `first`, when given, is answered before all others.
  void loadNewestFirst(const char* first = nullptr) {
    server.fail("POST", QStringLiteral("/api/client-capabilities"), Fault{.holdAnswer = true});
    bool done = false;
    auto body = [&]() -> QCoro::Task<> {
      try {
        co_await controller->_loadCapabilities(1);
      } catch (...) {
        thrown = std::current_exception();
      }
      done = true;
    };
    auto running = body();
    ASSERT_TRUE(test::waitUntil([&] { return server.heldAnswerCount() >= 2; }))
        << "the batches go out together, not one after another";
    if (first != nullptr) {
      int index = -1;
      ASSERT_TRUE(test::waitUntil([&] {
        const auto sent = capabilityRequests();
        for (int i = 0; i < sent.size(); ++i) {
          const Json ids = sent[i].json()->value("tasks", Json::array());
          if (!ids.empty() && ids[0] == first) index = i;
        }
        return index >= 0;
      }));
      server.releaseHeldAnswer(index);
      // Time for that answer to arrive before any other; a request sent
      // after it would show here.
      static_cast<void>(test::waitUntil([&] { return done; }, 100));
    }
    while (!done) {
      ASSERT_TRUE(test::waitUntil([&] { return done || server.heldAnswerCount() >= 1; }));
      // A moment for a batch on its way, so that there is a newer one to answer.
      static_cast<void>(test::waitUntil([&] { return done || server.heldAnswerCount() >= 2; }, 100));
      if (!done) server.releaseHeldAnswer(server.heldAnswerCount() - 1);
    }
  }

  std::map<std::string, test::HttpAnswer> answers;  // by the request's first task id
  std::exception_ptr thrown;
};

TEST_F(CapabilityBatchesTest, AnswersInAnyOrderGiveTheSameCapabilities) {
  test::await(controller->_loadCapabilities(1));
  ASSERT_EQ(capabilityRequests().size(), kBatches);
  const auto tasksInOrder = controller->_taskCapabilities;
  const auto groupsInOrder = controller->_groupCapabilities;
  const auto sprintsInOrder = controller->_sprintCapabilities;
  EXPECT_EQ(tasksInOrder.size(), kTasks) << "1499 distinct ids and the pending create";
  EXPECT_EQ(tasksInOrder.value(QStringLiteral("t0005"))["batch"], "t1400");
  EXPECT_EQ(tasksInOrder.value(QStringLiteral("t0004"))["batch"], "t0000");
  EXPECT_EQ(sprintsInOrder.value(QStringLiteral("s1"))["batch"], "t1400");

  server.clearRequests();
  loadNewestFirst();
  ASSERT_FALSE(thrown);
  EXPECT_EQ(capabilityRequests().size(), kBatches);
  EXPECT_TRUE(controller->_capabilitiesLoaded);
  EXPECT_EQ(controller->_taskCapabilities, tasksInOrder);
  EXPECT_EQ(controller->_groupCapabilities, groupsInOrder);
  EXPECT_EQ(controller->_sprintCapabilities, sprintsInOrder);
  EXPECT_EQ(controller->_taskCapabilities.value(QStringLiteral("tmp_pending"))["canEdit"], true);
  EXPECT_FALSE(controller->_notesMutationSupported) << "one batch answered version 2";
  EXPECT_TRUE(controller->_entityMutationSupported && controller->_workflowMutationSupported);
}

TEST_F(CapabilityBatchesTest, AFailingBatchFailsTheLoadWhateverTheOrder) {
  struct Case {
    const char* name;
    test::HttpAnswer answer;
    bool lostSession;
  };
  const Case cases[] = {
      {"a server error", test::HttpAnswer::error(500, QStringLiteral("caído")), false},
      {"a kind that is no list", test::HttpAnswer::ok(Json{{"tasks", Json::object()}}), false},
      {"a lost session", test::HttpAnswer::error(401, QStringLiteral("Sesión caducada")), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers = {{"t0200", c.answer}};
    thrown = nullptr;
    controller->_capabilitiesLoaded = true;
    server.clearRequests();
    loadNewestFirst("t0200");
    if (c.lostSession) {
      // The earlier batches, answered after it, fail as a changed session.
      ASSERT_TRUE(thrown);
      EXPECT_EQ(controller_detail::statusOf(thrown), 401);
      EXPECT_TRUE(server.requestsTo("GET", QStringLiteral("/api/shares")).isEmpty());
    } else {
      EXPECT_FALSE(thrown);
      EXPECT_EQ(server.requestsTo("GET", QStringLiteral("/api/shares")).size(), 1);
    }
    EXPECT_FALSE(controller->_capabilitiesLoaded);
    EXPECT_FALSE(controller->_entityMutationSupported);
    EXPECT_EQ(controller->_taskCapabilities.keys(), QList<QString>{QStringLiteral("tmp_pending")});
    EXPECT_TRUE(controller->_sprintCapabilities.isEmpty());
    EXPECT_LT(capabilityRequests().size(), kBatches) << "the last batches are never sent";
  }
}

TEST_F(CapabilityBatchesTest, AnEpochChangeOrAnEndedControllerWhileBatchesAreOutAppliesNothing) {
  for (const bool ended : {false, true}) {
    SCOPED_TRACE(ended ? "controller ended" : "epoch changed");
    server.clearRequests();
    controller->_capabilitiesLoaded = true;
    controller->_groupCapabilities.insert(QStringLiteral("old"), Json::object());
    server.fail("POST", QStringLiteral("/api/client-capabilities"), Fault{.holdAnswer = true});
    auto loading = controller->_loadCapabilities(1);
    ASSERT_TRUE(test::waitUntil([&] { return server.heldAnswerCount() >= 2; }));
    const auto out = capabilityRequests().size();
    if (ended) {
      controller.reset();
    } else {
      controller->epoch = 2;
    }
    server.releaseHeldAnswers();
    test::await(std::move(loading));
    // What was already on its way is answered too; nothing further goes out.
    static_cast<void>(test::waitUntil(
        [&] {
          server.releaseHeldAnswers();
          return false;
        },
        200));
    EXPECT_GE(capabilityRequests().size(), out);
    EXPECT_LT(capabilityRequests().size(), kBatches);
    EXPECT_TRUE(server.requestsTo("GET", QStringLiteral("/api/shares")).isEmpty());
    if (ended) continue;
    EXPECT_FALSE(controller->_capabilitiesLoaded);
    EXPECT_EQ(controller->_taskCapabilities.keys(), QList<QString>{QStringLiteral("tmp_pending")});
    EXPECT_TRUE(controller->_groupCapabilities.isEmpty());
    EXPECT_TRUE(controller->_sprintCapabilities.isEmpty());
  }
}

TEST_F(CapabilitiesTest, AFailedLoadFallsBackToTheReceivedGrants) {
  server.collection(QStringLiteral("shares"))["sh1"] = {{"id", "sh1"},
                                                        {"ownerUserId", "someone"},
                                                        {"granteeEmail", "ana@example.com"},
                                                        {"resourceType", "group"},
                                                        {"resourceId", "g1"},
                                                        {"role", "editor"},
                                                        {"status", "accepted"}};
  server.collection(QStringLiteral("shares"))["sh2"] = {
      {"id", "sh2"}, {"ownerUserId", "x"}, {"granteeEmail", "other@example.com"}, {"role", "viewer"}};
  const HttpAnswer notAList = HttpAnswer::ok(Json{{"tasks", Json::array()}, {"groups", Json::object()}});
  const HttpAnswer failures[] = {HttpAnswer::error(500, QStringLiteral("caído")), notAList};
  for (const HttpAnswer& failure : failures) {
    server.fail("POST", QStringLiteral("/api/client-capabilities"), Fault{.answer = failure, .times = 1});
    controller->_permissionGrants.clear();
    test::await(controller->_loadCapabilities(1));
    EXPECT_FALSE(controller->_capabilitiesLoaded);
    EXPECT_FALSE(controller->_entityMutationSupported);
    ASSERT_EQ(controller->_permissionGrants.size(), 1u);
    EXPECT_EQ(controller->_permissionGrants[0].id, QStringLiteral("sh1"));
  }

  // The grants' own failure leaves none.
  server.fail("POST", QStringLiteral("/api/client-capabilities"),
              Fault{.answer = HttpAnswer::error(500, QStringLiteral("caído")), .times = 1});
  server.fail("GET", QStringLiteral("/api/shares"),
              Fault{.answer = HttpAnswer::error(503, QStringLiteral("no")), .times = 1});
  test::await(controller->_loadCapabilities(1));
  EXPECT_TRUE(controller->_permissionGrants.empty());
}

TEST_F(CapabilitiesTest, ALostSessionPassesToTheCaller) {
  server.fail("POST", QStringLiteral("/api/client-capabilities"),
              Fault{.answer = HttpAnswer::error(401, QStringLiteral("Sesión caducada")), .times = 1});
  EXPECT_THROW(test::await(controller->_loadCapabilities(1)), DravelException);
  EXPECT_TRUE(server.requestsTo("GET", QStringLiteral("/api/shares")).isEmpty());
}

TEST_F(CapabilitiesTest, EntityLoadsMovesAndInvalidations) {
  test::await(controller->_loadCapabilities(1));
  ASSERT_TRUE(controller->_capabilitiesLoaded);
  EXPECT_TRUE(
      test::await(controller->_loadEntityCapabilities(QStringLiteral("groups"), QStringLiteral("g9"), 1)));
  EXPECT_EQ(*capabilityRequests().last().json(), (Json{{"groups", {"g9"}}}));
  scriptEntry("documents", "d9", Json{{"id", "d9"}, {"canRead", false}});
  EXPECT_FALSE(
      test::await(controller->_loadEntityCapabilities(QStringLiteral("documents"), QStringLiteral("d9"), 1)));

  QHash<QString, Json> map;
  map.insert(QStringLiteral("tmp_1"), Json{{"id", "tmp_1"}, {"canEdit", true}});
  map.insert(QStringLiteral("srv"), Json{{"id", "srv"}, {"canEdit", false}});
  DravelController::_moveCapability(map, QStringLiteral("tmp_1"), QStringLiteral("srv"));
  EXPECT_EQ(map.keys(), QList<QString>{QStringLiteral("srv")});
  EXPECT_EQ(map.value(QStringLiteral("srv"))["canEdit"], false) << "the server's entry stays";
  map.insert(QStringLiteral("tmp_2"), Json{{"id", "tmp_2"}});
  DravelController::_moveCapability(map, QStringLiteral("tmp_2"), QStringLiteral("new"));
  EXPECT_EQ(map.value(QStringLiteral("new"))["id"], "new");

  CalendarItem item;
  item.id = QStringLiteral("t1");
  item.canEdit = true;
  controller->tasks = RowList<TaskItem>::of({task("t1"), task("t2")});
  controller->calendarItems = RowList<CalendarItem>::of({item});
  controller->_taskCapabilities.insert(QStringLiteral("t1"), Json{{"id", "t1"}, {"canAssign", true}});
  int notified = 0;
  QObject::connect(controller.get(), &DravelController::changed, [&] { ++notified; });

  controller->invalidateTaskAssignment(QStringLiteral("t1"), false);
  EXPECT_EQ(controller->_taskCapabilities.value(QStringLiteral("t1"))["canAssign"], false);
  controller->invalidateFocusTaskAccess(QStringLiteral("t1"), false);
  EXPECT_EQ(controller->tasks.size(), 2u) << "still visible";
  EXPECT_FALSE(controller->calendarItems[0].canEdit) << "read-only in the calendar too";
  EXPECT_FALSE(controller->_taskCapabilities.contains(QStringLiteral("t1")));
  const std::uint64_t revision = controller->localRevision;
  controller->invalidateTaskTags(QStringLiteral("t1"), true);
  EXPECT_EQ(controller->tasks.size(), 1u);
  EXPECT_TRUE(controller->calendarItems.empty());
  EXPECT_EQ(controller->localRevision, revision + 1);

  controller->_groupCapabilities.insert(QStringLiteral("g1"), Json::object());
  controller->invalidateGroupCapability(QStringLiteral("g1"));
  EXPECT_TRUE(controller->_revokedGroupIds.contains(QStringLiteral("g1")));
  EXPECT_FALSE(controller->_groupCapabilities.contains(QStringLiteral("g1")));
  EXPECT_EQ(notified, 4);

  // A completed load clears what was revoked.
  test::await(controller->_loadCapabilities(1));
  EXPECT_TRUE(controller->_revokedGroupIds.isEmpty());
}

}  // namespace
}  // namespace dravel
