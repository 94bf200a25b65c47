// Publishing, retry, discard and the undoable delete of a notes thread,
// through the real queue and encrypted store on the local workspace server.
#include <gtest/gtest.h>

#include "tests/state/notes/notes_fixture.h"

namespace dravel::test {
namespace {

// A main controller whose guarded actions answer what the test scripts.
class ScriptedAnswers final : public DravelController {
 public:
  using DravelController::DravelController;
  QCoro::Task<Json> performGuardedAction(QString key, QString path, Json body, QString method,
                                         std::optional<Json> receipt) override {
    sentKeys << key;
    co_return answer;
  }
  Json answer;
  QStringList sentKeys;
};

class NotesWritesTest : public NotesFixture {
 protected:
  // A loaded thread of task 1 with one note of the user's, the previews showing it.
  struct Loaded {
    std::unique_ptr<DravelController> controller;
    std::unique_ptr<NotesController> notes;
  };
  Loaded loadedThread(const QString& type = QStringLiteral("task"),
                      std::optional<QString> id = std::nullopt) {
    Loaded made{signedIn(), nullptr};
    made.notes = thread(*made.controller, type, id);
    await(made.notes->load());
    EXPECT_TRUE(made.notes->loaded);
    return made;
  }
};

TEST_F(NotesWritesTest, OnlyOneToFiveHundredUnitsAfterTrimmingArePublished) {
  auto [controller, notes] = loadedThread();
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  struct Case {
    const char* name;
    QString text;
    bool accepted;
  };
  const Case cases[] = {
      {"blanks only", QStringLiteral("   \n "), false},
      {"500 after trimming", QStringLiteral("  ") + QString(500, u'a') + QStringLiteral("  "), true},
      {"501", QString(501, u'a'), false},
      {"250 emoji are 500 units", emoji.repeated(250), true},
      {"250 emoji and one more", emoji.repeated(250) + u'a', false},
  };
  for (const auto& c : cases) {
    const int before = posts();
    EXPECT_EQ(publish(*notes, c.text), c.accepted) << c.name;
    EXPECT_EQ(posts() - before, c.accepted ? 1 : 0) << c.name;
    if (!c.accepted) EXPECT_EQ(notes->draft, c.text) << c.name;
    ASSERT_TRUE(await(notes->saveDraft(QString())));
  }
}

TEST_F(NotesWritesTest, TwoQuickNotesArePublishedInOrderOneAfterTheOther) {
  auto [controller, notes] = loadedThread();
  server.fail("POST", QStringLiteral("/api/notes"), Fault{.times = 1, .holdAnswer = true});
  ASSERT_TRUE(await(notes->saveDraft(QStringLiteral("uno"))));
  auto first = notes->create();
  ASSERT_TRUE(await(notes->saveDraft(QStringLiteral("dos"))));
  auto second = notes->create();
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
  EXPECT_EQ(posts(), 1);
  EXPECT_TRUE(notes->sending);
  server.releaseHeldAnswers();
  EXPECT_TRUE(await(std::move(first)));
  EXPECT_TRUE(await(std::move(second)));
  const auto sent = server.requestsTo("POST", QStringLiteral("/api/notes"));
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0].json()->value("content", ""), "uno");
  EXPECT_EQ(sent[1].json()->value("content", ""), "dos");
  EXPECT_FALSE(notes->sending);
  EXPECT_EQ(notes->sendsInFlight, 0);
}

TEST_F(NotesWritesTest, TheAnswerIsReadBareOrUnderNoteAndAForeignOneReloadsSilently) {
  const Json note = {{"id", "s-1"},
                     {"ownerId", userId.toStdString()},
                     {"authorUserId", userId.toStdString()},
                     {"resourceType", "task"},
                     {"resourceId", taskId(1).toStdString()},
                     {"content", "Hola"},
                     {"createdAt", "2026-03-01T10:00:00.000Z"},
                     {"updatedAt", "2026-03-01T10:00:00.000Z"}};
  Json foreign = note;
  foreign["resourceId"] = "otra";
  struct Case {
    const char* name;
    Json answer;
    bool serverNote;
  };
  const Case cases[] = {
      {"bare", note, true}, {"under note", Json{{"note", note}}, true}, {"foreign", foreign, false}};
  auto repository = makeRepository();
  await(repository->login(kAnaEmail, kAnaPassword));
  for (const auto& c : cases) {
    DravelControllerOptions options;
    options.workspaceOrigin = origin;
    options.workspaceStore = store;
    options.clock = &clock;
    ScriptedAnswers controller(repository, options);
    controller.user = DravelUser{userId, QStringLiteral("Ana"), kAnaEmail};
    controller.epoch = 1;
    TaskItem task;
    task.id = taskId(1);
    task.userId = userId;
    controller.tasks = controller.tasks.appended(task);
    controller.answer = c.answer;
    NotesController notes(controller, QStringLiteral("task"), taskId(1));
    await(notes.load());
    const int before = loads();
    ASSERT_TRUE(publish(notes, QStringLiteral("Hola"))) << c.name;
    EXPECT_EQ(controller.sentKeys, QStringList{QStringLiteral("notes:task:") + taskId(1)}) << c.name;
    EXPECT_EQ(notes.pendings.front()->serverNote.has_value(), c.serverNote) << c.name;
    if (c.serverNote)
      EXPECT_EQ(notes.noteKey(*notes.pendings.front()->serverNote), QStringLiteral("pending-1"));
    ASSERT_TRUE(waitUntil([&] { return !notes.loading; }));
    EXPECT_EQ(loads() - before, c.serverNote ? 0 : 1) << c.name;
  }
}

TEST_F(NotesWritesTest, A403OnPublishDisablesTheComposerUntilAGoodLoad) {
  auto [controller, notes] = loadedThread();
  server.fail("POST", QStringLiteral("/api/notes"),
              Fault{.answer = HttpAnswer::error(403, QStringLiteral("No puedes comentar.")), .times = 1});
  EXPECT_FALSE(publish(*notes, QStringLiteral("Hola")));
  ASSERT_EQ(notes->notes().size(), 1u);
  const auto failed = notes->notes().front();
  EXPECT_EQ(notes->sendState(failed), NoteSendState::failed);
  EXPECT_EQ(notes->sendError(failed), QStringLiteral("No puedes comentar."));
  EXPECT_FALSE(notes->canComment());
  EXPECT_FALSE(await(notes->retry(failed)));
  await(notes->load());
  EXPECT_TRUE(notes->canComment());
}

TEST_F(NotesWritesTest, RetryDoesNotCompareTheStoredDraftAndDiscardKeepsAnotherOne) {
  auto [controller, notes] = loadedThread();
  server.fail("POST", QStringLiteral("/api/notes"),
              Fault{.answer = HttpAnswer::error(422, QStringLiteral("Inválida.")), .times = 2});
  EXPECT_FALSE(publish(*notes, QStringLiteral("uno")));
  EXPECT_FALSE(publish(*notes, QStringLiteral("dos")));
  ASSERT_EQ(notes->notes().size(), 2u);
  // The composer now holds other text than either failed note.
  ASSERT_TRUE(await(notes->saveDraft(QStringLiteral("otro"))));
  const auto first = notes->notes()[0];
  const auto second = notes->notes()[1];
  EXPECT_TRUE(await(notes->retry(first)));
  EXPECT_EQ(notes->sendState(first), NoteSendState::sent);
  notes->discard(second);
  await(notes->whenIdle());
  ASSERT_TRUE(waitUntil([&] { return !notes->loading; }));
  EXPECT_EQ(storedDrafts()->value(notes->threadKey().toStdString(), std::string()), "otro");
  EXPECT_EQ(notes->draft, QStringLiteral("otro"));
  for (const auto& note : notes->notes()) EXPECT_NE(note.content, QStringLiteral("dos"));
}

TEST_F(NotesWritesTest, UndoWithinSixSecondsRestoresTheNoteAndItsThreePreviews) {
  const QString group = groupId(1);
  serverNote("n-1", group, "2026-03-01T10:00:00.000Z", "Antes", std::nullopt, QStringLiteral("group"));
  const Json latest =
      serverNote("n-2", group, "2026-03-02T10:00:00.000Z", "Última", std::nullopt, QStringLiteral("group"));
  auto [controller, notes] = loadedThread(QStringLiteral("group"), group);
  const auto note = WorkflowNote::fromJson(latest);
  WorkflowItem entry;
  entry.workflowType = QStringLiteral("group");
  entry.id = group;
  controller->workflowItems = controller->workflowItems.appended(entry);
  (void)controller->setWorkflowNotePreview(note, true);
  controller->setGroupLastNote(group, note);

  ASSERT_TRUE(notes->deleteLater(note));
  EXPECT_FALSE(notes->deleteLater(note));
  EXPECT_EQ(ids(*notes), QStringList{"n-1"});
  EXPECT_EQ(controller->latestNote("group", group)->id, QStringLiteral("n-1"));
  EXPECT_EQ(controller->lastNoteForGroup(group)->id, QStringLiteral("n-1"));
  EXPECT_EQ(controller->workflowEntry("group", group)->noteText, QStringLiteral("Antes"));
  clock.advance(5'999);
  ASSERT_TRUE(notes->undoDelete(note));
  EXPECT_EQ(ids(*notes), (QStringList{"n-1", "n-2"}));
  EXPECT_EQ(controller->latestNote("group", group)->id, QStringLiteral("n-2"));
  EXPECT_EQ(controller->lastNoteForGroup(group)->id, QStringLiteral("n-2"));
  EXPECT_EQ(controller->workflowEntry("group", group)->noteText, QStringLiteral("Última"));
  clock.advance(10'000);
  EXPECT_EQ(server.requestsTo("DELETE", QStringLiteral("/api/notes/n-2")).size(), 0);

  // Left alone, the delete is sent once the six seconds are over.
  ASSERT_TRUE(notes->deleteLater(note));
  clock.advance(6'000);
  ASSERT_TRUE(waitUntil([&] { return notes->pendingDeletes.empty(); }));
  const auto sent = server.requestsTo("DELETE", QStringLiteral("/api/notes/n-2"));
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].queryValue("expectedUpdatedAt"), QStringLiteral("2026-03-02T10:00:00.000Z"));
  EXPECT_EQ(ids(*notes), QStringList{"n-1"});
  EXPECT_FALSE(server.collection(QStringLiteral("notes")).contains("n-2"));
  EXPECT_FALSE(notes->undoDelete(note));
}

TEST_F(NotesWritesTest, ClosingTheThreadSendsAWaitingDeleteAtOnce) {
  serverNote("n-1", taskId(1), "2026-03-01T10:00:00.000Z");
  auto [controller, notes] = loadedThread();
  ASSERT_TRUE(notes->deleteLater(notes->notes().front()));
  notes->dispose();
  await(notes->whenIdle());
  EXPECT_EQ(server.requestsTo("DELETE", QStringLiteral("/api/notes/n-1")).size(), 1);
  EXPECT_FALSE(server.collection(QStringLiteral("notes")).contains("n-1"));
}

TEST_F(NotesWritesTest, RefusedDeletesShowTheirMessageAndA404CountsAsDone) {
  struct Case {
    const char* name;
    int status;
    const char* kind;
    bool removed;
    QString message;
  };
  const Case cases[] = {
      {"404", 404, "human", true, QString()},
      {"403 of a person's note", 403, "human", false,
       QStringLiteral("Solo quien escribió la nota puede eliminarla.")},
      {"403 of an assistant's note", 403, "agent", false,
       QStringLiteral(
           "No puedes eliminar esta nota de la IA: solo puede borrarla la cuenta con la que se conectó "
           "la IA que la escribió.")},
      {"400", 400, "human", false, QStringLiteral("No se pudo eliminar la nota. Inténtalo de nuevo.")},
  };
  auto controller = signedIn();
  int n = 0;
  for (const auto& c : cases) {
    const QString id = QStringLiteral("n-") + QString::number(++n);
    serverNote(id, taskId(1), "2026-03-01T10:00:00.000Z", QString(), std::nullopt, QStringLiteral("task"),
               QString::fromUtf8(c.kind));
    auto notes = thread(*controller);
    await(notes->load());
    const auto shown = notes->notes();
    const auto note =
        *std::find_if(shown.begin(), shown.end(), [&](const WorkflowNote& row) { return row.id == id; });
    server.fail("DELETE", QStringLiteral("/api/notes/:id"),
                Fault{.answer = HttpAnswer::error(c.status, QStringLiteral("No.")), .times = 1});
    ASSERT_TRUE(notes->deleteLater(note)) << c.name;
    clock.advance(6'000);
    ASSERT_TRUE(waitUntil([&] { return notes->pendingDeletes.empty(); })) << c.name;
    EXPECT_EQ(ids(*notes).contains(id), !c.removed) << c.name;
    EXPECT_EQ(notes->error.value_or(QString()), c.message) << c.name;
    if (!c.removed) EXPECT_EQ(notes->canDelete(note), c.status != 403) << c.name;
    server.collection(QStringLiteral("notes")).erase(id.toStdString());
  }
}

TEST_F(NotesWritesTest, ADroppedPublishAnswerAsksForReviewUntilResolvedAfterARefresh) {
  auto [controller, notes] = loadedThread();
  server.fail("POST", QStringLiteral("/api/notes"), Fault{.closeAfterRequest = true, .times = 1});
  EXPECT_FALSE(publish(*notes, QStringLiteral("Hola")));
  ASSERT_TRUE(notes->needsReview());
  EXPECT_FALSE(notes->reviewReady());
  EXPECT_FALSE(notes->canComment() && !notes->needsReview());
  EXPECT_FALSE(await(notes->resolveAction()));
  // "Actualizar y revisar": the load refreshes first, then marks the thread as reviewed.
  await(notes->load());
  ASSERT_TRUE(notes->reviewReady());
  EXPECT_TRUE(await(notes->resolveAction()));
  EXPECT_FALSE(notes->needsReview());
}

TEST_F(NotesWritesTest, TextTypedDuringASendIsKept) {
  auto [controller, notes] = loadedThread();
  server.fail("POST", QStringLiteral("/api/notes"), Fault{.times = 1, .holdAnswer = true});
  ASSERT_TRUE(await(notes->saveDraft(QStringLiteral("primera"))));
  auto creating = notes->create();
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
  ASSERT_TRUE(await(notes->saveDraft(QStringLiteral("sigo escribiendo"))));
  server.releaseHeldAnswers();
  EXPECT_TRUE(await(std::move(creating)));
  EXPECT_EQ(notes->draft, QStringLiteral("sigo escribiendo"));
  EXPECT_EQ(storedDrafts()->value(notes->threadKey().toStdString(), std::string()), "sigo escribiendo");
}

}  // namespace
}  // namespace dravel::test
