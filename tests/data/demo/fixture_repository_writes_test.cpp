// The demo repository's task writes, status, lifecycle, schedule and entity
// states, with their refusals.
#include <gtest/gtest.h>

#include "tests/data/demo/fixture_repository_test_support.h"

namespace dravel::test {
namespace {

using fixture::kCollaborator1Id;
using fixture::kCollaborator2Id;

const QString kSampleAt = QString::fromLatin1(fixture::kSampleUpdatedAt);
const QString kNow = QString::fromLatin1(kTestNow);

QStringList texts(std::initializer_list<const char*> items) {
  QStringList list;
  for (const char* item : items) list.push_back(QString::fromUtf8(item));
  return list;
}

TaskDraft draftTitled(const char* title, const char* status = "pending") {
  TaskDraft draft;
  draft.title = QString::fromUtf8(title);
  draft.status = QString::fromLatin1(status);
  draft.urgency = QStringLiteral("medium");
  return draft;
}

// ---------------------------------------------------------------- signed out

TEST(FixtureRepositoryWritesSignedOut, EveryMarkedWriteIsRefusedBeforeAnythingElse) {
  FixtureDravelRepository repo;
  const TaskItem anyTask = [] {
    TaskItem task;
    task.id = QStringLiteral("task-1");
    return task;
  }();
  const std::vector<std::pair<const char*, std::function<void()>>> writes{
      {"createTask", [&] { (void)await(repo.createTask(draftTitled(""))); }},
      {"updateTask", [&] { (void)await(repo.updateTask(anyTask, TaskPatch{})); }},
      {"updateStatus", [&] { (void)await(repo.updateStatus(anyTask, QStringLiteral("x"), std::nullopt)); }},
      {"fixtureLifecycle",
       [&] { (void)repo.fixtureLifecycle(QStringLiteral("delete"), QStringLiteral("nope")); }},
      {"updateFixtureSchedule",
       [&] { (void)repo.updateFixtureSchedule(QStringLiteral("nope"), Json::object()); }},
      {"mutateFixtureEntityState",
       [&] { await(repo.mutateFixtureEntityState("document", "x", "pending", std::nullopt)); }},
      {"mutateStructure", [&] { await(repo.mutateStructure("POST", "/api/groups", Json::object())); }},
      {"mutateShare", [&] { await(repo.mutateShare("POST", "/api/shares", Json::object())); }},
      {"addFixtureNote", [&] { repo.addFixtureNote("task", "task-1", "x"); }},
      {"deleteFixtureNote", [&] { repo.deleteFixtureNote("demo-note-shared-1"); }},
      {"createFixtureTag", [&] { (void)repo.createFixtureTag("n", "#fff", "task-1"); }},
      {"replaceFixtureTags", [&] { repo.replaceFixtureTags({}); }},
      {"reviewFlashcard", [&] { await(repo.reviewFlashcard(FlashcardItem{}, 9)); }},
      {"setFixtureWorkflow", [&] { repo.setFixtureWorkflow({}); }},
      {"setFixtureWorkflowSections", [&] { repo.setFixtureWorkflowSections({}); }},
      {"saveTheme", [&] { await(repo.saveTheme("light")); }},
      {"saveSharedConfig",
       [&] {
         await(repo.saveSharedConfig(Json{{"defaultView", "list"}}));
       }},
  };
  for (const auto& [name, write] : writes) {
    SCOPED_TRACE(name);
    expectSignedOut(write);
  }

  // Not marked: they answer signed out too.
  EXPECT_FALSE(repo.pendingFixtureTag(QStringLiteral("task-1")));
  EXPECT_FALSE(repo.consumeFixtureTag(QStringLiteral("task-1")));
  repo.replaceFlashcards({}, {}, {QStringLiteral("deck-1")});

  // Nothing changed, no number was used up.
  await(repo.login(QString(), QString()));
  const Workspace w = await(repo.loadWorkspace());
  EXPECT_EQ(w.settingsTheme, QStringLiteral("dark"));
  EXPECT_EQ(w.tags.size(), 2u);
  EXPECT_EQ(w.workflowItems.size(), 5u);
  EXPECT_EQ(repo.fixtureAllNotes().size(), 5u);
  EXPECT_TRUE(w.cards.empty());
  EXPECT_EQ(w.hiddenDeckIds, std::set<QString>{QStringLiteral("deck-1")});
  await(repo.mutateStructure("POST", "/api/groups", Json::object()));
  EXPECT_EQ(await(repo.loadWorkspace()).groups.back().id, QStringLiteral("demo-groups-1"));
  EXPECT_EQ(await(repo.createTask(draftTitled("t"))).id, QStringLiteral("task-6"));
}

// ---------------------------------------------------------------- createTask

class FixtureTaskWritesTest : public FixtureRepositoryTest {};

TEST_F(FixtureTaskWritesTest, CreateTaskNumbersFromSixAndStoresTheDraft) {
  TaskDraft draft = draftTitled("Escribir informe", "in_progress");
  draft.description = QStringLiteral("Detalles");
  draft.dueDate = QStringLiteral("2027-04-01");
  draft.groupId = QStringLiteral("group-1");
  draft.sprintId = QStringLiteral("sprint-1");
  draft.customStatusId = QStringLiteral("status-demo-review");
  draft.assigneeUserIds = {QString::fromLatin1(kCollaborator2Id), QStringLiteral("ghost"),
                           QStringLiteral("demo-user")};
  const TaskItem created = await(repo.createTask(draft));

  EXPECT_EQ(created.id, QStringLiteral("task-6"));
  EXPECT_EQ(created.userId, QStringLiteral("demo-user"));
  EXPECT_EQ(created.title, QStringLiteral("Escribir informe"));
  EXPECT_EQ(created.description, QStringLiteral("Detalles"));
  EXPECT_EQ(created.status, QStringLiteral("in_progress"));
  EXPECT_EQ(created.customStatusId, QStringLiteral("status-demo-review"));
  EXPECT_EQ(created.urgency, QStringLiteral("medium"));
  EXPECT_EQ(created.dueDate, QStringLiteral("2027-04-01"));
  EXPECT_EQ(created.groupId, QStringLiteral("group-1"));
  EXPECT_EQ(created.sprintId, QStringLiteral("sprint-1"));
  EXPECT_EQ(created.updatedAt, kNow);
  EXPECT_TRUE(created.recurrenceKnown && created.dueDateKnown && created.tagIdsKnown);
  EXPECT_EQ(created.subtasks, std::vector<Subtask>{});
  EXPECT_FALSE(created.isBlocked);
  EXPECT_EQ(created.assigneeUserIds, draft.assigneeUserIds);
  // Directory order, and only the people of the directory.
  ASSERT_EQ(created.assignees.size(), 2u);
  EXPECT_EQ(created.assignees[0].id, QStringLiteral("demo-user"));
  EXPECT_EQ(created.assignees[1].id, QString::fromLatin1(kCollaborator2Id));
  EXPECT_TRUE(created.tagIds.isEmpty());
  EXPECT_FALSE(created.sharedWithMe || created.stateCapabilitiesEnabled);
  EXPECT_FALSE(created.recurrence || created.timerElapsed || created.content || created.dueTime);

  const Workspace w = load();
  EXPECT_EQ(w.tasks.back(), created);
  EXPECT_EQ(await(repo.createTask(draftTitled("Otra"))).id, QStringLiteral("task-7"));
}

TEST_F(FixtureTaskWritesTest, InvalidDraftsAreRefusedAndUseNoNumber) {
  const std::vector<std::tuple<TaskDraft, const char*>> cases{
      {draftTitled("   ", "in-progress"), "La tarea necesita un título."},
      {draftTitled("Bien", "in-progress"), "Estado de tarea inválido."},
      {draftTitled("Bien", "trash"), "Estado de tarea inválido."},
  };
  for (const auto& [draft, message] : cases) {
    SCOPED_TRACE(message);
    expectRefused([&] { (void)await(repo.createTask(draft)); }, QString::fromUtf8(message), 400);
  }
  EXPECT_EQ(load().tasks.size(), 6u);
  EXPECT_EQ(await(repo.createTask(draftTitled("Válida"))).id, QStringLiteral("task-6"));
}

// ---------------------------------------------------------------- updateTask

TEST_F(FixtureTaskWritesTest, UpdateTaskAppliesEachPatchKey) {
  struct Case {
    const char* name;
    const char* taskId;
    Json fields;
    std::function<void(const TaskItem& before, const TaskItem& after)> check;
  };
  const std::vector<Case> cases{
      {"title", "task-2", Json{{"title", "Nuevo título"}},
       [](const TaskItem& b, const TaskItem& a) {
         EXPECT_EQ(a.title, QStringLiteral("Nuevo título"));
         EXPECT_EQ(a.updatedAt, b.updatedAt);
       }},
      {"title null keeps", "task-2", Json{{"title", nullptr}},
       [](const TaskItem& b, const TaskItem& a) { EXPECT_EQ(a.title, b.title); }},
      {"description", "task-2", Json{{"description", "Texto"}},
       [](const TaskItem&, const TaskItem& a) { EXPECT_EQ(a.description, QStringLiteral("Texto")); }},
      {"urgency null keeps", "task-1", Json{{"urgency", nullptr}},
       [](const TaskItem&, const TaskItem& a) { EXPECT_EQ(a.urgency, QStringLiteral("high")); }},
      {"urgency", "task-1", Json{{"urgency", "low"}},
       [](const TaskItem&, const TaskItem& a) { EXPECT_EQ(a.urgency, QStringLiteral("low")); }},
      {"timerElapsed", "task-2", Json{{"timerElapsed", 1500}},
       [](const TaskItem&, const TaskItem& a) {
         ASSERT_TRUE(a.timerElapsed);
         EXPECT_EQ(json::compact(*a.timerElapsed), "1500");
       }},
      {"timerElapsed fraction", "task-2", Json{{"timerElapsed", 7.0}},
       [](const TaskItem&, const TaskItem& a) { EXPECT_EQ(json::compact(*a.timerElapsed), "7.0"); }},
      {"recurrence", "task-2",
       Json{{"recurrence", {{"interval", 2}, {"unit", "week"}, {"resetSubtasks", true}}}},
       [](const TaskItem&, const TaskItem& a) {
         EXPECT_EQ(a.recurrence, (RecurrenceRule{2, QStringLiteral("week"), true}));
         EXPECT_TRUE(a.recurrenceKnown);
       }},
      {"dueDate empty clears", "task-1", Json{{"dueDate", ""}},
       [](const TaskItem&, const TaskItem& a) {
         EXPECT_FALSE(a.dueDate);
         EXPECT_TRUE(a.dueDateKnown);
       }},
      {"dueDate text", "task-3", Json{{"dueDate", "2027-05-06"}},
       [](const TaskItem&, const TaskItem& a) { EXPECT_EQ(a.dueDate, QStringLiteral("2027-05-06")); }},
      {"groupId null clears", "task-1", Json{{"groupId", nullptr}},
       [](const TaskItem&, const TaskItem& a) { EXPECT_FALSE(a.groupId); }},
      {"sprintId", "task-2", Json{{"sprintId", "sprint-1"}},
       [](const TaskItem&, const TaskItem& a) { EXPECT_EQ(a.sprintId, QStringLiteral("sprint-1")); }},
      {"subtasks", "task-1",
       Json{{"subtasks",
             Json::array({Json{{"id", "sub-9"}, {"title", "Nueva"}, {"parentTaskId", "task-1"}}})}},
       [](const TaskItem&, const TaskItem& a) {
         ASSERT_TRUE(a.subtasks);
         ASSERT_EQ(a.subtasks->size(), 1u);
         EXPECT_EQ((*a.subtasks)[0].id, QStringLiteral("sub-9"));
         EXPECT_EQ((*a.subtasks)[0].parentTaskId, QStringLiteral("task-1"));
       }},
      {"unblock", "task-1", Json{{"isBlocked", false}, {"blockingReason", nullptr}},
       [](const TaskItem&, const TaskItem& a) {
         EXPECT_FALSE(a.isBlocked);
         EXPECT_FALSE(a.blockingReason);
       }},
      {"block", "task-2", Json{{"isBlocked", true}, {"blockingReason", "Espera"}},
       [](const TaskItem&, const TaskItem& a) {
         EXPECT_TRUE(a.isBlocked);
         EXPECT_EQ(a.blockingReason, QStringLiteral("Espera"));
       }},
      {"assignees outside the directory", "task-2", Json{{"assigneeUserIds", {"ghost", kCollaborator1Id}}},
       [](const TaskItem&, const TaskItem& a) {
         EXPECT_EQ(a.assigneeUserIds, texts({"ghost", kCollaborator1Id}));
         ASSERT_EQ(a.assignees.size(), 1u);
         EXPECT_EQ(a.assignees[0].id, QString::fromLatin1(kCollaborator1Id));
       }},
      {"tagIds", "task-1", Json{{"tagIds", {"tag-2", "tag-1"}}},
       [](const TaskItem&, const TaskItem& a) {
         EXPECT_EQ(a.tagIds, texts({"tag-2", "tag-1"}));
       }},
      {"shared task keeps its sharing", "task-shared-1", Json{{"title", "Otro mensaje"}},
       [](const TaskItem&, const TaskItem& a) {
         EXPECT_TRUE(a.sharedWithMe);
         EXPECT_EQ(a.sharedVia, QStringLiteral("group"));
         EXPECT_EQ(a.userId, QString::fromLatin1(kCollaborator1Id));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TaskItem before = storedTask(QString::fromLatin1(c.taskId));
    const TaskItem after = await(repo.updateTask(before, TaskPatch{c.fields}));
    c.check(before, after);
    EXPECT_EQ(after.status, before.status);
    EXPECT_EQ(after.updatedAt, before.updatedAt);
    EXPECT_EQ(storedTask(before.id), after);
  }
  // A patched task keeps its place.
  EXPECT_EQ(idsOf(load().tasks), texts({"task-shared-1", "task-1", "task-2", "task-3", "task-4", "task-5"}));
}

TEST_F(FixtureTaskWritesTest, RecurrenceNullClearsTheRule) {
  TaskItem task = await(repo.updateTask(
      storedTask(QStringLiteral("task-2")),
      TaskPatch{Json{{"recurrence", {{"interval", 1}, {"unit", "day"}, {"resetSubtasks", false}}}}}));
  task = await(repo.updateTask(task, TaskPatch{Json{{"recurrence", nullptr}}}));
  EXPECT_FALSE(task.recurrence);
  EXPECT_FALSE(storedTask(QStringLiteral("task-2")).recurrence);
}

TEST_F(FixtureTaskWritesTest, UpdateTaskRefusals) {
  TaskItem stale = storedTask(QStringLiteral("task-2"));
  stale.title = QStringLiteral("Lo que el llamador creía");
  TaskItem missing = stale;
  missing.id = QStringLiteral("task-404");
  TaskItem unknownTags = storedTask(QStringLiteral("task-2"));
  unknownTags.tagIdsKnown = false;

  struct Case {
    const char* name;
    TaskItem task;
    Json fields;
    const char* message;
    int status;
  };
  const std::vector<Case> cases{
      {"stale in a patched field", stale, Json{{"title", "Nuevo"}}, "La tarea cambió.", 409},
      {"no such task", missing, Json{{"title", "Nuevo"}}, "Tarea no encontrada.", 404},
      {"empty patch", stale, Json::object(), "Campos de tarea inválidos.", 400},
      {"unknown key", stale, Json{{"status", "completed"}}, "Campos de tarea inválidos.", 400},
      {"due date null", stale, Json{{"dueDate", nullptr}}, "Selecciona una fecha válida.", 400},
      {"bad recurrence", stale, Json{{"recurrence", {{"interval", 0}}}}, "Repetición inválida.", 400},
      {"repeated tag", stale, Json{{"tagIds", {"tag-1", "tag-1"}}}, "Etiquetas inválidas.", 400},
      {"tags of a copy that does not know them", unknownTags, Json{{"tagIds", {"tag-1"}}},
       "Campos de tarea inválidos.", 400},
      // Validation of the caller's copy runs before the lookup.
      {"invalid patch of a missing task", missing, Json{{"dueDate", nullptr}}, "Selecciona una fecha válida.",
       400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectRefused([&] { (void)await(repo.updateTask(c.task, TaskPatch{c.fields})); },
                  QString::fromUtf8(c.message), c.status);
  }
  EXPECT_EQ(storedTask(QStringLiteral("task-2")).title, QStringLiteral("Preparar entrega"));

  // Stale only in a field the patch leaves alone: accepted.
  const TaskItem updated = await(repo.updateTask(stale, TaskPatch{Json{{"description", "ok"}}}));
  EXPECT_EQ(updated.title, QStringLiteral("Preparar entrega"));
  EXPECT_EQ(updated.description, QStringLiteral("ok"));
}

TEST_F(FixtureTaskWritesTest, UpdateTaskRefusesSubtasksOfACopyWithoutThem) {
  TaskItem copy = storedTask(QStringLiteral("task-1"));
  copy.subtasks.reset();
  expectRefused(
      [&] {
        (void)await(repo.updateTask(copy, TaskPatch{Json{{"subtasks", Json::array()}}}));
      },
      QStringLiteral("Recarga las subtareas antes de editarlas."), 409);
}

// ---------------------------------------------------------------- updateStatus

TEST_F(FixtureTaskWritesTest, UpdateStatusWritesStatusAndCustomStatus) {
  const TaskItem task1 = storedTask(QStringLiteral("task-1"));
  TaskItem moved =
      await(repo.updateStatus(task1, QStringLiteral("in_progress"), QStringLiteral("status-demo-review")));
  EXPECT_EQ(moved.status, QStringLiteral("in_progress"));
  EXPECT_EQ(moved.customStatusId, QStringLiteral("status-demo-review"));
  EXPECT_EQ(moved.updatedAt, task1.updatedAt);
  EXPECT_EQ(moved.title, task1.title);
  EXPECT_EQ(storedTask(QStringLiteral("task-1")), moved);

  moved = await(repo.updateStatus(moved, QStringLiteral("completed"), std::nullopt));
  EXPECT_EQ(moved.status, QStringLiteral("completed"));
  EXPECT_FALSE(moved.customStatusId);
}

TEST_F(FixtureTaskWritesTest, UpdateStatusRefusals) {
  TaskItem restricted = storedTask(QStringLiteral("task-1"));
  restricted.stateCapabilitiesEnabled = true;
  restricted.stateCapabilitiesAllowed = QStringList{QStringLiteral("completed")};
  TaskItem missing = storedTask(QStringLiteral("task-1"));
  missing.id = QStringLiteral("task-404");
  TaskItem staleStatus = storedTask(QStringLiteral("task-1"));
  staleStatus.status = QStringLiteral("completed");
  TaskItem staleCustom = storedTask(QStringLiteral("task-2"));
  staleCustom.customStatusId.reset();

  struct Case {
    const char* name;
    TaskItem task;
    const char* status;
    std::optional<QString> custom;
    const char* message;
    int code;
  };
  const std::vector<Case> cases{
      {"not allowed", restricted, "pending", std::nullopt, "Este cambio de estado no está permitido.", 403},
      {"no such task", missing, "completed", std::nullopt, "Tarea no encontrada.", 404},
      {"stale status", staleStatus, "in_progress", std::nullopt, "La tarea cambió.", 409},
      {"stale custom status", staleCustom, "in_progress", std::nullopt, "La tarea cambió.", 409},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectRefused([&] { (void)await(repo.updateStatus(c.task, QString::fromLatin1(c.status), c.custom)); },
                  QString::fromUtf8(c.message), c.code);
  }
  EXPECT_EQ(storedTask(QStringLiteral("task-1")).status, QStringLiteral("pending"));
  // Allowed by the caller's copy: the restricted copy may complete it.
  EXPECT_EQ(await(repo.updateStatus(restricted, QStringLiteral("completed"), std::nullopt)).status,
            QStringLiteral("completed"));
}

// ---------------------------------------------------------------- lifecycle

TEST_F(FixtureTaskWritesTest, LifecycleTrashRestoreDelete) {
  const QString id = QStringLiteral("task-1");
  expectRefused([&] { (void)repo.fixtureLifecycle(QStringLiteral("delete"), id); },
                QStringLiteral("Envía primero a la papelera."), 400);

  const std::optional<TaskItem> trashed = repo.fixtureLifecycle(QStringLiteral("trash"), id);
  ASSERT_TRUE(trashed);
  EXPECT_EQ(trashed->status, QStringLiteral("trash"));
  EXPECT_EQ(trashed->updatedAt, kSampleAt);
  EXPECT_FALSE(byId(load().tasks, id));
  EXPECT_EQ(idsOf(repo.fixtureTrashed()), texts({"task-1"}));

  const std::optional<TaskItem> restored = repo.fixtureLifecycle(QStringLiteral("restore"), id);
  EXPECT_EQ(restored->status, QStringLiteral("pending"));
  EXPECT_EQ(idsOf(load().tasks), texts({"task-shared-1", "task-1", "task-2", "task-3", "task-4", "task-5"}));

  (void)repo.fixtureLifecycle(QStringLiteral("trash"), id);
  EXPECT_FALSE(repo.fixtureLifecycle(QStringLiteral("delete"), id));
  const Workspace w = load();
  EXPECT_FALSE(byId(w.tasks, id));
  EXPECT_FALSE(byId(w.calendarItems, id));
  EXPECT_TRUE(repo.fixtureTrashed().empty());
  expectRefused([&] { (void)repo.fixtureLifecycle(QStringLiteral("restore"), id); },
                QStringLiteral("Tarea no disponible."), 404);
}

TEST_F(FixtureTaskWritesTest, RestoredTasksComeBackPendingWhateverTheyWere) {
  (void)repo.fixtureLifecycle(QStringLiteral("trash"), QStringLiteral("task-3"));
  EXPECT_EQ(repo.fixtureLifecycle(QStringLiteral("restore"), QStringLiteral("task-3"))->status,
            QStringLiteral("pending"));
}

// ---------------------------------------------------------------- schedule

TEST_F(FixtureTaskWritesTest, ScheduleSetsTheFieldsAndAdvancesTheEditTimeByOneMillisecond) {
  const Json fields{{"dueDate", "2027-06-01"},
                    {"dueTime", "10:15"},
                    {"dueTimeZone", "Europe/Madrid"},
                    {"calendarDurationMinutes", 30},
                    {"expectedUpdatedAt", fixture::kSampleUpdatedAt}};
  const TaskItem scheduled = repo.updateFixtureSchedule(QStringLiteral("task-1"), fields);
  EXPECT_EQ(scheduled.updatedAt, QStringLiteral("2026-10-26T12:00:00.001Z"));
  EXPECT_EQ(scheduled.dueDate, QStringLiteral("2027-06-01"));
  EXPECT_EQ(scheduled.dueTime, QStringLiteral("10:15"));
  EXPECT_EQ(scheduled.dueTimeZone, QStringLiteral("Europe/Madrid"));
  EXPECT_EQ(scheduled.calendarDurationMinutes, 30);
  EXPECT_TRUE(scheduled.dueDateKnown);
  EXPECT_EQ(scheduled.title, QStringLiteral("Revisar propuesta"));
  EXPECT_EQ(storedTask(QStringLiteral("task-1")), scheduled);
  EXPECT_EQ(byId(load().calendarItems, QStringLiteral("task-1"))->dueTime, QStringLiteral("10:15"));

  // The same call again carries an edit time that is now out of date.
  expectRefused([&] { (void)repo.updateFixtureSchedule(QStringLiteral("task-1"), fields); },
                QStringLiteral("La tarea cambió."), 409);

  // Keys left out clear their fields.
  const TaskItem cleared = repo.updateFixtureSchedule(
      QStringLiteral("task-1"),
      Json{{"dueDate", "2027-06-02"}, {"expectedUpdatedAt", "2026-10-26T12:00:00.001Z"}});
  EXPECT_EQ(cleared.dueDate, QStringLiteral("2027-06-02"));
  EXPECT_FALSE(cleared.dueTime || cleared.dueTimeZone || cleared.calendarDurationMinutes);
  EXPECT_EQ(cleared.updatedAt, QStringLiteral("2026-10-26T12:00:00.002Z"));
}

TEST_F(FixtureTaskWritesTest, ScheduleRefusals) {
  expectRefused([&] { (void)repo.updateFixtureSchedule(QStringLiteral("task-404"), Json::object()); },
                QStringLiteral("Tarea no disponible."), 404);
  expectRefused(
      [&] {
        (void)repo.updateFixtureSchedule(QStringLiteral("task-1"), Json{{"dueDate", "2027-01-01"}});
      },
      QStringLiteral("La tarea cambió."), 409);
  expectRefused(
      [&] {
        (void)repo.updateFixtureSchedule(QStringLiteral("task-1"),
                                         Json{{"expectedUpdatedAt", "2026-10-26T12:00:00Z"}});
      },
      QStringLiteral("La tarea cambió."), 409);
  EXPECT_EQ(storedTask(QStringLiteral("task-1")).dueDate, QStringLiteral("2026-11-03T12:00:00.000Z"));
}

// ---------------------------------------------------------------- entity states

TEST_F(FixtureTaskWritesTest, GroupStateSetsCompletionAndStampsNow) {
  const auto group1 = [&] { return *byId(load().groups, QStringLiteral("group-1")); };
  await(repo.mutateFixtureEntityState("group", "group-1", "completed", QStringLiteral("status-demo-review")));
  TaskGroup group = group1();
  EXPECT_EQ(group.status, QStringLiteral("completed"));
  EXPECT_EQ(group.customStatusId, QStringLiteral("status-demo-review"));
  EXPECT_EQ(group.completed, true);
  EXPECT_EQ(group.completedAt, kNow);
  EXPECT_EQ(group.updatedAt, kNow);
  EXPECT_EQ(idsOf(load().groups), texts({"group-1", "group-2", "group-shared-1"}));

  // Completed again: the first completion time stays.
  clock.advance(60'000);
  await(repo.mutateFixtureEntityState("group", "group-1", "completed", std::nullopt));
  group = group1();
  EXPECT_EQ(group.completedAt, kNow);
  EXPECT_EQ(group.updatedAt, formatIso8601UtcMs(clock.nowMs()));
  EXPECT_FALSE(group.customStatusId);

  await(repo.mutateFixtureEntityState("group", "group-1", "pending", std::nullopt));
  group = group1();
  EXPECT_EQ(group.completed, false);
  EXPECT_FALSE(group.completedAt);

  clock.advance(60'000);
  await(repo.mutateFixtureEntityState("group", "group-1", "completed", std::nullopt));
  EXPECT_EQ(group1().completedAt, formatIso8601UtcMs(clock.nowMs()));
}

TEST_F(FixtureTaskWritesTest, SprintStateSetsCompletionAndStampsNow) {
  await(repo.mutateFixtureEntityState("sprint", "sprint-2", "completed",
                                      QStringLiteral("status-demo-waiting")));
  Sprint sprint = *byId(load().sprints, QStringLiteral("sprint-2"));
  EXPECT_EQ(sprint.status, QStringLiteral("completed"));
  EXPECT_EQ(sprint.customStatusId, QStringLiteral("status-demo-waiting"));
  EXPECT_EQ(sprint.completedAt, kNow);
  EXPECT_EQ(sprint.updatedAt, kNow);
  EXPECT_FALSE(sprint.sharedWithMe);
  EXPECT_EQ(sprint.name, QStringLiteral("Plan personal"));

  await(repo.mutateFixtureEntityState("sprint", "sprint-2", "in_progress", std::nullopt));
  sprint = *byId(load().sprints, QStringLiteral("sprint-2"));
  EXPECT_EQ(sprint.status, QStringLiteral("in_progress"));
  EXPECT_FALSE(sprint.completedAt);
}

TEST_F(FixtureTaskWritesTest, EntityStateRefusals) {
  structure("PUT", QStringLiteral("/api/groups/group-2"), Json{{"archived", true}});
  struct Case {
    const char* type;
    const char* id;
    const char* message;
    int status;
  };
  const std::vector<Case> cases{
      {"group", "group-404", "Grupo no disponible.", 403},
      {"group", "group-2", "Grupo no disponible.", 403},
      {"sprint", "sprint-404", "Sprint no disponible.", 404},
      {"document", "doc-1", "Tipo inválido.", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.id);
    expectRefused([&] { await(repo.mutateFixtureEntityState(c.type, c.id, "completed", std::nullopt)); },
                  QString::fromUtf8(c.message), c.status);
  }
  EXPECT_EQ(byId(load().groups, QStringLiteral("group-2"))->status, QStringLiteral("pending"));
}

}  // namespace
}  // namespace dravel::test
