// The live event stream of the server repository against the local
// workspace server's WebSocket: the handshake, the gate on "connected",
// skipped messages, the ping and its wait, the ends on a session change, a
// cancelled subscription, and the failures of connecting.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "app/data/http/http_dravel_repository.h"
#include "app/platform/memory_secret_store.h"
#include "tests/support/live_event_server.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

using test::Fault;
using test::HttpAnswer;
using test::LiveEventServer;
using test::LocalWorkspaceServer;

// The stream's intervals, which the fixture's clock moves through by hand.
// The wait is shorter than the interval: each ping restarts it.
constexpr EventStreamTimings kFastTimings{2000, 100, 40};
// The longest a test waits for something that should happen.
constexpr int kPatienceMs = 5000;

// Runs the event loop until `done` holds or the patience runs out.
bool waitFor(const std::function<bool()>& done, int patienceMs = kPatienceMs) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(5);
  QTimer::singleShot(patienceMs, &loop, &QEventLoop::quit);
  if (!done()) loop.exec();
  return done();
}

// Runs the event loop for `ms` of real time, to show that nothing happens.
void spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// A listener that keeps what its stream delivered.
struct Listener {
  explicit Listener(std::unique_ptr<ApiEventStream> s) : stream(std::move(s)) {
    QObject::connect(stream.get(), &ApiEventStream::eventReceived,
                     [this](const ApiEvent& e) { events.push_back(e); });
    QObject::connect(stream.get(), &ApiEventStream::failed, [this](std::exception_ptr e) { error = e; });
    QObject::connect(stream.get(), &ApiEventStream::finishedNormally, [this] { finished = true; });
    stream->listen();
  }

  [[nodiscard]] bool ended() const { return finished || error; }
  [[nodiscard]] QStringList names() const {
    QStringList out;
    for (const ApiEvent& e : events) out << e.event;
    return out;
  }
  // The DravelException the stream failed with.
  [[nodiscard]] std::optional<DravelException> failure() const {
    if (!error) return std::nullopt;
    try {
      std::rethrow_exception(error);
    } catch (const DravelException& e) {
      return e;
    } catch (...) {
      return std::nullopt;
    }
  }

  std::unique_ptr<ApiEventStream> stream;
  std::vector<ApiEvent> events;
  std::exception_ptr error;
  bool finished = false;
};

class EventStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server.start(), 0);
    userId = server.addAccount(QStringLiteral("ana@example.com"), QStringLiteral("secreto1"),
                               QStringLiteral("Ana"));
    repository = std::make_unique<HttpDravelRepository>(std::make_shared<MemorySecretStore>(),
                                                        server.origin(), HttpRequestLimits{}, &clock);
    repository->setEventStreamTimings(kFastTimings);
    test::await(repository->login(QStringLiteral("ana@example.com"), QStringLiteral("secreto1")));
    test::await(repository->me());
  }

  LiveEventServer& live() { return server.liveEvents(); }

  // Moves to the next ping and waits until the server has it.
  [[nodiscard]] bool nextPing() {
    const int before = live().pingCount();
    clock.advance(kFastTimings.pingMs);
    return waitFor([&] { return live().pingCount() == before + 1; });
  }
  // The ping's wait is over once the next ping is the earliest timer left.
  [[nodiscard]] bool pingAnswered() {
    return waitFor([&] { return clock.nextDeadline() == clock.nowMs() + kFastTimings.pingMs; });
  }

  // A listener whose stream has passed "connected".
  std::unique_ptr<Listener> connectedListener() {
    auto listener = std::make_unique<Listener>(repository->events());
    EXPECT_TRUE(waitFor([&] { return !listener->events.empty() || listener->ended(); }));
    EXPECT_EQ(listener->names(), QStringList{QStringLiteral("connected")});
    return listener;
  }

  // Stands still unless a test moves it, so no ping goes out on its own.
  ManualClock clock;
  LocalWorkspaceServer server;
  QString userId;
  std::unique_ptr<HttpDravelRepository> repository;
};

TEST_F(EventStreamTest, ConnectsToWsOfTheOriginWithOriginAndCookie) {
  auto listener = connectedListener();
  const auto upgrades = server.requestsTo("GET", QStringLiteral("/ws"));
  ASSERT_EQ(upgrades.size(), 1);
  EXPECT_EQ(upgrades[0].header("upgrade").value_or(QByteArray()).toLower(), QByteArray("websocket"));
  EXPECT_EQ(upgrades[0].headerCount("origin"), 1);
  EXPECT_EQ(upgrades[0].header("origin"), server.origin().toUtf8());
  const auto me = server.requestsTo("GET", QStringLiteral("/api/auth/me"));
  EXPECT_EQ(upgrades[0].cookie("token"), me.last().cookie("token"));

  const ApiEvent& connected = listener->events[0];
  ASSERT_TRUE(connected.data);
  EXPECT_EQ(json::stringIfString(*connected.data, "userId"), userId);
  EXPECT_FALSE(connected.actorOrigin);
  EXPECT_FALSE(listener->ended());
}

TEST_F(EventStreamTest, EventsBeforeConnectedAreDroppedAndAfterItPass) {
  LiveEventServer::Script script;
  script.beforeConnected = {Json::parse(R"({"event":"task:updated","data":{"id":"early"}})")};
  live().setScript(script);
  auto listener = connectedListener();

  live().publish(userId, QStringLiteral("task:updated"), Json::parse(R"({"id":"late"})"));
  ASSERT_TRUE(waitFor([&] { return listener->events.size() == 2; }));
  EXPECT_EQ(listener->names(), (QStringList{QStringLiteral("connected"), QStringLiteral("task:updated")}));
  EXPECT_EQ(json::compact(*listener->events[1].data), R"({"id":"late"})");
}

TEST_F(EventStreamTest, SkipsPongsAndMalformedMessagesAndKeepsOnlyObjectOrigins) {
  auto listener = connectedListener();
  // An event nested too deep to handle safely counts as malformed.
  const std::string tooDeep = R"({"event":"task:updated","data":)" + test::deeplyNestedJson() + "}";
  for (const std::string& raw :
       {std::string("no es JSON"), std::string("[1,2]"), std::string(R"({"event":7})"),
        std::string(R"({"data":{}})"), std::string(R"({"event":"pong"})"), tooDeep}) {
    live().sendRaw(QString::fromStdString(raw));
  }
  live().sendRaw(QStringLiteral(R"({"event":"group:updated","actorOrigin":"web"})"));
  live().publish(userId, QStringLiteral("task:deleted"), Json::parse(R"({"id":"t1"})"),
                 Json::parse(R"({"kind":"user","channel":"web"})"));
  ASSERT_TRUE(waitFor([&] { return listener->events.size() == 3; }));
  spin(50);

  ASSERT_EQ(listener->names(), (QStringList{QStringLiteral("connected"), QStringLiteral("group:updated"),
                                            QStringLiteral("task:deleted")}));
  const ApiEvent& noData = listener->events[1];
  ASSERT_TRUE(noData.data);
  EXPECT_TRUE(noData.data->is_null());
  EXPECT_FALSE(noData.actorOrigin);
  const ApiEvent& withOrigin = listener->events[2];
  ASSERT_TRUE(withOrigin.actorOrigin);
  EXPECT_EQ(json::compact(*withOrigin.actorOrigin), R"({"kind":"user","channel":"web"})");
  EXPECT_FALSE(listener->ended());
}

TEST_F(EventStreamTest, ConnectedForAnotherUserOrWithoutDataFailsTheStream) {
  LiveEventServer::Script otherUser;
  otherUser.connectedUserId = QStringLiteral("someone-else");
  LiveEventServer::Script noData;
  noData.sendConnected = false;
  noData.beforeConnected = {Json::parse(R"({"event":"connected","data":"ana"})")};
  for (const auto& [name, script] :
       {std::pair{"other user", otherUser}, std::pair{"data not an object", noData}}) {
    SCOPED_TRACE(name);
    live().setScript(script);
    Listener listener(repository->events());
    ASSERT_TRUE(waitFor([&] { return listener.ended(); }));
    const auto failure = listener.failure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), QStringLiteral("No se pudo comprobar la cuenta de la conexión."));
    EXPECT_FALSE(failure->statusCode());
    EXPECT_TRUE(listener.events.empty());
    EXPECT_TRUE(waitFor([&] { return live().openCount() == 0; }));
  }
}

TEST_F(EventStreamTest, PingsKeepAnAnsweringConnectionOpen) {
  auto listener = connectedListener();
  for (int ping = 1; ping <= 4; ++ping) {
    SCOPED_TRACE(ping);
    ASSERT_TRUE(nextPing());
    ASSERT_TRUE(pingAnswered());
    EXPECT_FALSE(listener->ended());
  }
  EXPECT_EQ(live().received().first(), QStringLiteral(R"({"event":"ping"})"));
  EXPECT_EQ(listener->names(), QStringList{QStringLiteral("connected")});
}

TEST_F(EventStreamTest, WithheldPongClosesTheStreamWithoutAnError) {
  LiveEventServer::Script silent;
  silent.answerPings = false;
  live().setScript(silent);
  auto listener = connectedListener();
  ASSERT_TRUE(nextPing());
  clock.advance(kFastTimings.pongWaitMs - 1);
  spin(50);
  EXPECT_FALSE(listener->ended());
  clock.advance(1);
  ASSERT_TRUE(waitFor([&] { return listener->ended(); }));
  EXPECT_TRUE(listener->finished);
  EXPECT_FALSE(listener->error);
  EXPECT_EQ(live().pingCount(), 1);
  EXPECT_TRUE(waitFor([&] { return live().openCount() == 0; }));
}

TEST_F(EventStreamTest, AnyMessageAnswersThePing) {
  LiveEventServer::Script silent;
  silent.answerPings = false;
  live().setScript(silent);
  // Something that is no event at all still shows the connection is alive.
  QObject::connect(&live(), &LiveEventServer::messageReceived, &live(),
                   [this](const QString&) { live().sendRaw(QStringLiteral("ack")); });
  auto listener = connectedListener();
  for (int ping = 1; ping <= 4; ++ping) {
    SCOPED_TRACE(ping);
    ASSERT_TRUE(nextPing());
    ASSERT_TRUE(pingAnswered());
    EXPECT_FALSE(listener->ended());
  }
}

TEST_F(EventStreamTest, SignOutEndsEveryStream) {
  auto first = connectedListener();
  auto second = connectedListener();
  ASSERT_EQ(live().openCount(), 2);
  test::await(repository->logout());
  ASSERT_TRUE(waitFor([&] { return first->ended() && second->ended(); }));
  EXPECT_TRUE(first->finished);
  EXPECT_TRUE(second->finished);
  EXPECT_TRUE(waitFor([&] { return live().openCount() == 0; }));
}

TEST_F(EventStreamTest, ClearedCookieEndsEveryStream) {
  auto first = connectedListener();
  auto second = connectedListener();
  Fault clearing;
  clearing.answer = HttpAnswer::ok(Json::array()).withSetCookie("token=; Path=/; Max-Age=0");
  server.fail("GET", QStringLiteral("/api/tags"), clearing);
  (void)test::await(repository->request(QStringLiteral("GET"), QStringLiteral("/api/tags")));
  EXPECT_FALSE(repository->hasSession());
  ASSERT_TRUE(waitFor([&] { return first->ended() && second->ended(); }));
  EXPECT_TRUE(first->finished && second->finished);
  EXPECT_TRUE(waitFor([&] { return live().openCount() == 0; }));
}

// A rotation clears the token and sets the next one in the same answer: the
// session goes on, and so do its streams.
TEST_F(EventStreamTest, ARotatedCookieKeepsEveryStream) {
  auto listener = connectedListener();
  server.addSession(QStringLiteral("rotated"), userId);
  Fault rotating;
  rotating.answer = HttpAnswer::ok(Json::array())
                        .withSetCookie("token=; Path=/; Max-Age=0")
                        .withSetCookie("token=rotated; Path=/");
  server.fail("GET", QStringLiteral("/api/tags"), rotating);
  (void)test::await(repository->request(QStringLiteral("GET"), QStringLiteral("/api/tags")));
  EXPECT_TRUE(repository->hasSession());
  spin(100);
  EXPECT_FALSE(listener->ended());
  EXPECT_EQ(live().openCount(), 1);
}

TEST_F(EventStreamTest, ServerClosingEndsTheStream) {
  auto listener = connectedListener();
  live().dropAll();
  ASSERT_TRUE(waitFor([&] { return listener->ended(); }));
  EXPECT_TRUE(listener->finished);
}

TEST_F(EventStreamTest, CancelledSubscriptionClosesItsSocketAtOnce) {
  auto listener = connectedListener();
  ASSERT_EQ(live().openCount(), 1);
  listener->stream->cancel();
  // Gone on the server's side without any further message or ping: the
  // clock stands still, so no ping is due.
  ASSERT_TRUE(waitFor([&] { return live().openCount() == 0; }));
  EXPECT_EQ(clock.pendingTimers(), 0u);
  const int pings = live().pingCount();
  live().publish(userId, QStringLiteral("task:updated"), Json::object());
  clock.advance(3 * kFastTimings.pingMs);
  spin(100);
  EXPECT_EQ(live().pingCount(), pings);
  EXPECT_EQ(listener->names(), QStringList{QStringLiteral("connected")});
  EXPECT_FALSE(listener->ended());

  // A dropped stream cancels too.
  auto dropped = connectedListener();
  dropped.reset();
  EXPECT_TRUE(waitFor([&] { return live().openCount() == 0; }));
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(EventStreamTest, CancelWhileConnectingLeavesNoSocket) {
  Listener listener(repository->events());
  listener.stream->cancel();
  spin(100);
  EXPECT_FALSE(listener.ended());
  EXPECT_EQ(live().acceptedCount(), 0);
  EXPECT_EQ(live().openCount(), 0);
}

TEST_F(EventStreamTest, WithoutSessionFailsAtOnceWithoutConnecting) {
  test::await(repository->logout());
  server.clearRequests();
  Listener listener(repository->events());
  // Nothing is signalled from inside listen().
  EXPECT_FALSE(listener.ended());
  ASSERT_TRUE(waitFor([&] { return listener.ended(); }));
  const auto failure = listener.failure();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message(), QStringLiteral("Inicia sesión de nuevo."));
  EXPECT_EQ(failure->statusCode(), 401);
  EXPECT_TRUE(server.requestsTo("GET", QStringLiteral("/ws")).isEmpty());
}

bool isConnectionError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const LiveConnectionError&) {
    return true;
  } catch (...) {
    return false;
  }
}

TEST_F(EventStreamTest, ConnectFailuresReachTheListenerUnchanged) {
  Fault closed;
  closed.closeAfterRequest = true;
  Fault refused;
  refused.answer = HttpAnswer::error(401, QStringLiteral("No autenticado"));
  for (const auto& [name, fault] :
       {std::pair{"connection closed", closed}, std::pair{"upgrade refused", refused}}) {
    SCOPED_TRACE(name);
    server.clearFaults();
    server.fail("GET", QStringLiteral("/ws"), fault);
    Listener listener(repository->events());
    ASSERT_TRUE(waitFor([&] { return listener.ended(); }));
    ASSERT_TRUE(listener.error);
    EXPECT_TRUE(isConnectionError(listener.error));
    EXPECT_TRUE(listener.events.empty());
  }
}

TEST_F(EventStreamTest, ConnectingHasItsTimeLimit) {
  HttpDravelRepository timed(std::make_shared<MemorySecretStore>(), server.origin(), {}, &clock);
  test::await(timed.login(QStringLiteral("ana@example.com"), QStringLiteral("secreto1")));
  test::await(timed.me());

  Listener listener(timed.events());
  // The limit passes before the event loop could open the socket.
  clock.advance(EventStreamTimings{}.connectMs - 1);
  EXPECT_FALSE(listener.ended());
  clock.advance(1);
  ASSERT_TRUE(listener.error);
  try {
    std::rethrow_exception(listener.error);
  } catch (const LiveConnectionTimeout&) {
  } catch (...) {
    ADD_FAILURE() << "not the time-limit failure";
  }
  spin(100);
  EXPECT_EQ(live().openCount(), 0);
}

TEST_F(EventStreamTest, SessionChangedWhileConnectingFails) {
  Listener listener(repository->events());
  // A new sign-in starts before the socket opens.
  auto signIn = repository->login(QStringLiteral("ana@example.com"), QStringLiteral("secreto1"));
  ASSERT_TRUE(waitFor([&] { return listener.ended(); }));
  const auto failure = listener.failure();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message(), QStringLiteral("La sesión cambió."));
  EXPECT_EQ(failure->statusCode(), 409);
  EXPECT_TRUE(waitFor([&] { return live().openCount() == 0; }));
  (void)test::await(std::move(signIn));
}

}  // namespace
}  // namespace dravel
