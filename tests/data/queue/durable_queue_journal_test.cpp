#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/data/queue/durable_queue.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/models/logic/focus_session.h"
#include "app/platform/memory_secret_store.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

const QString kJournal = QStringLiteral("journal");

// The real store behind a counter of writes, which can also fail the next
// writes or run a hook once a write has landed.
class CountingStore final : public WorkspaceStore {
 public:
  explicit CountingStore(std::shared_ptr<WorkspaceStore> inner) : _inner(std::move(inner)) {}

  QCoro::Task<std::optional<Json>> read(WorkspaceScope scope, QString record) override {
    return _inner->read(std::move(scope), std::move(record));
  }
  QCoro::Task<> writeAtomic(WorkspaceScope scope, QString record, Json map) override {
    ++writes;
    if (failNext > 0) {
      --failNext;
      throw std::runtime_error("disco lleno");
    }
    co_await _inner->writeAtomic(std::move(scope), std::move(record), std::move(map));
    if (afterWrite) afterWrite();
  }

  int writes = 0;
  int failNext = 0;
  std::function<void()> afterWrite;

 private:
  std::shared_ptr<WorkspaceStore> _inner;
};

PendingOperation operation(const char* id, PendingKind kind, PendingPhase phase) {
  PendingOperation op;
  op.id = QString::fromLatin1(id);
  op.kind = kind;
  op.phase = phase;
  switch (kind) {
    case PendingKind::task:
      op.resourceId = QStringLiteral("task-1");
      op.patch = Json::parse(R"({"title":"Nuevo"})");
      op.base = Json::parse(R"({"title":"Viejo","userId":"user-1"})");
      break;
    case PendingKind::document:
      op.resourceId = QStringLiteral("doc-1");
      op.patch = Json::parse(R"({"content":"<p>hola</p>"})");
      op.base = Json::parse(R"({"contentRevision":3})");
      break;
    case PendingKind::action:
      op.resourceId = QStringLiteral("create-group");
      op.patch = Json::parse(R"({"title":"Grupo"})");
      op.base = Json::parse(R"({"path":"/api/groups","method":"POST"})");
      op.payloadHash = QStringLiteral("hash");
      break;
  }
  return op;
}

PendingOperation withRetry(PendingOperation op) {
  op.attempts = 3;
  op.nextAttemptAt = 1'700'000'016'000;
  op.parkCode = QStringLiteral("http-500");
  return op;
}

Json operationList(const std::vector<PendingOperation>& ops) {
  Json list = Json::array();
  for (const auto& op : ops) list.push_back(op.toJson());
  return list;
}

Json journalOf(const std::vector<PendingOperation>& ops) {
  Json journal = Json::object();
  journal["version"] = 1;
  journal["operations"] = operationList(ops);
  journal["receipts"] = Json::array();
  journal["confirmedDocumentRevisions"] = Json::object();
  journal["focusSessions"] = Json::object();
  journal["syncLog"] = Json::array();
  return journal;
}

// A queue on the real encrypted store in a fresh folder.
class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(_folder.isValid()); }

  std::shared_ptr<DurableQueue> newQueue() {
    return std::make_shared<DurableQueue>(
        nullptr, [this] { return current; }, scope, store);
  }
  void seed(const Json& journal) { test::await(disk->writeAtomic(scope, kJournal, journal)); }
  [[nodiscard]] std::optional<Json> stored() { return test::await(disk->read(scope, kJournal)); }
  [[nodiscard]] QByteArray journalFileBytes() const {
    const auto names = QDir(_folder.path()).entryList({QStringLiteral("*-journal.json")}, QDir::Files);
    if (names.size() != 1) return {};
    QFile file(QDir(_folder.path()).filePath(names.front()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  void commit(const std::shared_ptr<DurableQueue>& target, std::vector<PendingOperation> ops,
              JournalParts parts = {}) {
    test::await(target->_serial([&] { return target->_commit(std::move(ops), std::move(parts)); }));
  }
  // The text of the FormatError that restore fails with, "" when it succeeds.
  std::string restoreFormatError(const std::shared_ptr<DurableQueue>& target) {
    try {
      test::await(target->restore());
    } catch (const FormatError& error) {
      return error.what();
    }
    return {};
  }

  QTemporaryDir _folder;
  std::shared_ptr<EncryptedWorkspaceStore> disk =
      std::make_shared<EncryptedWorkspaceStore>(_folder.path(), std::make_shared<MemorySecretStore>());
  std::shared_ptr<CountingStore> store = std::make_shared<CountingStore>(disk);
  WorkspaceScope scope{QUrl(QStringLiteral("https://api.example.com")), QStringLiteral("user-1")};
  bool current = true;
  std::shared_ptr<DurableQueue> queue = newQueue();
};

void expectSessionChanged(const std::function<void()>& call) {
  try {
    call();
    ADD_FAILURE() << "no error";
  } catch (const DravelException& error) {
    EXPECT_EQ(error.message(), QStringLiteral("La sesión cambió."));
    EXPECT_EQ(error.statusCode(), 409);
    EXPECT_FALSE(error.unconfirmed());
    EXPECT_FALSE(error.retriable());
  }
}

TEST_F(JournalTest, WithoutARecordRestoresAnEmptyQueueAndWritesNothing) {
  EXPECT_THROW(queue->_requireRestored(), QueueStateError);
  test::await(queue->restore());
  EXPECT_TRUE(queue->restored());
  EXPECT_NO_THROW(queue->_requireRestored());
  EXPECT_TRUE(queue->operations().empty());
  EXPECT_TRUE(queue->syncLog().empty());
  EXPECT_EQ(store->writes, 0);
  EXPECT_FALSE(stored().has_value());
}

TEST_F(JournalTest, RestoresEveryPhaseOfEveryKindAsTheTableSaysAndRewritesOnce) {
  struct Row {
    PendingKind kind;
    PendingPhase stored;
    PendingPhase restored;
    bool keepsRetry;
  };
  using K = PendingKind;
  using P = PendingPhase;
  const std::vector<Row> table = {
      {K::task, P::queued, P::queued, false},           {K::task, P::sending, P::uncertain, false},
      {K::task, P::uncertain, P::uncertain, false},     {K::task, P::conflict, P::uncertain, false},
      {K::task, P::denied, P::uncertain, false},        {K::task, P::parked, P::parked, true},
      {K::document, P::queued, P::queued, false},       {K::document, P::sending, P::uncertain, false},
      {K::document, P::uncertain, P::uncertain, false}, {K::document, P::conflict, P::uncertain, false},
      {K::document, P::denied, P::uncertain, false},    {K::document, P::parked, P::parked, true},
      {K::action, P::queued, P::queued, true},          {K::action, P::sending, P::uncertain, true},
      {K::action, P::uncertain, P::uncertain, true},    {K::action, P::conflict, P::conflict, true},
      {K::action, P::denied, P::denied, true},          {K::action, P::parked, P::parked, true},
  };
  std::vector<PendingOperation> written;
  std::vector<PendingOperation> expected;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string id = "op" + std::to_string(i);
    const PendingOperation op = withRetry(operation(id.c_str(), table[i].kind, table[i].stored));
    written.push_back(op);
    PendingOperation restored = op;
    restored.phase = table[i].restored;
    if (!table[i].keepsRetry) {
      restored.attempts = 0;
      restored.nextAttemptAt.reset();
      restored.parkCode.reset();
    }
    expected.push_back(restored);
  }
  Json journal = journalOf(written);
  journal["receipts"] = Json::parse(R"([{"opId":"x","decision":"reviewed"}])");
  journal["confirmedDocumentRevisions"] = Json::parse(R"({"doc-1":4})");
  journal["syncLog"] = Json::parse(R"([{"kind":"task","status":403}])");
  seed(journal);

  test::await(queue->restore());
  EXPECT_EQ(queue->operations(), expected);
  EXPECT_EQ(store->writes, 1);
  Json rewritten = journal;
  rewritten["operations"] = operationList(expected);
  EXPECT_EQ(json::compact(*stored()), json::compact(rewritten));

  // The rewritten journal needs nothing more: a second activation writes nothing.
  const QByteArray bytes = journalFileBytes();
  auto again = newQueue();
  test::await(again->restore());
  EXPECT_EQ(again->operations(), expected);
  EXPECT_EQ(store->writes, 1);
  EXPECT_EQ(journalFileBytes(), bytes);
}

TEST_F(JournalTest, LeavesAJournalThatNeedsNoNormalisationUntouched) {
  const std::vector<PendingOperation> ops = {
      operation("a", PendingKind::task, PendingPhase::queued),
      operation("b", PendingKind::document, PendingPhase::uncertain),
      withRetry(operation("c", PendingKind::task, PendingPhase::parked)),
      withRetry(operation("d", PendingKind::action, PendingPhase::conflict)),
  };
  seed(journalOf(ops));
  const QByteArray bytes = journalFileBytes();
  test::await(queue->restore());
  EXPECT_EQ(queue->operations(), ops);
  EXPECT_EQ(store->writes, 0);
  EXPECT_EQ(journalFileBytes(), bytes);
}

TEST_F(JournalTest, RefusesMalformedJournalsAndKeepsThemAsTheyAre) {
  const std::string session = json::compact(FocusSession{}.toJson());
  const std::string badSession = R"({"mode":"free","phase":"work","running":"yes"})";
  constexpr auto kQueue = "Cola local inválida";
  constexpr auto kSessions = "Sesiones inválidas";
  // The journal's text and its error's text (null: a FormatError of any text).
  const std::vector<std::pair<std::string, const char*>> cases = {
      {R"({"version":2,"operations":[]})", kQueue},
      {R"({"operations":[]})", kQueue},
      {R"({"version":"1","operations":[]})", kQueue},
      {R"({"version":1,"operations":{}})", kQueue},
      {R"({"version":1})", kQueue},
      {R"({"version":1,"operations":[],"focusSessions":[]})", kSessions},
      {R"({"version":1,"operations":[],"focusSessions":{"g1":3}})", kSessions},
      {R"({"version":1,"operations":[],"focusSessions":{"g1":)" + session + R"(,"g2":)" + badSession + "}}",
       "Sesión de enfoque inválida"},
      {R"({"version":1,"operations":[],"receipts":{}})", nullptr},
      {R"({"version":1,"operations":[],"receipts":[{"opId":"a"},7]})", nullptr},
      {R"({"version":1,"operations":[],"syncLog":"none"})", nullptr},
      {R"({"version":1,"operations":[3]})", nullptr},
      {R"({"version":1,"operations":[{"id":"a","resourceId":"t","kind":"note","patch":{},"base":{},)"
       R"("phase":"queued"}]})",
       nullptr},
      {R"({"version":1,"operations":[{"id":"a","resourceId":"t","kind":"task","patch":[],"base":{},)"
       R"("phase":"queued"}]})",
       nullptr},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    seed(Json::parse(text));
    const QByteArray bytes = journalFileBytes();
    const int writes = store->writes;
    auto target = newQueue();
    const std::string error = restoreFormatError(target);
    if (message != nullptr) {
      EXPECT_EQ(error, message);
    } else {
      EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(target->restored());
    EXPECT_EQ(store->writes, writes);
    EXPECT_EQ(journalFileBytes(), bytes);
  }
}

TEST_F(JournalTest, DropsWhatTheLenientPartsCannotUseAndKeepsTheRest) {
  const std::string session =
      json::compact(FocusSession{}.copy({.taskId = QStringLiteral("task-1")}).toJson());
  seed(Json::parse(R"({"version":1,"operations":[{"id":"a","resourceId":"task-1","kind":"task",)"
                   R"("patch":{"title":"N"},"base":{"title":"V"},"phase":"queued","attempts":"3"}],)"
                   R"("receipts":null,)"
                   R"("confirmedDocumentRevisions":{"d1":5,"d2":"7","d3":2.5,"d4":6},)"
                   R"("focusSessions":{"g1":)" +
                   session +
                   R"(},)"
                   R"("syncLog":[{"kind":"task","status":403},3,{"kind":"document","status":404}]})"));
  test::await(queue->restore());
  EXPECT_EQ(store->writes, 0);
  ASSERT_EQ(queue->operations().size(), 1u);
  EXPECT_EQ(queue->operations()[0].attempts, 0);
  ASSERT_EQ(queue->syncLog().size(), 2u);
  EXPECT_EQ(queue->syncLog()[1], Json::parse(R"({"kind":"document","status":404})"));

  // The next commit writes the parts as restored.
  test::await(queue->_replace(queue->operations()[0].copy({.phase = PendingPhase::sending})));
  EXPECT_EQ(
      json::compact(*stored()),
      R"({"version":1,"operations":[{"id":"a","resourceId":"task-1","kind":"task","patch":{"title":"N"},)"
      R"("base":{"title":"V"},"phase":"sending"}],"receipts":[],)"
      R"("confirmedDocumentRevisions":{"d1":5,"d4":6},"focusSessions":{"g1":)" +
          session + R"(},"syncLog":[{"kind":"task","status":403},{"kind":"document","status":404}]})");
}

TEST_F(JournalTest, RestoreRefusesAChangedSession) {
  seed(journalOf({operation("a", PendingKind::task, PendingPhase::sending)}));
  current = false;
  expectSessionChanged([&] { test::await(queue->restore()); });
  EXPECT_FALSE(queue->restored());
  EXPECT_EQ(store->writes, 0);
}

// A queue whose restore failed holds only part of the journal: no change
// may write that part over the whole.
TEST_F(JournalTest, AQueueWhoseRestoreFailedNeverWritesTheJournal) {
  seed(Json::parse(R"({"version":1,"operations":[3],"receipts":[{"opId":"a","resourceId":"created-tag"}]})"));
  const QByteArray bytes = journalFileBytes();
  auto target = newQueue();
  ASSERT_FALSE(restoreFormatError(target).empty());
  const std::vector<std::pair<const char*, std::function<QCoro::Task<>()>>> changes = {
      {"consumeCreatedTagReceipt", [&] { return target->consumeCreatedTagReceipt(QStringLiteral("a")); }},
      {"consumeScheduleReceipt", [&] { return target->consumeScheduleReceipt(QStringLiteral("a")); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    try {
      test::await(change());
      ADD_FAILURE() << "changed a queue that was not restored";
    } catch (const QueueStateError& error) {
      EXPECT_EQ(error.message(), QString::fromUtf8(kRestoreFirstMessage));
    }
  }
  EXPECT_EQ(store->writes, 0);
  EXPECT_EQ(journalFileBytes(), bytes);
}

TEST_F(JournalTest, CommitChecksTheSessionBeforeAndAfterTheWrite) {
  test::await(queue->restore());
  const std::vector<PendingOperation> ops = {operation("a", PendingKind::task, PendingPhase::queued)};

  // Before: nothing is written.
  current = false;
  expectSessionChanged([&] { commit(queue, ops); });
  EXPECT_EQ(store->writes, 0);
  EXPECT_FALSE(stored().has_value());

  // During the write: the new journal is on disk, the old state in memory.
  current = true;
  store->afterWrite = [this] { current = false; };
  expectSessionChanged(
      [&] { commit(queue, ops, {.syncLog = std::vector<Json>{Json::parse(R"({"n":1})")}}); });
  EXPECT_TRUE(queue->operations().empty());
  EXPECT_TRUE(queue->syncLog().empty());
  Json expected = journalOf(ops);
  expected["syncLog"] = Json::parse(R"([{"n":1}])");
  EXPECT_EQ(json::compact(*stored()), json::compact(expected));
}

TEST_F(JournalTest, CommitTakesTheGivenPartsAndKeepsTheOthers) {
  test::await(queue->restore());
  const auto a = operation("a", PendingKind::document, PendingPhase::queued);
  commit(queue, {a},
         {.receipts = QueueReceipts{makeQueueReceipt(Json::parse(R"({"opId":"z"})"))},
          .confirmedDocumentRevisions = Json::parse(R"({"doc-1":4})")});
  commit(queue, {}, {.syncLog = std::vector<Json>{Json::parse(R"({"n":2})")}});
  EXPECT_TRUE(queue->operations().empty());
  EXPECT_EQ(json::compact(*stored()),
            R"({"version":1,"operations":[],"receipts":[{"opId":"z"}],"confirmedDocumentRevisions":)"
            R"({"doc-1":4},"focusSessions":{},"syncLog":[{"n":2}]})");
}

TEST_F(JournalTest, AFailedWriteLeavesMemoryAsItWasAndTheNextStepRuns) {
  const auto a = operation("a", PendingKind::task, PendingPhase::queued);
  auto b = operation("b", PendingKind::document, PendingPhase::queued);
  seed(journalOf({a, b}));
  test::await(queue->restore());

  store->failNext = 1;
  auto first = queue->_replace(a.copy({.phase = PendingPhase::sending}));
  auto second = queue->_replace(b.copy({.phase = PendingPhase::uncertain}));
  EXPECT_THROW(test::await(std::move(first)), std::runtime_error);
  test::await(std::move(second));
  const std::vector<PendingOperation> expected = {a, b.copy({.phase = PendingPhase::uncertain})};
  EXPECT_EQ(queue->operations(), expected);
  EXPECT_EQ(json::compact(*stored()), json::compact(journalOf(expected)));
}

TEST_F(JournalTest, ChangesStartedBackToBackAllReachTheJournalInCallOrder) {
  const auto a = operation("a", PendingKind::task, PendingPhase::queued);
  const auto b = operation("b", PendingKind::document, PendingPhase::queued);
  seed(journalOf({a, b}));
  test::await(queue->restore());

  std::vector<QCoro::Task<>> steps;
  steps.push_back(queue->_replace(a.copy({.phase = PendingPhase::sending})));
  steps.push_back(queue->_replace(b.copy({.phase = PendingPhase::sending})));
  steps.push_back(queue->_replace(a.copy({.attempts = 1, .phase = PendingPhase::uncertain})));
  for (auto& step : steps) test::await(std::move(step));

  const std::vector<PendingOperation> expected = {
      a.copy({.attempts = 1, .phase = PendingPhase::uncertain}),
      b.copy({.phase = PendingPhase::sending}),
  };
  EXPECT_EQ(queue->operations(), expected);
  EXPECT_EQ(store->writes, 3);
  EXPECT_EQ(json::compact(*stored()), json::compact(journalOf(expected)));
}

TEST_F(JournalTest, ReplacingAnOperationThatLeftWritesNothing) {
  const auto a = operation("a", PendingKind::task, PendingPhase::queued);
  seed(journalOf({a}));
  test::await(queue->restore());
  test::await(queue->_replace(operation("gone", PendingKind::task, PendingPhase::sending)));
  EXPECT_EQ(store->writes, 0);
  EXPECT_EQ(queue->operations(), std::vector<PendingOperation>{a});
}

TEST_F(JournalTest, OperationsAreCopiesThatNeverChangeTheQueue) {
  const auto a = operation("a", PendingKind::task, PendingPhase::queued);
  seed(journalOf({a}));
  test::await(queue->restore());
  auto copies = queue->operations();
  copies[0].patch["title"] = "Cambiado";
  copies[0].phase = PendingPhase::parked;
  copies.clear();
  EXPECT_EQ(queue->operations(), std::vector<PendingOperation>{a});
}

TEST(DurableQueueClassification, TellsKindsOfActionsApart) {
  struct Case {
    PendingKind kind;
    const char* key;
    bool create;
    bool column;
    bool lifecycle;
  };
  const std::vector<Case> cases = {
      {PendingKind::action, "create-task", true, false, false},
      {PendingKind::action, "create-group", true, false, false},
      {PendingKind::action, "create-document", true, false, false},
      {PendingKind::action, "create-sprint", true, false, false},
      {PendingKind::action, "create-tag", false, false, false},
      {PendingKind::action, "groups:reorder", false, true, false},
      {PendingKind::action, "column:3", false, true, false},
      {PendingKind::action, "group-order:g1", false, true, false},
      {PendingKind::action, "sprint-order:s1", false, true, false},
      {PendingKind::action, "columns:3", false, false, false},
      {PendingKind::action, "lifecycle:task-1", false, false, true},
      {PendingKind::action, "schedule:task-1", false, false, false},
      {PendingKind::task, "create-task", false, false, false},
      {PendingKind::task, "column:1", false, false, false},
      {PendingKind::document, "lifecycle:doc", false, false, false},
  };
  for (const Case& c : cases) {
    PendingOperation op;
    op.kind = c.kind;
    op.resourceId = QString::fromLatin1(c.key);
    SCOPED_TRACE(c.key);
    EXPECT_EQ(DurableQueue::isCreateOperation(op), c.create);
    EXPECT_EQ(DurableQueue::isColumnOperation(op), c.column);
    EXPECT_EQ(DurableQueue::isLifecycleOperation(op), c.lifecycle);
  }
  EXPECT_TRUE(DurableQueue::isTempId(QStringLiteral("tmp_0a1b")));
  EXPECT_FALSE(DurableQueue::isTempId(QStringLiteral("task-tmp_1")));
  EXPECT_FALSE(DurableQueue::isTempId(QStringLiteral("TMP_1")));
}

TEST(DurableQueuePath, NamesTheResourceWithItsIdEncodedAsAUriComponent) {
  PendingOperation op;
  op.resourceId = QStringLiteral("abc-1_2");
  EXPECT_EQ(DurableQueue::_path(op), QStringLiteral("/api/tasks/abc-1_2"));
  op.kind = PendingKind::document;
  op.resourceId = QStringLiteral("a b/c?d#ñ(1)!");
  EXPECT_EQ(DurableQueue::_path(op), QStringLiteral("/api/documents/a%20b%2Fc%3Fd%23%C3%B1(1)!"));
}

}  // namespace
}  // namespace dravel
