// The controller's live link against the local server's WebSocket: reconnect
// waits, resume, the offline refresh timer, echoes, coalesced refreshes and
// the dispatch to the screens' listeners.
#include <gtest/gtest.h>

#include "tests/state/controller/link_fixture.h"

namespace dravel::test {
namespace {

using ControllerLinkTest = LinkFixture;

Json row(std::initializer_list<std::pair<const char*, QString>> fields) {
  Json data = Json::object();
  for (const auto& [key, value] : fields) data[key] = value.toStdString();
  return data;
}

TEST_F(ControllerLinkTest, ReconnectWaitsDoubleUpToFiveSecondsAndConnectedStartsThemAgain) {
  auto controller = linked();
  EXPECT_EQ(controller->_reconnectDelayMs, 250);
  // The first "connected" of the session asks no refresh.
  clock.advance(800);
  EXPECT_FALSE(controller->refreshing);

  server.liveEvents().refuseConnections(-1);
  dropLink(*controller);
  for (const std::int64_t wait : {250, 500, 1000, 2000, 4000, 5000, 5000}) {
    SCOPED_TRACE(wait);
    ASSERT_TRUE(
        waitUntil([&] { return !controller->_eventSubscription && controller->_reconnectTimer.active(); }));
    EXPECT_EQ(controller->linkState, WsLinkState::reconnecting);
    const int before = upgrades();
    clock.advance(wait - 1);
    EXPECT_FALSE(controller->_eventSubscription);
    clock.advance(1);
    EXPECT_TRUE(controller->_eventSubscription);
    EXPECT_EQ(controller->linkState, WsLinkState::reconnecting);
    ASSERT_TRUE(waitUntil([&] { return upgrades() == before + 1; }));
  }

  // The server takes the next attempt: "connected" resets the wait and,
  // after a drop, asks for the refresh that brings what was missed.
  ASSERT_TRUE(waitUntil([&] { return controller->_reconnectTimer.active(); }));
  server.clearFaults();
  clock.advance(5000);
  ASSERT_TRUE(waitUntil([&] { return controller->linkState == WsLinkState::connected; }));
  EXPECT_EQ(controller->_reconnectDelayMs, 250);
  const int loads = loadsOfTasks();
  expectOneRefreshAfter(*controller, 800);
  EXPECT_EQ(loadsOfTasks(), loads + 1);

  dropLink(*controller, true);
  clock.advance(249);
  EXPECT_FALSE(controller->_eventSubscription);
  clock.advance(1);
  EXPECT_TRUE(controller->_eventSubscription);
}

TEST_F(ControllerLinkTest, AReconnectWhileOfflineRefreshesFirst) {
  auto controller = linked();
  dropLink(*controller);
  goOffline(*controller);

  // Still unreachable: the refresh fails and the next wait follows.
  clock.advance(250);
  EXPECT_TRUE(controller->refreshing);
  EXPECT_FALSE(controller->_eventSubscription);
  ASSERT_TRUE(waitUntil([&] { return controller->_reconnectTimer.active(); }));
  EXPECT_TRUE(controller->offline);
  EXPECT_EQ(controller->_reconnectDelayMs, 1000);

  ASSERT_NE(server.start(), 0);
  server.clearRequests();
  clock.advance(500);
  EXPECT_TRUE(controller->refreshing);
  EXPECT_FALSE(controller->_eventSubscription);
  ASSERT_TRUE(waitUntil([&] { return controller->linkState == WsLinkState::connected; }));
  EXPECT_FALSE(controller->offline);
  QStringList paths;
  for (const auto& request : server.requests()) paths << request.path;
  const auto load = paths.indexOf(QStringLiteral("/api/tasks"));
  ASSERT_GE(load, 0);
  EXPECT_LT(load, paths.indexOf(QStringLiteral("/ws")));
}

TEST_F(ControllerLinkTest, ResumeReconnectsAndRefreshesAsLongAsTheAppWasAway) {
  enum class Link { open, closed, offline };
  struct Case {
    const char* name;
    Link link;
    std::int64_t awayMs;
    bool reconnects;
    bool refreshes;
  };
  const Case cases[] = {
      {"4 s with an open link", Link::open, 4000, false, false},
      {"5 s with an open link", Link::open, 5000, true, true},
      {"4 s without a link", Link::closed, 4000, true, false},
      {"5 s without a link", Link::closed, 5000, true, true},
      {"offline", Link::offline, 1000, false, true},
  };
  auto& lifecycle = AppLifecycleSource::instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto controller = linked();
    ASSERT_TRUE(controller->_lifecycleObserved);
    lifecycle.setState(AppLifecycleState::paused);
    // Hiding after pausing keeps the instant the app first went away.
    clock.advance(500);
    lifecycle.setState(AppLifecycleState::hidden);
    clock.advance(c.awayMs - 500);
    if (c.link == Link::closed) {
      dropLink(*controller);
    } else if (c.link == Link::offline) {
      goOffline(*controller);
      controller->_offlineRetryAttempt = 3;
    }
    // A pending coalesced refresh belongs to before the absence.
    controller->_scheduleEventRefresh(controller->epoch);
    const auto* before = controller->_eventSubscription.get();
    const int loads = loadsOfTasks();

    lifecycle.setState(AppLifecycleState::resumed);
    EXPECT_EQ(controller->refreshing, c.refreshes);
    const auto* after = controller->_eventSubscription.get();
    EXPECT_EQ(after != nullptr && after != before, c.reconnects);
    if (c.link == Link::offline) {
      EXPECT_EQ(controller->_offlineRetryAttempt, 0);
      ASSERT_NE(server.start(), 0);
    }
    if (c.refreshes && c.link == Link::open) {
      EXPECT_FALSE(controller->_eventRefreshWindowStart);
      awaitRefreshEnd(*controller);
      EXPECT_EQ(loadsOfTasks(), loads + 1);
      clock.advance(800);
      EXPECT_FALSE(controller->refreshing) << "the cancelled refresh ran";
    }
    awaitRefreshEnd(*controller);
    await(controller->logout());
  }
}

TEST_F(ControllerLinkTest, OfflineRefreshesComeAfterThreeSixTwelveTwentyFourThenEveryThirtySeconds) {
  auto controller = linked();
  goOffline(*controller);
  for (const std::int64_t delay : {3000, 6000, 12000, 24000, 30000, 30000}) {
    SCOPED_TRACE(delay);
    ASSERT_TRUE(controller->_offlineRetryTimer.active());
    const int attempt = controller->_offlineRetryAttempt;
    clock.advance(delay - 1);
    EXPECT_EQ(controller->_offlineRetryAttempt, attempt);
    clock.advance(1);
    // The timer's refresh fails again and the next timer starts.
    ASSERT_TRUE(waitUntil([&] { return controller->_offlineRetryAttempt == attempt + 1; }));
    awaitRefreshEnd(*controller);
  }

  ASSERT_NE(server.start(), 0);
  await(controller->refresh());
  EXPECT_FALSE(controller->offline);
  EXPECT_FALSE(controller->_offlineRetryTimer.active());
  EXPECT_EQ(controller->_offlineRetryAttempt, 0);
}

TEST_F(ControllerLinkTest, EventsAboutARecentLocalWriteAreNotAppliedButDeletionsAlwaysAre) {
  auto controller = linked();
  const QString task = taskId(1);
  const QString document = QStringLiteral("doc-7");
  const QString group = QStringLiteral("group-3");
  struct Case {
    const char* name;
    QString event;
    Json data;
    QString markedKey;
    std::int64_t sinceWriteMs;
    bool echo;
  };
  const Case cases[] = {
      {"task update 2 s after the write", "task:updated", row({{"id", task}, {"title", "Eco"}}), task, 2000,
       true},
      {"task update 3 s after the write", "task:updated", row({{"id", task}, {"title", "Otro"}}), task, 3000,
       false},
      {"another user's task deletion 1 s after an edit", "task:deleted", row({{"id", task}}), task, 1000,
       false},
      {"document update 1 s after the write", "document:updated", row({{"id", document}}), document, 1000,
       true},
      {"document deletion 1 s after the write", "document:deleted", row({{"id", document}}), document, 1000,
       false},
      {"flashcards 1 s after a review", "flashcards:updated", row({{"groupId", group}}),
       QStringLiteral("flashcards:") + group, 1000, true},
      {"task update about another key", "task:updated", row({{"id", taskId(2)}}), task, 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller->_markLocal(c.markedKey);
    clock.advance(c.sinceWriteMs);
    const QString mode = appliedMode(c.event, c.data);
    if (c.echo) {
      EXPECT_EQ(mode, QStringLiteral("echo-ignored"));
    } else {
      EXPECT_FALSE(mode.isEmpty());
      EXPECT_NE(mode, QStringLiteral("echo-ignored"));
    }
    clock.advance(3000);
  }
}

TEST_F(ControllerLinkTest, WorkflowUpdatesInsideTheWorkflowWindowAreCountedButNotApplied) {
  auto controller = linked();
  controller->workflowReviewReady = true;
  controller->_workflowEchoUntil = clock.nowMs() + 3000;
  EXPECT_EQ(appliedMode(QStringLiteral("workflow:updated"), Json::object()), QStringLiteral("echo-ignored"));
  EXPECT_EQ(controller->_workflowEventCount, 1u);
  EXPECT_FALSE(controller->workflowReviewReady);
  clock.advance(3000);
  EXPECT_NE(appliedMode(QStringLiteral("workflow:updated"), Json::object()), QStringLiteral("echo-ignored"));
  EXPECT_EQ(controller->_workflowEventCount, 2u);
}

TEST_F(ControllerLinkTest, AnEchoStillSettlesTheUncertainQueuedWriteOfThatTask) {
  auto controller = linked();
  const QString task = taskId(1);
  const Json patch = row({{"title", "Eco"}});
  const auto opId =
      await(controller->queue->enqueueTask(task, patch, row({{"title", "Antes"}, {"userId", userId}})));
  await(controller->queue->_setPhase(opId, PendingPhase::uncertain));
  controller->_markLocal(task);
  clock.advance(2000);

  Json remote = row({{"id", task}, {"userId", userId}, {"title", "Eco"}});
  EXPECT_EQ(appliedMode(QStringLiteral("task:updated"), remote), QStringLiteral("echo-ignored"));
  const auto settled = [&] {
    const auto operations = controller->pendingOperations();
    return std::none_of(operations.begin(), operations.end(),
                        [&](const PendingOperation& op) { return op.id == opId; });
  };
  ASSERT_TRUE(waitUntil(settled));
  EXPECT_TRUE(server.requestsTo("PUT", QStringLiteral("/api/tasks/") + task).isEmpty());
}

TEST_F(ControllerLinkTest, AnOwnAccessChangeKeepsForeignRecordsUnlessAShareRecordChanged) {
  struct Case {
    const char* name;
    QString event;
    Json data;
    bool insideOwnWindow;
    bool drops;
  };
  Json withId = row({{"id", "share-1"}});
  const Case cases[] = {
      {"share update without id inside the window", "share:updated", Json::object(), true, false},
      {"share update with id inside the window", "share:updated", withId, true, true},
      {"share update without id after the window", "share:updated", Json::object(), false, true},
      {"share revoked inside the window", "share:revoked", Json::object(), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto controller = linked();
    TaskItem foreign;
    foreign.id = QStringLiteral("foreign-task");
    foreign.userId = otherUserId;
    foreign.title = QStringLiteral("Ajena");
    controller->tasks = controller->tasks.appended(foreign);
    const auto ownTasks = controller->tasks.size() - 1;
    controller->_accessMoveUntil = clock.nowMs() + (c.insideOwnWindow ? 8000 : 0);
    const auto taskEvents = controller->taskEventCount;
    const int shareLoads = server.requestsTo("GET", QStringLiteral("/api/shares")).size();

    const QString mode = appliedMode(c.event, c.data);
    EXPECT_FALSE(mode.isEmpty()) << "every share event reaches the application";
    EXPECT_EQ(controller->taskEventCount, taskEvents + 1);
    EXPECT_EQ(controller->_accessChanged, c.drops);
    EXPECT_EQ(taskOf(*controller, foreign.id) == nullptr, c.drops);
    EXPECT_EQ(controller->tasks.size(), ownTasks + (c.drops ? 0 : 1));
    if (c.drops) {
      EXPECT_TRUE(waitUntil(
          [&] { return server.requestsTo("GET", QStringLiteral("/api/shares")).size() > shareLoads; }));
    }
    await(controller->logout());
  }
}

TEST_F(ControllerLinkTest, OneEventIsServedByOneRefreshEightHundredMillisecondsLater) {
  auto controller = linked();
  const int loads = loadsOfTasks();
  publish(QStringLiteral("group-policy:updated"), row({{"groupId", "g1"}}));
  EXPECT_EQ(controller->groupPolicyVersion(QStringLiteral("g1")), 1);
  // Without a usable group it changes no version but still asks a refresh.
  publish(QStringLiteral("group-policy:updated"), row({{"groupId", ""}}));
  EXPECT_EQ(controller->groupPolicyVersion(QString()), 0);
  EXPECT_EQ(controller->lastEventName, QStringLiteral("group-policy:updated"));
  EXPECT_EQ(controller->lastEventAt, clock.nowMs());

  expectOneRefreshAfter(*controller, 800);
  EXPECT_EQ(loadsOfTasks(), loads + 1);
}

TEST_F(ControllerLinkTest, EventsEveryHalfSecondGiveRefreshesAboutThreeSecondsApart) {
  auto controller = linked();
  const int loads = loadsOfTasks();
  std::vector<std::int64_t> refreshedAt;
  const auto start = clock.nowMs();
  const auto step = [&](std::int64_t ms) {
    clock.advance(ms);
    if (controller->refreshing) {
      refreshedAt.push_back(clock.nowMs() - start);
      awaitRefreshEnd(*controller);
    }
  };
  for (int i = 0; i < 20; ++i) {
    publish(QStringLiteral("group-policy:updated"), row({{"groupId", "g1"}}));
    step(500);
  }
  for (int i = 0; i < 10; ++i) step(100);

  ASSERT_EQ(refreshedAt.size(), 4u);
  for (std::size_t i = 1; i + 1 < refreshedAt.size(); ++i)
    EXPECT_EQ(refreshedAt[i] - refreshedAt[i - 1], 3000);
  EXPECT_EQ(refreshedAt.front(), 3000);
  // The last one follows the last event by 800 ms at most.
  EXPECT_LE(refreshedAt.back(), 9500 + 800);
  EXPECT_EQ(loadsOfTasks(), loads + 4);
}

TEST_F(ControllerLinkTest, AnEventDuringARefreshIsServedByOneRefreshAfterIt) {
  auto controller = linked();
  server.fail("GET", QStringLiteral("/api/tasks"), Fault{.times = 1, .holdAnswer = true});
  publish(QStringLiteral("group-policy:updated"), row({{"groupId", "g1"}}));
  clock.advance(800);
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
  publish(QStringLiteral("group-policy:updated"), row({{"groupId", "g1"}}));
  publish(QStringLiteral("group-policy:updated"), row({{"groupId", "g1"}}));
  EXPECT_TRUE(controller->_deferredRefresh);

  const int loads = loadsOfTasks();
  server.releaseHeldAnswers();
  awaitRefreshEnd(*controller);
  expectOneRefreshAfter(*controller, 800);
  EXPECT_EQ(loadsOfTasks(), loads + 1);
}

TEST_F(ControllerLinkTest, AnEventHeldPastSignOutReachesNoListener) {
  auto controller = linked();
  const auto epoch = controller->epoch;
  // Sent before the sign-out, read after it.
  server.liveEvents().publish(userId, QStringLiteral("task:updated"), row({{"id", taskId(1)}}));
  await(controller->logout());
  EXPECT_FALSE(waitUntil([&] { return !seen.isEmpty(); }, 300));

  controller->_onEvent(epoch, ApiEvent{QStringLiteral("note:created"), Json::object(), std::nullopt});
  EXPECT_TRUE(seen.isEmpty());
  EXPECT_EQ(controller->noteEventCount, 0u);
  EXPECT_EQ(controller->linkState, WsLinkState::disconnected);
}

TEST_F(ControllerLinkTest, ListenersSeeEachEventFirstAndMayRemoveThemselvesWhileCalled) {
  auto controller = linked();
  QStringList calls;
  DravelController::ListenerHandle first = 0;
  first = controller->addRealtimeListener([&](const ApiEvent& event) {
    // The controller has not handled the event yet.
    calls << QStringLiteral("first:%1:%2").arg(event.event, controller->lastEventName.value_or(QString()));
    controller->removeRealtimeListener(first);
  });
  controller->addRealtimeListener(
      [&](const ApiEvent& event) { calls << QStringLiteral("second:") + event.event; });

  publish(QStringLiteral("note:created"), Json::object());
  publish(QStringLiteral("note:deleted"), Json::object());
  EXPECT_EQ(calls, QStringList({QStringLiteral("first:note:created:"), QStringLiteral("second:note:created"),
                                QStringLiteral("second:note:deleted")}));
  EXPECT_EQ(controller->noteEventCount, 2u);
  EXPECT_EQ(controller->lastEventName, QStringLiteral("note:deleted"));
}

TEST(ControllerEchoRules, AShareUpdateIsOwnOnlyWithoutAShareIdInsideTheWindow) {
  ManualClock clock;
  DravelControllerOptions options;
  options.clock = &clock;
  DravelController controller(nullptr, options);
  struct Case {
    const char* name;
    const char* event;
    std::optional<Json> data;
    std::int64_t windowLeftMs;
    bool own;
  };
  const Case cases[] = {
      {"no data", "share:updated", std::nullopt, 8000, true},
      {"null id", "share:updated", Json{{"id", nullptr}}, 8000, true},
      {"share id", "share:updated", Json{{"id", "s1"}}, 8000, false},
      {"window over", "share:updated", Json::object(), 0, false},
      {"revocation", "share:revoked", Json::object(), 8000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller._accessMoveUntil = clock.nowMs() + c.windowLeftMs;
    EXPECT_EQ(controller._isOwnAccessEcho(ApiEvent{QString::fromLatin1(c.event), c.data, std::nullopt}),
              c.own);
  }
  controller._accessMoveUntil.reset();
  EXPECT_FALSE(controller._isOwnAccessEcho(ApiEvent{QStringLiteral("share:updated"), Json::object(), {}}));
}

TEST(ControllerEchoRules, AWorkflowAnswerLosesTheWatchOnlyWhenAWatchedRefComesBackWithoutIt) {
  const std::unordered_set<WorkflowRef> watched = {WorkflowRef{QStringLiteral("task"), QStringLiteral("t1")}};
  struct Case {
    const char* name;
    const char* answer;
    bool keeps;
  };
  const Case cases[] = {
      {"not an object", R"([])", true},
      {"no items", R"({})", true},
      {"items not a list", R"({"items":{}})", true},
      {"an entry not an object", R"({"items":[1]})", true},
      {"a malformed watch entry", R"({"items":[{"section":"watch","type":"x","itemId":"t1"}]})", true},
      {"still watched", R"({"items":[{"section":"watch","type":"task","itemId":"t1"}]})", true},
      {"moved to another section", R"({"items":[{"section":"now","type":"task","itemId":"t1"}]})", false},
      {"missing", R"({"items":[]})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DravelController::_workflowEchoKeepsWatch(Json::parse(c.answer), watched), c.keeps);
  }
}

}  // namespace
}  // namespace dravel::test
