// The demo repository's state, its sample workspace and its reads.
#include <gtest/gtest.h>

#include "app/data/store/workspace_snapshot_codec.h"
#include "tests/data/demo/fixture_repository_test_support.h"

namespace dravel::test {
namespace {

using fixture::kCollaborator1Id;
using fixture::kCollaborator2Id;
using fixture::kDemoUserId;

const QString kSampleAt = QString::fromLatin1(fixture::kSampleUpdatedAt);

QStringList texts(std::initializer_list<const char*> items) {
  QStringList list;
  for (const char* item : items) list.push_back(QString::fromUtf8(item));
  return list;
}

// ---------------------------------------------------------------- sign-in

TEST(FixtureRepositorySession, FreshInstanceIsSignedOut) {
  FixtureDravelRepository repo;
  expectSignedOut([&] { (void)await(repo.me()); });
  expectSignedOut([&] { (void)await(repo.loadWorkspace()); });
  EXPECT_TRUE(repo.fixtureTrashed().empty());
  EXPECT_TRUE(repo.fixtureWorkflowSections().empty());
}

TEST(FixtureRepositorySession, SignedOutReadsFail) {
  FixtureDravelRepository repo;
  const std::vector<std::pair<const char*, std::function<void()>>> reads{
      {"me", [&] { (void)await(repo.me()); }},
      {"loadWorkspace", [&] { (void)await(repo.loadWorkspace()); }},
      {"loadGroupDocumentTags", [&] { (void)await(repo.loadGroupDocumentTags(QStringLiteral("group-1"))); }},
      {"contactSuggestions", [&] { (void)await(repo.contactSuggestions(QStringLiteral("lu"), 5)); }},
      {"fixtureReceivedShares", [&] { (void)repo.fixtureReceivedShares(); }},
      {"fixtureOwnedShares", [&] { (void)repo.fixtureOwnedShares(); }},
      {"fixtureNotes",
       [&] { (void)repo.fixtureNotes(QStringLiteral("group"), QStringLiteral("group-shared-1")); }},
      {"fixtureAllNotes", [&] { (void)repo.fixtureAllNotes(); }},
  };
  for (const auto& [name, read] : reads) {
    SCOPED_TRACE(name);
    expectSignedOut(read);
  }
  // Answered whether signed in or not.
  EXPECT_EQ(FixtureDravelRepository::fixtureGroupAssigneeCandidates(QStringLiteral("group-2")).size(), 1u);
}

TEST(FixtureRepositorySession, LoginAcceptsAnyCredentialsAndAnswersTheDemoUser) {
  FixtureDravelRepository repo;
  const DravelUser expected{QStringLiteral("demo-user"), QStringLiteral("Olmar"),
                            QString::fromLatin1(fixture::kDemoUserEmail)};
  EXPECT_EQ(await(repo.login(QString(), QString())), expected);
  EXPECT_EQ(await(repo.me()), expected);
  EXPECT_TRUE(expected.email.endsWith(QStringLiteral("@example.com")));
  await(repo.logout());
  expectSignedOut([&] { (void)await(repo.me()); });
}

TEST(FixtureRepositorySession, SigningInAgainKeepsChangesAndAddsTheSampleOnce) {
  FixtureDravelRepository repo;
  await(repo.login(QString(), QString()));
  TaskDraft draft;
  draft.title = QStringLiteral("Nueva");
  draft.status = QStringLiteral("pending");
  (void)await(repo.createTask(draft));
  repo.addFixtureNote(QStringLiteral("task"), QStringLiteral("task-1"), QStringLiteral("hola"));
  repo.setFixtureWorkflow({WorkflowRef{QStringLiteral("task"), QStringLiteral("task-3")}});
  await(repo.logout());
  await(repo.login(QString(), QString()));

  const Workspace workspace = await(repo.loadWorkspace());
  EXPECT_EQ(workspace.tasks.size(), 7u);
  EXPECT_EQ(idsOf(workspace.documents), texts({"doc-1"}));
  EXPECT_EQ(repo.fixtureAllNotes().size(), 6u);
  ASSERT_EQ(workspace.workflowItems.size(), 1u);
  EXPECT_EQ(workspace.workflowItems[0].id, QStringLiteral("task-3"));
}

TEST(FixtureRepositorySession, InstancesShareNothing) {
  FixtureDravelRepository first;
  FixtureDravelRepository second;
  await(first.login(QString(), QString()));
  await(second.login(QString(), QString()));
  (void)first.fixtureLifecycle(QStringLiteral("trash"), QStringLiteral("task-1"));
  await(first.saveTheme(QStringLiteral("light")));
  first.addFixtureNote(QStringLiteral("task"), QStringLiteral("task-1"), QStringLiteral("solo aquí"));

  const Workspace other = await(second.loadWorkspace());
  EXPECT_EQ(other.tasks.size(), 6u);
  EXPECT_EQ(other.settingsTheme, QStringLiteral("dark"));
  EXPECT_EQ(second.fixtureAllNotes().size(), 5u);
  EXPECT_TRUE(second.fixtureTrashed().empty());
  await(second.logout());
  EXPECT_NO_THROW((void)await(first.me()));
}

// ---------------------------------------------------------------- sample workspace

class FixtureSampleTest : public FixtureRepositoryTest {};

TEST_F(FixtureSampleTest, FirstSignInGivesTheSampleLists) {
  const Workspace w = load();
  EXPECT_EQ(idsOf(w.tasks), texts({"task-shared-1", "task-1", "task-2", "task-3", "task-4", "task-5"}));
  EXPECT_EQ(idsOf(w.groups), texts({"group-1", "group-2", "group-shared-1"}));
  EXPECT_EQ(idsOf(w.sprints), texts({"sprint-1", "sprint-2"}));
  EXPECT_EQ(idsOf(w.statuses), texts({"status-demo-review", "status-demo-waiting"}));
  EXPECT_EQ(idsOf(w.tags), texts({"tag-1", "tag-2"}));
  EXPECT_EQ(idsOf(w.documents), texts({"doc-1"}));
  EXPECT_EQ(idsOf(w.columns), texts({"column-0", "column-1"}));
  EXPECT_EQ(idsOf(w.decks), texts({"deck-1"}));
  EXPECT_EQ(idsOf(w.cards), texts({"card-1", "card-2"}));
  EXPECT_EQ(idsOf(w.calendarItems), idsOf(w.tasks));
  EXPECT_TRUE(w.hiddenDeckIds.empty());
  EXPECT_FALSE(w.calendarTruncated);
  EXPECT_FALSE(w.flashcardsHasMore);
  EXPECT_EQ(w.settingsTheme, QStringLiteral("dark"));
  ASSERT_TRUE(w.settingsConfig);
  EXPECT_EQ(json::compact(*w.settingsConfig),
            R"({"defaultView":"canvas","defaultCalendarViewMode":"calendar","urgencyDaysThreshold":7})");
  for (const auto& error : {w.tagsError, w.workflowError, w.columnsError, w.documentsError, w.calendarError,
                            w.flashcardsError, w.settingsError}) {
    EXPECT_FALSE(error.has_value());
  }
}

TEST_F(FixtureSampleTest, TasksHoldTheSampleFields) {
  const Workspace w = load();
  struct Row {
    const char* id;
    const char* owner;
    const char* title;
    const char* status;
    std::optional<QString> customStatus, group, sprint, urgency;
  };
  const std::vector<Row> rows{
      {"task-shared-1", kCollaborator1Id, "Definir mensaje principal", "in_progress", std::nullopt,
       QStringLiteral("group-shared-1"), std::nullopt, QStringLiteral("medium")},
      {"task-1", kDemoUserId, "Revisar propuesta", "pending", std::nullopt, QStringLiteral("group-1"),
       QStringLiteral("sprint-1"), QStringLiteral("high")},
      {"task-2", kDemoUserId, "Preparar entrega", "in_progress", QStringLiteral("status-demo-review"),
       QStringLiteral("group-1"), std::nullopt, QStringLiteral("medium")},
      {"task-3", kDemoUserId, "Organizar notas", "completed", std::nullopt, QStringLiteral("group-2"),
       std::nullopt, std::nullopt},
      {"task-4", kDemoUserId, "Acordar alcance", "completed", std::nullopt, QStringLiteral("group-1"),
       std::nullopt, QStringLiteral("low")},
      {"task-5", kDemoUserId, "Planear semana", "pending", QStringLiteral("status-demo-waiting"),
       QStringLiteral("group-2"), QStringLiteral("sprint-2"), QStringLiteral("critical")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    const TaskItem task = *byId(w.tasks, QString::fromLatin1(row.id));
    EXPECT_EQ(task.userId, QString::fromLatin1(row.owner));
    EXPECT_EQ(task.title, QString::fromUtf8(row.title));
    EXPECT_EQ(task.status, QString::fromLatin1(row.status));
    EXPECT_EQ(task.customStatusId, row.customStatus);
    EXPECT_EQ(task.groupId, row.group);
    EXPECT_EQ(task.sprintId, row.sprint);
    EXPECT_EQ(task.urgency, row.urgency);
    EXPECT_EQ(task.updatedAt, kSampleAt);
    EXPECT_TRUE(task.recurrenceKnown && task.dueDateKnown && task.tagIdsKnown);
    EXPECT_FALSE(task.stateCapabilitiesEnabled);
    EXPECT_FALSE(task.description || task.content || task.dueTime || task.dueTimeZone || task.recurrence ||
                 task.timerElapsed);
  }

  const TaskItem shared = *byId(w.tasks, QStringLiteral("task-shared-1"));
  EXPECT_TRUE(shared.sharedWithMe);
  EXPECT_EQ(shared.sharedVia, QStringLiteral("group"));
  EXPECT_FALSE(shared.isBlocked);

  const TaskItem task1 = *byId(w.tasks, QStringLiteral("task-1"));
  EXPECT_EQ(task1.dueDate, QStringLiteral("2026-11-03T12:00:00.000Z"));
  EXPECT_TRUE(task1.isBlocked);
  EXPECT_EQ(task1.blockingReason, QStringLiteral("Pendiente de aprobación"));
  EXPECT_EQ(task1.assigneeUserIds, texts({kDemoUserId, kCollaborator1Id}));
  ASSERT_EQ(task1.assignees.size(), 2u);
  EXPECT_EQ(task1.assignees[0], fixture::assigneeDirectory()[0]);
  EXPECT_EQ(task1.assignees[1], fixture::assigneeDirectory()[1]);
  EXPECT_EQ(task1.tagIds, texts({"tag-1"}));
  ASSERT_TRUE(task1.subtasks);
  ASSERT_EQ(task1.subtasks->size(), 2u);
  EXPECT_EQ(json::compact((*task1.subtasks)[0].toJson()), json::compact(Subtask::fromJson(Json::parse(R"(
      {"id":"sub-1","title":"Preparar borrador","status":"completed","parentTaskId":"task-1"})"))
                                                                            .toJson()));
  EXPECT_EQ((*task1.subtasks)[1].id, QStringLiteral("sub-2"));
  EXPECT_EQ((*task1.subtasks)[1].title, QStringLiteral("Revisar contenido"));
  EXPECT_EQ((*task1.subtasks)[1].status, QStringLiteral("pending"));
  EXPECT_EQ(byId(w.tasks, QStringLiteral("task-2"))->tagIds, texts({"tag-2"}));
  EXPECT_FALSE(byId(w.tasks, QStringLiteral("task-3"))->dueDate);
}

TEST_F(FixtureSampleTest, StructureRecordsHoldTheSampleFields) {
  const Workspace w = load();
  const auto group = [&](const char* id) { return *byId(w.groups, QString::fromLatin1(id)); };
  EXPECT_EQ(group("group-1"), TaskGroup::fromJson(Json::parse(R"({"id":"group-1","userId":"demo-user",
      "title":"Proyecto ejemplo","color":"#7c3aed","status":"pending","completed":false,"archived":false,
      "columnIndex":0,"positionInColumn":0,"sharedWithMe":false})")));
  EXPECT_EQ(group("group-2").title, QStringLiteral("Personal"));
  EXPECT_EQ(group("group-2").color, QStringLiteral("#10b981"));
  EXPECT_EQ(group("group-2").columnIndex, 1);
  EXPECT_EQ(group("group-2").positionInColumn, 0);

  const TaskGroup shared = group("group-shared-1");
  EXPECT_EQ(shared.userId, QString::fromLatin1(kCollaborator1Id));
  EXPECT_EQ(shared.title, QStringLiteral("Campaña de lanzamiento"));
  EXPECT_EQ(shared.color, QStringLiteral("#f59e0b"));
  EXPECT_EQ(shared.status, QStringLiteral("in_progress"));
  EXPECT_EQ(shared.description,
            QStringLiteral("Grupo compartido por ") + QString::fromUtf8(fixture::kCollaborator1Name) + ".");
  EXPECT_EQ(shared.dueDate, QStringLiteral("2026-12-15T00:00:00.000Z"));
  EXPECT_EQ(shared.columnIndex, 1);
  EXPECT_EQ(shared.positionInColumn, 1);
  EXPECT_TRUE(shared.sharedWithMe);
  EXPECT_EQ(shared.sharedVia, QStringLiteral("group"));
  ASSERT_TRUE(shared.owner);
  EXPECT_EQ(shared.owner->id, QString::fromLatin1(kCollaborator1Id));
  EXPECT_EQ(shared.owner->name, QString::fromUtf8(fixture::kCollaborator1Name));
  EXPECT_EQ(shared.owner->email, QString::fromLatin1(fixture::kCollaborator1Email));

  EXPECT_EQ(json::compact(w.sprints[0].toJson()), json::compact(Sprint::fromJson(Json::parse(R"(
      {"id":"sprint-1","groupId":"group-1","name":"Semana actual","icon":"zap","userId":"demo-user",
       "status":"pending","order":0,"sharedWithMe":false})"))
                                                                    .toJson()));
  EXPECT_EQ(json::compact(w.sprints[1].toJson()), json::compact(Sprint::fromJson(Json::parse(R"(
      {"id":"sprint-2","groupId":"group-2","name":"Plan personal","icon":"target","userId":"demo-user",
       "status":"pending","order":1,"sharedWithMe":false})"))
                                                                    .toJson()));

  EXPECT_EQ(w.statuses[0],
            CustomStatus::fromJson(Json::parse(R"({"id":"status-demo-review","userId":"demo-user",
      "name":"En revisión","category":"in_progress","isDefault":false,"color":"#0891B2","icon":"eye","order":1})")));
  EXPECT_EQ(w.statuses[1], CustomStatus::fromJson(Json::parse(R"({"id":"status-demo-waiting",
      "userId":"demo-user","name":"Esperando cliente","category":"pending","isDefault":false,"color":"#F97316",
      "icon":"pause-circle","order":1})")));

  EXPECT_EQ(json::compact(w.tags[0].toJson()),
            json::compact(FocusTag{"tag-1", "Desarrollo", "#7c3aed", QStringLiteral("demo-user")}.toJson()));
  EXPECT_EQ(w.tags[1].name, QStringLiteral("Planeación"));
  EXPECT_EQ(w.tags[1].color, QStringLiteral("#10b981"));

  EXPECT_EQ(w.columns[0],
            (CanvasColumn{QStringLiteral("column-0"), QStringLiteral("Proyectos"), 0, std::nullopt}));
  EXPECT_EQ(w.columns[1],
            (CanvasColumn{QStringLiteral("column-1"), QStringLiteral("Personal"), 1, std::nullopt}));
}

TEST_F(FixtureSampleTest, DocumentAndFlashcardsHoldTheSampleFields) {
  const Workspace w = load();
  EXPECT_EQ(w.documents[0], TaskDocument::fromJson(Json::parse(R"({"id":"doc-1","userId":"demo-user",
      "title":"Notas de planificación","content":"<p>Organizar los próximos pasos del proyecto.</p>",
      "contentRevision":0,"status":"pending","urgency":"low","linkedGroupIds":["group-1"],"tagIds":[],
      "linkedTaskIds":[],"isFavorite":false,"createdAt":"2026-10-26T12:00:00.000Z",
      "updatedAt":"2026-10-26T12:00:00.000Z"})")));
  EXPECT_TRUE(w.documents[0].linkedGroupIdsKnown);

  EXPECT_EQ(w.decks[0], FlashcardDeck::fromJson(Json::parse(R"({"id":"deck-1","groupId":"group-1",
      "title":"Conceptos clave","revision":0,"collaborative":false})")));
  EXPECT_EQ(w.cards[0], FlashcardItem::fromJson(Json::parse(R"({"id":"card-1","groupId":"group-1",
      "deckId":"deck-1","front":"¿Qué es Dravel?","back":"Un espacio para organizar proyectos y tareas.",
      "due":true,"revision":0,"position":0})")));
  EXPECT_EQ(w.cards[1], FlashcardItem::fromJson(Json::parse(R"({"id":"card-2","groupId":"group-1",
      "deckId":"deck-1","front":"¿Qué contiene un sprint?","back":"Un conjunto de tareas del proyecto.",
      "due":true,"revision":0,"position":1})")));
}

TEST_F(FixtureSampleTest, CalendarItemsCarryTheTaskFields) {
  const Workspace w = load();
  const CalendarItem item = *byId(w.calendarItems, QStringLiteral("task-1"));
  EXPECT_EQ(item.userId, QStringLiteral("demo-user"));
  EXPECT_EQ(item.title, QStringLiteral("Revisar propuesta"));
  EXPECT_EQ(item.status, QStringLiteral("pending"));
  EXPECT_EQ(item.dueDate, QStringLiteral("2026-11-03T12:00:00.000Z"));
  EXPECT_EQ(item.updatedAt, kSampleAt);
  EXPECT_EQ(item.groupId, QStringLiteral("group-1"));
  EXPECT_EQ(item.sprintId, QStringLiteral("sprint-1"));
  EXPECT_EQ(item.assigneeUserIds, texts({kDemoUserId, kCollaborator1Id}));
  EXPECT_EQ(item.assignees.size(), 2u);
  EXPECT_EQ(item.tagIds, texts({"tag-1"}));
  EXPECT_FALSE(item.customStatus);
  EXPECT_EQ(byId(w.calendarItems, QStringLiteral("task-2"))->customStatusId,
            QStringLiteral("status-demo-review"));
  for (const CalendarItem& entry : w.calendarItems) EXPECT_TRUE(entry.canEdit);
}

WorkflowItem workflowEntry(const char* type, const char* id, const char* title,
                           std::optional<QString> groupId, std::optional<QString> groupTitle,
                           std::optional<QString> sprintTitle, const char* status) {
  WorkflowItem item;
  item.workflowType = QString::fromLatin1(type);
  item.id = QString::fromLatin1(id);
  item.title = QString::fromUtf8(title);
  item.groupId = std::move(groupId);
  item.groupTitle = std::move(groupTitle);
  item.sprintTitle = std::move(sprintTitle);
  item.status = QString::fromLatin1(status);
  return item;
}

WorkflowItem withSampleNote(WorkflowItem item, const char* text) {
  return item.withNotePreview(QString::fromUtf8(text), QStringLiteral("Olmar"), kSampleAt,
                              QStringLiteral("human"), std::nullopt);
}

TEST_F(FixtureSampleTest, WorkflowSampleGivesFiveEntriesInFocusWithPreviews) {
  const QString group1 = QStringLiteral("group-1");
  const QString project = QStringLiteral("Proyecto ejemplo");
  const std::vector<WorkflowItem> expected{
      withSampleNote(
          workflowEntry("task", "task-2", "Preparar entrega", group1, project, std::nullopt, "in_progress"),
          "Nota sintética task"),
      withSampleNote(workflowEntry("document", "doc-1", "Notas de planificación", std::nullopt, std::nullopt,
                                   std::nullopt, "pending"),
                     "Nota sintética document"),
      withSampleNote(
          workflowEntry("sprint", "sprint-1", "Semana actual", group1, project, std::nullopt, "pending"),
          "Nota sintética sprint"),
      withSampleNote(workflowEntry("group", "group-1", "Proyecto ejemplo", group1, std::nullopt, std::nullopt,
                                   "pending"),
                     "Nota sintética group"),
      workflowEntry("task", "task-1", "Revisar propuesta", group1, project, QStringLiteral("Semana actual"),
                    "pending"),
  };
  const Workspace w = load();
  EXPECT_EQ(w.workflowItems, expected);
  for (const WorkflowItem& item : w.workflowItems) EXPECT_EQ(item.section, WorkflowSection::focus);

  const std::vector<WorkflowRef> order{{"task", "task-2"},
                                       {"document", "doc-1"},
                                       {"sprint", "sprint-1"},
                                       {"group", "group-1"},
                                       {"task", "task-1"}};
  EXPECT_EQ(repo.workflow(), order);
  EXPECT_TRUE(repo.fixtureWorkflowSections().empty());
}

TEST_F(FixtureSampleTest, NotesHoldTheSharedNoteAndTheFourSampleNotes) {
  const std::vector<WorkflowNote> notes = repo.fixtureAllNotes();
  EXPECT_EQ(idsOf(notes),
            texts({"demo-note-shared-1", "note-task", "note-document", "note-sprint", "note-group"}));
  const WorkflowNote& shared = notes[0];
  EXPECT_EQ(shared.authorUserId, QString::fromLatin1(kCollaborator1Id));
  EXPECT_EQ(shared.authorName, QString::fromUtf8(fixture::kCollaborator1Name));
  EXPECT_FALSE(shared.authorEmail);
  EXPECT_EQ(shared.resourceType, QStringLiteral("group"));
  EXPECT_EQ(shared.resourceId, QStringLiteral("group-shared-1"));
  EXPECT_EQ(shared.content, QStringLiteral("Revisemos el calendario de lanzamiento el viernes."));
  EXPECT_EQ(shared.createdAt, QStringLiteral("2026-11-05T15:00:00.000Z"));
  EXPECT_EQ(shared.updatedAt, QStringLiteral("2026-11-05T15:00:00.000Z"));
  EXPECT_EQ(shared.originKind, QStringLiteral("human"));

  const WorkflowNote& sample = notes[2];
  EXPECT_EQ(sample.authorUserId, QStringLiteral("demo-user"));
  EXPECT_EQ(sample.authorName, QStringLiteral("Olmar"));
  EXPECT_EQ(sample.authorEmail, QString::fromLatin1(fixture::kDemoUserEmail));
  EXPECT_EQ(sample.resourceType, QStringLiteral("document"));
  EXPECT_EQ(sample.resourceId, QStringLiteral("doc-1"));
  EXPECT_EQ(sample.content, QStringLiteral("Nota sintética document"));
  EXPECT_EQ(sample.createdAt, kSampleAt);
  EXPECT_EQ(sample.originKind, QStringLiteral("human"));

  EXPECT_EQ(idsOf(repo.fixtureNotes(QStringLiteral("group"), QStringLiteral("group-shared-1"))),
            texts({"demo-note-shared-1"}));
  EXPECT_TRUE(repo.fixtureNotes(QStringLiteral("task"), QStringLiteral("group-shared-1")).empty());
}

TEST_F(FixtureSampleTest, SharesHoldTheTwoReceivedInvitations) {
  const std::vector<ShareInvitation> received = repo.fixtureReceivedShares();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_TRUE(repo.fixtureOwnedShares().empty());
  const QString grantee = QString::fromLatin1(fixture::kDemoUserEmail);
  EXPECT_EQ(received[0], ShareInvitation::fromJson(Json{
                             {"id", "share-1"},
                             {"ownerId", kCollaborator1Id},
                             {"granteeEmail", json::toStd(grantee)},
                             {"resourceType", "group"},
                             {"resourceId", "group-shared-1"},
                             {"status", "active"},
                             {"role", "editor"},
                             {"granteeUserId", "demo-user"},
                             {"resourceTitle", "Campaña de lanzamiento"},
                             {"owner", Json{{"id", kCollaborator1Id},
                                            {"name", fixture::kCollaborator1Name},
                                            {"email", fixture::kCollaborator1Email}}},
                         }));
  EXPECT_EQ(received[1], ShareInvitation::fromJson(Json{
                             {"id", "share-2"},
                             {"ownerId", kCollaborator2Id},
                             {"granteeEmail", json::toStd(grantee)},
                             {"resourceType", "group"},
                             {"resourceId", "group-shared-2"},
                             {"status", "pending"},
                             {"role", "viewer"},
                             {"resourceTitle", "Rediseño del sitio web"},
                             {"owner", Json{{"id", kCollaborator2Id},
                                            {"name", fixture::kCollaborator2Name},
                                            {"email", fixture::kCollaborator2Email}}},
                         }));
}

// ---------------------------------------------------------------- workflow reads

TEST_F(FixtureSampleTest, WorkflowEntriesFollowTheirTargets) {
  (void)repo.fixtureLifecycle(QStringLiteral("trash"), QStringLiteral("task-2"));
  (void)repo.fixtureLifecycle(QStringLiteral("trash"), QStringLiteral("task-1"));
  (void)repo.fixtureLifecycle(QStringLiteral("delete"), QStringLiteral("task-1"));
  structure("DELETE", QStringLiteral("/api/sprints/sprint-1"));
  repo.setFixtureWorkflow({{"task", "task-2"},
                           {"task", "task-1"},
                           {"sprint", "sprint-1"},
                           {"group", "group-missing"},
                           {"document", "doc-1"},
                           {"task", "task-5"}});
  const std::vector<WorkflowItem> items = load().workflowItems;
  ASSERT_EQ(items.size(), 3u);
  // A trashed task still has its entry; deleted targets have none.
  EXPECT_EQ(items[0].id, QStringLiteral("task-2"));
  EXPECT_EQ(items[0].status, QStringLiteral("trash"));
  EXPECT_EQ(items[1].id, QStringLiteral("doc-1"));
  EXPECT_EQ(items[2].id, QStringLiteral("task-5"));
  EXPECT_EQ(items[2].groupTitle, QStringLiteral("Personal"));
  EXPECT_EQ(items[2].sprintTitle, QStringLiteral("Plan personal"));
  EXPECT_FALSE(items[2].noteText);
}

TEST_F(FixtureSampleTest, WorkflowPreviewIsTheLatestNoteOfTheEntry) {
  clock.advance(1000);
  repo.addFixtureNote(QStringLiteral("task"), QStringLiteral("task-1"), QStringLiteral("primera"));
  clock.advance(1000);
  repo.addFixtureNote(QStringLiteral("task"), QStringLiteral("task-1"), QStringLiteral("segunda"));
  repo.addFixtureNote(QStringLiteral("group"), QStringLiteral("task-1"), QStringLiteral("otro tipo"));
  const WorkflowItem entry = *byId(load().workflowItems, QStringLiteral("task-1"));
  EXPECT_EQ(entry.noteText, QStringLiteral("segunda"));
  EXPECT_EQ(entry.noteAuthor, QStringLiteral("Olmar"));
  EXPECT_EQ(entry.noteCreatedAt, formatIso8601UtcMs(clock.nowMs()));
  EXPECT_EQ(entry.noteOriginKind, QStringLiteral("human"));
  EXPECT_FALSE(entry.noteOriginChannel);

  // Deleting the latest note shows the one before it.
  repo.deleteFixtureNote(QStringLiteral("demo-note-2"));
  EXPECT_EQ(byId(load().workflowItems, QStringLiteral("task-1"))->noteText, QStringLiteral("primera"));
}

TEST_F(FixtureSampleTest, WorkflowSectionsComeFromTheStoredMap) {
  const WorkflowRef task1{QStringLiteral("task"), QStringLiteral("task-1")};
  const WorkflowRef doc{QStringLiteral("document"), QStringLiteral("doc-1")};
  repo.setFixtureWorkflowSections({{task1, QStringLiteral("watch")}, {doc, QStringLiteral("focus")}});
  const FixtureWorkflowSections expected{{task1, QStringLiteral("watch")}, {doc, QStringLiteral("focus")}};
  EXPECT_EQ(repo.fixtureWorkflowSections(), expected);
  for (const WorkflowItem& item : load().workflowItems) {
    SCOPED_TRACE(item.id.toStdString());
    EXPECT_EQ(item.section, item.id == task1.itemId ? WorkflowSection::watch : WorkflowSection::focus);
  }
}

TEST_F(FixtureSampleTest, TrashedTasksLeaveTheTaskListButNotTheCalendar) {
  (void)repo.fixtureLifecycle(QStringLiteral("trash"), QStringLiteral("task-3"));
  const Workspace w = load();
  EXPECT_FALSE(byId(w.tasks, QStringLiteral("task-3")));
  EXPECT_EQ(byId(w.calendarItems, QStringLiteral("task-3"))->status, QStringLiteral("trash"));
  EXPECT_EQ(w.calendarItems.size(), 6u);
  EXPECT_EQ(idsOf(repo.fixtureTrashed()), texts({"task-3"}));
}

// ---------------------------------------------------------------- other reads

TEST_F(FixtureSampleTest, ContactSuggestionsMatchTheStartOfFoldedWords) {
  struct Case {
    const char* query;
    int limit;
    std::vector<int> expected;  // Indexes into the contact directory.
  };
  const std::vector<Case> cases{
      {"", 10, {}},
      {"   ", 10, {}},
      {"LUCIA", 10, {0}},             // capitals and no accent find "Lucía"
      {"  fernández ", 10, {0}},      // the surname, trimmed, accent kept
      {"ucia", 10, {}},               // inside a word only
      {"lucia.fernandez@", 10, {0}},  // the address is one word
      {"m", 10, {1, 2}},              // Mateo, Martínez
      {"m", 0, {1}},                  // a limit below 1 counts as 1
      {"m", 50, {1, 2}},
      {"invitado", 10, {3}},
      {"example", 10, {}},
  };
  const auto& directory = fixture::contactDirectory();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.query) + " / " + std::to_string(c.limit));
    std::vector<ContactSuggestion> expected;
    for (int index : c.expected) expected.push_back(directory[index]);
    EXPECT_EQ(await(repo.contactSuggestions(QString::fromUtf8(c.query), c.limit)), expected);
  }
  ASSERT_EQ(directory.size(), 4u);
  EXPECT_FALSE(directory[3].id);
  EXPECT_EQ(directory[3].name, QString());
}

TEST_F(FixtureSampleTest, GroupDocumentTagsAreTheCatalogueTagsOfLinkedDocuments) {
  EXPECT_TRUE(await(repo.loadGroupDocumentTags(QStringLiteral("group-1"))).empty());
  structure("PUT", QStringLiteral("/api/documents/doc-1"), Json{{"tagIds", {"tag-2", "tag-1", "tag-gone"}}});
  structure("POST", QStringLiteral("/api/documents"),
            Json{{"title", "Otro"}, {"linkedGroupIds", {"group-2", "group-1"}}, {"tagIds", {"tag-2"}}});
  EXPECT_EQ(idsOf(await(repo.loadGroupDocumentTags(QStringLiteral("group-1")))), texts({"tag-1", "tag-2"}));
  EXPECT_EQ(idsOf(await(repo.loadGroupDocumentTags(QStringLiteral("group-2")))), texts({"tag-2"}));
  EXPECT_TRUE(await(repo.loadGroupDocumentTags(QStringLiteral("group-shared-1"))).empty());
}

TEST(FixtureRepositoryReads, GroupAssigneeCandidatesFollowTheListedOrder) {
  const auto& directory = fixture::assigneeDirectory();
  const std::vector<std::pair<std::optional<QString>, std::vector<FocusAssignee>>> cases{
      {QStringLiteral("group-1"), {directory[0], directory[1], directory[2]}},
      {QStringLiteral("group-shared-1"), {directory[1], directory[0]}},
      {QStringLiteral("group-2"), {directory[0]}},
      {QStringLiteral("no-such-group"), {directory[0]}},
      {std::nullopt, {directory[0]}},
  };
  for (const auto& [groupId, expected] : cases) {
    SCOPED_TRACE(groupId.value_or(QStringLiteral("<none>")).toStdString());
    EXPECT_EQ(FixtureDravelRepository::fixtureGroupAssigneeCandidates(groupId), expected);
  }
  EXPECT_EQ(directory[0].id, QStringLiteral("demo-user"));
  EXPECT_EQ(directory[1].id, QString::fromLatin1(kCollaborator1Id));
  EXPECT_EQ(directory[2].id, QString::fromLatin1(kCollaborator2Id));
  for (const FocusAssignee& entry : directory) EXPECT_FALSE(entry.avatar);
}

TEST_F(FixtureSampleTest, CopiesLeaveTheStateAlone) {
  std::vector<ShareInvitation> shares = repo.fixtureReceivedShares();
  shares.clear();
  Workspace w = load();
  w.tasks.clear();
  EXPECT_EQ(repo.fixtureReceivedShares().size(), 2u);
  EXPECT_EQ(load().tasks.size(), 6u);
}

// ---------------------------------------------------------------- rows read back like server rows

void expectRowsReadBack(const Workspace& w, FixtureDravelRepository& repo) {
  for (const TaskGroup& group : w.groups)
    EXPECT_EQ(TaskGroup::fromJson(group.toJson()), group) << group.id.toStdString();
  for (const Sprint& sprint : w.sprints)
    EXPECT_EQ(Sprint::fromJson(sprint.toJson()), sprint) << sprint.id.toStdString();
  for (const FocusTag& tag : w.tags) EXPECT_EQ(FocusTag::fromJson(tag.toJson()), tag);
  for (const TaskItem& task : w.tasks) {
    for (const FocusAssignee& a : task.assignees) EXPECT_EQ(FocusAssignee::fromJson(a.toJson()), a);
    if (task.subtasks) {
      for (const Subtask& s : *task.subtasks) EXPECT_EQ(Subtask::fromJson(s.toJson()), s);
    }
    if (task.recurrence) {
      EXPECT_EQ(RecurrenceRule::parse(task.recurrence->toJson()), task.recurrence);
    }
  }
  for (const ShareInvitation& s : repo.fixtureReceivedShares())
    EXPECT_EQ(ShareInvitation::fromJson(s.toJson()), s);
  for (const ShareInvitation& s : repo.fixtureOwnedShares())
    EXPECT_EQ(ShareInvitation::fromJson(s.toJson()), s);
  for (const ContactSuggestion& c : fixture::contactDirectory())
    EXPECT_EQ(ContactSuggestion::fromJson(c.toJson()), c);
  for (const FocusAssignee& a :
       FixtureDravelRepository::fixtureGroupAssigneeCandidates(QStringLiteral("group-1"))) {
    EXPECT_EQ(FocusAssignee::fromJson(a.toJson()), a);
  }
  // Every other record, the tasks included, through the snapshot form.
  const Json snapshot = encodeWorkspace(w);
  const Workspace decoded = decodeWorkspace(snapshot);
  EXPECT_EQ(decoded, w);
  EXPECT_EQ(json::compact(encodeWorkspace(decoded)), json::compact(snapshot));
}

TEST_F(FixtureSampleTest, SampleRowsReadBackLikeServerRows) { expectRowsReadBack(load(), repo); }

TEST_F(FixtureSampleTest, RowsReadBackAfterEveryKindOfWrite) {
  TaskDraft draft;
  draft.title = QStringLiteral("Con responsables");
  draft.status = QStringLiteral("pending");
  draft.dueDate = QStringLiteral("2027-01-01");
  draft.assigneeUserIds = {QString::fromLatin1(kCollaborator2Id)};
  (void)await(repo.createTask(draft));
  const TaskItem task1 = storedTask(QStringLiteral("task-1"));
  (void)await(repo.updateTask(
      task1, TaskPatch{Json{{"recurrence", {{"interval", 2}, {"unit", "week"}, {"resetSubtasks", true}}},
                            {"timerElapsed", 1500.5}}}));
  (void)repo.updateFixtureSchedule(QStringLiteral("task-2"),
                                   Json{{"dueDate", "2027-02-03"},
                                        {"dueTime", "09:30"},
                                        {"dueTimeZone", "Europe/Madrid"},
                                        {"calendarDurationMinutes", 45},
                                        {"expectedUpdatedAt", json::toStd(kSampleAt)}});
  (void)repo.fixtureLifecycle(QStringLiteral("trash"), QStringLiteral("task-4"));
  await(repo.mutateFixtureEntityState(QStringLiteral("group"), QStringLiteral("group-2"),
                                      QStringLiteral("completed"), QStringLiteral("status-demo-review")));
  await(repo.mutateFixtureEntityState(QStringLiteral("sprint"), QStringLiteral("sprint-2"),
                                      QStringLiteral("completed"), std::nullopt));
  structure("POST", QStringLiteral("/api/groups"), Json{{"title", "Nuevo"}, {"columnIndex", 0}});
  structure("PUT", QStringLiteral("/api/groups/group-1/reorder"), Json{{"taskIds", {"task-2", "task-1"}}});
  structure("POST", QStringLiteral("/api/sprints"),
            Json{{"id", "abc"}, {"groupId", "group-1"}, {"name", "S"}});
  structure("POST", QStringLiteral("/api/documents"), Json{{"title", "Doc"}, {"customStatusId", "x"}});
  structure("PUT", QStringLiteral("/api/columns/4"), Json{{"title", "Ideas"}, {"description", "d"}});
  share("POST", QStringLiteral("/api/shares/share-2/respond"), Json{{"decision", "accept"}});
  share("POST", QStringLiteral("/api/shares"),
        Json{{"granteeEmail", "a@example.com"},
             {"resourceType", "group"},
             {"resourceId", "group-1"},
             {"viewOwnTasksOnly", true}});
  (void)repo.createFixtureTag(QStringLiteral("Nueva"), QStringLiteral("#000000"), QStringLiteral("task-1"));
  await(repo.reviewFlashcard(load().cards[0], 3));
  repo.setFixtureWorkflowSections({{WorkflowRef{QStringLiteral("task"), QStringLiteral("task-1")}, "watch"}});
  await(repo.saveSharedConfig(Json{{"extra", {{"a", 1.5}}}}));
  expectRowsReadBack(load(), repo);
}

}  // namespace
}  // namespace dravel::test
