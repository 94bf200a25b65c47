// The journal a commit writes is joined from each operation's kept text: a
// change must never write an old text, a reader's list must never change, and
// the bytes must stay those the queue wrote when it dumped the whole journal
// (stored journals are read back by this text).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/data/aes_gcm.h"
#include "app/data/queue/durable_queue.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/clock.h"
#include "app/platform/memory_secret_store.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

constexpr std::int64_t kNowMs = 1'700'000'000'000;
const QString kTask = QStringLiteral("task-1");
const QString kTmpTask = QStringLiteral("tmp_1");

Json parse(const char* text) { return Json::parse(text); }

// The decrypted journal of the only scope written in `folder`.
std::string journalPlaintext(const QString& folder, SecureSecretStore& secrets) {
  const QDir dir(folder);
  const QString suffix = QStringLiteral("-journal.json");
  const QStringList names = dir.entryList({QLatin1Char('*') + suffix}, QDir::Files);
  if (names.size() != 1) return {};
  const QString digest = names.front().chopped(suffix.size());
  const auto key =
      test::await(secrets.read(QLatin1String(EncryptedWorkspaceStore::kKeyEntryPrefix) + digest));
  QFile file(dir.filePath(names.front()));
  if (!key || !file.open(QIODevice::ReadOnly)) return {};
  const Json sealed = Json::parse(file.readAll().toStdString());
  const auto field = [&](const char* name) {
    return QByteArray::fromBase64(QByteArray::fromStdString(sealed[name].get<std::string>()));
  };
  return aes_gcm::decrypt(QByteArray::fromBase64(key->toLatin1()), field("nonce"), field("ciphertext"),
                          field("mac"), (digest + QStringLiteral(":journal")).toUtf8())
      .toStdString();
}

// A restored queue on the real encrypted store, whose journal file the test
// decrypts itself to see the very bytes written.
class JournalTextTest : public ::testing::Test {
 public:
  void SetUp() override { fresh(); }

  // An empty folder, store and restored queue.
  void fresh() {
    folder = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(folder->isValid());
    secrets = std::make_shared<MemorySecretStore>();
    store = std::make_shared<EncryptedWorkspaceStore>(folder->path(), secrets);
    reopen();
  }
  // Another queue over the same journal.
  void reopen() {
    queue = std::make_shared<DurableQueue>(
        nullptr, [] { return true; }, scope, store, DurableQueueOptions{.clock = clock});
    test::await(queue->restore());
  }

  [[nodiscard]] std::string plaintext() { return journalPlaintext(folder->path(), *secrets); }

  // Encoded afresh from copies, never from a kept text.
  [[nodiscard]] std::string freshOperationsText() const {
    Json list = Json::array();
    for (const PendingOperation& op : queue->operations()) list.push_back(op.toJson());
    return list.dump();
  }

  [[nodiscard]] std::map<QString, std::string> keptTexts() const {
    std::map<QString, std::string> texts;
    for (const SharedPendingOperation& op : *queue->operationList()) texts[op->id] = op->jsonText();
    return texts;
  }

  [[nodiscard]] PendingOperation current(const QString& id) const {
    for (const PendingOperation& op : queue->operations()) {
      if (op.id == id) return op;
    }
    ADD_FAILURE() << "no operation " << id.toStdString();
    return {};
  }

  QString enqueueTask(const QString& taskId, const char* patch, const char* base) {
    return test::await(queue->enqueueTask(taskId, parse(patch), parse(base)));
  }

  std::unique_ptr<QTemporaryDir> folder;
  std::shared_ptr<MemorySecretStore> secrets;
  std::shared_ptr<EncryptedWorkspaceStore> store;
  WorkspaceScope scope{QUrl(QStringLiteral("https://api.example.com")), QStringLiteral("user-1")};
  ManualClock clock{kNowMs};
  std::shared_ptr<DurableQueue> queue;
};

TEST_F(JournalTextTest, EveryChangeOfAnOperationWritesItsNewText) {
  struct Case {
    const char* name;
    // Queues what the change needs and answers the id of the operation it
    // rewrites; that operation's text is made by then.
    std::function<QString(JournalTextTest&)> prepare;
    std::function<void(JournalTextTest&, const QString& id)> change;
  };
  const auto taskEdit = [](JournalTextTest& t) {
    return t.enqueueTask(kTask, R"({"title":"Nuevo"})", R"({"title":"Viejo"})");
  };
  const std::vector<Case> cases = {
      {"phase", taskEdit,
       [](JournalTextTest& t, const QString& id) {
         test::await(t.queue->_setPhase(id, PendingPhase::sending));
       }},
      {"attempts and next attempt", taskEdit,
       [](JournalTextTest& t, const QString& id) {
         test::await(t.queue->_failed(t.current(id), QStringLiteral("http-500")));
         EXPECT_EQ(t.current(id).attempts, 1);
         EXPECT_EQ(t.current(id).nextAttemptAt, kNowMs + 2'000);
       }},
      {"park code", taskEdit,
       [](JournalTextTest& t, const QString& id) {
         test::await(t.queue->_park(t.current(id), QStringLiteral("owner")));
       }},
      {"retry cleared by a review",
       [](JournalTextTest& t) {
         const QString id = t.enqueueTask(kTask, R"({"title":"Nuevo"})", R"({"title":"Viejo"})");
         test::await(t.queue->_failed(t.current(id), QStringLiteral("http-500")));
         test::await(t.queue->_setPhase(id, PendingPhase::denied));
         return id;
       },
       [](JournalTextTest& t, const QString& id) {
         test::await(t.queue->retryDenied(id));
         EXPECT_EQ(t.current(id).attempts, 0);
       }},
      {"edit merged into a queued patch", taskEdit,
       [](JournalTextTest& t, const QString& id) {
         EXPECT_EQ(t.enqueueTask(kTask, R"({"description":"<p>más</p>"})", R"({"description":""})"), id);
       }},
      {"follower rebased on the confirmed write",
       [](JournalTextTest& t) {
         const QString first = t.enqueueTask(kTask, R"({"title":"Nuevo"})", R"({"title":"Viejo"})");
         test::await(t.queue->_setPhase(first, PendingPhase::sending));
         return t.enqueueTask(kTask, R"({"title":"Otro"})", R"({"title":"Nuevo"})");
       },
       [](JournalTextTest& t, const QString& id) {
         const PendingOperation sent = t.queue->operations()[1];
         ASSERT_EQ(sent.phase, PendingPhase::sending);
         test::await(t.queue->_ack(sent, parse(R"({"id":"task-1","title":"Del servidor"})")));
         EXPECT_EQ(t.current(id).base["title"], "Del servidor");
       }},
      {"queued creation given more fields",
       [](JournalTextTest& t) {
         const Json meta = parse(R"({"kind":"task","tmpId":"tmp_1","entity":{"id":"tmp_1","title":"Uno"}})");
         return test::await(t.queue->enqueueAction(QStringLiteral("create-task"),
                                                   QStringLiteral("/api/tasks"), parse(R"({"title":"Uno"})"),
                                                   {.meta = meta}));
       },
       [](JournalTextTest& t, const QString& id) {
         EXPECT_TRUE(test::await(t.queue->updateQueuedCreate(kTmpTask, parse(R"({"title":"Dos"})"))));
       }},
      {"temporary id remapped",
       [](JournalTextTest& t) {
         return t.enqueueTask(kTmpTask, R"({"title":"Nuevo"})", R"({"title":"Viejo"})");
       },
       [](JournalTextTest& t, const QString& id) {
         test::await(t.queue->remapResourceId(kTmpTask, QStringLiteral("task-9")));
         EXPECT_EQ(t.current(id).resourceId, QStringLiteral("task-9"));
       }},
  };
  for (const Case& c : cases) {
    fresh();
    // An operation of another resource that no change touches.
    const QString bystander = enqueueTask(QStringLiteral("task-2"), R"({"title":"B"})", R"({"title":"A"})");
    const QString id = c.prepare(*this);
    const auto before = keptTexts();
    c.change(*this, id);
    const auto after = keptTexts();

    ASSERT_TRUE(before.contains(id) && after.contains(id)) << c.name;
    EXPECT_NE(after.at(id), before.at(id)) << c.name;
    EXPECT_EQ(after.at(bystander), before.at(bystander)) << c.name;
    for (const SharedPendingOperation& op : *queue->operationList()) {
      EXPECT_EQ(op->jsonText(), op->toJson().dump()) << c.name;
    }
    EXPECT_EQ(Json::parse(plaintext())["operations"].dump(), freshOperationsText()) << c.name;
  }
}

TEST_F(JournalTextTest, ARestoreRewritesTheNormalisedTexts) {
  const QString id = enqueueTask(kTask, R"({"title":"Nuevo"})", R"({"title":"Viejo"})");
  test::await(queue->_failed(current(id), QStringLiteral("http-500")));
  test::await(queue->_setPhase(id, PendingPhase::sending));

  reopen();
  EXPECT_EQ(current(id).phase, PendingPhase::uncertain);
  EXPECT_EQ(current(id).attempts, 0);
  EXPECT_EQ(Json::parse(plaintext())["operations"].dump(), freshOperationsText());
}

TEST_F(JournalTextTest, AReaderKeepsTheListItTookWholeWhileUnchangedRowsAreShared) {
  const QString a = enqueueTask(kTask, R"({"title":"Nuevo"})", R"({"title":"Viejo"})");
  const QString b =
      test::await(queue->enqueueDocument(QStringLiteral("doc-1"), QStringLiteral("<p>hola</p>"), 3));
  const QString c = enqueueTask(QStringLiteral("task-2"), R"({"title":"B"})", R"({"title":"A"})");
  const PendingOperationList taken = queue->operationList();
  std::vector<std::string> takenTexts;
  for (const SharedPendingOperation& op : *taken) takenTexts.push_back(op->toJson().dump());

  test::await(queue->_setPhase(a, PendingPhase::sending));
  test::await(queue->_failed(current(a), QStringLiteral("http-503")));
  test::await(queue->_ack(current(b), parse(R"({"id":"doc-1","contentRevision":4})")));
  const QString d = enqueueTask(QStringLiteral("task-3"), R"({"title":"D"})", R"({"title":"C"})");

  ASSERT_EQ(taken->size(), 3u);
  for (std::size_t i = 0; i < taken->size(); ++i) {
    EXPECT_EQ((*taken)[i]->toJson().dump(), takenTexts[i]);
    EXPECT_EQ((*taken)[i]->jsonText(), takenTexts[i]);
  }
  const PendingOperationList now = queue->operationList();
  ASSERT_EQ(now->size(), 3u);
  EXPECT_EQ((*now)[0]->id, a);
  EXPECT_NE((*now)[0].get(), (*taken)[0].get()) << "a changed operation is a new row";
  EXPECT_EQ((*now)[1].get(), (*taken)[2].get()) << "an unchanged operation is the same row";
  EXPECT_EQ((*now)[1]->id, c);
  EXPECT_EQ((*now)[2]->id, d);
}

TEST(PendingOperationText, ACopyAMoveOrAnAssignmentNeverKeepsTheTextOfOldFields) {
  PendingOperation op;
  op.id = QStringLiteral("0123456789abcdef0123456789abcdef");
  op.resourceId = kTask;
  op.patch = parse(R"({"title":"Nuevo"})");
  op.base = parse(R"({"title":"Viejo"})");
  const std::string queued = op.jsonText();
  EXPECT_EQ(queued, op.toJson().dump());

  PendingOperation copied = op;
  copied.phase = PendingPhase::sending;
  EXPECT_EQ(copied.jsonText(), copied.toJson().dump());
  EXPECT_EQ(copied.copy({.attempts = 2}).jsonText(), copied.copy({.attempts = 2}).toJson().dump());

  PendingOperation moved = std::move(copied);
  moved.resourceId = QStringLiteral("task-2");
  EXPECT_EQ(moved.jsonText(), moved.toJson().dump());

  PendingOperation assigned = op;
  static_cast<void>(assigned.jsonText());
  assigned = moved;
  EXPECT_EQ(assigned.jsonText(), moved.toJson().dump());
  EXPECT_EQ(assigned, moved) << "the kept text is no part of a comparison";
  EXPECT_EQ(op.jsonText(), queued);
}

TEST(PendingOperationText, ThreadsAskingAtOnceAllGetTheSameText) {
  PendingOperation op;
  op.id = QStringLiteral("0123456789abcdef0123456789abcdef");
  op.resourceId = kTask;
  op.patch = parse(R"({"description":"<p>Un texto algo más largo que los demás</p>"})");
  op.base = parse(R"({"description":""})");
  const auto shared = std::make_shared<const PendingOperation>(op);
  std::vector<const std::string*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&, i] { seen[i] = &shared->jsonText(); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string* text : seen) {
    EXPECT_EQ(text, seen.front()) << "one text is kept";
    EXPECT_EQ(*text, op.toJson().dump());
  }
}

// Operation ids are random: each becomes "op-<n>" in the order made.
std::string withNamedIds(std::string text, const std::vector<QString>& ids) {
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::string id = ids[i].toStdString();
    const std::string name = "op-" + std::to_string(i + 1);
    for (auto at = text.find(id); at != std::string::npos; at = text.find(id, at + name.size())) {
      text.replace(at, id.size(), name);
    }
  }
  return text;
}

// Written by the queue before its operations kept their texts.
constexpr auto kGolden =
    R"({"version":1,"operations":[)"
    R"({"id":"op-1","resourceId":"task-1","kind":"task","patch":{"title":"Informe \"Q1\" — ñandú ✓\n\t<p>","tagIds":["tag-1"]},)"
    R"("base":{"title":"Viejo","tagIds":[],"userId":"user-1"},"phase":"parked",)"
    R"("formDrafts":{"task-tags":{"fields":{"tagIds":["tag-1"]},"base":{"tagIds":[]}}},"parkCode":"owner"},)"
    R"({"id":"op-2","resourceId":"task-2","kind":"task",)"
    R"("patch":{"dueDate":"2024-05-01","estimate":1.5,"points":12345678901,"done":false,"note":null},)"
    R"("base":{"dueDate":null,"estimate":0.0,"points":-7,"done":true,"note":"\u0001"},"phase":"uncertain",)"
    R"("formDrafts":{"task-date":{"fields":{"dueDate":"2024-05-01"},"base":{"dueDate":null}}},)"
    R"("attempts":1,"nextAttemptAt":1700000002000},)"
    R"({"id":"op-4","resourceId":"create-task","kind":"action","patch":{"title":"Té","status":"pending"},)"
    R"("base":{"path":"/api/tasks","method":"POST","meta":{"kind":"task","tmpId":"tmp_1"}},"phase":"queued",)"
    R"("payloadHash":"ytlCqJ2t7mQvT5JTukvv6+PY70kU33FS7+tZlWaCHoU="},)"
    R"({"id":"op-6","resourceId":"doc-2","kind":"document","patch":{"content":"<p>segunda</p>"},)"
    R"("base":{"contentRevision":0},"phase":"queued"}],)"
    R"("receipts":[{"opId":"op-5","resourceId":"task-3","decision":"retired","kind":"task","status":409,)"
    R"("draft":{"title":"Tres"},"resolvedAt":"2023-11-14T22:13:20.000Z"},)"
    R"({"opId":"op-7","resourceId":"create-task","payloadHash":"LZWZ9w37EKt0TvtMa33Tlc5tU8qM68JTDiyM/zYuVA4=",)"
    R"("decision":"reviewed","resolvedAt":"2023-11-14T22:13:20.000Z"}],)"
    R"("confirmedDocumentRevisions":{"doc-1":4},)"
    R"("focusSessions":{"group-1":{"mode":"free","phase":"work","running":true,"remainingMs":0,"workMs":90000,)"
    R"("lastTickMs":1700000000000,"taskId":"task-1","rounds":0,"version":1}},)"
    R"("syncLog":[{"at":"2023-11-14T22:13:20.000Z","kind":"task","resourceId":"task-3","fields":["title"],"status":409}]})";

TEST_F(JournalTextTest, AQueueOfEveryPartWritesTheSameBytesAsBefore) {
  std::vector<QString> ids;
  ids.push_back(test::await(queue->enqueueTask(
      QStringLiteral("task-1"), parse(R"({"title":"Informe \"Q1\" — ñandú ✓\n\t<p>","tagIds":["tag-1"]})"),
      parse(R"({"title":"Viejo","tagIds":[],"userId":"user-1"})"))));
  ids.push_back(test::await(queue->enqueueTask(
      QStringLiteral("task-2"),
      parse(R"({"dueDate":"2024-05-01","estimate":1.5,"points":12345678901,"done":false,"note":null})"),
      parse(R"({"dueDate":null,"estimate":0.0,"points":-7,"done":true,"note":"\u0001"})"))));
  ids.push_back(test::await(
      queue->enqueueDocument(QStringLiteral("doc-1"), QStringLiteral("<p>hola &amp; adiós</p>"), 3)));
  ids.push_back(test::await(queue->enqueueAction(QStringLiteral("create-task"), QStringLiteral("/api/tasks"),
                                                 parse(R"({"title":"Té","status":"pending"})"),
                                                 {.meta = parse(R"({"kind":"task","tmpId":"tmp_1"})")})));
  ids.push_back(test::await(queue->enqueueTask(QStringLiteral("task-3"), parse(R"({"title":"Tres"})"),
                                               parse(R"({"title":"Dos"})"))));
  ids.push_back(
      test::await(queue->enqueueDocument(QStringLiteral("doc-2"), QStringLiteral("<p>segunda</p>"), 0)));
  ids.push_back(test::await(queue->enqueueAction(QStringLiteral("create-task"), QStringLiteral("/api/tasks"),
                                                 parse(R"({"title":"Otra"})"))));

  test::await(queue->_park(current(ids[0]), QStringLiteral("owner")));
  test::await(queue->_setPhase(ids[1], PendingPhase::sending));
  test::await(queue->_failed(current(ids[1]), QStringLiteral("http-503")));
  test::await(queue->_ack(current(ids[2]), parse(R"({"id":"doc-1","contentRevision":4})")));
  test::await(queue->_retire(current(ids[4]), 409));
  test::await(queue->resolveAction(ids[6]));
  FocusSession session;
  session.taskId = QStringLiteral("task-1");
  session.running = true;
  session.workMs = 90'000;
  session.lastTickMs = kNowMs;
  test::await(queue->saveFocusSession(QStringLiteral("group-1"), session, 0));

  EXPECT_EQ(withNamedIds(plaintext(), ids), kGolden);
}

}  // namespace
}  // namespace dravel
