// The latest note of each resource, the workflow previews, a group's last
// note and the reviewed-notes marks, against the local workspace server.
#include <gtest/gtest.h>

#include "tests/state/controller/signed_in_controller.h"

namespace dravel {
namespace {

using test::Fault;
using test::HttpAnswer;

class NotesTest : public test::SignedInControllerTest {
 protected:
  void SetUp() override {
    SignedInControllerTest::SetUp();
    controller = make(repository);
  }

  [[nodiscard]] Json row(const QString& id, const QString& type, const QString& resource,
                         const QString& createdAt, const QString& content = QString()) const {
    Json made = {{"id", id.toStdString()},
                 {"ownerId", userId.toStdString()},
                 {"authorUserId", userId.toStdString()},
                 {"resourceType", type.toStdString()},
                 {"resourceId", resource.toStdString()},
                 {"content", (content.isEmpty() ? id : content).toStdString()},
                 {"createdAt", createdAt.toStdString()},
                 {"author", {{"name", "Ana"}, {"email", "ana@example.com"}}}};
    return made;
  }
  // A note the server holds, listed after the ones added before it.
  WorkflowNote serverNote(const QString& id, const QString& type, const QString& resource,
                          const QString& createdAt, const QString& content = QString()) {
    const Json made = row(id, type, resource, createdAt, content);
    server.collection(QStringLiteral("notes"))[id.toStdString()] = made;
    return WorkflowNote::fromJson(made);
  }
  [[nodiscard]] WorkflowNote note(const QString& id, const QString& type, const QString& resource,
                                  const QString& createdAt) const {
    return WorkflowNote::fromJson(row(id, type, resource, createdAt));
  }
  [[nodiscard]] QString latestId(const QString& type, const QString& resource) const {
    const auto latest = controller->latestNote(type, resource);
    return latest ? latest->id : QString();
  }
  [[nodiscard]] int noteLoads() const {
    return server.requestsTo("GET", QStringLiteral("/api/notes")).size();
  }

  void showTaskEntry(const QString& taskId, const std::optional<WorkflowNote>& shown) {
    WorkflowItem item;
    item.workflowType = QStringLiteral("task");
    item.id = taskId;
    item.title = taskId;
    if (shown)
      item = item.withNotePreview(shown->content, QStringLiteral("Ana"), shown->createdAt, shown->originKind,
                                  shown->originChannel);
    controller->workflowItems = controller->workflowItems.appended(item);
  }
  [[nodiscard]] WorkflowItem entry(const QString& taskId) const {
    return controller->workflowEntry(QStringLiteral("task"), taskId).value();
  }

  void showGroup(const QString& id) {
    TaskGroup group;
    group.id = id;
    group.userId = userId;
    group.title = id;
    controller->groups = controller->groups.appended(group);
  }

  std::unique_ptr<DravelController> controller;
};

TEST_F(NotesTest, TheLoadKeepsTheNewestNoteOfEachResourceByItsInstant) {
  const QString task = QStringLiteral("task");
  // Same instant in two spellings: the later element wins.
  serverNote("t1-a", task, "t1", "2026-03-01T10:00:00Z");
  serverNote("t1-b", task, "t1", "2026-03-01T05:00:00-05:00");
  // An unreadable time never replaces a readable one.
  serverNote("t2-a", task, "t2", "2026-03-01T10:00:00Z");
  serverNote("t2-b", task, "t2", "ayer");
  // An offset makes the text order wrong: 09:00+02:00 is 07:00Z.
  serverNote("t3-a", task, "t3", "2026-03-01T08:00:00Z");
  serverNote("t3-b", task, "t3", "2026-03-01T09:00:00+02:00");
  serverNote("t4-a", task, "t4", "2026-03-01T10:00:00Z");
  serverNote("t5-a", task, "t5", "2026-03-01T10:00:00Z");
  // What the session already knew: equal instant (wins), unreadable (loses), only here (stays).
  ASSERT_TRUE(controller->_noteLatest(note("t4-local", task, "t4", "2026-03-01T11:00:00+01:00")));
  ASSERT_TRUE(controller->_noteLatest(note("t5-local", task, "t5", "pronto")));
  ASSERT_TRUE(controller->_noteLatest(note("t6-local", task, "t6", "2026-03-01T10:00:00Z")));

  EXPECT_FALSE(controller->latestNotesReady());
  test::await(controller->ensureLatestNotes());
  EXPECT_TRUE(controller->latestNotesReady());
  EXPECT_EQ(latestId(task, "t1"), QStringLiteral("t1-b"));
  EXPECT_EQ(latestId(task, "t2"), QStringLiteral("t2-a"));
  EXPECT_EQ(latestId(task, "t3"), QStringLiteral("t3-a"));
  EXPECT_EQ(latestId(task, "t4"), QStringLiteral("t4-local"));
  EXPECT_EQ(latestId(task, "t5"), QStringLiteral("t5-a"));
  EXPECT_EQ(latestId(task, "t6"), QStringLiteral("t6-local"));

  test::await(controller->ensureLatestNotes());
  EXPECT_EQ(noteLoads(), 1) << "a successful load is not repeated";
}

TEST_F(NotesTest, AFailedLoadWaitsThirtySecondsBeforeTheNext) {
  struct Case {
    const char* what;
    HttpAnswer answer;
  };
  const Case cases[] = {{"a refusal", HttpAnswer::error(500, QStringLiteral("Caído."))},
                        {"not a list", HttpAnswer::ok(Json::object())},
                        {"an element that is no note", HttpAnswer::ok(Json::array({Json(3)}))}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.clearRequests();
    server.fail("GET", QStringLiteral("/api/notes"), Fault{.answer = c.answer, .times = 1});
    test::await(controller->ensureLatestNotes());
    EXPECT_EQ(noteLoads(), 1);
    EXPECT_TRUE(controller->latestNotesReady()) << "no new attempt during the back-off";
    test::await(controller->ensureLatestNotes());
    EXPECT_EQ(noteLoads(), 1);
    clock.advance(29'999);
    EXPECT_TRUE(controller->latestNotesReady());
    clock.advance(1);
    EXPECT_FALSE(controller->latestNotesReady());
  }
  test::await(controller->ensureLatestNotes());
  EXPECT_EQ(noteLoads(), 2);
  EXPECT_TRUE(controller->_latestNotesLoaded);
}

TEST_F(NotesTest, AGroupsLastNoteIsCachedAndChosenByInstant) {
  const QString group = QStringLiteral("g 1/x");
  showGroup(group);
  showGroup("g-empty");
  // By text "12:00+05:00" sorts after "08:00Z", but it is 07:00Z.
  serverNote("late-text", "group", group, "2026-03-01T12:00:00+05:00");
  serverNote("latest", "group", group, "2026-03-01T08:00:00Z");
  serverNote("unreadable", "group", group, "mañana");
  serverNote("other", "group", "g-2", "2026-03-09T08:00:00Z");

  EXPECT_EQ(test::await(controller->loadGroupLastNote(group)).value().id, QStringLiteral("latest"));
  const auto loads = server.requestsTo("GET", QStringLiteral("/api/notes"));
  ASSERT_EQ(loads.size(), 1);
  EXPECT_EQ(loads.first().query.toString(QUrl::FullyEncoded),
            QStringLiteral("resourceType=group&resourceId=g%201%2Fx"));
  EXPECT_TRUE(controller->groupLastNoteLoaded(group));
  EXPECT_EQ(test::await(controller->loadGroupLastNote(group)).value().id, QStringLiteral("latest"));
  EXPECT_FALSE(test::await(controller->loadGroupLastNote("g-empty")));
  EXPECT_TRUE(controller->groupLastNoteLoaded("g-empty")) << "no note is cached too";
  EXPECT_FALSE(test::await(controller->loadGroupLastNote("g-empty")));
  EXPECT_EQ(noteLoads(), 2);

  EXPECT_FALSE(test::await(controller->loadGroupLastNote("g-2"))) << "not a shown group";
  EXPECT_EQ(noteLoads(), 2);

  // Any note event invalidates every cached group; a failed load caches nothing.
  ++controller->noteEventCount;
  server.fail("GET", QStringLiteral("/api/notes"),
              Fault{.answer = HttpAnswer::error(500, QStringLiteral("x")), .times = 1});
  EXPECT_FALSE(test::await(controller->loadGroupLastNote(group)));
  EXPECT_FALSE(controller->groupLastNoteLoaded(group));
  EXPECT_EQ(test::await(controller->loadGroupLastNote(group)).value().id, QStringLiteral("latest"));
  EXPECT_EQ(noteLoads(), 4);
}

TEST_F(NotesTest, AFailedOptimisticSendPutsBackOnlyWhatItChanged) {
  const auto before = note("n-0", "task", "t1", "2026-03-01T08:00:00Z");
  ASSERT_TRUE(controller->_noteLatest(before));
  showTaskEntry("t1", before);
  const auto shownBefore = entry("t1");

  // The notes controller's order: remember, show the new note, send, and on failure revert.
  const auto remembered = controller->latestNote("task", "t1");
  const auto optimistic = note("tmp-1", "task", "t1", "2026-03-01T09:00:00Z");
  EXPECT_TRUE(controller->setWorkflowNotePreview(optimistic, true));
  EXPECT_EQ(entry("t1").noteText, QStringLiteral("tmp-1"));
  EXPECT_EQ(latestId("task", "t1"), QStringLiteral("tmp-1"));
  server.fail("POST", QStringLiteral("/api/notes"),
              Fault{.answer = HttpAnswer::error(500, QStringLiteral("x")), .times = 1});
  Json body = {{"resourceType", "task"}, {"resourceId", "t1"}, {"content", "hola"}};
  EXPECT_THROW(test::await(repository->request(QStringLiteral("POST"), QStringLiteral("/api/notes"), body)),
               DravelException);
  controller->restoreWorkflowNotePreview(shownBefore, *optimistic.createdAt);
  controller->revertLatestNote("task", "t1", optimistic.id, remembered);
  EXPECT_EQ(entry("t1").noteText, QStringLiteral("n-0"));
  EXPECT_EQ(entry("t1").noteCreatedAt, before.createdAt);
  EXPECT_EQ(latestId("task", "t1"), QStringLiteral("n-0"));

  // A newer note arrived by a live event before the failure: it stays.
  EXPECT_TRUE(controller->setWorkflowNotePreview(optimistic, true));
  EXPECT_TRUE(controller->setWorkflowNotePreview(note("live", "task", "t1", "2026-03-01T10:00:00Z")));
  controller->restoreWorkflowNotePreview(shownBefore, *optimistic.createdAt);
  controller->revertLatestNote("task", "t1", optimistic.id, remembered);
  EXPECT_EQ(entry("t1").noteText, QStringLiteral("live"));
  EXPECT_EQ(latestId("task", "t1"), QStringLiteral("live"));
}

TEST_F(NotesTest, APreviewTakesOnlyNotesThatAreNotOlder) {
  const auto shown = note("n-1", "task", "t1", "2026-03-01T10:00:00Z");
  ASSERT_TRUE(controller->_noteLatest(shown));
  showTaskEntry("t1", shown);
  EXPECT_FALSE(controller->setWorkflowNotePreview(note("older", "task", "t1", "2026-03-01T09:00:00Z")));
  EXPECT_FALSE(controller->setWorkflowNotePreview(note("unreadable", "task", "t1", "luego")));
  EXPECT_EQ(entry("t1").noteText, QStringLiteral("n-1"));
  EXPECT_EQ(latestId("task", "t1"), QStringLiteral("n-1"));

  Json agentRow = row("agent", "task", "t1", "2026-03-01T11:00:00Z");
  agentRow["creationOrigin"] = {{"kind", "agent"}, {"channel", "mcp"}};
  EXPECT_TRUE(controller->setWorkflowNotePreview(WorkflowNote::fromJson(agentRow)));
  EXPECT_EQ(entry("t1").noteText, QStringLiteral("agent"));
  EXPECT_FALSE(entry("t1").noteAuthor) << "an assistant's note names no author";
  EXPECT_EQ(entry("t1").noteOriginChannel, QStringLiteral("mcp"));

  // Without an entry only the latest note changes.
  EXPECT_FALSE(controller->setWorkflowNotePreview(note("elsewhere", "task", "t9", "2026-03-01T11:00:00Z")));
  EXPECT_EQ(latestId("task", "t9"), QStringLiteral("elsewhere"));
}

TEST_F(NotesTest, DeletesReplaceAndRestoreTheLatestNote) {
  const auto older = note("n-old", "task", "t1", "2026-03-01T08:00:00Z");
  const auto newest = note("n-new", "task", "t1", "2026-03-01T09:00:00Z");
  ASSERT_TRUE(controller->_noteLatest(newest));
  showTaskEntry("t1", newest);
  const auto shownBefore = entry("t1");

  controller->expectNoteDeleted(newest.id);
  EXPECT_TRUE(controller->_expectedNoteDeletions.contains(newest.id));
  EXPECT_TRUE(controller->replaceLatestNote("task", "t1", newest, older));
  EXPECT_EQ(latestId("task", "t1"), QStringLiteral("n-old"));
  EXPECT_EQ(entry("t1").noteText, QStringLiteral("n-old"));

  // The delete failed: the note comes back, in the entry and as the latest.
  controller->forgetExpectedNoteDeletion(newest.id);
  EXPECT_FALSE(controller->_expectedNoteDeletions.contains(newest.id));
  controller->restoreLatestNote(newest, shownBefore, true);
  EXPECT_EQ(latestId("task", "t1"), QStringLiteral("n-new"));
  EXPECT_EQ(entry("t1").noteText, QStringLiteral("n-new"));

  // An undone delete of a note older than the present latest does not become the latest.
  controller->restoreLatestNote(older, std::nullopt, true);
  EXPECT_EQ(latestId("task", "t1"), QStringLiteral("n-new"));

  EXPECT_FALSE(controller->replaceLatestNote("task", "t1", older, std::nullopt)) << "not the latest";
  EXPECT_TRUE(controller->replaceLatestNote("task", "t1", newest, std::nullopt));
  EXPECT_FALSE(controller->latestNote("task", "t1"));
  EXPECT_FALSE(entry("t1").noteText) << "an empty preview when nothing remains";
}

TEST_F(NotesTest, AThreadCountsAsReviewedOnlyWhenNoNoteEventCameDuringItsLoad) {
  controller->_capabilitiesLoaded = true;
  controller->_taskCapabilities.insert("t1", Json{{"canReadNotes", true}});
  controller->_taskCapabilities.insert("t2", Json{{"canReadNotes", false}});
  controller->reviewRefreshDone = true;
  const auto seen = controller->noteEventCount;

  controller->markNotesReviewed("task", "t2", seen);
  EXPECT_FALSE(controller->notesReviewReady("task", "t2")) << "no right to read the notes";
  ++controller->noteEventCount;
  controller->markNotesReviewed("task", "t1", seen);
  EXPECT_FALSE(controller->notesReviewReady("task", "t1")) << "an event came during the load";
  controller->markNotesReviewed("task", "t1", controller->noteEventCount);
  EXPECT_TRUE(controller->notesReviewReady("task", "t1"));
  controller->reviewRefreshDone = false;
  EXPECT_FALSE(controller->notesReviewReady("task", "t1"));
}

}  // namespace
}  // namespace dravel
