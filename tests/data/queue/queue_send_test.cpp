// Sending queued actions to the local workspace server: every kind of action
// confirmed by its receipt rule and rejected when the answer proves nothing,
// the phase and error flags each failure leaves, the id swap after a
// confirmed creation, and the user's decision on an uncertain action.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "app/models/base/iso8601.h"
#include "app/platform/diagnostics.h"
#include "tests/data/queue/queue_server_fixture.h"

namespace dravel {
namespace {

using test::Fault;
using test::HttpAnswer;
using test::kSeededAt;
using test::kUnconfirmedAction;
using test::Outcome;
using test::QueueServer;

const QString kTmpGroup = QStringLiteral("tmp_0123456789abcdef0123456789abcdef");

Json parse(const char* text) { return Json::parse(text); }

// Every row the actions below act on.
void seedWorkspace(QueueServer& s) {
  s.seed("groups", "group-1", parse(R"({"title":"Casa","status":"pending","completed":false,"columnIndex":0,
                                       "positionInColumn":0})"));
  s.seed("sprints", "sprint-1", parse(R"({"groupId":"group-1","name":"S1","status":"pending"})"));
  s.seed("documents", "doc-1", parse(R"({"title":"Notas","content":"","contentRevision":0})"));
  s.seed("tasks", "task-1", parse(R"({"title":"Pan","status":"pending","timerElapsed":0})"));
  s.seed("tasks", "task-2", parse(R"({"title":"Leche","status":"trash"})"));
  s.seed("columns", "2", parse(R"({"index":2,"title":"Hoy","description":null})"));
  Json note = parse(R"({"ownerId":"x","resourceType":"task","resourceId":"task-1","content":"a"})");
  note["authorUserId"] = s.userId.toStdString();
  s.seed("notes", "note-1", note);
  Json invitation = parse(R"({"granteeEmail":"ana@example.com","status":"pending","role":"viewer"})");
  invitation["ownerUserId"] = s.otherUserId.toStdString();
  s.seed("shares", "share-1", invitation);
  Json owned = parse(R"({"granteeEmail":"beto@example.com","status":"active","role":"viewer"})");
  owned["ownerUserId"] = s.userId.toStdString();
  s.seed("shares", "share-2", owned);
  s.seed("flashcard-decks", "deck-1", parse(R"({"groupId":"group-1","title":"Verbos","revision":1})"));
  s.seed("flashcards", "card-1",
         parse(R"({"groupId":"group-1","deckId":"deck-1","front":"ser","back":"to be"})"));
  s.seed("flashcards", "card-2",
         parse(R"({"groupId":"group-1","deckId":"deck-1","front":"ir","back":"to go"})"));
}

// One accepted form of a queued action. `receipt` may name the own user as "$me".
struct ActionKind {
  const char* name;
  const char* key;
  const char* method;
  const char* path;
  const char* body;
  const char* receipt = nullptr;
  const char* meta = nullptr;
  // The journal receipt a confirmed send leaves, by its "resourceId".
  const char* successReceipt = nullptr;
};

void PrintTo(const ActionKind& kind, std::ostream* os) { *os << kind.name; }

Json withOwnUser(const char* text, const QString& userId) {
  QString filled = QString::fromUtf8(text);
  filled.replace(QStringLiteral("$me"), userId);
  return Json::parse(filled.toStdString());
}

const std::vector<ActionKind> kKinds = {
    {"create_group", "create-group", "POST", "/api/groups", R"({"title":"Nuevo"})", nullptr,
     R"({"kind":"group","tmpId":"tmp_00000000000000000000000000000001","entity":{}})"},
    {"create_sprint", "create-sprint", "POST", "/api/sprints",
     R"({"id":"sprint-9","groupId":"group-1","name":"S2"})", nullptr,
     R"({"kind":"sprint","tmpId":"tmp_00000000000000000000000000000002","entity":{}})"},
    {"create_document", "create-document", "POST", "/api/documents", R"({"title":"Plan"})"},
    {"update_group", "group:group-1", "PUT", "/api/groups/group-1",
     R"({"title":"Casa nueva","expectedUpdatedAt":"2024-05-01T10:00:00.000Z"})"},
    {"delete_group", "group:group-1", "DELETE",
     "/api/groups/group-1?expectedUpdatedAt=2024-05-01T10:00:00.000Z", "{}"},
    {"update_document", "document:doc-1", "PUT", "/api/documents/doc-1",
     R"({"title":"Notas nuevas","isFavorite":true,"tagIds":["tag-1"],
         "expectedUpdatedAt":"2024-05-01T10:00:00.000Z"})"},
    {"delete_document", "document:doc-1", "DELETE",
     "/api/documents/doc-1?expectedUpdatedAt=2024-05-01T10:00:00.000Z", "{}"},
    {"group_state", "group-state:group-1", "POST", "/api/groups/group-1/state",
     R"({"status":"completed","expectedUpdatedAt":"2024-05-01T10:00:00.000Z"})", R"({"ownerId":"$me"})"},
    {"sprint_state", "sprint-state:sprint-1", "POST", "/api/sprints/sprint-1/state",
     R"({"status":"in_progress","customStatusId":null,"expectedUpdatedAt":"2024-05-01T10:00:00.000Z"})",
     R"({"ownerId":"$me"})"},
    {"group_web_state", "group:group-1", "PUT", "/api/groups/group-1",
     R"({"status":"completed","completed":true})", R"({"webState":true,"ownerId":"$me"})"},
    {"workflow", "workflow", "POST", "/api/workflow/native",
     R"({"token":"wf-0","action":"add","item":{"type":"task","itemId":"task-1"},"position":0})",
     R"({"items":[{"type":"task","itemId":"task-1"}]})"},
    {"note_create", "notes:task:task-1", "POST", "/api/notes",
     R"({"resourceType":"task","resourceId":"task-1","content":"Hola"})", R"({"ownerId":"$me"})"},
    {"note_delete", "notes:note-1", "DELETE", "/api/notes/note-1?expectedUpdatedAt=2024-05-01T10:00:00.000Z",
     "{}"},
    {"schedule", "schedule:task-1", "PUT", "/api/tasks/task-1/schedule",
     R"({"dueDate":"2024-06-01","dueTime":"09:30","dueTimeZone":"Europe/Madrid","calendarDurationMinutes":30,
         "expectedUpdatedAt":"2024-05-01T10:00:00.000Z"})",
     R"({"ownerId":"$me","taskId":"task-1","formDraft":{"dueDate":"2024-06-01"}})", nullptr, "schedule-ack"},
    {"lifecycle_trash", "lifecycle:task-1", "POST", "/api/tasks/task-1/lifecycle",
     R"({"action":"trash","expectedUpdatedAt":"2024-05-01T10:00:00.000Z"})",
     R"({"ownerId":"$me","taskId":"task-1"})"},
    {"lifecycle_restore", "lifecycle:task-2", "POST", "/api/tasks/task-2/lifecycle",
     R"({"action":"restore","expectedUpdatedAt":"2024-05-01T10:00:00.000Z"})",
     R"({"ownerId":"$me","taskId":"task-2"})"},
    {"lifecycle_delete", "lifecycle:task-2", "POST", "/api/tasks/task-2/lifecycle",
     R"({"action":"delete","expectedUpdatedAt":"2024-05-01T10:00:00.000Z","confirmed":true})",
     R"({"ownerId":"$me","taskId":"task-2"})"},
    {"create_tag", "create-tag", "POST", "/api/tags", R"({"name":"Urgente","color":"#ff0000"})",
     R"({"ownerId":"$me","taskId":"task-1"})", nullptr, "created-tag"},
    {"column_update", "column:2", "PUT", "/api/columns/2", R"({"title":"Hecho","description":""})",
     R"({"ownerId":"$me","expected":{}})"},
    {"column_delete", "column:2", "DELETE", "/api/columns/2?moveTo=0", "{}",
     R"({"ownerId":"$me","expected":{}})"},
    {"column_move", "groups:reorder", "PUT", "/api/groups/reorder-columns",
     R"({"groups":[{"id":"group-1","columnIndex":2,"positionInColumn":1}]})", R"({"ownerId":"$me"})"},
    {"task_order", "group-order:group-1", "PUT", "/api/groups/group-1/reorder", R"({"taskIds":["task-1"]})",
     R"({"ownerId":"$me"})"},
    {"sprint_order", "sprint-order:sprint-1", "PUT", "/api/sprints/sprint-1", R"({"order":2})",
     R"({"ownerId":"$me"})"},
    {"share_respond", "share:share-1", "POST", "/api/shares/share-1/respond", R"({"decision":"accept"})"},
    {"share_create", "share:create", "POST", "/api/shares",
     R"({"granteeEmail":"Beto@Example.com","resourceType":"group","resourceId":"group-1","role":"viewer"})"},
    {"share_change", "share:share-2", "PUT", "/api/shares/share-2", R"({"role":"editor"})"},
    {"share_revoke", "share:share-2", "DELETE", "/api/shares/share-2", "{}"},
    {"group_configuration", "group-config:group-1", "PUT", "/api/groups/group-1/configuration",
     R"({"expectedRevision":0,"credits":null,"defaults":{},"roles":[],"members":[],"statusEnabled":true,
         "statusMode":"simple"})"},
    {"create_task", "create-task", "POST", "/api/tasks", R"({"title":"Comprar pan"})", nullptr,
     R"({"tmpId":"tmp_00000000000000000000000000000003","task":{}})"},
    {"flashcard_review", "card-1", "POST", "/api/flashcards",
     R"({"action":"review","cardId":"card-1","grade":3})"},
    {"flashcard_create_deck", "flashcards:create-deck:group-1", "POST", "/api/flashcards",
     R"({"action":"create-deck","groupId":"group-1","title":"Sustantivos"})"},
    {"flashcard_update_deck", "flashcards:update-deck:deck-1", "POST", "/api/flashcards",
     R"({"action":"update-deck","deckId":"deck-1","title":"Verbos irregulares","description":null})"},
    {"flashcard_hide_deck", "flashcards:set-deck-hidden:deck-1", "POST", "/api/flashcards",
     R"({"action":"set-deck-hidden","deckId":"deck-1","hidden":true})"},
    {"flashcard_create_cards", "flashcards:create-cards:deck-1", "POST", "/api/flashcards",
     R"({"action":"create-cards","deckId":"deck-1","cards":[{"front":"estar","back":"to be"},
                                                           {"front":"tener","back":"to have","hint":"t"}]})"},
    {"flashcard_update_card", "flashcards:update-card:card-1", "POST", "/api/flashcards",
     R"({"action":"update-card","cardId":"card-1","back":"to be, essentially"})"},
    {"flashcard_delete_card", "flashcards:delete-card:card-1", "POST", "/api/flashcards",
     R"({"action":"delete-card","cardId":"card-1"})"},
    {"flashcard_delete_deck", "flashcards:delete-deck:deck-1", "POST", "/api/flashcards",
     R"({"action":"delete-deck","deckId":"deck-1"})"},
    {"flashcard_reorder", "flashcards:reorder:deck-1", "POST", "/api/flashcards",
     R"({"action":"reorder","deckId":"deck-1","cardIds":["card-2","card-1"]})"},
};

const ActionKind& kind(const char* name) {
  for (const ActionKind& k : kKinds) {
    if (std::string_view(k.name) == name) return k;
  }
  throw std::logic_error(name);
}

QString enqueue(QueueServer& s, const ActionKind& k) {
  ActionOptions options;
  options.method = QString::fromLatin1(k.method);
  if (k.receipt != nullptr) options.receipt = withOwnUser(k.receipt, s.userId);
  if (k.meta != nullptr) options.meta = parse(k.meta);
  return test::complete(s.queue->enqueueAction(QString::fromLatin1(k.key), QString::fromLatin1(k.path),
                                               parse(k.body), std::move(options)));
}

// The path without its query, as a route pattern.
QString routeOf(const ActionKind& k) { return QString::fromLatin1(k.path).section(u'?', 0, 0); }

class EveryActionKind : public ::testing::TestWithParam<ActionKind> {};

TEST_P(EveryActionKind, ConfirmedByItsReceiptRule) {
  const ActionKind& k = GetParam();
  QueueServer s;
  seedWorkspace(s);
  const QString id = enqueue(s, k);

  const Outcome sent = test::outcome(s.queue->sendAction(id));
  ASSERT_TRUE(sent.ok) << sent.message.toStdString() << sent.other.toStdString();
  EXPECT_FALSE(s.op(id)) << "a confirmed action leaves the queue";
  const Json receipts = s.receipts();
  if (k.successReceipt == nullptr) {
    EXPECT_TRUE(receipts.empty()) << receipts.dump();
  } else {
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[0]["resourceId"], k.successReceipt);
    EXPECT_EQ(receipts[0]["opId"], id.toStdString());
    EXPECT_EQ(receipts[0]["serverReceipt"], sent.value);
  }
  // The server applied it exactly once.
  EXPECT_EQ(s.server.requestsTo(k.method, routeOf(k)).size(), 1);
}

TEST_P(EveryActionKind, AnAnswerThatProvesNothingLeavesItUncertain) {
  const ActionKind& k = GetParam();
  QueueServer s;
  seedWorkspace(s);
  const QString id = enqueue(s, k);
  s.server.fail(k.method, routeOf(k), Fault{.answer = HttpAnswer::ok(Json::object())});

  const Outcome sent = test::outcome(s.queue->sendAction(id));
  EXPECT_FALSE(sent.ok);
  EXPECT_EQ(sent.message, QString::fromUtf8(kUnconfirmedAction));
  EXPECT_EQ(sent.status, std::nullopt);
  EXPECT_TRUE(sent.unconfirmed);
  EXPECT_FALSE(sent.retriable);
  ASSERT_TRUE(s.op(id));
  EXPECT_EQ(s.op(id)->phase, PendingPhase::uncertain);
  EXPECT_TRUE(s.receipts().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryActionKind, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<ActionKind>& info) {
                           return std::string(info.param.name);
                         });

// ---- the status-by-action matrix ----

enum class Failure { s401, s403, s404, s408, s409, s429, s500, s400, lostAnswer, refusedConnection };

const char* failureName(Failure f) {
  switch (f) {
    case Failure::s401:
      return "401";
    case Failure::s403:
      return "403";
    case Failure::s404:
      return "404";
    case Failure::s408:
      return "408";
    case Failure::s409:
      return "409";
    case Failure::s429:
      return "429";
    case Failure::s500:
      return "500";
    case Failure::s400:
      return "400";
    case Failure::lostAnswer:
      return "lost_answer";
    case Failure::refusedConnection:
      return "refused_connection";
  }
  return "?";
}

// What a failed send leaves: the phase (none: removed) and the error's flags.
struct Expected {
  std::optional<PendingPhase> phase;
  std::optional<int> status;
  bool unconfirmed;
  bool retriable;
};

struct MatrixKind {
  const char* name;
  // Column, create or lifecycle: resent by its caller when it never left.
  bool resentByCaller;
  // A 409 makes it a conflict rather than removing it.
  bool conflictOn409;
};

const MatrixKind kMatrixKinds[] = {
    {"create_group", true, false},       {"update_group", false, true},    {"note_delete", false, true},
    {"group_state", false, true},        {"workflow", false, true},        {"column_update", true, true},
    {"column_move", true, true},         {"lifecycle_trash", true, false}, {"create_tag", false, false},
    {"share_create", false, false},      {"create_task", true, false},     {"flashcard_review", false, false},
    {"flashcard_reorder", false, false}, {"update_document", false, true},
};

Expected expectedFor(const MatrixKind& k, Failure f) {
  switch (f) {
    // Not applied, and the session ends: it waits for the next one.
    case Failure::s401:
      return {PendingPhase::queued, 401, false, false};
    case Failure::s403:
      return {std::nullopt, 403, false, false};
    case Failure::s404:
      return {std::nullopt, 404, false, false};
    case Failure::s400:
      return {std::nullopt, 400, false, false};
    case Failure::s409:
      return {k.conflictOn409 ? std::optional(PendingPhase::conflict) : std::nullopt, 409, false, false};
    case Failure::s408:
      return {PendingPhase::uncertain, 408, true, false};
    // Only "later", like a 408.
    case Failure::s429:
      return {PendingPhase::uncertain, 429, true, false};
    // A write answered 5xx may have landed: the transport drops the status.
    case Failure::s500:
      return {PendingPhase::uncertain, std::nullopt, true, false};
    case Failure::lostAnswer:
      return {PendingPhase::uncertain, std::nullopt, true, false};
    case Failure::refusedConnection:
      return k.resentByCaller ? Expected{PendingPhase::queued, std::nullopt, false, true}
                              : Expected{PendingPhase::uncertain, std::nullopt, true, false};
  }
  return {};
}

void script(QueueServer& s, const ActionKind& k, Failure f) {
  const auto answer = [&](int status) {
    s.server.fail(k.method, routeOf(k),
                  Fault{.answer = HttpAnswer::error(status, QStringLiteral("Rechazado."))});
  };
  switch (f) {
    case Failure::s401:
      answer(401);
      break;
    case Failure::s403:
      answer(403);
      break;
    case Failure::s404:
      answer(404);
      break;
    case Failure::s408:
      answer(408);
      break;
    case Failure::s409:
      answer(409);
      break;
    case Failure::s429:
      answer(429);
      break;
    case Failure::s500:
      answer(503);
      break;
    case Failure::s400:
      answer(400);
      break;
    // Applied, and the answer cut off halfway.
    case Failure::lostAnswer:
      s.server.fail(k.method, routeOf(k), Fault{.closeInBody = true});
      break;
    case Failure::refusedConnection:
      s.server.stop();
      break;
  }
}

struct MatrixCase {
  MatrixKind kind;
  Failure failure;
};

void PrintTo(const MatrixCase& c, std::ostream* os) { *os << c.kind.name << "/" << failureName(c.failure); }

std::vector<MatrixCase> matrixCases() {
  std::vector<MatrixCase> cases;
  for (const MatrixKind& k : kMatrixKinds) {
    for (Failure f :
         {Failure::s401, Failure::s403, Failure::s404, Failure::s408, Failure::s409, Failure::s429,
          Failure::s500, Failure::s400, Failure::lostAnswer, Failure::refusedConnection}) {
      cases.push_back({k, f});
    }
  }
  return cases;
}

class StatusMatrix : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(StatusMatrix, LeavesThePhaseAndFlagsOfItsRow) {
  const MatrixCase& c = GetParam();
  const ActionKind& k = kind(c.kind.name);
  QueueServer s;
  seedWorkspace(s);
  const QString id = enqueue(s, k);
  script(s, k, c.failure);

  const Outcome sent = test::outcome(s.queue->sendAction(id));
  const Expected expected = expectedFor(c.kind, c.failure);
  EXPECT_FALSE(sent.ok);
  EXPECT_TRUE(sent.other.isEmpty()) << sent.other.toStdString();
  EXPECT_EQ(sent.status, expected.status);
  EXPECT_EQ(sent.unconfirmed, expected.unconfirmed);
  EXPECT_EQ(sent.retriable, expected.retriable);
  const auto left = s.op(id);
  EXPECT_EQ(left ? std::optional(left->phase) : std::nullopt, expected.phase);
  // The journal holds what memory holds.
  const Json stored = s.journal()["operations"];
  EXPECT_EQ(stored.size(), expected.phase ? 1u : 0u);
  if (expected.phase && !stored.empty())
    EXPECT_EQ(stored[0]["phase"], pendingPhaseName(*expected.phase).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Matrix, StatusMatrix, ::testing::ValuesIn(matrixCases()),
                         [](const ::testing::TestParamInfo<MatrixCase>& info) {
                           return std::string(info.param.kind.name) + "_" + failureName(info.param.failure);
                         });

// ---- sending, one case at a time ----

TEST(SendAction, OnlyAQueuedActionIsSent) {
  QueueServer s;
  seedWorkspace(s);
  const QString id = enqueue(s, kind("create_tag"));
  s.server.fail("POST", QStringLiteral("/api/tags"), Fault{.answer = HttpAnswer::ok(Json::object())});
  static_cast<void>(test::outcome(s.queue->sendAction(id)));
  ASSERT_EQ(s.op(id)->phase, PendingPhase::uncertain);
  s.server.clearRequests();

  for (const QString& target : {id, QStringLiteral("0123456789abcdef0123456789abcdef")}) {
    const Outcome again = test::outcome(s.queue->sendAction(target));
    EXPECT_EQ(again.message, QStringLiteral("La acción necesita revisión."));
    EXPECT_EQ(again.status, 409);
    EXPECT_FALSE(again.unconfirmed);
  }
  EXPECT_TRUE(s.server.requests().isEmpty());
  EXPECT_EQ(s.op(id)->phase, PendingPhase::uncertain);
}

TEST(SendAction, ADeleteGoesWithoutABody) {
  QueueServer s;
  seedWorkspace(s);
  const QString id = enqueue(s, kind("share_revoke"));
  ASSERT_TRUE(test::outcome(s.queue->sendAction(id)).ok);
  const auto requests = s.server.requestsTo("DELETE", QStringLiteral("/api/shares/share-2"));
  ASSERT_EQ(requests.size(), 1);
  EXPECT_TRUE(requests[0].body.isEmpty());
}

TEST(SendAction, ASessionThatEndsDuringTheRequestChangesNothing) {
  QueueServer s;
  seedWorkspace(s);
  const QString id = enqueue(s, kind("create_tag"));
  s.server.route("POST", QStringLiteral("/api/tags"),
                 [&s](const test::RecordedRequest&, const test::RouteParams&) {
                   s.current = false;
                   return HttpAnswer::ok(Json::object());
                 });
  const Outcome sent = test::outcome(s.queue->sendAction(id));
  EXPECT_EQ(sent.message, kSessionChangedMessage);
  EXPECT_EQ(sent.status, 409);
  EXPECT_EQ(s.op(id)->phase, PendingPhase::sending);
}

// The fields go as an action and the content as a flushed patch, both to the
// document's path; neither write undoes the other.
TEST(SendAction, ADocumentsFieldsAndContentShareItsPath) {
  QueueServer s;
  seedWorkspace(s);
  const Outcome fields = test::outcome(s.queue->sendAction(enqueue(s, kind("update_document"))));
  ASSERT_TRUE(fields.ok) << fields.message.toStdString();
  EXPECT_EQ(fields.value["contentRevision"], 0);

  static_cast<void>(
      test::complete(s.queue->enqueueDocument(QStringLiteral("doc-1"), QStringLiteral("<p>a</p>"), 0)));
  test::complete(s.queue->flush());
  EXPECT_TRUE(s.queue->operations().empty());
  const Json& row = s.server.collection(QStringLiteral("documents"))["doc-1"];
  EXPECT_EQ(row["content"], "<p>a</p>");
  EXPECT_EQ(row["contentRevision"], 1);
  EXPECT_EQ(row["title"], "Notas nuevas");
  EXPECT_EQ(row["tagIds"], Json::array({"tag-1"}));

  // Still expecting the edit time from before both writes: the server refuses it.
  const QString stale = enqueue(s, kind("update_document"));
  const Outcome refused = test::outcome(s.queue->sendAction(stale));
  EXPECT_EQ(refused.status, 409);
  EXPECT_FALSE(refused.unconfirmed);
  ASSERT_TRUE(s.op(stale));
  EXPECT_EQ(s.op(stale)->phase, PendingPhase::conflict);
}

// A 401 proves the action was not applied: after the next sign-in and restore
// it is sent and confirmed.
TEST(SendAction, ARefusedSessionKeepsTheActionForTheNextOne) {
  QueueServer s;
  seedWorkspace(s);
  const QString id = enqueue(s, kind("share_create"));
  s.server.fail("POST", QStringLiteral("/api/shares"),
                Fault{.answer = HttpAnswer::error(401, QStringLiteral("No autenticado")), .times = 1});
  const Outcome refused = test::outcome(s.queue->sendAction(id));
  EXPECT_EQ(refused.status, 401);
  EXPECT_FALSE(s.repository->hasSession());

  static_cast<void>(
      test::complete(s.repository->login(QStringLiteral("ana@example.com"), QStringLiteral("secreto1"))));
  s.queue = s.makeQueue();
  test::complete(s.queue->restore());
  ASSERT_EQ(s.op(id)->phase, PendingPhase::queued);
  EXPECT_TRUE(test::outcome(s.queue->sendAction(id)).ok);
  EXPECT_EQ(s.server.collection(QStringLiteral("shares")).size(), 3u);
}

TEST(SendAction, TheRejectLineMasksIdsAndNamesItsFields) {
  QTemporaryDir folder;
  setAppStorageDirectoryOverride(folder.path());
  QueueServer s;
  s.seed("tasks", "task-abcdef", parse(R"({"title":"Pan","status":"pending"})"));
  const QString id = test::complete(s.queue->enqueueAction(
      QStringLiteral("lifecycle:task-abcdef"), QStringLiteral("/api/tasks/task-abcdef/lifecycle"),
      parse(R"({"action":"trash","expectedUpdatedAt":"2024-05-01T10:00:00.000Z"})"),
      ActionOptions{.method = QStringLiteral("POST"),
                    .receipt = withOwnUser(R"({"ownerId":"$me","taskId":"task-abcdef"})", s.userId)}));
  s.server.fail("POST", QStringLiteral("/api/tasks/task-abcdef/lifecycle"),
                Fault{.answer = HttpAnswer::ok(Json::object())});
  static_cast<void>(test::outcome(s.queue->sendAction(id)));
  waitForSyncDiagLog();
  setAppStorageDirectoryOverride({});

  QFile log(QDir(folder.path()).filePath(QStringLiteral("sync_diag.log")));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(text.contains(
      QStringLiteral("reject action POST /api/tasks/:id/:id status=null fields=action+expectedUpdatedAt")))
      << text.toStdString();
}

// ---- the id swap after a confirmed creation ----

TEST(RemapResourceId, AConfirmedCreateRewritesEveryFollowerThatNamesIt) {
  QueueServer s;
  seedWorkspace(s);
  const Json meta = Json{{"kind", "group"}, {"tmpId", kTmpGroup.toStdString()}, {"entity", Json::object()}};
  const QString create =
      test::complete(s.queue->enqueueAction(QStringLiteral("create-group"), QStringLiteral("/api/groups"),
                                            parse(R"({"title":"Nuevo"})"), ActionOptions{.meta = meta}));
  const std::string tmp = kTmpGroup.toStdString();
  const Json own = withOwnUser(R"({"ownerId":"$me"})", s.userId);
  // Named in the path and the key.
  const QString order = test::complete(s.queue->enqueueAction(
      QStringLiteral("group-order:") + kTmpGroup, QStringLiteral("/api/groups/%1/reorder").arg(kTmpGroup),
      parse(R"({"taskIds":["task-1"]})"), ActionOptions{.method = QStringLiteral("PUT"), .receipt = own}));
  // Named as a value of the body.
  const QString sprint =
      test::complete(s.queue->enqueueAction(QStringLiteral("create-sprint"), QStringLiteral("/api/sprints"),
                                            Json{{"id", "sprint-7"}, {"groupId", tmp}, {"name", "S"}}));
  const QString share =
      test::complete(s.queue->enqueueAction(QStringLiteral("share:create"), QStringLiteral("/api/shares"),
                                            Json{{"granteeEmail", "beto@example.com"},
                                                 {"resourceType", "group"},
                                                 {"resourceId", tmp},
                                                 {"role", "viewer"}}));
  // A task moved into the new group.
  const QString move = test::complete(
      s.queue->enqueueTask(QStringLiteral("task-1"), Json{{"groupId", tmp}}, Json{{"groupId", nullptr}}));
  // Named only as a map key: the text holds it, no value changes.
  const QString keyed = test::complete(s.queue->enqueueAction(
      QStringLiteral("group-config:group-1"), QStringLiteral("/api/groups/group-1/configuration"),
      Json{{"expectedRevision", 0},
           {"credits", Json{{tmp, 1}}},
           {"defaults", Json::object()},
           {"roles", Json::array()},
           {"members", Json::array()},
           {"statusEnabled", true},
           {"statusMode", "simple"}},
      ActionOptions{.method = QStringLiteral("PUT")}));
  const Json keyedPatch = s.op(keyed)->patch;

  const Outcome created = test::outcome(s.queue->sendAction(create));
  ASSERT_TRUE(created.ok) << created.message.toStdString();
  const QString groupId = json::toQString(created.value["id"].get<std::string>());
  test::complete(s.queue->remapResourceId(kTmpGroup, groupId));

  const std::string real = groupId.toStdString();
  for (const PendingOperation& op : s.queue->operations()) {
    EXPECT_EQ(json::compact(op.toJson()).find(tmp) == std::string::npos, op.id != keyed)
        << op.toJson().dump();
  }
  EXPECT_EQ(s.op(order)->resourceId, QStringLiteral("group-order:") + groupId);
  EXPECT_EQ(s.op(order)->base["path"], "/api/groups/" + real + "/reorder");
  EXPECT_EQ(s.op(sprint)->patch["groupId"], real);
  EXPECT_EQ(s.op(share)->patch["resourceId"], real);
  EXPECT_EQ(s.op(move)->patch["groupId"], real);
  EXPECT_EQ(s.op(keyed)->patch, keyedPatch);
  // The journal holds the swap too.
  EXPECT_EQ(s.journal()["operations"][0]["resourceId"], "group-order:" + real);

  // The follower reaches the group the server created.
  const Outcome ordered = test::outcome(s.queue->sendAction(order));
  EXPECT_TRUE(ordered.ok) << ordered.message.toStdString();
  EXPECT_EQ(s.server.collection(QStringLiteral("groups"))[real]["taskOrder"], Json::array({"task-1"}));
}

TEST(RemapResourceId, WritesNothingWhenNoOperationNamesTheId) {
  QueueServer s;
  seedWorkspace(s);
  static_cast<void>(enqueue(s, kind("create_tag")));
  test::complete(s.store->writeAtomic(s.scope, QStringLiteral("journal"), Json{{"marker", true}}));
  test::complete(s.queue->remapResourceId(kTmpGroup, QStringLiteral("group-9")));
  EXPECT_EQ(s.journal(), (Json{{"marker", true}})) << "no write";
}

// ---- the user's decision on an action ----

TEST(ResolveAction, RecordsTheReviewAndRemovesTheAction) {
  QueueServer s;
  seedWorkspace(s);
  const QString id = enqueue(s, kind("create_tag"));
  s.server.fail("POST", QStringLiteral("/api/tags"), Fault{.answer = HttpAnswer::ok(Json::object())});
  static_cast<void>(test::outcome(s.queue->sendAction(id)));
  const QString hash = *s.op(id)->payloadHash;

  test::complete(s.queue->resolveAction(id));
  EXPECT_FALSE(s.op(id));
  const Json receipts = s.receipts();
  ASSERT_EQ(receipts.size(), 1u);
  EXPECT_EQ(json::compact(receipts[0]),
            json::compact(Json{{"opId", id.toStdString()},
                               {"resourceId", "create-tag"},
                               {"payloadHash", hash.toStdString()},
                               {"decision", "reviewed"},
                               {"resolvedAt", formatIso8601UtcMs(s.clock.nowMs()).toStdString()}}));
  const Outcome again = test::outcome(s.queue->resolveAction(id));
  EXPECT_EQ(again.other, QStringLiteral("La acción ya no está pendiente de revisión."));
}

TEST(ResolveAction, AScheduleNeedsItsOwnReview) {
  QueueServer s;
  seedWorkspace(s);
  const QString id = enqueue(s, kind("schedule"));
  EXPECT_EQ(test::outcome(s.queue->resolveAction(id)).other, QStringLiteral("Usa la revisión del horario"));
  EXPECT_TRUE(s.op(id));
  test::complete(s.queue->resolveAction(id, /*scheduleReviewed=*/true));
  EXPECT_FALSE(s.op(id));
  EXPECT_EQ(s.receipts()[0]["decision"], "reviewed");
}

}  // namespace
}  // namespace dravel
