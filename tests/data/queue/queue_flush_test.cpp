// The flush of queued task and document patches through the server
// repository against the local workspace server, with the journal in real
// encrypted files and time on a manual clock: what the server receives, and
// how every answer moves the operation on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "app/data/http/http_dravel_repository.h"
#include "app/data/queue/durable_queue.h"
#include "app/data/queue/queue_owner_hooks.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/models/base/iso8601.h"
#include "app/platform/diagnostics.h"
#include "app/platform/memory_secret_store.h"
#include "app/platform/platform_secure_secret_store.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

using test::Fault;
using test::HttpAnswer;
using test::LocalWorkspaceServer;

constexpr auto kEmail = "ana@example.com";
constexpr auto kPassword = "secreto1";
const QString kTask = QStringLiteral("task-1");
const QString kOther = QStringLiteral("task-2");

Json parse(const char* text) { return Json::parse(text); }
std::string text(const Json& value) { return json::compact(value); }
QString path(const QString& taskId) { return QStringLiteral("/api/tasks/") + taskId; }

Fault answering(HttpAnswer answer) {
  Fault fault;
  fault.answer = std::move(answer);
  return fault;
}

// Runs the event loop until `done` holds (a request reaching the server),
// for at most a few real seconds.
bool spinUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

class QueueFlushTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    port = server.start();
    ASSERT_NE(port, 0);
    userId =
        server.addAccount(QString::fromLatin1(kEmail), QString::fromLatin1(kPassword), QStringLiteral("Ana"));
    repository = std::make_shared<HttpDravelRepository>(nullptr, server.origin());
    test::await(repository->login(QString::fromLatin1(kEmail), QString::fromLatin1(kPassword)));
    test::await(repository->me());
    scope = WorkspaceScope{QUrl(server.origin()), userId};
    store = makeStore();
    queue = makeQueue();
    test::await(queue->restore());
    setAppStorageDirectoryOverride(dir.filePath(QStringLiteral("support")));
    seedTask(kTask, "A");
    seedTask(kOther, "X");
    server.clearRequests();
  }

  void TearDown() override {
    waitForSyncDiagLog();
    setAppStorageDirectoryOverride(QString());
  }

  std::shared_ptr<EncryptedWorkspaceStore> makeStore() {
    return std::make_shared<EncryptedWorkspaceStore>(dir.filePath(QStringLiteral("store")), secrets);
  }

  // A queue of the current session; raising `epoch` ends that session.
  std::shared_ptr<DurableQueue> makeQueue() {
    DurableQueueOptions options{.onAcknowledged =
                                    [this](const PendingOperation& op, const Json& row) {
                                      acknowledged.push_back({op, row});
                                    },
                                .onDenied =
                                    [this](const PendingOperation& op, int status) {
                                      denied.push_back({op, status});
                                    },
                                .clock = clock};
    return std::make_shared<DurableQueue>(
        repository, [this, mine = epoch] { return epoch == mine; }, scope, store, std::move(options));
  }

  void seedTask(const QString& id, const char* title) {
    Json row = Json::object();
    row["id"] = id.toStdString();
    row["userId"] = userId.toStdString();
    row["title"] = title;
    row["description"] = nullptr;
    row["urgency"] = "low";
    row["dueDate"] = nullptr;
    row["tagIds"] = Json::array();
    row["assigneeUserIds"] = Json::array();
    row["timerElapsed"] = 0;
    row["subtasks"] = Json::array();
    server.collection(QStringLiteral("tasks"))[id.toStdString()] = row;
  }
  Json& serverTask(const QString& id) { return server.collection(QStringLiteral("tasks"))[id.toStdString()]; }

  QString enqueue(const QString& taskId, const char* patch, const char* base) {
    return test::await(queue->enqueueTask(taskId, parse(patch), parse(base)));
  }

  // "METHOD path" of every request since SetUp.
  std::vector<std::string> requestLines() const {
    std::vector<std::string> lines;
    for (const auto& request : server.requests()) {
      lines.push_back(request.method.toStdString() + ' ' + request.path.toStdString());
    }
    return lines;
  }
  std::vector<std::string> putBodies(const QString& taskId) const {
    std::vector<std::string> bodies;
    for (const auto& request : server.requestsTo("PUT", path(taskId)))
      bodies.push_back(request.body.toStdString());
    return bodies;
  }

  Json journal() {
    return test::await(store->read(scope, QString::fromLatin1(kJournalRecord))).value_or(Json());
  }

  std::vector<QString> diagLines() {
    waitForSyncDiagLog();
    QFile file(QDir(dir.filePath(QStringLiteral("support"))).filePath(QStringLiteral("sync_diag.log")));
    std::vector<QString> lines;
    if (!file.open(QIODevice::ReadOnly)) return lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
      // "<local time> <message>"
      if (!line.isEmpty()) lines.push_back(QString::fromUtf8(line.mid(line.indexOf(' ') + 1)));
    }
    return lines;
  }

  QTemporaryDir dir;
  LocalWorkspaceServer server;
  quint16 port = 0;
  QString userId;
  std::shared_ptr<HttpDravelRepository> repository;
  ManualClock clock;
  int epoch = 1;
  WorkspaceScope scope;
  std::shared_ptr<SecureSecretStore> secrets = std::make_shared<MemorySecretStore>();
  std::shared_ptr<EncryptedWorkspaceStore> store;
  std::shared_ptr<DurableQueue> queue;
  std::vector<std::pair<PendingOperation, Json>> acknowledged;
  std::vector<std::pair<PendingOperation, int>> denied;
};

TEST_F(QueueFlushTest, EditsMadeOfflineSurviveARestartAndReachTheServerInQueueOrder) {
  // The journal's key lives in the platform's secure store, as for a user.
  secrets = std::make_shared<PlatformSecureSecretStore>();
  store = makeStore();
  queue = makeQueue();
  test::await(queue->restore());
  server.stop();

  enqueue(kTask, R"({"title":"B"})", R"({"title":"A"})");
  enqueue(kOther, R"({"title":"Y"})", R"({"title":"X"})");
  enqueue(kTask, R"({"urgency":"high"})", R"({"urgency":"low"})");
  test::await(queue->flush());
  // The write never left: it stays queued, retried in 20 s, and the flush stopped there.
  auto ops = queue->operations();
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].phase, PendingPhase::queued);
  EXPECT_EQ(ops[0].attempts, 0);
  EXPECT_EQ(ops[0].nextAttemptAt, clock.nowMs() + 20'000);
  EXPECT_EQ(ops[1].phase, PendingPhase::queued);
  EXPECT_FALSE(ops[1].nextAttemptAt.has_value());
  // A restart forgets the retry times of patches.
  std::vector<Json> before;
  for (const auto& op : ops) before.push_back(op.copy({.clearRetry = true}).toJson());

  // The program starts again: a new store and queue over the same files.
  queue.reset();
  ++epoch;
  store = makeStore();
  queue = makeQueue();
  test::await(queue->restore());
  ops = queue->operations();
  ASSERT_EQ(ops.size(), 3u);
  for (std::size_t i = 0; i < ops.size(); ++i) EXPECT_EQ(text(ops[i].toJson()), text(before[i]));

  ASSERT_EQ(server.start(port), port);
  test::await(queue->flush());
  EXPECT_TRUE(queue->operations().empty());
  EXPECT_EQ(requestLines(), (std::vector<std::string>{"PUT /api/tasks/task-1", "PUT /api/tasks/task-2",
                                                      "PUT /api/tasks/task-1"}));
  EXPECT_EQ(putBodies(kTask),
            (std::vector<std::string>{R"({"title":"B","expectedFields":{"title":"A"}})",
                                      R"({"urgency":"high","expectedFields":{"urgency":"low"}})"}));
  EXPECT_EQ(putBodies(kOther), (std::vector<std::string>{R"({"title":"Y","expectedFields":{"title":"X"}})"}));
  EXPECT_EQ(serverTask(kTask)["title"], "B");
  EXPECT_EQ(serverTask(kTask)["urgency"], "high");
  EXPECT_EQ(acknowledged.size(), 3u);
  EXPECT_EQ(text(journal()["operations"]), "[]");
  test::await(store->purge(scope));
}

TEST_F(QueueFlushTest, AFollowerWaitsForItsPredecessorAndExpectsWhatTheServerConfirmed) {
  enqueue(kTask, R"({"title":"B"})", R"({"title":"A"})");
  // Edited on the copy from before the first write landed.
  enqueue(kTask, R"({"title":"C","dueDate":"2024-05-02"})", R"({"title":"A","dueDate":null})");
  test::await(queue->flush());
  EXPECT_TRUE(queue->operations().empty());
  EXPECT_EQ(requestLines(), (std::vector<std::string>{"PUT /api/tasks/task-1", "PUT /api/tasks/task-1"}));
  EXPECT_EQ(putBodies(kTask),
            (std::vector<std::string>{
                R"({"title":"B","expectedFields":{"title":"A"}})",
                R"({"title":"C","dueDate":"2024-05-02","expectedFields":{"title":"B","dueDate":null}})"}));
  ASSERT_EQ(acknowledged.size(), 2u);
  EXPECT_EQ(acknowledged[0].second["title"], "B");
  EXPECT_EQ(text(acknowledged[1].first.base), R"({"title":"B","dueDate":null})");
}

TEST_F(QueueFlushTest, AStaleWriteIsReadBackRebasedAndSentAgain) {
  // Someone else renamed the task meanwhile.
  serverTask(kTask)["title"] = "Z";
  serverTask(kTask)["description"] = "theirs";
  enqueue(kTask, R"({"title":"B"})", R"({"title":"A"})");
  test::await(queue->flush());
  EXPECT_TRUE(queue->operations().empty());
  EXPECT_EQ(requestLines(), (std::vector<std::string>{"PUT /api/tasks/task-1", "GET /api/tasks/task-1",
                                                      "PUT /api/tasks/task-1"}));
  EXPECT_EQ(putBodies(kTask), (std::vector<std::string>{R"({"title":"B","expectedFields":{"title":"A"}})",
                                                        R"({"title":"B","expectedFields":{"title":"Z"}})"}));
  EXPECT_EQ(serverTask(kTask)["title"], "B");
  EXPECT_EQ(serverTask(kTask)["description"], "theirs");
  const auto lines = diagLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), QStringLiteral("retry task code=http-409 attempts=1")),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), QStringLiteral("merged task fields=title")), lines.end());
}

TEST_F(QueueFlushTest, AMergeableConflictRetriesTwiceAtOnceThenBacksOff) {
  server.fail("PUT", QStringLiteral("/api/tasks/:id"),
              answering(HttpAnswer::error(409, QStringLiteral("La tarea cambió en el servidor."))));
  enqueue(kTask, R"({"title":"B"})", R"({"title":"A"})");
  test::await(queue->flush());
  EXPECT_EQ(requestLines(), (std::vector<std::string>{"PUT /api/tasks/task-1", "GET /api/tasks/task-1",
                                                      "PUT /api/tasks/task-1", "GET /api/tasks/task-1",
                                                      "PUT /api/tasks/task-1"}));
  const auto op = queue->operations().at(0);
  EXPECT_EQ(op.phase, PendingPhase::uncertain);
  EXPECT_EQ(op.attempts, 3);
  EXPECT_EQ(op.nextAttemptAt, clock.nowMs() + 8'000);
}

TEST_F(QueueFlushTest, ARefusedPatchIsRetiredWithItsReceiptAndASyncLogEntry) {
  for (int status : {403, 404}) {
    SCOPED_TRACE(status);
    server.clearFaults();
    server.fail("PUT", QStringLiteral("/api/tasks/:id"),
                answering(HttpAnswer::error(status, QStringLiteral("Sin acceso."))));
    const QString id =
        enqueue(kTask, R"({"title":"B","urgency":"high"})", R"({"title":"A","urgency":"low"})");
    test::await(queue->flush());
    EXPECT_TRUE(queue->operations().empty());
    ASSERT_FALSE(denied.empty());
    EXPECT_EQ(denied.back().first.id, id);
    EXPECT_EQ(denied.back().second, status);
    const std::string at = formatIso8601UtcMs(clock.nowMs()).toStdString();
    const Json receipt = journal()["receipts"].back();
    EXPECT_EQ(text(receipt), R"({"opId":")" + id.toStdString() +
                                 R"(","resourceId":"task-1","decision":"retired",)" +
                                 R"("kind":"task","status":)" + std::to_string(status) +
                                 R"(,"draft":{"title":"B","urgency":"high"},"resolvedAt":")" + at + R"("})");
    EXPECT_EQ(text(queue->syncLog().back()),
              R"({"at":")" + at + R"(","kind":"task","resourceId":"task-1","fields":["title","urgency"],)" +
                  R"("status":)" + std::to_string(status) + "}");
    EXPECT_EQ(text(journal()["syncLog"].back()), text(queue->syncLog().back()));
  }
  EXPECT_TRUE(acknowledged.empty());
  const auto lines = diagLines();
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), QStringLiteral("retired task status=403 fields=title+urgency")),
      lines.end());
}

TEST_F(QueueFlushTest, TheSyncLogKeepsTheNewestThirty) {
  server.fail("PUT", QStringLiteral("/api/tasks/:id"),
              answering(HttpAnswer::error(403, QStringLiteral("No."))));
  for (int i = 0; i < 31; ++i) {
    test::await(queue->enqueueTask(QStringLiteral("t-%1").arg(i), parse(R"({"title":"B"})"),
                                   parse(R"({"title":"A"})")));
  }
  test::await(queue->flush());
  const auto log = queue->syncLog();
  ASSERT_EQ(log.size(), 30u);
  EXPECT_EQ(log.front()["resourceId"], "t-1");
  EXPECT_EQ(log.back()["resourceId"], "t-30");
  EXPECT_EQ(journal()["receipts"].size(), 31u) << "receipts are never trimmed";
}

// A queue restored while its predecessor's write was in flight reads the
// task back before it writes again, whether or not that write landed.
struct InterruptedCase {
  const char* name;
  bool landed;
  std::vector<std::string> requests;
};
void PrintTo(const InterruptedCase& c, std::ostream* os) { *os << c.name; }

class QueueInterruptedSendTest : public QueueFlushTest,
                                 public ::testing::WithParamInterface<InterruptedCase> {};

TEST_P(QueueInterruptedSendTest, ReadsTheTaskBackBeforeWritingAgain) {
  const InterruptedCase& c = GetParam();
  Fault slow;
  if (!c.landed) slow.answer = HttpAnswer::error(503, QStringLiteral("Mantenimiento"));
  // Answered only once the next program has written again.
  slow.holdAnswer = true;
  slow.times = 1;
  server.fail("PUT", QStringLiteral("/api/tasks/:id"), slow);
  enqueue(kTask, R"({"title":"B"})", R"({"title":"A"})");

  auto interrupted = queue->flush();
  ASSERT_TRUE(spinUntil([&] { return server.requests().size() == 1; }));
  EXPECT_EQ(journal()["operations"][0]["phase"], "sending");
  // The program stops here; the next one restores the journal.
  ++epoch;
  store = makeStore();
  auto next = makeQueue();
  test::await(next->restore());
  ASSERT_EQ(next->operations().size(), 1u);
  EXPECT_EQ(next->operations()[0].phase, PendingPhase::uncertain);
  test::await(next->flush());
  server.releaseHeldAnswers();
  test::await(std::move(interrupted));

  EXPECT_EQ(requestLines(), c.requests);
  EXPECT_TRUE(next->operations().empty());
  EXPECT_EQ(serverTask(kTask)["title"], "B");
  ASSERT_EQ(acknowledged.size(), 1u) << "the stopped queue acknowledges nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Sends, QueueInterruptedSendTest,
    ::testing::Values(
        InterruptedCase{"landed", true, {"PUT /api/tasks/task-1", "GET /api/tasks/task-1"}},
        InterruptedCase{
            "lost", false, {"PUT /api/tasks/task-1", "GET /api/tasks/task-1", "PUT /api/tasks/task-1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Answered failures back off 2, 4, … 256, 300 s and park at the tenth,
// whether the answer carries a status or only arrived.
struct BackoffCase {
  const char* name;
  HttpAnswer answer;
  QString code;
};
void PrintTo(const BackoffCase& c, std::ostream* os) { *os << c.name; }

class QueueBackoffTest : public QueueFlushTest, public ::testing::WithParamInterface<BackoffCase> {};

TEST_P(QueueBackoffTest, BacksOffAndParksAtTheTenthFailure) {
  const BackoffCase& c = GetParam();
  server.fail("PUT", QStringLiteral("/api/tasks/:id"), answering(c.answer));
  enqueue(kTask, R"({"title":"B"})", R"({"title":"A"})");
  const std::vector<std::int64_t> delays = {2, 4, 8, 16, 32, 64, 128, 256, 300};
  for (std::size_t n = 1; n <= delays.size(); ++n) {
    SCOPED_TRACE(n);
    test::await(queue->flush());
    const auto op = queue->operations().at(0);
    EXPECT_EQ(op.phase, PendingPhase::uncertain);
    EXPECT_EQ(op.attempts, static_cast<std::int64_t>(n));
    ASSERT_EQ(op.nextAttemptAt, clock.nowMs() + delays[n - 1] * 1000);
    EXPECT_EQ(queue->nextRetryAt(), QDateTime::fromMSecsSinceEpoch(*op.nextAttemptAt));
    // Not due before its time.
    clock.advance(delays[n - 1] * 1000 - 1);
    const auto sent = server.requests().size();
    test::await(queue->flush());
    EXPECT_EQ(server.requests().size(), sent);
    clock.advance(1);
  }
  test::await(queue->flush());
  const auto op = queue->operations().at(0);
  EXPECT_EQ(op.phase, PendingPhase::parked);
  EXPECT_EQ(op.parkCode, c.code);
  EXPECT_EQ(op.attempts, 9);
  EXPECT_FALSE(queue->nextRetryAt().has_value()) << "a parked operation is never due";
  EXPECT_EQ(server.requestsTo("PUT", path(kTask)).size(), 10);
  EXPECT_EQ(server.requestsTo("GET", path(kTask)).size(), 9) << "each retry is read back first";

  const auto lines = diagLines();
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), QStringLiteral("retry task code=") + c.code + " attempts=9"),
      lines.end());
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), QStringLiteral("parked task code=") + c.code + " fields=title"),
      lines.end());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, QueueBackoffTest,
    ::testing::Values(BackoffCase{"too_many_requests", HttpAnswer::error(429, QStringLiteral("Despacio.")),
                                  QStringLiteral("http-429")},
                      BackoffCase{"server_error", HttpAnswer::error(503, QStringLiteral("Mantenimiento")),
                                  QStringLiteral("http-503")},
                      BackoffCase{"unreadable_success", HttpAnswer::raw(200, "<html>ok</html>", "text/html"),
                                  QStringLiteral("ack")},
                      BackoffCase{"another_row", HttpAnswer::ok(parse(R"({"id":"task-9","userId":"x"})")),
                                  QStringLiteral("ack")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueueFlushTest, ABrokenTransportWaitsTwentySecondsAndStopsTheFlush) {
  Fault cut;
  cut.closeAfterRequest = true;
  cut.times = 1;
  server.fail("PUT", QStringLiteral("/api/tasks/:id"), cut);
  enqueue(kTask, R"({"title":"B"})", R"({"title":"A"})");
  enqueue(kOther, R"({"title":"Y"})", R"({"title":"X"})");
  test::await(queue->flush());
  auto op = queue->operations().at(0);
  // It was sent: its outcome is open, so it is read back first.
  EXPECT_EQ(op.phase, PendingPhase::uncertain);
  EXPECT_EQ(op.attempts, 0);
  EXPECT_EQ(op.nextAttemptAt, clock.nowMs() + 20'000);
  EXPECT_EQ(requestLines(), (std::vector<std::string>{"PUT /api/tasks/task-1"})) << "the flush stopped";
  EXPECT_EQ(queue->nextRetryAt(), QDateTime::fromMSecsSinceEpoch(clock.nowMs() + 20'000));

  // With no failure counted yet it is due at once.
  test::await(queue->flush());
  EXPECT_TRUE(queue->operations().empty());
  EXPECT_EQ(requestLines(), (std::vector<std::string>{"PUT /api/tasks/task-1", "GET /api/tasks/task-1",
                                                      "PUT /api/tasks/task-1", "PUT /api/tasks/task-2"}));
}

// One answer each, and where the operation stands after it. The second
// task's patch shows whether the flush went on.
struct DispatchCase {
  const char* name;
  const char* patch;
  const char* base;
  HttpAnswer answer;
  PendingPhase phase;
  std::int64_t attempts;
  std::optional<std::int64_t> delayMs;
  std::optional<QString> parkCode;
  bool flushGoesOn;
};
void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

class QueueDispatchTest : public QueueFlushTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(QueueDispatchTest, MovesTheOperationOn) {
  const DispatchCase& c = GetParam();
  server.fail("PUT", path(kTask), answering(c.answer));
  enqueue(kTask, c.patch, c.base);
  enqueue(kOther, R"({"title":"Y"})", R"({"title":"X"})");
  test::await(queue->flush());
  const auto ops = queue->operations();
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops[0].resourceId, kTask);
  EXPECT_EQ(pendingPhaseName(ops[0].phase), pendingPhaseName(c.phase));
  EXPECT_EQ(ops[0].attempts, c.attempts);
  EXPECT_EQ(ops[0].nextAttemptAt, c.delayMs ? std::optional(clock.nowMs() + *c.delayMs) : std::nullopt);
  EXPECT_EQ(ops[0].parkCode, c.parkCode);
  EXPECT_EQ(ops.size(), c.flushGoesOn ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, QueueDispatchTest,
    ::testing::Values(DispatchCase{"conflict_on_tags", R"({"tagIds":["t1"]})",
                                   R"({"tagIds":[],"userId":"user-1"})",
                                   HttpAnswer::error(409, QStringLiteral("Cambió.")), PendingPhase::conflict,
                                   0, std::nullopt, std::nullopt, true},
                      DispatchCase{"bad_request_on_assignees", R"({"assigneeUserIds":["u9"]})",
                                   R"({"assigneeUserIds":[],"userId":"user-1"})",
                                   HttpAnswer::error(400, QStringLiteral("No.")), PendingPhase::conflict, 0,
                                   std::nullopt, std::nullopt, true},
                      DispatchCase{"bad_request_on_title", R"({"title":"B"})", R"({"title":"A"})",
                                   HttpAnswer::error(400, QStringLiteral("No.")), PendingPhase::parked, 0,
                                   std::nullopt, QStringLiteral("http-400"), true},
                      DispatchCase{"unprocessable", R"({"title":"B"})", R"({"title":"A"})",
                                   HttpAnswer::error(422, QStringLiteral("No.")), PendingPhase::parked, 0,
                                   std::nullopt, QStringLiteral("http-422"), true},
                      DispatchCase{"server_error", R"({"title":"B"})", R"({"title":"A"})",
                                   HttpAnswer::error(500, QStringLiteral("Error.")), PendingPhase::uncertain,
                                   1, 2'000, std::nullopt, true},
                      DispatchCase{"request_timeout", R"({"title":"B"})", R"({"title":"A"})",
                                   HttpAnswer::error(408, QStringLiteral("Lento.")), PendingPhase::uncertain,
                                   1, 2'000, std::nullopt, true},
                      DispatchCase{"another_owner", R"({"title":"B"})", R"({"title":"A","userId":"user-1"})",
                                   HttpAnswer::ok(parse(R"({"id":"task-1","userId":"user-7","title":"B"})")),
                                   PendingPhase::uncertain, 1, 2'000, std::nullopt, true},
                      DispatchCase{"signed_out", R"({"title":"B"})", R"({"title":"A"})",
                                   HttpAnswer::error(401, QStringLiteral("No autenticado")),
                                   PendingPhase::uncertain, 0, std::nullopt, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueueFlushTest, ANormalisedAnswerIsAcknowledgedWithItsDiagnosticLine) {
  server.fail(
      "PUT", path(kTask),
      answering(HttpAnswer::ok(parse(R"j({"id":"task-1","userId":"x","title":"B (normalizado)"})j"))));
  enqueue(kTask, R"({"title":"B"})", R"({"title":"A"})");
  test::await(queue->flush());
  EXPECT_TRUE(queue->operations().empty());
  ASSERT_EQ(acknowledged.size(), 1u);
  EXPECT_EQ(acknowledged[0].second["title"], "B (normalizado)");
  const auto lines = diagLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), QStringLiteral("normalized task fields=title")),
            lines.end());
}

TEST_F(QueueFlushTest, DocumentsAreWrittenWithTheirExpectedRevision) {
  Json doc = parse(R"({"id":"doc-1","userId":"","content":"<p>a</p>","contentRevision":2})");
  doc["userId"] = userId.toStdString();
  server.collection(QStringLiteral("documents"))["doc-1"] = doc;
  server.collection(QStringLiteral("documents"))["doc-2"] = doc;
  server.collection(QStringLiteral("documents"))["doc-2"]["id"] = "doc-2";
  test::await(queue->enqueueDocument(QStringLiteral("doc-1"), QStringLiteral("<p>b</p>"), 2));
  test::await(queue->enqueueDocument(QStringLiteral("doc-1"), QStringLiteral("<p>c</p>"), 2));
  // Written on a revision the server has left behind.
  test::await(queue->enqueueDocument(QStringLiteral("doc-2"), QStringLiteral("<p>z</p>"), 1));
  test::await(queue->flush());

  std::vector<std::string> bodies;
  for (const auto& request : server.requestsTo("PUT", QStringLiteral("/api/documents/doc-1"))) {
    bodies.push_back(request.body.toStdString());
  }
  EXPECT_EQ(bodies, (std::vector<std::string>{R"({"content":"<p>b</p>","expectedContentRevision":2})",
                                              R"({"content":"<p>c</p>","expectedContentRevision":3})"}));
  EXPECT_EQ(server.collection(QStringLiteral("documents"))["doc-1"]["contentRevision"], 4);
  EXPECT_EQ(text(journal()["confirmedDocumentRevisions"]), R"({"doc-1":4})");
  const auto ops = queue->operations();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].resourceId, QStringLiteral("doc-2"));
  EXPECT_EQ(ops[0].phase, PendingPhase::conflict);
}

TEST_F(QueueFlushTest, HeldBackPatchesDoNotHoldUpOthers) {
  queue->blockedByTemp = [](const PendingOperation& op) { return op.resourceId == QStringLiteral("task-2"); };
  test::await(
      queue->enqueueTask(QStringLiteral("tmp_1"), parse(R"({"title":"B"})"), parse(R"({"title":"A"})")));
  enqueue(kOther, R"({"title":"Y"})", R"({"title":"X"})");
  enqueue(kTask, R"({"title":"B"})", R"({"title":"A"})");
  test::await(queue->flush());
  EXPECT_EQ(requestLines(), (std::vector<std::string>{"PUT /api/tasks/task-1"}));
  EXPECT_EQ(queue->operations().size(), 2u);
}

TEST_F(QueueFlushTest, APatchNamingAnUnconfirmedCreationWaitsForIt) {
  queue->blockedByTemp = [q = std::weak_ptr<DurableQueue>(queue)](const PendingOperation& op) {
    const auto owner = q.lock();
    return owner && dependsOnUnconfirmedCreation(owner->operations(), op);
  };
  test::await(queue->enqueueAction(QStringLiteral("create-group"), QStringLiteral("/api/groups"),
                                   parse(R"({"title":"G","columnIndex":0})"),
                                   {.meta = parse(R"({"kind":"group","tmpId":"tmp_g1","entity":{}})")}));
  enqueue(kTask, R"({"groupId":"tmp_g1"})", R"({"groupId":null})");
  enqueue(kOther, R"({"title":"Y"})", R"({"title":"X"})");
  test::await(queue->flush());
  EXPECT_EQ(requestLines(), (std::vector<std::string>{"PUT /api/tasks/task-2"}))
      << "actions never leave here";
  EXPECT_EQ(queue->operations().size(), 2u);
}

TEST_F(QueueFlushTest, AReadBackOfAnotherOwnersTaskParksWithoutAcknowledging) {
  Fault unavailable = answering(HttpAnswer::error(503, QStringLiteral("Mantenimiento")));
  unavailable.times = 1;
  server.fail("PUT", path(kTask), unavailable);
  // The read-back holds the patched values, but on someone else's task.
  server.fail("GET", path(kTask),
              answering(HttpAnswer::ok(parse(R"({"id":"task-1","userId":"user-9","tagIds":["t1"]})"))));
  Json base = parse(R"({"tagIds":[]})");
  base["userId"] = userId.toStdString();
  test::await(queue->enqueueTask(kTask, parse(R"({"tagIds":["t1"]})"), base));
  test::await(queue->flush());
  clock.advance(2'000);
  test::await(queue->flush());
  const auto ops = queue->operations();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].phase, PendingPhase::parked);
  EXPECT_EQ(ops[0].parkCode, QStringLiteral("owner"));
  EXPECT_TRUE(acknowledged.empty());
  EXPECT_EQ(requestLines(), (std::vector<std::string>{"PUT /api/tasks/task-1", "GET /api/tasks/task-1"}));
}

TEST_F(QueueFlushTest, FlushRunsOnceAtATimeAndOnlyAfterRestore) {
  auto fresh = makeQueue();
  try {
    test::await(fresh->flush());
    ADD_FAILURE() << "flush before restore";
  } catch (const QueueStateError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("Restaura la cola primero"));
  }

  Fault slow;
  slow.holdAnswer = true;
  server.fail("PUT", path(kTask), slow);
  enqueue(kTask, R"({"title":"B"})", R"({"title":"A"})");
  auto running = queue->flush();
  EXPECT_TRUE(queue->flushing());
  auto again = queue->flush();
  EXPECT_TRUE(again.isReady()) << "a flush while one runs returns at once";
  EXPECT_TRUE(queue->flushing());
  ASSERT_TRUE(spinUntil([&] { return server.heldAnswerCount() == 1; }));
  server.releaseHeldAnswers();
  test::await(std::move(again));
  test::await(std::move(running));
  EXPECT_FALSE(queue->flushing());
  EXPECT_EQ(server.requestsTo("PUT", path(kTask)).size(), 1);
}

TEST_F(QueueFlushTest, ALiveUpdateAcknowledgesAnUncertainPatchItAlreadyHolds) {
  Fault unavailable = answering(HttpAnswer::error(503, QStringLiteral("Mantenimiento")));
  unavailable.times = 1;
  server.fail("PUT", path(kTask), unavailable);
  const QString id = enqueue(kTask, R"({"title":"B","tagIds":["t2","t1"]})",
                             R"({"title":"A","tagIds":[],"userId":"user-1"})");
  enqueue(kOther, R"({"title":"Y"})", R"({"title":"X"})");
  server.fail("PUT", path(kOther), answering(HttpAnswer::error(503, QStringLiteral("Mantenimiento"))));
  test::await(queue->flush());
  ASSERT_EQ(queue->operations().at(0).phase, PendingPhase::uncertain);

  struct Case {
    const char* name;
    PendingKind kind;
    QString id;
    const char* remote;
    bool acknowledges;
  };
  const std::vector<Case> cases = {
      {"other values", PendingKind::task, kTask,
       R"({"id":"task-1","userId":"user-1","title":"Z","tagIds":["t1","t2"]})", false},
      {"other owner", PendingKind::task, kTask,
       R"({"id":"task-1","userId":"u9","title":"B","tagIds":["t1","t2"]})", false},
      {"row of another task", PendingKind::task, kTask,
       R"({"id":"task-9","userId":"user-1","title":"B","tagIds":["t1","t2"]})", false},
      {"as a document", PendingKind::document, kTask,
       R"({"id":"task-1","userId":"user-1","title":"B","tagIds":["t1","t2"]})", false},
      {"same values, tags in another order", PendingKind::task, kTask,
       R"({"id":"task-1","userId":"user-1","title":"B","tagIds":["t1","t2"],"updatedAt":"now"})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::await(queue->observeRemote(c.kind, c.id, parse(c.remote)));
    EXPECT_EQ(queue->operations().front().id == id, !c.acknowledges);
  }
  ASSERT_EQ(acknowledged.size(), 1u);
  EXPECT_EQ(acknowledged[0].first.id, id);

  // A patch that is merely queued is not confirmed this way.
  const QString third = QStringLiteral("task-3");
  test::await(queue->enqueueTask(third, parse(R"({"urgency":"high"})"), parse(R"({"urgency":"low"})")));
  const auto count = queue->operations().size();
  test::await(queue->observeRemote(PendingKind::task, third, parse(R"({"id":"task-3","urgency":"high"})")));
  EXPECT_EQ(queue->operations().size(), count);
  EXPECT_EQ(acknowledged.size(), 1u);
}

}  // namespace
}  // namespace dravel
