// The request step of the server repository against the local workspace
// server: what it sends, how each answer and failure comes back, and the
// cookie session it keeps.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSemaphore>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "app/data/http/http_dravel_repository.h"
#include "app/models/base/errors.h"
#include "app/platform/memory_secret_store.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

using test::Fault;
using test::HttpAnswer;
using test::LocalWorkspaceServer;

const QString kUnconfirmed = QStringLiteral(
    "No se pudo confirmar el cambio. Actualiza la lista y revisa el estado antes de volver a intentarlo.");
const QString kNoConnection = QStringLiteral("No se pudo conectar con Dravel.");
const QString kTimedOut = QStringLiteral("La conexión tardó demasiado.");
const QString kUnexpected = QStringLiteral("Respuesta inesperada del servidor.");
const QString kSessionGone = QStringLiteral("La sesión ya no está disponible. Inicia sesión de nuevo.");
const QString kInvalidPath = QStringLiteral("Ruta de API inválida.");

// Short limits, so no test waits out the shipped ten seconds.
constexpr HttpRequestLimits kFastLimits{1000, 300, 300};
// Comfortably past kFastLimits, comfortably short of the test's patience.
constexpr int kPastLimitMs = 800;

struct Outcome {
  bool ok = false;
  Json data;
  QString message;
  std::optional<int> status;
  bool unconfirmed = false;
  bool retriable = false;
};

Outcome run(QCoro::Task<Json>&& task) {
  Outcome outcome;
  try {
    outcome.data = test::await(std::move(task));
    outcome.ok = true;
  } catch (const DravelException& error) {
    outcome.message = error.message();
    outcome.status = error.statusCode();
    outcome.unconfirmed = error.unconfirmed();
    outcome.retriable = error.retriable();
  }
  return outcome;
}

void expectFailure(const Outcome& outcome, const QString& message, std::optional<int> status,
                   bool unconfirmed, bool retriable) {
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.message, message);
  EXPECT_EQ(outcome.status, status);
  EXPECT_EQ(outcome.unconfirmed, unconfirmed);
  EXPECT_EQ(outcome.retriable, retriable);
}

// Waits on the event loop for `ms` of real time, to show that nothing more
// arrives (never to wait out a limit).
void spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

class HttpTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server.start(), 0);
    userId = server.addAccount(QStringLiteral("ana@example.com"), QStringLiteral("secreto1"),
                               QStringLiteral("Ana"));
    store = std::make_shared<MemorySecretStore>();
  }

  std::unique_ptr<HttpDravelRepository> makeRepository(HttpRequestLimits limits = kFastLimits) {
    return std::make_unique<HttpDravelRepository>(store, server.origin(), limits);
  }

  // Signs in and completes the session with me(); answers the session token.
  QString signIn(HttpDravelRepository& repository) {
    test::await(repository.login(QStringLiteral("ana@example.com"), QStringLiteral("secreto1")));
    test::await(repository.me());
    const auto me = server.requestsTo("GET", QStringLiteral("/api/auth/me"));
    return me.isEmpty() ? QString() : me.last().cookie("token").value_or(QString());
  }

  LocalWorkspaceServer server;
  QString userId;
  std::shared_ptr<MemorySecretStore> store;
};

struct AnswerCase {
  const char* name;
  QString method;
  QString path;
  std::optional<Json> body;
  Fault fault;
  QString message;
  std::optional<int> status;
  bool unconfirmed;
  bool retriable;
};

Json someBody() {
  return Json::parse(R"({"title":"x","description":"","urgency":"low","status":"pending"})");
}

Fault answering(HttpAnswer answer) {
  Fault fault;
  fault.answer = std::move(answer);
  return fault;
}

struct Write {
  const char* method;
  const char* path;
  std::optional<Json> body;
  [[nodiscard]] std::string name() const {
    return std::string(method) + " " + path + (body ? " with body" : " without body");
  }
};

// Each write method, with and without a body where the client sends both.
std::vector<Write> everyKindOfWrite() {
  return {
      {"POST", "/api/tasks", someBody()},     {"POST", "/api/tasks", std::nullopt},
      {"PUT", "/api/tasks/t1", someBody()},   {"DELETE", "/api/tasks/t1", std::nullopt},
      {"PATCH", "/api/tasks/t1", someBody()},
  };
}

TEST_F(HttpTransportTest, AnswersAndFailuresBecomeTheRightErrors) {
  Fault slowHead;
  slowHead.delayBeforeHeadMs = kPastLimitMs;
  Fault slowBody;
  slowBody.delayInBodyMs = kPastLimitMs;
  Fault closed;
  closed.closeAfterRequest = true;
  Fault cutBody;
  cutBody.closeInBody = true;
  const auto tagsPath = QStringLiteral("/api/tags?groupId=g1");
  const auto post = QStringLiteral("POST");
  const auto get = QStringLiteral("GET");
  const auto tasks = QStringLiteral("/api/tasks");
  Json capabilities = Json::object();
  const QByteArray tooDeep = QByteArray::fromStdString(test::deeplyNestedJson());

  const std::vector<AnswerCase> cases = {
      {"write answered 503", post, tasks, someBody(), answering(HttpAnswer::error(503, "Servidor ocupado")),
       kUnconfirmed, std::nullopt, true, false},
      {"read answered 503", get, tagsPath, std::nullopt,
       answering(HttpAnswer::error(503, "Servidor ocupado")), QStringLiteral("Servidor ocupado"), 503, false,
       false},
      {"write answered 200 without JSON", post, tasks, someBody(),
       answering(HttpAnswer::raw(200, "<html>ok")), kUnconfirmed, std::nullopt, true, false},
      {"write answered 204 with no body", post, tasks, someBody(), answering(HttpAnswer::raw(204, "")),
       kUnconfirmed, std::nullopt, true, false},
      {"write answered 200 with a JSON list", post, tasks, someBody(),
       answering(HttpAnswer::json(200, Json::array())), kUnconfirmed, std::nullopt, true, false},
      {"write answered 200 with text that is not UTF-8", post, tasks, someBody(),
       answering(HttpAnswer::raw(200, QByteArray("{\"success\":true,\"data\":\"\xff\xfe\"}"))), kUnconfirmed,
       std::nullopt, true, false},
      {"read answered 200 without JSON", get, tagsPath, std::nullopt,
       answering(HttpAnswer::raw(200, "<html>ok")), kUnexpected, 200, false, false},
      {"read answered 204 with no body", get, tagsPath, std::nullopt, answering(HttpAnswer::raw(204, "")),
       kUnexpected, 204, false, false},
      {"write answered 400 without JSON", post, tasks, someBody(), answering(HttpAnswer::raw(400, "nope")),
       kUnexpected, 400, false, false},
      {"answer 200 with success false and an error text", get, tagsPath, std::nullopt,
       answering(HttpAnswer::json(200, Json::parse(R"({"success":false,"error":"Nada que ver"})"))),
       QStringLiteral("Nada que ver"), 200, false, false},
      {"error answer without a text", post, tasks, someBody(),
       answering(HttpAnswer::json(422, Json::parse(R"({"success":false})"))),
       QStringLiteral("No se pudo completar la solicitud."), 422, false, false},
      {"403 away from the current user is an ordinary error", get, tagsPath, std::nullopt,
       answering(HttpAnswer::error(403, "Sin permiso")), QStringLiteral("Sin permiso"), 403, false, false},
      {"read answered 200 with nesting too deep", get, tagsPath, std::nullopt,
       answering(HttpAnswer::raw(200, R"({"success":true,"data":)" + tooDeep + "}")), kUnexpected, 200, false,
       false},
      {"write answered 400 with nesting too deep", post, tasks, someBody(),
       answering(HttpAnswer::raw(400, R"({"success":false,"error":"x","extra":)" + tooDeep + "}")),
       kUnexpected, 400, false, false},
      {"write answered 200 with nesting too deep", post, tasks, someBody(),
       answering(HttpAnswer::raw(200, R"({"success":true,"data":)" + tooDeep + "}")), kUnconfirmed,
       std::nullopt, true, false},
      {"redirect is not followed", get, tagsPath, std::nullopt,
       answering(HttpAnswer::raw(302, "").withHeader("Location", "/api/auth/me")), kUnexpected, 302, false,
       false},
      {"read whose head comes after the limit", get, tagsPath, std::nullopt, slowHead, kTimedOut,
       std::nullopt, false, false},
      {"read whose body comes after the limit", get, tagsPath, std::nullopt, slowBody, kTimedOut,
       std::nullopt, false, false},
      {"read whose connection closes after the request", get, tagsPath, std::nullopt, closed, kNoConnection,
       std::nullopt, false, false},
      {"write whose connection closes after the server read it", post, tasks, someBody(), closed,
       kUnconfirmed, std::nullopt, true, false},
      {"write whose connection closes inside the body", post, tasks, someBody(), cutBody, kUnconfirmed,
       std::nullopt, true, false},
      {"the capabilities POST is not a write", post, QStringLiteral("/api/client-capabilities"), capabilities,
       closed, kNoConnection, std::nullopt, false, false},
  };

  auto repository = makeRepository();
  signIn(*repository);
  server.route("POST", QStringLiteral("/api/client-capabilities"),
               [](const test::RecordedRequest&, const test::RouteParams&) { return HttpAnswer::ok(); });
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearFaults();
    server.clearRequests();
    const QString routePath = c.path.left(c.path.indexOf(u'?') < 0 ? c.path.size() : c.path.indexOf(u'?'));
    server.fail(c.method.toLatin1(), routePath, c.fault);
    expectFailure(run(repository->request(c.method, c.path, c.body)), c.message, c.status, c.unconfirmed,
                  c.retriable);
    // None of these answers ends the session, and no write is sent twice
    // (the network manager may repeat a read whose connection closed).
    EXPECT_TRUE(repository->hasSession());
    if (c.method != u"GET") {
      EXPECT_EQ(server.requestsTo(c.method.toLatin1(), routePath).size(), 1);
    }
    if (QString(c.name).contains(u"redirect")) {
      EXPECT_EQ(server.requestsTo("GET", "/api/auth/me").size(), 0);
    }
  }
}

TEST_F(HttpTransportTest, SuccessAnswersTheDataOrNull) {
  auto repository = makeRepository();
  signIn(*repository);
  server.route("GET", QStringLiteral("/api/echo"),
               [](const test::RecordedRequest&, const test::RouteParams&) {
                 return HttpAnswer::json(200, Json::parse(R"({"success":true})"));
               });
  const Outcome nothing = run(repository->request(QStringLiteral("GET"), QStringLiteral("/api/echo")));
  ASSERT_TRUE(nothing.ok) << nothing.message.toStdString();
  EXPECT_TRUE(nothing.data.is_null());

  server.route("GET", QStringLiteral("/api/echo"),
               [](const test::RecordedRequest&, const test::RouteParams&) {
                 return HttpAnswer::ok(Json::parse(R"({"b":1,"a":[2.0,3]})"));
               });
  const Outcome data = run(repository->request(QStringLiteral("GET"), QStringLiteral("/api/echo")));
  ASSERT_TRUE(data.ok);
  EXPECT_EQ(data.data.dump(), R"({"b":1,"a":[2.0,3]})");
}

// A list of `count` texts whose answer, with its envelope, is about `bytes` long.
Json listOfAbout(qsizetype bytes) {
  Json items = Json::array();
  const std::string text(90, 'x');
  for (qsizetype size = 0; size < bytes; size += static_cast<qsizetype>(text.size()) + 3)
    items.push_back("ñ" + text);
  return Json{{"items", std::move(items)}};
}

// Large answers are read off the event loop's thread; what comes back is
// the same as for a small one, whatever the size.
TEST_F(HttpTransportTest, AnswersOfEverySizeReadAlike) {
  auto repository = makeRepository();
  signIn(*repository);
  struct Case {
    const char* name;
    HttpAnswer answer;
    std::optional<Json> data;  // none: the failure below
    QString message;
    std::optional<int> status;
  };
  const auto padded = [](Json body, qsizetype bytes) {
    body["padding"] = std::string(static_cast<std::size_t>(bytes), ' ');
    return body;
  };
  const auto invalid = [](qsizetype bytes) {
    QByteArray text = "{\"success\":true,\"data\":[";
    text += QByteArray(bytes, '1').replace(0, 1, "\xff");
    return HttpAnswer::raw(200, text, "application/json");
  };
  const Case cases[] = {
      {"a small answer", HttpAnswer::ok(listOfAbout(1024)), listOfAbout(1024), {}, {}},
      {"just under the size read apart",
       HttpAnswer::ok(listOfAbout(15 * 1024)),
       listOfAbout(15 * 1024),
       {},
       {}},
      {"just over it", HttpAnswer::ok(listOfAbout(17 * 1024)), listOfAbout(17 * 1024), {}, {}},
      {"two megabytes", HttpAnswer::ok(listOfAbout(2 << 20)), listOfAbout(2 << 20), {}, {}},
      {"a large refusal",
       HttpAnswer::json(400, padded(Json{{"success", false}, {"error", "Demasiado grande"}}, 64 * 1024)),
       std::nullopt, QStringLiteral("Demasiado grande"), 400},
      {"a large text that is no JSON", invalid(64 * 1024), std::nullopt, kUnexpected, 200},
      {"a small text that is no JSON", invalid(64), std::nullopt, kUnexpected, 200},
      {"a large text nested too deep",
       HttpAnswer::raw(200, QByteArray(R"({"pad":")") + QByteArray(32 * 1024, ' ') + R"(","data":)" +
                                QByteArray(3000, '[') + QByteArray(3000, ']') + "}"),
       std::nullopt, kUnexpected, 200},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    server.route("GET", QStringLiteral("/api/echo"),
                 [&test](const test::RecordedRequest&, const test::RouteParams&) { return test.answer; });
    const Outcome outcome = run(repository->request(QStringLiteral("GET"), QStringLiteral("/api/echo")));
    if (test.data) {
      ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
      EXPECT_EQ(outcome.data, *test.data);
    } else {
      expectFailure(outcome, test.message, test.status, false, false);
    }
  }
}

// The answer has arrived and waits for the pool to read it when the session
// ends or the repository goes: the request fails as a changed session, and
// nothing of the gone repository is touched (the sanitizer build shows it).
TEST_F(HttpTransportTest, ASessionOrRepositoryGoneWhileALargeAnswerIsReadFailsItsRequest) {
  QThreadPool& pool = *QThreadPool::globalInstance();
  const int threads = pool.maxThreadCount();
  for (const bool repositoryGone : {false, true}) {
    SCOPED_TRACE(repositoryGone ? "repository destroyed" : "signed out");
    auto repository = makeRepository({2000, 2000, 2000});
    signIn(*repository);
    server.route("GET", QStringLiteral("/api/echo"),
                 [](const test::RecordedRequest&, const test::RouteParams&) {
                   return HttpAnswer::ok(listOfAbout(256 * 1024));
                 });
    // The pool's one thread is held, so the read waits behind it.
    pool.setMaxThreadCount(1);
    QSemaphore held;
    QSemaphore holding;
    pool.start([&] {
      holding.release();
      held.acquire();
    });
    holding.acquire();
    auto read = repository->request(QStringLiteral("GET"), QStringLiteral("/api/echo"));
    ASSERT_TRUE(
        test::waitUntil([&] { return !server.requestsTo("GET", QStringLiteral("/api/echo")).isEmpty(); }));
    spin(100);  // the answer's time to arrive and be handed to the pool
    if (repositoryGone) {
      repository.reset();
    } else {
      test::await(repository->logout());
    }
    held.release();
    expectFailure(run(std::move(read)), QStringLiteral("La sesión cambió."), 409, false, false);
    pool.waitForDone();
    pool.setMaxThreadCount(threads);
    server.clearRequests();
  }
}

TEST_F(HttpTransportTest, AnErrorMemberOfAnotherTypeIsAFormatError) {
  auto repository = makeRepository();
  server.fail("GET", QStringLiteral("/api/tags"),
              answering(HttpAnswer::json(400, Json::parse(R"({"success":false,"error":5})"))));
  EXPECT_THROW(test::await(repository->request(QStringLiteral("GET"), QStringLiteral("/api/tags"))),
               FormatError);
}

TEST_F(HttpTransportTest, SlowWritesHaveNoLimitOnceSent) {
  auto repository = makeRepository();
  signIn(*repository);
  Fault slow;
  slow.delayBeforeHeadMs = kPastLimitMs;
  slow.delayInBodyMs = kPastLimitMs;
  server.fail("POST", QStringLiteral("/api/tasks"), slow);
  const Outcome outcome =
      run(repository->request(QStringLiteral("POST"), QStringLiteral("/api/tasks"), someBody()));
  ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
  EXPECT_EQ(outcome.data["title"], "x");
}

// The network manager would send a request again when the connection closes
// after it went out; a write must reach the server once.
TEST_F(HttpTransportTest, AWriteWhoseConnectionClosesIsSentExactlyOnce) {
  auto repository = makeRepository();
  signIn(*repository);
  Fault closed;
  closed.closeAfterRequest = true;
  // A fresh connection first, then ones the client may reuse.
  for (int round = 0; round < 2; ++round) {
    for (const Write& write : everyKindOfWrite()) {
      SCOPED_TRACE(write.name());
      server.clearFaults();
      server.clearRequests();
      const QString path = QString::fromLatin1(write.path);
      // A request that succeeds keeps a connection open for the next one.
      test::await(repository->request(QStringLiteral("GET"), QStringLiteral("/api/auth/me")));
      server.fail(write.method, path, closed);
      expectFailure(run(repository->request(QString::fromLatin1(write.method), path, write.body)),
                    kUnconfirmed, std::nullopt, true, false);
      spin(100);
      EXPECT_EQ(server.requestsTo(write.method, path).size(), 1);
    }
  }
}

// The server saw a redirected write once and answered it: the write fails
// with the status, is not followed and must not be sent again.
TEST_F(HttpTransportTest, ARedirectedWriteIsAnUnexpectedAnswerNotAnOpenOne) {
  auto repository = makeRepository();
  signIn(*repository);
  for (const int status : {302, 307, 308}) {
    for (const Write& write : everyKindOfWrite()) {
      SCOPED_TRACE(std::to_string(status) + " to " + write.name());
      server.clearFaults();
      server.clearRequests();
      const QString path = QString::fromLatin1(write.path);
      server.fail(write.method, path,
                  answering(HttpAnswer::raw(status, "").withHeader("Location", "/api/tasks/elsewhere")));
      expectFailure(run(repository->request(QString::fromLatin1(write.method), path, write.body)),
                    kUnexpected, status, false, false);
      spin(50);
      EXPECT_EQ(server.requestsTo(write.method, path).size(), 1);
      EXPECT_EQ(server.requests().size(), 1);
      EXPECT_TRUE(repository->hasSession());
    }
  }
  // The answer's own error text still counts.
  server.clearFaults();
  server.fail("POST", QStringLiteral("/api/tasks"),
              answering(HttpAnswer::error(307, "Movido").withHeader("Location", "/api/tasks/elsewhere")));
  expectFailure(run(repository->request(QStringLiteral("POST"), QStringLiteral("/api/tasks"), someBody())),
                QStringLiteral("Movido"), 307, false, false);
}

TEST_F(HttpTransportTest, AWriteThatNeverConnectsIsRetriable) {
  // A stopped server's port: nothing listens there, and it stays reserved.
  LocalWorkspaceServer probe;
  const quint16 port = probe.start();
  probe.stop();
  store = std::make_shared<MemorySecretStore>();
  HttpDravelRepository repository(store, QStringLiteral("http://127.0.0.1:%1").arg(port), kFastLimits);
  expectFailure(run(repository.request(QStringLiteral("POST"), QStringLiteral("/api/tasks"), someBody())),
                kNoConnection, std::nullopt, false, true);
  expectFailure(run(repository.request(QStringLiteral("DELETE"), QStringLiteral("/api/tasks/t1"))),
                kNoConnection, std::nullopt, false, true);
  // A read fails the same way, without flags.
  expectFailure(run(repository.request(QStringLiteral("GET"), QStringLiteral("/api/tags"))), kNoConnection,
                std::nullopt, false, false);
}

TEST_F(HttpTransportTest, AWriteWhoseConnectionIsNeverAcceptedTimesOutRetriable) {
  // A listener whose queue is full: the kernel no longer answers its SYNs.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(::listen(fd, 0), 0);
  socklen_t length = sizeof(address);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const quint16 port = ntohs(address.sin_port);
  std::vector<std::unique_ptr<QTcpSocket>> fillers;
  for (int i = 0; i < 3; ++i) {
    fillers.push_back(std::make_unique<QTcpSocket>());
    fillers.back()->connectToHost(QHostAddress::LocalHost, port);
  }
  // One connection fills the queue; the SYNs of the others go unanswered.
  ASSERT_TRUE(test::waitUntil([&] {
    return std::any_of(fillers.begin(), fillers.end(),
                       [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; });
  }));

  HttpDravelRepository repository(store, QStringLiteral("http://127.0.0.1:%1").arg(port), {300, 300, 300});
  expectFailure(run(repository.request(QStringLiteral("POST"), QStringLiteral("/api/tasks"), someBody())),
                kTimedOut, std::nullopt, false, true);
  expectFailure(run(repository.request(QStringLiteral("GET"), QStringLiteral("/api/tags"))), kTimedOut,
                std::nullopt, false, false);
  fillers.clear();
  ::close(fd);
}

TEST_F(HttpTransportTest, BadMethodsAndPathsAreRefusedBeforeAnythingIsSent) {
  auto repository = makeRepository();
  struct Call {
    const char* method;
    const char* path;
  };
  const std::vector<Call> refused = {
      {"get", "/api/tasks"},
      {"HEAD", "/api/tasks"},
      {"OPTIONS", "/api/tasks"},
      {"GET", "/api"},
      {"GET", "/apix/tasks"},
      {"GET", "api/tasks"},
      {"GET", "https://evil.example/api/tasks"},
      {"GET", "/api/../secret"},
      {"GET", "/api/tasks/../../secret"},
      {"GET", "/api/./tasks"},
      {"GET", "/api/%2e%2e/secret"},
      {"GET", "/api/%2E%2e/secret"},
      {"GET", "/api/tasks/%2e"},
      {"GET", "/api/tasks\\..\\x"},
      {"GET", "/api/tasks%5cx"},
      {"GET", "/api/tasks#frag"},
  };
  for (const Call& call : refused) {
    SCOPED_TRACE(std::string(call.method) + " " + call.path);
    expectFailure(run(repository->request(QString::fromLatin1(call.method), QString::fromLatin1(call.path))),
                  kInvalidPath, 400, false, false);
  }
  EXPECT_TRUE(server.requests().isEmpty());

  const Outcome patch = run(repository->request(
      QStringLiteral("PATCH"), QStringLiteral("/api/nowhere?x=..&y=%2e%2e"), Json::object()));
  EXPECT_NE(patch.message, kInvalidPath);
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_EQ(server.requests()[0].query.queryItemValue(QStringLiteral("x")), QStringLiteral(".."));
}

TEST_F(HttpTransportTest, HeadersFollowTheRulesOfEachKindOfRequest) {
  auto repository = makeRepository();
  const QString token = signIn(*repository);
  ASSERT_FALSE(token.isEmpty());
  const QString origin = server.origin();

  server.clearRequests();
  test::await(repository->request(QStringLiteral("GET"), QStringLiteral("/api/auth/me")));
  run(repository->request(QStringLiteral("DELETE"), QStringLiteral("/api/tasks/t1")));
  run(repository->request(QStringLiteral("POST"), QStringLiteral("/api/tasks"), someBody()));
  run(repository->request(QStringLiteral("PUT"), QStringLiteral("/api/tasks/t1"),
                          Json::parse(R"({"title":"ñ"})")));
  ASSERT_EQ(server.requests().size(), 4);

  const auto& get = server.requests()[0];
  EXPECT_EQ(get.header("accept"), QByteArray("application/json"));
  EXPECT_EQ(get.cookie("token"), token);
  EXPECT_EQ(get.header("origin"), std::nullopt);
  EXPECT_EQ(get.header("content-type"), std::nullopt);

  const auto& del = server.requests()[1];
  EXPECT_EQ(del.method, "DELETE");
  EXPECT_EQ(del.header("content-type"), QByteArray("application/json; charset=utf-8"));
  EXPECT_EQ(del.header("origin"), origin.toUtf8());
  EXPECT_EQ(del.header("content-length"), QByteArray("0"));
  EXPECT_EQ(del.header("accept"), QByteArray("application/json"));
  EXPECT_EQ(del.cookie("token"), token);
  EXPECT_TRUE(del.body.isEmpty());

  const auto& post = server.requests()[2];
  EXPECT_EQ(post.header("content-type"), QByteArray("application/json; charset=utf-8"));
  EXPECT_EQ(post.header("origin"), std::nullopt);
  EXPECT_EQ(post.body, QByteArray::fromStdString(someBody().dump()));
  EXPECT_EQ(post.header("content-length"), QByteArray::number(post.body.size()));

  const auto& put = server.requests()[3];
  EXPECT_EQ(put.body, QByteArray("{\"title\":\"\xc3\xb1\"}"));
  EXPECT_EQ(put.header("content-length"), QByteArray::number(put.body.size()));

  // One cookie header, only the session's, and never the server's other cookies.
  for (const auto& request : server.requests()) EXPECT_EQ(request.headerCount("cookie"), 1);

  // A sign-in call carries no cookie even while a session is held.
  server.clearRequests();
  test::await(repository->registerAccount(QStringLiteral("bea@example.com"), QStringLiteral("Bea"),
                                          QStringLiteral("secreto2")));
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_EQ(server.requests()[0].headerCount("cookie"), 0);
}

TEST_F(HttpTransportTest, CookiesTheServerSetsAreAdoptedOrCleared) {
  auto repository = makeRepository();
  signIn(*repository);

  // An answer without "token" keeps the held cookie; other cookies are ignored.
  server.fail("GET", QStringLiteral("/api/tags"),
              answering(HttpAnswer::ok(Json::array()).withSetCookie("theme=dark; Path=/")));
  ASSERT_TRUE(run(repository->request(QStringLiteral("GET"), QStringLiteral("/api/tags"))).ok);
  EXPECT_TRUE(repository->hasSession());
  server.clearRequests();
  test::await(repository->me());
  ASSERT_EQ(server.requests().last().headerCount("cookie"), 1);
  EXPECT_FALSE(server.requests().last().header("cookie")->contains("theme"));

  // A renewed token replaces the held one.
  server.clearFaults();
  server.addSession(QStringLiteral("renewed"), userId);
  server.fail("GET", QStringLiteral("/api/tags"),
              answering(HttpAnswer::ok(Json::array()).withSetCookie("token=renewed; Path=/; Max-Age=3600")));
  ASSERT_TRUE(run(repository->request(QStringLiteral("GET"), QStringLiteral("/api/tags"))).ok);
  server.clearRequests();
  test::await(repository->me());
  EXPECT_EQ(server.requests().last().cookie("token"), QStringLiteral("renewed"));

  // Max-Age=0 clears it: the next request goes without a cookie.
  server.clearFaults();
  server.fail("GET", QStringLiteral("/api/tags"),
              answering(HttpAnswer::ok(Json::array()).withSetCookie("token=renewed; Path=/; Max-Age=0")));
  ASSERT_TRUE(run(repository->request(QStringLiteral("GET"), QStringLiteral("/api/tags"))).ok);
  EXPECT_FALSE(repository->hasSession());
  server.clearRequests();
  run(repository->request(QStringLiteral("GET"), QStringLiteral("/api/tags")));
  EXPECT_EQ(server.requests().last().headerCount("cookie"), 0);

  // So does an empty value.
  signIn(*repository);
  server.clearFaults();
  server.fail("GET", QStringLiteral("/api/tags"),
              answering(HttpAnswer::ok(Json::array()).withSetCookie("token=; Path=/")));
  ASSERT_TRUE(run(repository->request(QStringLiteral("GET"), QStringLiteral("/api/tags"))).ok);
  EXPECT_FALSE(repository->hasSession());
}

// Several "token" cookies in one answer apply in order, the last one
// deciding: a rotation clears the old token and sets the new one.
TEST_F(HttpTransportTest, TheTokenCookiesOfOneAnswerApplyInOrder) {
  struct Case {
    const char* name;
    std::vector<QByteArray> cookies;
    std::optional<QString> held;
  };
  const std::vector<Case> cases = {
      {"cleared, then set",
       {"token=; Max-Age=0; Path=/", "token=rotated; Path=/"},
       QStringLiteral("rotated")},
      {"set twice", {"token=first; Path=/", "token=second; Path=/"}, QStringLiteral("second")},
      {"set, then cleared", {"token=first; Path=/", "token=first; Max-Age=0"}, std::nullopt},
  };
  auto repository = makeRepository();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signIn(*repository);
    for (const char* token : {"rotated", "first", "second"})
      server.addSession(QString::fromLatin1(token), userId);
    HttpAnswer answer = HttpAnswer::ok(Json::array());
    for (const QByteArray& cookie : c.cookies) answer.withSetCookie(cookie);
    server.clearFaults();
    server.fail("GET", QStringLiteral("/api/tags"), answering(answer));
    ASSERT_TRUE(run(repository->request(QStringLiteral("GET"), QStringLiteral("/api/tags"))).ok);
    EXPECT_EQ(repository->hasSession(), c.held.has_value());
    server.clearRequests();
    run(repository->request(QStringLiteral("GET"), QStringLiteral("/api/auth/me")));
    EXPECT_EQ(server.requests().last().cookie("token"), c.held);
  }
}

TEST_F(HttpTransportTest, A401WithTheCurrentTokenDropsTheSession) {
  auto repository = makeRepository();
  const QString token = signIn(*repository);
  ASSERT_TRUE(store->entries().contains(repository->credentialKey()));
  const auto generation = repository->generation();

  server.closeSession(token);
  expectFailure(run(repository->request(QStringLiteral("GET"), QStringLiteral("/api/tags"))), kSessionGone,
                401, false, false);
  EXPECT_FALSE(repository->hasSession());
  EXPECT_EQ(repository->userId(), std::nullopt);
  EXPECT_EQ(repository->profile(), std::nullopt);
  EXPECT_EQ(repository->generation(), generation + 1);
  EXPECT_FALSE(store->entries().contains(repository->credentialKey()));

  // Without a session, further calls go out without a cookie and a 401 is just that.
  server.clearRequests();
  expectFailure(run(repository->request(QStringLiteral("POST"), QStringLiteral("/api/tasks"), someBody())),
                kSessionGone, 401, false, false);
  EXPECT_EQ(server.requests().last().headerCount("cookie"), 0);
}

TEST_F(HttpTransportTest, A403OnTheCurrentUserDropsTheSessionLikeA401) {
  auto repository = makeRepository();
  signIn(*repository);
  server.fail("GET", QStringLiteral("/api/auth/me"), answering(HttpAnswer::error(403, "Cuenta bloqueada")));
  expectFailure(run(repository->request(QStringLiteral("GET"), QStringLiteral("/api/auth/me"))), kSessionGone,
                403, false, false);
  EXPECT_FALSE(repository->hasSession());
  EXPECT_FALSE(store->entries().contains(repository->credentialKey()));
}

TEST_F(HttpTransportTest, A401AfterTheSessionMovedOnLeavesTheNewSessionAlone) {
  auto repository = makeRepository({2000, 2000, 2000});
  signIn(*repository);
  Fault late;
  late.answer = HttpAnswer::error(401, "No autenticado");
  late.holdAnswer = true;
  for (const QString& method : {QStringLiteral("GET"), QStringLiteral("POST")}) {
    SCOPED_TRACE(method.toStdString());
    const bool write = method == u"POST";
    const std::optional<Json> body = write ? std::optional<Json>(Json::object()) : std::nullopt;

    // Another sign-in while the answer was on its way: the session changed.
    server.clearFaults();
    server.fail(method.toLatin1(), QStringLiteral("/api/tags"), late);
    auto pending = repository->request(method, QStringLiteral("/api/tags"), body);
    ASSERT_TRUE(test::waitUntil([&] { return server.heldAnswerCount() == 1; }));
    const QString newToken = signIn(*repository);
    auto generation = repository->generation();
    server.releaseHeldAnswers();
    expectFailure(run(std::move(pending)), QStringLiteral("La sesión cambió."), 409, false, false);
    EXPECT_TRUE(repository->hasSession());
    EXPECT_EQ(repository->generation(), generation);
    EXPECT_TRUE(store->entries().contains(repository->credentialKey()));
    server.clearRequests();
    test::await(repository->me());
    EXPECT_EQ(server.requests().last().cookie("token"), newToken);

    // Another answer renewed the token meanwhile: the 401 was for the old one.
    pending = repository->request(method, QStringLiteral("/api/tags"), body);
    ASSERT_TRUE(test::waitUntil([&] { return server.heldAnswerCount() == 1; }));
    const QString renewed = QStringLiteral("renewed-") + method;
    server.addSession(renewed, userId);
    server.route("GET", QStringLiteral("/api/renew"),
                 [renewed](const test::RecordedRequest&, const test::RouteParams&) {
                   return HttpAnswer::ok().withSetCookie("token=" + renewed.toUtf8() + "; Path=/");
                 });
    ASSERT_TRUE(run(repository->request(QStringLiteral("GET"), QStringLiteral("/api/renew"))).ok);
    generation = repository->generation();
    server.releaseHeldAnswers();
    expectFailure(run(std::move(pending)), QStringLiteral("La sesión cambió durante la consulta."), 409,
                  write, false);
    EXPECT_TRUE(repository->hasSession());
    EXPECT_EQ(repository->generation(), generation);
    server.clearRequests();
    test::await(repository->me());
    EXPECT_EQ(server.requests().last().cookie("token"), renewed);
  }
}

TEST_F(HttpTransportTest, A401ToASignInCallIsAnOrdinaryError) {
  auto repository = makeRepository();
  signIn(*repository);
  const auto generation = repository->generation();
  server.fail("POST", QStringLiteral("/api/auth/register"),
              answering(HttpAnswer::error(401, "Correo bloqueado")));
  try {
    test::await(repository->registerAccount(QStringLiteral("x@example.com"), QStringLiteral("X"),
                                            QStringLiteral("secreto9")));
    ADD_FAILURE() << "registration should fail";
  } catch (const DravelException& error) {
    EXPECT_EQ(error.message(), QStringLiteral("Correo bloqueado"));
    EXPECT_EQ(error.statusCode(), 401);
  }
  EXPECT_TRUE(repository->hasSession());
  EXPECT_EQ(repository->generation(), generation);

  // A wrong password at sign-in likewise carries the server's message.
  try {
    test::await(repository->login(QStringLiteral("ana@example.com"), QStringLiteral("mal")));
    ADD_FAILURE() << "login should fail";
  } catch (const DravelException& error) {
    EXPECT_EQ(error.message(), QStringLiteral("Correo o contraseña incorrectos."));
    EXPECT_EQ(error.statusCode(), 401);
  }
}

TEST_F(HttpTransportTest, AnAnswerToAReplacedSessionIsDropped) {
  // Limits far above the sign-out's time: the answers come after it.
  auto repository = makeRepository({2000, 2000, 2000});
  signIn(*repository);
  Fault slow;
  slow.holdAnswer = true;
  server.fail("GET", QStringLiteral("/api/tags"), slow);
  server.fail("POST", QStringLiteral("/api/tasks"), slow);
  auto read = repository->request(QStringLiteral("GET"), QStringLiteral("/api/tags"));
  auto write = repository->request(QStringLiteral("POST"), QStringLiteral("/api/tasks"), someBody());
  ASSERT_TRUE(test::waitUntil([&] { return server.heldAnswerCount() == 2; }));
  test::await(repository->logout());
  server.releaseHeldAnswers();
  expectFailure(run(std::move(read)), QStringLiteral("La sesión cambió."), 409, false, false);
  expectFailure(run(std::move(write)), QStringLiteral("La sesión cambió."), 409, false, false);
}

TEST_F(HttpTransportTest, TheOriginIsChecked) {
  const std::vector<const char*> accepted = {"https://api.example.com", "https://api.example.com/",
                                             "http://localhost:8080", "http://127.0.0.1:1", "http://[::1]:9"};
  for (const char* origin : accepted) {
    SCOPED_TRACE(origin);
    EXPECT_NO_THROW(HttpDravelRepository::validateOrigin(QString::fromLatin1(origin)));
  }
  const std::vector<const char*> refused = {"http://api.example.com",
                                            "ftp://localhost",
                                            "https://",
                                            "https://user@api.example.com",
                                            "https://api.example.com/v1",
                                            "https://api.example.com?x=1",
                                            "https://api.example.com#x",
                                            "/api",
                                            "http://192.168.1.1"};
  for (const char* origin : refused) {
    SCOPED_TRACE(origin);
    try {
      (void)HttpDravelRepository::validateOrigin(QString::fromLatin1(origin));
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "URL de API inválida");
    }
  }
  EXPECT_THROW(HttpDravelRepository(nullptr, QStringLiteral("http://example.com")), std::invalid_argument);
  EXPECT_EQ(HttpDravelRepository::originText(QUrl(QStringLiteral("https://Api.Example.com:443/"))),
            QStringLiteral("https://api.example.com"));
  EXPECT_EQ(HttpDravelRepository::originText(QUrl(QStringLiteral("http://[::1]:8080"))),
            QStringLiteral("http://[::1]:8080"));
}

}  // namespace
}  // namespace dravel
