// How writes enter the durable queue: the checks of their expected values,
// the merge of consecutive text edits, the automatic form drafts, the payload
// hash, the overlay onto server copies, edits of queued creations, and the
// table of accepted action forms.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "app/data/queue/durable_queue.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/memory_secret_store.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

const QString kUserId = QStringLiteral("user-1");
const QString kTask = QStringLiteral("task-1");

Json parse(const char* text) { return Json::parse(text); }
std::string text(const Json& value) { return json::compact(value); }

template <typename Error>
QString messageOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const Error& error) {
    return error.message();
  }
  return QStringLiteral("<no error>");
}

class QueueEnqueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_dir.isValid());
    queue = makeQueue();
    test::await(queue->restore());
  }

  std::shared_ptr<DurableQueue> makeQueue() {
    return std::make_shared<DurableQueue>(
        nullptr, [this] { return current; }, scope, store);
  }

  // The journal as it is on disk.
  Json journal() {
    auto record = test::await(store->read(scope, QString::fromLatin1(kJournalRecord)));
    return record.value_or(Json());
  }

  QString enqueueTask(const char* patch, const char* base, std::optional<Json> formDrafts = std::nullopt) {
    return test::await(queue->enqueueTask(kTask, parse(patch), parse(base), std::move(formDrafts)));
  }

  QTemporaryDir _dir;
  bool current = true;
  WorkspaceScope scope{QUrl(QStringLiteral("https://api.example.com")), kUserId};
  std::shared_ptr<EncryptedWorkspaceStore> store =
      std::make_shared<EncryptedWorkspaceStore>(_dir.path(), std::make_shared<MemorySecretStore>());
  std::shared_ptr<DurableQueue> queue;
};

TEST_F(QueueEnqueueTest, ConsecutiveTextEditsMergeWithTheFirstBaseAndTheLastValue) {
  const QString first = enqueueTask(R"({"title":"B"})", R"({"title":"A","userId":"user-1"})");
  const QString second = enqueueTask(R"({"title":"C"})", R"({"title":"B"})");
  const QString third = enqueueTask(R"({"description":"d"})", R"({"description":null})");
  EXPECT_EQ(second, first);
  EXPECT_EQ(third, first);
  const auto ops = queue->operations();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(text(ops[0].patch), R"({"title":"C","description":"d"})");
  // The new base comes first, the first edit's values win.
  EXPECT_EQ(text(ops[0].base), R"({"description":null,"title":"A","userId":"user-1"})");
  // The merged operation keeps the form drafts the first edit got.
  EXPECT_EQ(text(*ops[0].formDrafts), "{}");
  EXPECT_EQ(text(journal()["operations"]), text(Json::array({ops[0].toJson()})));
}

TEST_F(QueueEnqueueTest, AnEditOfAnotherFieldInBetweenKeepsTextEditsApart) {
  const QString title = enqueueTask(R"({"title":"B"})", R"({"title":"A"})");
  const QString due = enqueueTask(R"({"dueDate":"2024-05-01"})", R"({"dueDate":null})");
  const QString again = enqueueTask(R"({"title":"C"})", R"({"title":"B"})");
  EXPECT_NE(due, title);
  EXPECT_NE(again, due);
  EXPECT_NE(again, title);
  ASSERT_EQ(queue->operations().size(), 3u);
  EXPECT_EQ(text(queue->operations()[2].patch), R"({"title":"C"})");
}

TEST_F(QueueEnqueueTest, TextEditsMergeOnlyIntoAQueuedTextPatch) {
  for (PendingPhase phase :
       {PendingPhase::sending, PendingPhase::uncertain, PendingPhase::conflict, PendingPhase::parked}) {
    SCOPED_TRACE(pendingPhaseName(phase).toStdString());
    store = std::make_shared<EncryptedWorkspaceStore>(_dir.filePath(pendingPhaseName(phase)),
                                                      std::make_shared<MemorySecretStore>());
    queue = makeQueue();
    test::await(queue->restore());
    const QString first = enqueueTask(R"({"title":"B"})", R"({"title":"A"})");
    test::await(queue->_setPhase(first, phase));
    EXPECT_NE(enqueueTask(R"({"title":"C"})", R"({"title":"B"})"), first);
    EXPECT_EQ(queue->operations().size(), 2u);
  }
  store = std::make_shared<EncryptedWorkspaceStore>(_dir.filePath(QStringLiteral("drafts")),
                                                    std::make_shared<MemorySecretStore>());
  queue = makeQueue();
  test::await(queue->restore());
  const QString first = enqueueTask(R"({"title":"B"})", R"({"title":"A"})");
  EXPECT_NE(enqueueTask(R"({"title":"C"})", R"({"title":"B"})", Json::object()), first)
      << "an edit given with form drafts never merges";
}

TEST_F(QueueEnqueueTest, RefusedWritesLeaveQueueAndJournalAlone) {
  struct Case {
    const char* name;
    std::function<QCoro::Task<QString>(DurableQueue&)> enqueue;
    QString message;
  };
  const QString cas = QStringLiteral("Operación CAS inválida");
  const std::vector<Case> cases = {
      {"patched key without expected value",
       [](DurableQueue& q) {
         return q.enqueueTask(kTask, parse(R"({"title":"B"})"), parse(R"({"userId":"u"})"));
       },
       cas},
      {"empty task patch",
       [](DurableQueue& q) { return q.enqueueTask(kTask, Json::object(), Json::object()); }, cas},
      {"empty resource id",
       [](DurableQueue& q) {
         return q.enqueueTask(QString(), parse(R"({"title":"B"})"), parse(R"({"title":"A"})"));
       },
       cas},
      {"negative document revision",
       [](DurableQueue& q) {
         return q.enqueueDocument(QStringLiteral("doc-1"), QStringLiteral("<p>x</p>"), -1);
       },
       QStringLiteral("Revisión inválida")},
      {"empty POST body",
       [](DurableQueue& q) {
         return q.enqueueAction(QStringLiteral("create-task"), "/api/tasks", Json::object());
       },
       cas},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(messageOf<QueueArgumentError>([&] { test::await(c.enqueue(*queue)); }), c.message);
  }
  EXPECT_TRUE(queue->operations().empty());
  EXPECT_TRUE(journal().is_null()) << "nothing was ever written";

  current = false;
  EXPECT_EQ(messageOf<DravelException>([&] { enqueueTask(R"({"title":"B"})", R"({"title":"A"})"); }),
            QStringLiteral("La sesión cambió."));
  current = true;
  auto fresh = makeQueue();
  EXPECT_EQ(messageOf<QueueStateError>([&] {
              test::await(fresh->enqueueTask(kTask, parse(R"({"title":"B"})"), parse(R"({"title":"A"})")));
            }),
            QStringLiteral("Restaura la cola primero"));
  EXPECT_TRUE(journal().is_null());
}

TEST_F(QueueEnqueueTest, DeleteActionMayHaveAnEmptyBody) {
  const QString id =
      test::await(queue->enqueueAction(QStringLiteral("share:s1"), QStringLiteral("/api/shares/s1"),
                                       Json::object(), {.method = QStringLiteral("DELETE")}));
  ASSERT_EQ(queue->operations().size(), 1u);
  EXPECT_EQ(queue->operations()[0].id, id);
  EXPECT_EQ(text(queue->operations()[0].patch), "{}");
}

TEST_F(QueueEnqueueTest, DocumentPatchNeverExpectsARevisionOlderThanAConfirmedOne) {
  const QString doc = QStringLiteral("doc-1");
  const QString written = test::await(queue->enqueueDocument(doc, QStringLiteral("<p>a</p>"), 4));
  test::await(queue->_ack(queue->operations()[0], parse(R"({"id":"doc-1","contentRevision":5})")));
  ASSERT_TRUE(queue->operations().empty());
  EXPECT_EQ(text(journal()["confirmedDocumentRevisions"]), R"({"doc-1":5})");

  test::await(queue->enqueueDocument(doc, QStringLiteral("<p>b</p>"), 3));
  test::await(queue->enqueueDocument(QStringLiteral("doc-2"), QStringLiteral("<p>c</p>"), 3));
  test::await(queue->enqueueDocument(doc, QStringLiteral("<p>d</p>"), 7));
  const auto ops = queue->operations();
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_NE(ops[0].id, written);
  EXPECT_EQ(text(ops[0].patch), R"({"content":"<p>b</p>"})");
  EXPECT_EQ(text(ops[0].base), R"({"contentRevision":5})");
  EXPECT_EQ(text(ops[1].base), R"({"contentRevision":3})");
  EXPECT_EQ(text(ops[2].base), R"({"contentRevision":7})");
  EXPECT_FALSE(ops[0].formDrafts.has_value());
  EXPECT_FALSE(ops[0].payloadHash.has_value());
}

TEST_F(QueueEnqueueTest, TaskPatchesGetTheirFormDrafts) {
  enqueueTask(R"({"tagIds":["t1"],"title":"B","dueDate":"2024-05-01"})",
              R"({"tagIds":[],"title":"A","dueDate":null})");
  enqueueTask(R"({"title":"C"})", R"({"title":"B"})");
  enqueueTask(R"({"recurrence":null})", R"({"recurrence":{"freq":"daily"}})", parse(R"({"task-date":{}})"));
  const auto ops = queue->operations();
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(text(*ops[0].formDrafts),
            R"({"task-date":{"fields":{"dueDate":"2024-05-01"},"base":{"dueDate":null}},)"
            R"("task-tags":{"fields":{"tagIds":["t1"]},"base":{"tagIds":[]}}})");
  EXPECT_EQ(text(*ops[1].formDrafts), "{}");
  EXPECT_EQ(text(*ops[2].formDrafts), R"({"task-date":{}})") << "given drafts are kept as given";
}

TEST_F(QueueEnqueueTest, TimePatchWaitsWhileFocusTimeOfTheTaskIsQueued) {
  test::await(
      queue->_enqueue(PendingKind::action, QStringLiteral("focus-time:op"), parse(R"({"deltaMs":1000})"),
                      parse(R"({"path":"/api/tasks/task-1/time","method":"POST","focusTaskId":"task-1"})")));
  EXPECT_EQ(
      messageOf<QueueStateError>([&] { enqueueTask(R"({"timerElapsed":5})", R"({"timerElapsed":4})"); }),
      QStringLiteral("Tiempo pendiente de revisión"));
  EXPECT_NO_THROW(test::await(queue->enqueueTask(QStringLiteral("task-2"), parse(R"({"timerElapsed":5})"),
                                                 parse(R"({"timerElapsed":4})"))));
  EXPECT_NO_THROW(enqueueTask(R"({"title":"B"})", R"({"title":"A"})"));
  EXPECT_EQ(queue->operations().size(), 3u);
}

TEST_F(QueueEnqueueTest, ActionPayloadHashIsTheSha256OfTheBodyAsWritten) {
  const auto hashOf = [](const std::string& body) {
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(body), QCryptographicHash::Sha256).toBase64());
  };
  test::await(queue->enqueueAction(QStringLiteral("create-task"), QStringLiteral("/api/tasks"),
                                   parse(R"({"title":"Té","status":"pending"})")));
  test::await(queue->enqueueAction(QStringLiteral("create-task"), QStringLiteral("/api/tasks"),
                                   parse(R"({"status":"pending","title":"Té"})")));
  const auto ops = queue->operations();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].payloadHash, hashOf(R"({"title":"Té","status":"pending"})"));
  EXPECT_EQ(ops[0].payloadHash->size(), 44);
  EXPECT_NE(ops[0].payloadHash, ops[1].payloadHash) << "the key order is part of the hashed text";
  EXPECT_EQ(text(ops[0].base), R"({"path":"/api/tasks","method":"POST"})");
  EXPECT_FALSE(ops[0].formDrafts.has_value());
}

TEST_F(QueueEnqueueTest, OverlayPaintsEveryQueuedPatchButDeniedOnes) {
  const QString denied = enqueueTask(R"({"dueDate":"2024-01-01"})", R"({"dueDate":null})");
  const QString parked =
      enqueueTask(R"({"title":"Parked","urgency":"high"})", R"({"title":"A","urgency":null})");
  enqueueTask(R"({"urgency":"low"})", R"({"urgency":null})");
  test::await(
      queue->enqueueTask(QStringLiteral("task-2"), parse(R"({"title":"Other"})"), parse(R"({"title":"A"})")));
  test::await(queue->_setPhase(denied, PendingPhase::denied));
  test::await(queue->_setPhase(parked, PendingPhase::parked));
  const Json server = parse(R"({"id":"task-1","title":"A","dueDate":null,"urgency":null})");
  EXPECT_EQ(text(queue->overlay(PendingKind::task, kTask, server)),
            R"({"id":"task-1","title":"Parked","dueDate":null,"urgency":"low"})");
  EXPECT_EQ(text(queue->overlay(PendingKind::document, kTask, server)), text(server));
}

TEST_F(QueueEnqueueTest, UpdateQueuedCreateChangesOnlyAQueuedCreation) {
  const Json meta = parse(R"({"kind":"document","tmpId":"tmp_1","entity":{"id":"tmp_1","title":"Old"}})");
  test::await(queue->enqueueAction(QStringLiteral("create-document"), QStringLiteral("/api/documents"),
                                   parse(R"({"title":"Old","status":"pending"})"), {.meta = meta}));
  const PendingOperation before = queue->operations()[0];
  EXPECT_TRUE(test::await(queue->updateQueuedCreate(QStringLiteral("tmp_1"), parse(R"({"title":"New"})"))));
  const PendingOperation after = queue->operations()[0];
  EXPECT_EQ(after.id, before.id);
  EXPECT_EQ(text(after.patch), R"({"title":"New","status":"pending"})");
  EXPECT_EQ(text(after.base),
            R"({"path":"/api/documents","method":"POST","meta":{"kind":"document","tmpId":"tmp_1",)"
            R"("entity":{"id":"tmp_1","title":"New"}}})");
  EXPECT_EQ(after.payloadHash, DurableQueue::payloadHash(after.patch));
  EXPECT_NE(after.payloadHash, before.payloadHash);

  EXPECT_FALSE(test::await(queue->updateQueuedCreate(QStringLiteral("tmp_2"), parse(R"({"title":"X"})"))));
  test::await(queue->_setPhase(after.id, PendingPhase::sending));
  const std::string onDisk = text(journal());
  EXPECT_FALSE(
      test::await(queue->updateQueuedCreate(QStringLiteral("tmp_1"), parse(R"({"title":"Newer"})"))));
  EXPECT_EQ(text(journal()), onDisk) << "nothing written for a creation being sent";
}

TEST_F(QueueEnqueueTest, UpdateQueuedActionBodyRewritesOnlyAQueuedActionWithAnAcceptedBody) {
  const auto lifecycle = [&](const char* body) {
    ActionOptions options;
    options.receipt = parse(R"({"ownerId":"u","taskId":"t1"})");
    options.meta = parse(R"({"follows":"op-0"})");
    return test::await(queue->enqueueAction(QStringLiteral("lifecycle:t1"),
                                            QStringLiteral("/api/tasks/t1/lifecycle"), parse(body),
                                            std::move(options)));
  };
  const QString opId = lifecycle(R"({"action":"delete","expectedUpdatedAt":"T1","confirmed":true})");
  const PendingOperation before = queue->operations()[0];
  EXPECT_TRUE(test::await(queue->updateQueuedActionBody(
      opId, parse(R"({"action":"delete","expectedUpdatedAt":"T2","confirmed":true})"))));
  const PendingOperation after = queue->operations()[0];
  EXPECT_EQ(after.id, opId);
  EXPECT_EQ(text(after.patch), R"({"action":"delete","expectedUpdatedAt":"T2","confirmed":true})");
  EXPECT_EQ(text(after.base), text(before.base));
  EXPECT_EQ(after.payloadHash, DurableQueue::payloadHash(after.patch));
  EXPECT_EQ(text(journal()["operations"][0]["patch"]), text(after.patch)) << "committed";

  std::string onDisk = text(journal());
  EXPECT_EQ(messageOf<QueueArgumentError>([&] {
              test::await(queue->updateQueuedActionBody(
                  opId, parse(R"({"action":"delete","expectedUpdatedAt":"T3"})")));
            }),
            QStringLiteral("Acción no admitida"));
  EXPECT_FALSE(test::await(queue->updateQueuedActionBody(
      QStringLiteral("missing"), parse(R"({"action":"delete","expectedUpdatedAt":"T3","confirmed":true})"))));
  EXPECT_EQ(text(journal()), onDisk) << "nothing written for a refused rewrite";
  test::await(queue->_setPhase(opId, PendingPhase::sending));
  onDisk = text(journal());
  EXPECT_FALSE(test::await(queue->updateQueuedActionBody(
      opId, parse(R"({"action":"delete","expectedUpdatedAt":"T3","confirmed":true})"))));
  EXPECT_EQ(text(journal()), onDisk) << "nothing written for an action being sent";

  auto fresh = makeQueue();
  EXPECT_EQ(messageOf<QueueStateError>([&] {
              test::await(fresh->updateQueuedActionBody(
                  opId, parse(R"({"action":"delete","expectedUpdatedAt":"T3","confirmed":true})")));
            }),
            QStringLiteral("Restaura la cola primero"));
}

TEST(QueuePredicatesTest, OwnerRevisionAndMergeability) {
  const auto op = [](PendingKind kind, const char* patch, const char* base) {
    PendingOperation o;
    o.id = QStringLiteral("op");
    o.resourceId = kTask;
    o.kind = kind;
    o.patch = parse(patch);
    o.base = parse(base);
    return o;
  };
  const Json remote = parse(R"({"id":"task-1","userId":"u1","contentRevision":4})");
  struct Case {
    const char* name;
    PendingOperation op;
    bool validOwner;
    bool newerDocument;  // read for documents only
    bool autoMergeable;
  };
  const std::vector<Case> cases = {
      {"tags without an owner", op(PendingKind::task, R"({"tagIds":[]})", R"({"tagIds":[]})"), false, false,
       false},
      {"title without an owner", op(PendingKind::task, R"({"title":"B"})", R"({"title":"A"})"), true, false,
       true},
      {"tags of the same owner", op(PendingKind::task, R"({"tagIds":[]})", R"({"tagIds":[],"userId":"u1"})"),
       true, false, false},
      {"another owner", op(PendingKind::task, R"({"title":"B"})", R"({"title":"A","userId":"u2"})"), false,
       false, true},
      {"owner not a text", op(PendingKind::task, R"({"title":"B"})", R"({"title":"A","userId":7})"), false,
       false, true},
      {"time is not mergeable", op(PendingKind::task, R"({"timerElapsed":5})", R"({"timerElapsed":4})"), true,
       false, false},
      {"older document", op(PendingKind::document, R"({"content":"x"})", R"({"contentRevision":3})"), true,
       true, false},
      {"same document revision", op(PendingKind::document, R"({"content":"x"})", R"({"contentRevision":4})"),
       true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DurableQueue::_validTaskOwner(c.op, remote), c.validOwner);
    if (c.op.kind == PendingKind::document)
      EXPECT_EQ(DurableQueue::_newerDocument(c.op, remote), c.newerDocument);
    EXPECT_EQ(DurableQueue::_autoMergeable(c.op), c.autoMergeable);
  }
  EXPECT_FALSE(DurableQueue::_newerDocument(op(PendingKind::document, "{}", R"({"contentRevision":3})"),
                                            parse(R"({"contentRevision":5.0})")))
      << "a revision written with a fraction is no integer";
}

// ---- The table of accepted action forms ----

struct ActionCase {
  const char* name;
  const char* method;
  const char* path;
  const char* key;
  const char* body;
  const char* receipt;  // null: none
  bool accepted;
};
void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

const char* const kOwn = R"({"ownerId":"user-1"})";
const char* const kOwnExpected = R"({"ownerId":"user-1","expected":{}})";
const char* const kSchedule =
    R"({"dueDate":"2024-05-01","dueTime":"10:00","dueTimeZone":"UTC","calendarDurationMinutes":30,)"
    R"("expectedUpdatedAt":"T"})";
const char* const kConfig =
    R"({"expectedRevision":3,"credits":1,"defaults":{},"roles":[],"members":[],"statusEnabled":true,"statusMode":"x"})";

const ActionCase kActionCases[] = {
    // Entity writes.
    {"group create", "POST", "/api/groups", "create-group", R"({"title":"G","columnIndex":0})", nullptr,
     true},
    {"group create with empty body", "POST", "/api/groups", "create-group", "{}", nullptr, false},
    {"group create with a query", "POST", "/api/groups?x=1", "create-group", R"({"title":"G"})", nullptr,
     false},
    {"group update under any key", "PUT", "/api/groups/g1", "anything",
     R"({"title":"G","expectedUpdatedAt":"T"})", nullptr, true},
    {"group update without expected time", "PUT", "/api/groups/g1", "anything", R"({"title":"G"})", nullptr,
     false},
    {"group update outside its fields", "PUT", "/api/groups/g1", "anything",
     R"({"name":"G","expectedUpdatedAt":"T"})", nullptr, false},
    {"document fields", "PUT", "/api/documents/d1", "doc", R"({"tagIds":[],"expectedUpdatedAt":"T"})",
     nullptr, true},
    {"document delete", "DELETE", "/api/documents/d1?expectedUpdatedAt=T", "doc", "{}", nullptr, true},
    {"document delete with two parameters", "DELETE", "/api/documents/d1?expectedUpdatedAt=T&x=1", "doc",
     "{}", nullptr, false},
    {"document delete with a body", "DELETE", "/api/documents/d1?expectedUpdatedAt=T", "doc",
     R"({"title":"x"})", nullptr, false},
    {"id outside the id characters", "PUT", "/api/groups/g.1", "anything",
     R"({"title":"G","expectedUpdatedAt":"T"})", nullptr, false},
    // State writes.
    {"group state", "POST", "/api/groups/g1/state", "k",
     R"({"status":"in_progress","expectedUpdatedAt":"T"})", kOwn, true},
    {"group state blocked", "POST", "/api/groups/g1/state", "k",
     R"({"status":"blocked","expectedUpdatedAt":"T"})", kOwn, false},
    {"group state without owner", "POST", "/api/groups/g1/state", "k",
     R"({"status":"in_progress","expectedUpdatedAt":"T"})", "{}", false},
    {"sprint web state", "PUT", "/api/sprints/s1", "sprint:s1", R"({"status":"completed","completed":true})",
     R"({"webState":true,"ownerId":"someone"})", true},
    {"sprint web state under a group key", "PUT", "/api/sprints/s1", "group:s1",
     R"({"status":"completed","completed":true})", R"({"webState":true,"ownerId":"someone"})", false},
    {"sprint web state without the flag", "PUT", "/api/sprints/s1", "sprint:s1", R"({"status":"completed"})",
     kOwn, false},
    // Orders.
    {"sprint order", "PUT", "/api/sprints/s1", "sprint-order:s1", R"({"order":3})", kOwn, true},
    {"sprint order negative", "PUT", "/api/sprints/s1", "sprint-order:s1", R"({"order":-1})", kOwn, false},
    {"sprint order under a sprint key", "PUT", "/api/sprints/s1", "sprint:s1", R"({"order":3})", kOwn, false},
    {"sprint order of another user", "PUT", "/api/sprints/s1", "sprint-order:s1", R"({"order":3})",
     R"({"ownerId":"user-2"})", false},
    {"task order", "PUT", "/api/groups/g1/reorder", "group-order:g1", R"({"taskIds":[]})", kOwn, true},
    {"task order with an empty id", "PUT", "/api/groups/g1/reorder", "group-order:g1",
     R"({"taskIds":["a",""]})", kOwn, false},
    {"column move", "PUT", "/api/groups/reorder-columns", "groups:reorder",
     R"({"groups":[{"id":"g1","columnIndex":0,"positionInColumn":2}]})", kOwn, true},
    {"column move with a fourth key", "PUT", "/api/groups/reorder-columns", "groups:reorder",
     R"({"groups":[{"id":"g1","columnIndex":0,"positionInColumn":2,"x":1}]})", kOwn, false},
    {"column move to a negative place", "PUT", "/api/groups/reorder-columns", "groups:reorder",
     R"({"groups":[{"id":"g1","columnIndex":0,"positionInColumn":-1}]})", kOwn, false},
    {"column move of no groups", "PUT", "/api/groups/reorder-columns", "groups:reorder", R"({"groups":[]})",
     kOwn, false},
    // Columns.
    {"column title", "PUT", "/api/columns/3", "column:3", R"({"title":"C"})", kOwnExpected, true},
    {"column number without leading zeros", "PUT", "/api/columns/007", "column:7", R"({"title":"C"})",
     kOwnExpected, true},
    {"column key with leading zeros", "PUT", "/api/columns/007", "column:007", R"({"title":"C"})",
     kOwnExpected, false},
    {"column number of seven digits", "PUT", "/api/columns/1234567", "column:1234567", R"({"title":"C"})",
     kOwnExpected, false},
    {"column title not a text", "PUT", "/api/columns/3", "column:3", R"({"title":5})", kOwnExpected, false},
    {"column delete", "DELETE", "/api/columns/3?moveTo=0", "column:3", "{}", kOwnExpected, true},
    {"column delete onto itself", "DELETE", "/api/columns/3?moveTo=3", "column:3", "{}", kOwnExpected, false},
    {"column delete without expected values", "DELETE", "/api/columns/3?moveTo=0", "column:3", "{}", kOwn,
     false},
    // Lifecycle and schedule.
    {"lifecycle trash", "POST", "/api/tasks/t1/lifecycle", "lifecycle:t1",
     R"({"action":"trash","expectedUpdatedAt":"T"})", R"({"ownerId":"u","taskId":"t1"})", true},
    {"lifecycle trash confirmed", "POST", "/api/tasks/t1/lifecycle", "lifecycle:t1",
     R"({"action":"trash","expectedUpdatedAt":"T","confirmed":true})", R"({"ownerId":"u","taskId":"t1"})",
     false},
    {"lifecycle delete unconfirmed", "POST", "/api/tasks/t1/lifecycle", "lifecycle:t1",
     R"({"action":"delete","expectedUpdatedAt":"T"})", R"({"ownerId":"u","taskId":"t1"})", false},
    {"lifecycle delete confirmed", "POST", "/api/tasks/t1/lifecycle", "lifecycle:t1",
     R"({"action":"delete","expectedUpdatedAt":"T","confirmed":true})", R"({"ownerId":"u","taskId":"t1"})",
     true},
    {"lifecycle of another task", "POST", "/api/tasks/t1/lifecycle", "lifecycle:t1",
     R"({"action":"trash","expectedUpdatedAt":"T"})", R"({"ownerId":"u","taskId":"t2"})", false},
    {"schedule", "PUT", "/api/tasks/t1/schedule", "schedule:t1", kSchedule,
     R"({"ownerId":"u","taskId":"t1","formDraft":{}})", true},
    {"schedule without its form draft", "PUT", "/api/tasks/t1/schedule", "schedule:t1", kSchedule,
     R"({"ownerId":"u","taskId":"t1"})", false},
    // Tags, notes, workflow, shares, configuration.
    {"tag of the own user", "POST", "/api/tags", "create-tag", R"({"name":"n","color":"red"})",
     R"({"ownerId":"user-1","taskId":"t1"})", true},
    {"tag of another user", "POST", "/api/tags", "create-tag", R"({"name":"n","color":"red"})",
     R"({"ownerId":"user-2","taskId":"t1"})", false},
    {"note", "POST", "/api/notes", "notes:task:t1",
     R"({"resourceType":"task","resourceId":"t1","content":"c"})", kOwn, true},
    {"note delete", "DELETE", "/api/notes/n1?expectedUpdatedAt=T", "notes:n1", "{}", nullptr, true},
    {"workflow", "POST", "/api/workflow/native", "workflow", R"({"token":"x","action":"add"})",
     R"({"items":[]})", true},
    {"workflow without items", "POST", "/api/workflow/native", "workflow", R"({"token":"x","action":"add"})",
     "{}", false},
    {"share of a group with own-task flags", "POST", "/api/shares", "share:create",
     R"({"granteeEmail":"a@b.c","resourceType":"group","resourceId":"g1","role":"viewer","viewOwnTasksOnly":true})",
     nullptr, true},
    {"share of a task with own-task flags", "POST", "/api/shares", "share:create",
     R"({"granteeEmail":"a@b.c","resourceType":"task","resourceId":"t1","role":"viewer","viewOwnTasksOnly":true})",
     nullptr, false},
    {"share answer", "POST", "/api/shares/s1/respond", "share:s1", R"({"decision":"accept"})", nullptr, true},
    {"share answer maybe", "POST", "/api/shares/s1/respond", "share:s1", R"({"decision":"maybe"})", nullptr,
     false},
    {"share change", "PUT", "/api/shares/s1", "share:s1", R"({"role":"anything"})", nullptr, true},
    {"share end", "DELETE", "/api/shares/s1", "share:s1", "{}", nullptr, true},
    {"group configuration", "PUT", "/api/groups/g1/configuration", "group-config:g1", kConfig, nullptr, true},
    {"group configuration with a fractional revision", "PUT", "/api/groups/g1/configuration",
     "group-config:g1",
     R"({"expectedRevision":3.0,"credits":1,"defaults":{},"roles":[],"members":[],"statusEnabled":true,"statusMode":"x"})",
     nullptr, false},
    // The fallback.
    {"task creation", "POST", "/api/tasks", "create-task", R"({"title":"T","anything":1})", nullptr, true},
    {"task creation under another key", "POST", "/api/tasks", "create-group", R"({"title":"T"})", nullptr,
     false},
    {"task creation by PUT", "PUT", "/api/tasks", "create-task", R"({"title":"T"})", nullptr, false},
    {"flashcard review", "POST", "/api/flashcards", "card-1",
     R"({"action":"review","cardId":"card-1","grade":3})", nullptr, true},
    {"flashcard review under another key", "POST", "/api/flashcards", "card-2",
     R"({"action":"review","cardId":"card-1","grade":3})", nullptr, false},
    {"flashcard deck", "POST", "/api/flashcards", "flashcards:create-deck:g1", R"({"action":"create-deck"})",
     nullptr, true},
    {"flashcard action outside the nine", "POST", "/api/flashcards", "x", R"({"action":"explode"})", nullptr,
     false},
    {"method in lower case", "post", "/api/tasks", "create-task", R"({"title":"T"})", nullptr, false},
};

class QueueActionTableTest : public QueueEnqueueTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(QueueActionTableTest, AcceptsExactlyTheFixedForms) {
  const ActionCase& c = GetParam();
  ActionOptions options{.method = QString::fromLatin1(c.method)};
  if (c.receipt != nullptr) options.receipt = parse(c.receipt);
  const QString key = QString::fromLatin1(c.key);
  const QString path = QString::fromLatin1(c.path);
  if (!c.accepted) {
    // Refused at the call, before anything joins the chain.
    EXPECT_EQ(
        messageOf<QueueArgumentError>([&] { (void)queue->enqueueAction(key, path, parse(c.body), options); }),
        QStringLiteral("Acción no admitida"));
    EXPECT_TRUE(queue->operations().empty());
    return;
  }
  const QString id = test::await(queue->enqueueAction(key, path, parse(c.body), options));
  const auto ops = queue->operations();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].id, id);
  EXPECT_EQ(ops[0].kind, PendingKind::action);
  EXPECT_EQ(ops[0].resourceId, key);
  EXPECT_EQ(ops[0].phase, PendingPhase::queued);
  EXPECT_EQ(text(ops[0].patch), text(parse(c.body)));
  Json base = Json::object();
  base["path"] = c.path;
  base["method"] = c.method;
  if (c.receipt != nullptr) base["receipt"] = parse(c.receipt);
  EXPECT_EQ(text(ops[0].base), text(base));
}

INSTANTIATE_TEST_SUITE_P(Forms, QueueActionTableTest, ::testing::ValuesIn(kActionCases),
                         [](const ::testing::TestParamInfo<ActionCase>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c != '\0'; ++c) {
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

TEST_F(QueueEnqueueTest, ActionsAreNeverMergedAndMetaIsKeptLast) {
  const Json body = parse(R"({"groups":[{"id":"g1","columnIndex":0,"positionInColumn":0}]})");
  const ActionOptions options{
      .meta = parse(R"({"local":1})"), .method = QStringLiteral("PUT"), .receipt = parse(kOwn)};
  const QString first = test::await(queue->enqueueAction(
      QStringLiteral("groups:reorder"), QStringLiteral("/api/groups/reorder-columns"), body, options));
  const QString second = test::await(queue->enqueueAction(
      QStringLiteral("groups:reorder"), QStringLiteral("/api/groups/reorder-columns"), body, options));
  const auto ops = queue->operations();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].id, first);
  EXPECT_EQ(ops[1].id, second);
  EXPECT_EQ(
      text(ops[0].base),
      R"({"path":"/api/groups/reorder-columns","method":"PUT","receipt":{"ownerId":"user-1"},"meta":{"local":1}})");
}

TEST_F(QueueEnqueueTest, APathThatIsNoUriReferenceIsAFormatError) {
  EXPECT_THROW((void)queue->enqueueAction(QStringLiteral("create-task"), QStringLiteral("/api/tasks%zz"),
                                          parse(R"({"title":"T"})")),
               FormatError);
  EXPECT_TRUE(queue->operations().empty());
}

}  // namespace
}  // namespace dravel
