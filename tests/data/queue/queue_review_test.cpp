// The user's review of what the flush cannot settle: conflicts reloaded or
// re-applied, denied writes dropped or retried, unconfirmed creations, edits
// of resources no longer visible, and the schedule and tag receipts.
#include <gtest/gtest.h>

#include <QSet>
#include <functional>

#include "app/models/base/iso8601.h"
#include "tests/data/queue/queue_server_fixture.h"

namespace dravel {
namespace {

using test::Fault;
using test::HttpAnswer;
using test::Outcome;
using test::QueueServer;

const QString kTmpGroup = QStringLiteral("tmp_0123456789abcdef0123456789abcdef");

Json parse(const char* text) { return Json::parse(text); }

// Task "task-1" as the server holds it, changed since the client read it.
struct Conflicted : QueueServer {
  Conflicted() {
    seed("tasks", "task-1",
         Json{{"title", "Pan integral"},
              {"status", "pending"},
              {"tagIds", Json::array({"tag-2"})},
              {"urgency", "high"}});
    seed("tasks", "task-9", Json{{"title", "Otra"}, {"status", "pending"}});
    before = test::complete(
        queue->enqueueTask(QStringLiteral("task-9"), Json{{"title", "Otra 2"}}, Json{{"title", "Otra"}}));
    conflicting =
        test::complete(queue->enqueueTask(QStringLiteral("task-1"), Json{{"tagIds", Json::array({"tag-1"})}},
                                          Json{{"tagIds", Json::array()}, {"userId", userId.toStdString()}}));
    between = test::complete(queue->enqueueDocument(QStringLiteral("doc-1"), QStringLiteral("<p>a</p>"), 3));
    later = test::complete(queue->enqueueTask(QStringLiteral("task-1"),
                                              Json{{"urgency", "low"}, {"title", "Pan"}},
                                              Json{{"urgency", "medium"}, {"title", "Pan"}}));
    test::complete(queue->_setPhase(conflicting, PendingPhase::conflict));
  }

  [[nodiscard]] Json remote() { return server.collection(QStringLiteral("tasks"))["task-1"]; }

  [[nodiscard]] std::vector<QString> ids() const {
    std::vector<QString> list;
    for (const PendingOperation& op : queue->operations()) list.push_back(op.id);
    return list;
  }

  QString before;
  QString conflicting;
  QString between;
  QString later;
};

const auto kAllowed = [] { return true; };

// The text of the state error a synchronous query throws, or empty.
QString refusal(const std::function<void()>& query) {
  try {
    query();
  } catch (const StoreError& error) {
    return error.message();
  }
  return {};
}

TEST(ConflictDraft, MergesTheResourcesPatchesInQueueOrder) {
  Conflicted c;
  EXPECT_EQ(json::compact(c.queue->conflictDraft(c.conflicting)),
            R"({"tagIds":["tag-1"],"urgency":"low","title":"Pan"})");
  EXPECT_EQ(refusal([&] { static_cast<void>(c.queue->conflictDraft(c.later)); }),
            QStringLiteral("No hay conflicto disponible."));
}

TEST(ConflictDraft, NeedsEveryOtherOperationOfTheResourceAtRest) {
  Conflicted c;
  test::complete(c.queue->_setPhase(c.later, PendingPhase::uncertain));
  EXPECT_EQ(refusal([&] { static_cast<void>(c.queue->conflictDraft(c.conflicting)); }),
            QStringLiteral("El borrador necesita una revisión adicional."));
}

// Re-applied, the draft keeps the conflicting operation's place and expects
// what the server holds now; the next flush writes it.
TEST(ResolveConflict, ReapplyKeepsThePlaceWithTheMergedPatchAndTheRemoteValues) {
  Conflicted c;
  const Json draft = c.queue->conflictDraft(c.conflicting);
  test::complete(
      c.queue->resolveConflict(c.conflicting, draft, QStringLiteral("reapply"), c.remote(), kAllowed));

  const std::vector<PendingOperation> ops = c.queue->operations();
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].id, c.before);
  EXPECT_EQ(ops[2].id, c.between);
  const PendingOperation& merged = ops[1];
  EXPECT_NE(merged.id, c.conflicting);
  EXPECT_NE(merged.id, c.later);
  EXPECT_EQ(merged.resourceId, QStringLiteral("task-1"));
  EXPECT_EQ(merged.phase, PendingPhase::queued);
  EXPECT_EQ(json::compact(merged.patch), R"({"tagIds":["tag-1"],"urgency":"low","title":"Pan"})");
  const std::string expectedBase =
      R"({"tagIds":["tag-2"],"urgency":"high","title":"Pan integral","userId":")" + c.userId.toStdString() +
      R"("})";
  EXPECT_EQ(json::compact(merged.base), expectedBase);
  EXPECT_EQ(json::compact(merged.formDrafts.value_or(Json())),
            R"({"task-tags":{"fields":{"tagIds":["tag-1"]},"base":{"tagIds":[]}}})");
  EXPECT_TRUE(c.receipts().empty());
  EXPECT_EQ(c.journal()["operations"][1]["id"], merged.id.toStdString());

  test::complete(c.queue->flush());
  const Json row = c.remote();
  EXPECT_EQ(row["tagIds"], Json::array({"tag-1"}));
  EXPECT_EQ(row["urgency"], "low");
  EXPECT_EQ(row["title"], "Pan");
}

TEST(ResolveConflict, ReloadDropsTheResourcesEditsWithAReceipt) {
  Conflicted c;
  test::complete(
      c.queue->resolveConflict(c.conflicting, std::nullopt, QStringLiteral("reload"), c.remote(), kAllowed));
  EXPECT_EQ(c.ids(), (std::vector<QString>{c.before, c.between}));
  const Json receipts = c.receipts();
  ASSERT_EQ(receipts.size(), 1u);
  EXPECT_EQ(
      json::compact(receipts[0]),
      json::compact(Json{{"decision", "reload"},
                         {"resourceId", "task-1"},
                         {"kind", "task"},
                         {"draft", parse(R"({"tagIds":["tag-1"],"urgency":"low","title":"Pan"})")},
                         {"operationIds", Json::array({c.conflicting.toStdString(), c.later.toStdString()})},
                         {"resolvedAt", formatIso8601UtcMs(c.clock.nowMs()).toStdString()}}));
}

TEST(ResolveConflict, RefusesAStaleOrUnsafeResolution) {
  struct Case {
    const char* name;
    std::function<QCoro::Task<>(Conflicted&)> call;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"access lost",
       [](Conflicted& c) {
         return c.queue->resolveConflict(c.conflicting, std::nullopt, QStringLiteral("reload"), c.remote(),
                                         [] { return false; });
       },
       "Acceso cambiado."},
      {"unknown decision",
       [](Conflicted& c) {
         return c.queue->resolveConflict(c.conflicting, std::nullopt, QStringLiteral("merge"), c.remote(),
                                         kAllowed);
       },
       "Resolución inválida"},
      {"draft the user saw is stale",
       [](Conflicted& c) {
         return c.queue->resolveConflict(c.conflicting, parse(R"({"tagIds":["tag-1"]})"),
                                         QStringLiteral("reapply"), c.remote(), kAllowed);
       },
       "Borrador cambiado."},
      {"task of another owner",
       [](Conflicted& c) {
         Json remote = c.remote();
         remote["userId"] = c.otherUserId.toStdString();
         return c.queue->resolveConflict(c.conflicting, std::nullopt, QStringLiteral("reapply"), remote,
                                         kAllowed);
       },
       "Identidad o dueño remoto inválido."},
      {"another task",
       [](Conflicted& c) {
         Json remote = c.remote();
         remote["id"] = "task-9";
         return c.queue->resolveConflict(c.conflicting, std::nullopt, QStringLiteral("reload"), remote,
                                         kAllowed);
       },
       "Identidad o dueño remoto inválido."},
  };
  for (const Case& k : cases) {
    Conflicted c;
    const Json before = c.journal();
    EXPECT_EQ(test::outcome(k.call(c)).other, QString::fromUtf8(k.error)) << k.name;
    EXPECT_EQ(c.journal(), before) << k.name;
    EXPECT_EQ(c.queue->operations().size(), 4u) << k.name;
  }
  Conflicted ended;
  ended.current = false;
  const Outcome changed = test::outcome(ended.queue->resolveConflict(
      ended.conflicting, std::nullopt, QStringLiteral("reload"), ended.remote(), kAllowed));
  EXPECT_EQ(changed.message, kSessionChangedMessage);
  EXPECT_EQ(changed.status, 409);
}

TEST(ResolveConflict, ADocumentNeedsTheRemoteRevision) {
  QueueServer s;
  const QString id =
      test::complete(s.queue->enqueueDocument(QStringLiteral("doc-1"), QStringLiteral("<p>a</p>"), 3));
  test::complete(s.queue->_setPhase(id, PendingPhase::conflict));
  for (const Json& remote : {Json{{"id", "doc-1"}}, Json{{"id", "doc-1"}, {"contentRevision", 4.0}}}) {
    EXPECT_EQ(
        test::outcome(s.queue->resolveConflict(id, std::nullopt, QStringLiteral("reapply"), remote, kAllowed))
            .other,
        QStringLiteral("Revisión remota inválida."));
    EXPECT_EQ(s.op(id)->phase, PendingPhase::conflict);
  }
  test::complete(s.queue->resolveConflict(id, std::nullopt, QStringLiteral("reapply"),
                                          Json{{"id", "doc-1"}, {"contentRevision", 4}}, kAllowed));
  ASSERT_EQ(s.queue->operations().size(), 1u);
  EXPECT_EQ(json::compact(s.queue->operations()[0].base), R"({"contentRevision":4})");
  EXPECT_EQ(json::compact(s.queue->operations()[0].patch), R"({"content":"<p>a</p>"})");
}

TEST(DeniedOperations, AreDroppedOrReadBackOnRequest) {
  QueueServer s;
  const QString denied = test::complete(
      s.queue->enqueueTask(QStringLiteral("task-1"), Json{{"title", "A"}}, Json{{"title", "B"}}));
  const QString queued = test::complete(
      s.queue->enqueueTask(QStringLiteral("task-2"), Json{{"title", "A"}}, Json{{"title", "B"}}));
  test::complete(s.queue->_setPhase(denied, PendingPhase::denied));
  test::complete(s.queue->_replace(
      s.op(denied)->copy({.attempts = 4, .nextAttemptAt = 99, .parkCode = QStringLiteral("x")})));

  EXPECT_EQ(test::outcome(s.queue->retryDenied(queued)).other, QStringLiteral("Cambio no disponible."));
  EXPECT_EQ(test::outcome(s.queue->discardDenied(queued)).other, QStringLiteral("Cambio no disponible."));
  test::complete(s.queue->retryDenied(denied));
  const PendingOperation retried = *s.op(denied);
  EXPECT_EQ(retried.phase, PendingPhase::uncertain);
  EXPECT_EQ(retried.attempts, 0);
  EXPECT_FALSE(retried.nextAttemptAt);
  EXPECT_FALSE(retried.parkCode);

  test::complete(s.queue->_setPhase(denied, PendingPhase::parked));
  test::complete(s.queue->discardDenied(denied));
  EXPECT_FALSE(s.op(denied));
  EXPECT_EQ(s.journal()["operations"].size(), 1u);
}

TEST(UnconfirmedCreations, GoBackToTheQueueOrAreDiscardedWithTheirFollowers) {
  QueueServer s;
  const Json meta = Json{{"kind", "group"}, {"tmpId", kTmpGroup.toStdString()}, {"entity", Json::object()}};
  const QString create =
      test::complete(s.queue->enqueueAction(QStringLiteral("create-group"), QStringLiteral("/api/groups"),
                                            parse(R"({"title":"Nuevo"})"), ActionOptions{.meta = meta}));
  const QString follower = test::complete(s.queue->enqueueTask(
      QStringLiteral("task-1"), Json{{"groupId", kTmpGroup.toStdString()}}, Json{{"groupId", nullptr}}));
  const QString other = test::complete(
      s.queue->enqueueTask(QStringLiteral("task-2"), Json{{"title", "A"}}, Json{{"title", "B"}}));

  test::complete(s.queue->_setPhase(create, PendingPhase::uncertain));
  test::complete(s.queue->requeueCreate(create));
  EXPECT_EQ(s.op(create)->phase, PendingPhase::queued);
  // Not a creation, or in flight: nothing happens and nothing is written.
  test::complete(s.store->writeAtomic(s.scope, QStringLiteral("journal"), Json{{"marker", 1}}));
  test::complete(s.queue->requeueCreate(other));
  test::complete(s.queue->discardTemp(QStringLiteral("tmp_ffffffffffffffffffffffffffffffff")));
  EXPECT_EQ(s.journal(), (Json{{"marker", 1}}));

  test::complete(s.queue->discardTemp(kTmpGroup));
  EXPECT_FALSE(s.op(create));
  EXPECT_FALSE(s.op(follower));
  EXPECT_TRUE(s.op(other));
  EXPECT_EQ(s.journal()["operations"].size(), 1u);
}

TEST(QuarantineUnavailable, HoldsBackEditsOfResourcesNoLongerVisible) {
  QueueServer s;
  const QString visible = test::complete(
      s.queue->enqueueTask(QStringLiteral("task-1"), Json{{"title", "A"}}, Json{{"title", "B"}}));
  const QString hidden = test::complete(
      s.queue->enqueueTask(QStringLiteral("task-2"), Json{{"title", "A"}}, Json{{"title", "B"}}));
  const QString temp = test::complete(s.queue->enqueueTask(
      QStringLiteral("tmp_00000000000000000000000000000001"), Json{{"title", "A"}}, Json{{"title", "B"}}));
  const QString document =
      test::complete(s.queue->enqueueDocument(QStringLiteral("doc-1"), QStringLiteral("x"), 0));
  const QString denied = test::complete(
      s.queue->enqueueTask(QStringLiteral("task-3"), Json{{"urgency", "low"}}, Json{{"urgency", "high"}}));
  test::complete(s.queue->_setPhase(denied, PendingPhase::denied));

  test::complete(s.queue->quarantineUnavailable(QSet<QString>{QStringLiteral("task-1")}, std::nullopt));
  EXPECT_EQ(s.op(visible)->phase, PendingPhase::queued);
  EXPECT_EQ(s.op(hidden)->phase, PendingPhase::uncertain);
  EXPECT_EQ(s.op(temp)->phase, PendingPhase::queued);
  EXPECT_EQ(s.op(document)->phase, PendingPhase::queued) << "the document list is not loaded";
  EXPECT_EQ(s.op(denied)->phase, PendingPhase::uncertain);

  test::complete(s.queue->quarantineUnavailable({}, QSet<QString>{}));
  EXPECT_EQ(s.op(visible)->phase, PendingPhase::uncertain);
  EXPECT_EQ(s.op(document)->phase, PendingPhase::uncertain);
  EXPECT_EQ(s.op(temp)->phase, PendingPhase::queued);
  EXPECT_EQ(s.queue->operations()[0].id, visible) << "order kept";
}

TEST(ScheduleReview, ArchivesAnUnconfirmedScheduleIntoAReceipt) {
  QueueServer s;
  const Json receipt =
      Json{{"ownerId", s.userId.toStdString()}, {"taskId", "task-1"}, {"formDraft", Json::object()}};
  const QString id = test::complete(s.queue->enqueueAction(
      QStringLiteral("schedule:task-1"), QStringLiteral("/api/tasks/task-1/schedule"),
      parse(R"({"dueDate":"2024-06-01","dueTime":"09:30","dueTimeZone":"UTC","calendarDurationMinutes":30,
                "expectedUpdatedAt":"2024-05-01T10:00:00.000Z"})"),
      ActionOptions{.method = QStringLiteral("PUT"), .receipt = receipt}));
  const PendingOperation op = *s.op(id);
  test::complete(s.queue->_setPhase(id, PendingPhase::parked));
  EXPECT_EQ(test::outcome(s.queue->archiveScheduleAction(id, QStringLiteral("task-1"))).other,
            QStringLiteral("Revisión no disponible."));
  test::complete(s.queue->_setPhase(id, PendingPhase::uncertain));
  EXPECT_EQ(test::outcome(s.queue->archiveScheduleAction(id, QStringLiteral("task-2"))).other,
            QStringLiteral("Revisión no disponible."));

  test::complete(s.queue->archiveScheduleAction(id, QStringLiteral("task-1")));
  EXPECT_FALSE(s.op(id));
  EXPECT_EQ(json::compact(s.receipts()[0]),
            json::compact(Json{{"opId", id.toStdString()},
                               {"resourceId", "schedule:task-1"},
                               {"decision", "archived-private"},
                               {"patch", op.patch},
                               {"base", op.base},
                               {"resolvedAt", formatIso8601UtcMs(s.clock.nowMs()).toStdString()}}));
}

TEST(EditorReceipts, AreReadForTheirTaskAndConsumedOnce) {
  QueueServer s;
  s.seed("tasks", "task-1", Json{{"title", "Pan"}, {"status", "pending"}});
  const auto own = [&](const char* text) {
    QString filled = QString::fromUtf8(text);
    filled.replace(QStringLiteral("$me"), s.userId);
    return Json::parse(filled.toStdString());
  };
  const QString tag = test::complete(
      s.queue->enqueueAction(QStringLiteral("create-tag"), QStringLiteral("/api/tags"),
                             parse(R"({"name":"Casa","color":"#00ff00"})"),
                             ActionOptions{.receipt = own(R"({"ownerId":"$me","taskId":"task-1"})")}));
  const QString schedule = test::complete(s.queue->enqueueAction(
      QStringLiteral("schedule:task-1"), QStringLiteral("/api/tasks/task-1/schedule"),
      parse(R"({"dueDate":"2024-06-01","dueTime":"09:30","dueTimeZone":"UTC","calendarDurationMinutes":30,
                "expectedUpdatedAt":"2024-05-01T10:00:00.000Z"})"),
      ActionOptions{
          .method = QStringLiteral("PUT"),
          .receipt = own(R"({"ownerId":"$me","taskId":"task-1","formDraft":{"dueDate":"2024-06-01"}})")}));
  s.server.collection(QStringLiteral("tasks"))["task-1"]["updatedAt"] = test::kSeededAt;
  ASSERT_TRUE(test::outcome(s.queue->sendAction(tag)).ok);
  ASSERT_TRUE(test::outcome(s.queue->sendAction(schedule)).ok);

  std::vector<Json> tags = s.queue->createdTagReceipts(QStringLiteral("task-1"));
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0]["serverReceipt"]["name"], "Casa");
  tags[0]["taskId"] = "changed";
  EXPECT_EQ(s.queue->createdTagReceipts(QStringLiteral("task-1")).size(), 1u) << "a copy";
  EXPECT_TRUE(s.queue->createdTagReceipts(QStringLiteral("task-2")).empty());
  const std::vector<Json> schedules = s.queue->scheduleReceipts(QStringLiteral("task-1"));
  ASSERT_EQ(schedules.size(), 1u);
  EXPECT_EQ(schedules[0]["formDraft"], parse(R"({"dueDate":"2024-06-01"})"));

  test::complete(s.queue->consumeCreatedTagReceipt(tag));
  EXPECT_TRUE(s.queue->createdTagReceipts(QStringLiteral("task-1")).empty());
  EXPECT_EQ(s.queue->scheduleReceipts(QStringLiteral("task-1")).size(), 1u);
  test::complete(s.queue->consumeScheduleReceipt(schedule));
  EXPECT_TRUE(s.receipts().empty());

  // Consuming what is not there still writes the journal once.
  test::complete(s.store->writeAtomic(s.scope, QStringLiteral("journal"), Json{{"marker", 1}}));
  test::complete(s.queue->consumeScheduleReceipt(schedule));
  EXPECT_EQ(s.journal()["version"], 1);
}

}  // namespace
}  // namespace dravel
