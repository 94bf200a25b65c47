// The notes thread against the local workspace server (loads, the merged
// thread, the encrypted drafts, the publish and delete actions of the queue)
// and against the demo repository, on a hand-moved clock.
#include <gtest/gtest.h>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/models/base/iso8601.h"
#include "tests/state/controller/demo_controller.h"
#include "tests/state/notes/notes_fixture.h"

namespace dravel::test {
namespace {

const QString kLoadFailed = QStringLiteral("No se pudieron cargar las notas.");
const QString kDraftUnreadable = QStringLiteral("No se pudo leer el borrador local.");

class NotesControllerTest : public NotesFixture {};

TEST_F(NotesControllerTest, LoadsTheThreadOfItsResourceAndNumbersLocalNotesFromOne) {
  auto controller = signedIn();
  serverNote("n-1", taskId(1), "2026-03-01T10:00:00.000Z");
  serverNote("n-other", taskId(2), "2026-03-01T10:00:00.000Z");
  auto notes = thread(*controller);
  await(notes->load());
  ASSERT_TRUE(notes->loaded);
  EXPECT_EQ(ids(*notes), QStringList{"n-1"});
  const auto get = server.requestsTo("GET", QStringLiteral("/api/notes")).last();
  EXPECT_EQ(get.queryValue("resourceType"), QStringLiteral("task"));
  EXPECT_EQ(get.queryValue("resourceId"), taskId(1));
  ASSERT_TRUE(notes->canComment());

  ASSERT_TRUE(publish(*notes, QStringLiteral("  Primera  ")));
  ASSERT_TRUE(publish(*notes, QStringLiteral("Segunda")));
  ASSERT_EQ(notes->pendings.size(), 2u);
  EXPECT_EQ(notes->pendings[0]->note.id, QStringLiteral("pending-1"));
  EXPECT_EQ(notes->pendings[1]->note.id, QStringLiteral("pending-2"));
  // Exactly the three keys, under the thread's queue key.
  const auto sent = server.requestsTo("POST", QStringLiteral("/api/notes")).first().json().value();
  EXPECT_EQ(
      sent,
      (Json{{"resourceType", "task"}, {"resourceId", taskId(1).toStdString()}, {"content", "Primera"}}));
  // Both rows keep the key they were created under once the server's notes stand for them.
  await(notes->load());
  EXPECT_TRUE(notes->pendings.empty());
  QStringList keys;
  for (const auto& note : notes->notes()) keys << notes->noteKey(note);
  EXPECT_EQ(keys, (QStringList{"n-1", "pending-1", "pending-2"}));
  // Local ids are never reused.
  ASSERT_TRUE(publish(*notes, QStringLiteral("Tercera")));
  EXPECT_EQ(notes->pendings.back()->note.id, QStringLiteral("pending-3"));
}

// The merged thread: when a server note stands for a note sent from here.
TEST(NotesMatchTest, AServerNoteStandsForAPendingOneUnderTheMatchRules) {
  ManualClock clock;
  auto controller = demoController(clock, QStringLiteral("u1"));
  struct Case {
    const char* name;
    const char* serverCreatedAt;
    const char* author;
    bool knownAtCreation;
    int rows;
  };
  const Case cases[] = {
      {"9 min 59 s apart", "2026-03-01T10:09:59.000Z", "u1", false, 1},
      {"10 min apart", "2026-03-01T10:10:00.000Z", "u1", false, 2},
      {"known when created", "2026-03-01T10:00:00.000Z", "u1", true, 2},
      {"another author", "2026-03-01T10:00:00.000Z", "u2", false, 2},
      {"a date that does not parse", "ayer", "u1", false, 1},
  };
  for (const auto& c : cases) {
    NotesController notes(*controller, QStringLiteral("task"), QStringLiteral("t1"));
    WorkflowNote server;
    server.id = QStringLiteral("s1");
    server.authorUserId = QString::fromUtf8(c.author);
    server.resourceType = QStringLiteral("task");
    server.resourceId = QStringLiteral("t1");
    server.content = QStringLiteral("Hola");
    server.createdAt = QString::fromUtf8(c.serverCreatedAt);
    server.updatedAt = server.createdAt;
    notes.serverNotes = {server};
    auto pending = std::make_shared<NotesController::Pending>();
    pending->note = server;
    pending->note.id = QStringLiteral("pending-1");
    pending->note.authorUserId = QStringLiteral("u1");
    pending->note.createdAt = QStringLiteral("2026-03-01T10:00:00.000Z");
    if (c.knownAtCreation) pending->knownIds.insert(server.id);
    notes.pendings.push_back(pending);
    const auto shown = notes.notes();
    EXPECT_EQ(static_cast<int>(shown.size()), c.rows) << c.name;
    if (c.rows == 1) EXPECT_EQ(notes.noteKey(shown.front()), QStringLiteral("pending-1")) << c.name;
  }
}

TEST_F(NotesControllerTest, LoadFailuresKeepOrEmptyTheThreadByTheirKind) {
  struct Case {
    const char* name;
    HttpAnswer answer;
    bool kept;
    QString error;
  };
  const Case cases[] = {
      {"an object in place of the list", HttpAnswer::ok(Json{{"notes", Json::array()}}), true, kLoadFailed},
      {"a note of another resource",
       HttpAnswer::ok(Json::array({Json{{"id", "x"},
                                        {"ownerId", "o"},
                                        {"authorUserId", "o"},
                                        {"resourceType", "task"},
                                        {"resourceId", "otra"},
                                        {"content", "c"}}})),
       true, kLoadFailed},
      {"404", HttpAnswer::error(404, QStringLiteral("La tarea no existe.")), false,
       QStringLiteral("La tarea no existe.")},
      {"403", HttpAnswer::error(403, QStringLiteral("Sin acceso.")), false, QStringLiteral("Sin acceso.")},
  };
  auto controller = signedIn();
  serverNote("n-1", taskId(1), "2026-03-01T10:00:00.000Z");
  for (const auto& c : cases) {
    auto notes = thread(*controller);
    await(notes->load());
    ASSERT_TRUE(await(notes->saveDraft(QStringLiteral("borrador"))));
    server.fail("GET", QStringLiteral("/api/notes"), Fault{.answer = c.answer, .times = 1});
    await(notes->load());
    EXPECT_EQ(notes->error, c.error) << c.name;
    EXPECT_EQ(notes->loaded, c.kept) << c.name;
    EXPECT_EQ(ids(*notes).size(), c.kept ? 1 : 0) << c.name;
    EXPECT_EQ(notes->draft, c.kept ? QStringLiteral("borrador") : QString()) << c.name;
    ASSERT_TRUE(await(notes->saveDraft(QString())) || !c.kept);
  }
}

TEST_F(NotesControllerTest, LosingReadAccessUnderLoadedCapabilitiesEmptiesTheThread) {
  auto controller = signedIn();
  ASSERT_TRUE(waitUntil([&] { return controller->_capabilitiesLoaded; }));
  ASSERT_TRUE(controller->_notesMutationSupported);
  serverNote("n-1", taskId(1), "2026-03-01T10:00:00.000Z");
  auto notes = thread(*controller);
  await(notes->load());
  ASSERT_TRUE(notes->loaded);
  controller->_taskCapabilities.insert(taskId(1), Json{{"canReadNotes", false}});
  const int before = loads();
  await(notes->load());
  EXPECT_FALSE(notes->loaded);
  EXPECT_TRUE(notes->notes().empty());
  EXPECT_EQ(notes->error, QStringLiteral("El recurso ya no está disponible."));
  EXPECT_EQ(loads(), before);
}

TEST_F(NotesControllerTest, AStoredDraftEqualToANoteBeingSentStaysOutOfTheComposer) {
  auto controller = signedIn();
  auto notes = thread(*controller);
  await(notes->load());
  ASSERT_TRUE(await(notes->saveDraft(QStringLiteral("Hola"))));
  server.fail("POST", QStringLiteral("/api/notes"), Fault{.times = 1, .holdAnswer = true});
  auto creating = notes->create();
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
  await(notes->load());
  EXPECT_EQ(notes->draft, QString());
  server.releaseHeldAnswers();
  EXPECT_TRUE(await(std::move(creating)));
  EXPECT_EQ(storedDrafts()->value(notes->threadKey().toStdString(), std::string("-")), "-");
}

TEST_F(NotesControllerTest, WithoutAStoreTheNotesShowAndTheDraftCannotBeRead) {
  auto repository = makeRepository();
  await(repository->login(kAnaEmail, kAnaPassword));
  DravelControllerOptions options;
  options.workspaceOrigin = origin;
  options.clock = &clock;
  DravelController controller(repository, options);
  controller.user = DravelUser{userId, QStringLiteral("Ana"), kAnaEmail};
  controller.epoch = 1;
  TaskItem task;
  task.id = taskId(1);
  task.userId = userId;
  controller.tasks = controller.tasks.appended(task);
  serverNote("n-1", taskId(1), "2026-03-01T10:00:00.000Z");
  auto notes = thread(controller);
  await(notes->load());
  EXPECT_TRUE(notes->loaded);
  EXPECT_EQ(ids(*notes), QStringList{"n-1"});
  EXPECT_EQ(notes->draftError, kDraftUnreadable);
  EXPECT_FALSE(await(notes->saveDraft(QStringLiteral("x"))));
  EXPECT_EQ(notes->draftError, QStringLiteral("No se pudo guardar el borrador local."));
}

TEST_F(NotesControllerTest, TwoThreadsSavingAtOnceKeepEachOthersDraft) {
  auto controller = signedIn();
  auto first = thread(*controller, QStringLiteral("task"), taskId(1));
  auto second = thread(*controller, QStringLiteral("task"), taskId(2));
  await(first->load());
  await(second->load());
  auto a = first->saveDraft(QStringLiteral("uno"));
  auto b = second->saveDraft(QStringLiteral("dos"));
  EXPECT_TRUE(await(std::move(a)));
  EXPECT_TRUE(await(std::move(b)));
  const auto drafts = storedDrafts().value();
  EXPECT_EQ(drafts.value(first->threadKey().toStdString(), std::string()), "uno");
  EXPECT_EQ(drafts.value(second->threadKey().toStdString(), std::string()), "dos");
}

TEST_F(NotesControllerTest, AClosedThreadsComposerTextIsBackAfterARestart) {
  {
    auto controller = signedIn(false);
    auto notes = thread(*controller);
    await(notes->load());
    ASSERT_TRUE(await(notes->saveDraft(QStringLiteral("Sin terminar"))));
    notes->dispose();
  }
  auto controller = makeController(makeRepository(), false);
  await(controller->restoreSession());
  ASSERT_EQ(controller->phase, DravelPhase::ready);
  auto notes = thread(*controller);
  await(notes->load());
  EXPECT_EQ(notes->draft, QStringLiteral("Sin terminar"));
}

TEST_F(NotesControllerTest, ARefreshEmptiesTheThreadAndItLoadsAgainAfterwards) {
  auto controller = signedIn();
  serverNote("n-1", taskId(1), "2026-03-01T10:00:00.000Z");
  auto notes = thread(*controller);
  await(notes->load());
  const int before = loads();
  bool emptied = false;
  QObject::connect(notes.get(), &NotesController::changed, [&] { emptied |= !notes->loaded; });
  await(controller->refresh());
  EXPECT_TRUE(emptied);
  ASSERT_TRUE(waitUntil([&] { return notes->loaded && !notes->loading; }));
  EXPECT_EQ(loads(), before + 1);
  EXPECT_EQ(ids(*notes), QStringList{"n-1"});
}

TEST_F(NotesControllerTest, ANoteEventOfAnotherResourceReloadsALoadedThread) {
  auto controller = signedIn();
  auto notes = thread(*controller);
  await(notes->load());
  serverNote("n-2", taskId(1), "2026-03-01T10:00:00.000Z");
  const int before = loads();
  // What a live "note:created" of task 2 does to the counter.
  ++controller->noteEventCount;
  controller->_notify();
  ASSERT_TRUE(waitUntil([&] { return loads() == before + 1 && !notes->loading; }));
  EXPECT_EQ(ids(*notes), QStringList{"n-2"});
}

TEST(NotesDemoTest, DemoThreadsLoadFixtureNotesAndKeepDraftsInMemoryPerRepository) {
  ManualClock clock;
  auto controller = demoController(clock, QStringLiteral("demo-user"));
  await(controller->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
  ASSERT_FALSE(controller->tasks.empty());
  const QString task = controller->tasks.begin()->id;
  auto notes = std::make_unique<NotesController>(*controller, QStringLiteral("task"), task);
  await(notes->load());
  ASSERT_TRUE(notes->loaded);
  EXPECT_TRUE(notes->canComment());
  ASSERT_TRUE(await(notes->saveDraft(QStringLiteral("demo"))));
  NotesController again(*controller, QStringLiteral("task"), task);
  await(again.load());
  EXPECT_EQ(again.draft, QStringLiteral("demo"));
  EXPECT_FALSE(again.draftError);

  auto other = demoController(clock, QStringLiteral("demo-user"));
  await(other->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
  NotesController elsewhere(*other, QStringLiteral("task"), task);
  await(elsewhere.load());
  EXPECT_EQ(elsewhere.draft, QString());

  const auto before = notes->notes().size();
  ASSERT_TRUE(await(notes->saveDraft(QStringLiteral("Nota de demo"))));
  ASSERT_TRUE(await(notes->create()));
  ASSERT_TRUE(waitUntil([&] { return !notes->loading && notes->pendings.empty(); }));
  EXPECT_EQ(notes->notes().size(), before + 1);
}

}  // namespace
}  // namespace dravel::test
