#include "app/data/demo/fixture_sample_data.h"

namespace dravel {

namespace {

QString text(const char* value) { return QString::fromUtf8(value); }

constexpr char kInitialTheme[] = "dark";
constexpr std::int64_t kFirstTaskNumber = 6;
constexpr std::int64_t kFirstShareNumber = 3;

constexpr char kGroupSharedDescriptionPrefix[] = "Grupo compartido por ";
constexpr char kSampleNoteAt[] = "2026-11-05T15:00:00.000Z";
constexpr char kShareResourceGroup[] = "group";

ShareOwner shareOwner(const char* id, const char* name, const char* email) {
  return ShareOwner{text(id), text(name), text(email), std::nullopt};
}

std::vector<CanvasColumn> sampleColumns() {
  return {
      CanvasColumn{QStringLiteral("column-0"), QStringLiteral("Proyectos"), 0, std::nullopt},
      CanvasColumn{QStringLiteral("column-1"), QStringLiteral("Personal"), 1, std::nullopt},
  };
}

TaskGroup ownGroup(const char* id, const char* title, const char* color, std::int64_t column) {
  TaskGroup group;
  group.id = text(id);
  group.userId = text(fixture::kDemoUserId);
  group.title = text(title);
  group.color = text(color);
  group.status = text(kStatusPending);
  group.completed = false;
  group.archived = false;
  group.columnIndex = column;
  group.positionInColumn = 0;
  group.sharedWithMe = false;
  return group;
}

std::vector<TaskGroup> sampleGroups() {
  TaskGroup shared;
  shared.id = QStringLiteral("group-shared-1");
  shared.userId = text(fixture::kCollaborator1Id);
  shared.title = QStringLiteral("Campaña de lanzamiento");
  shared.color = QStringLiteral("#f59e0b");
  shared.description =
      text(kGroupSharedDescriptionPrefix) + text(fixture::kCollaborator1Name) + QLatin1Char('.');
  shared.status = text(kStatusInProgress);
  shared.dueDate = QStringLiteral("2026-12-15T00:00:00.000Z");
  shared.completed = false;
  shared.archived = false;
  shared.columnIndex = 1;
  shared.positionInColumn = 1;
  shared.sharedWithMe = true;
  shared.owner =
      shareOwner(fixture::kCollaborator1Id, fixture::kCollaborator1Name, fixture::kCollaborator1Email);
  shared.sharedVia = text(kSharedViaGroup);
  return {
      ownGroup("group-1", "Proyecto ejemplo", "#7c3aed", 0),
      ownGroup("group-2", "Personal", "#10b981", 1),
      shared,
  };
}

Sprint sampleSprint(const char* id, const char* groupId, const char* name, const char* icon,
                    std::int64_t order) {
  Sprint sprint;
  sprint.id = text(id);
  sprint.groupId = text(groupId);
  sprint.name = text(name);
  sprint.icon = text(icon);
  sprint.userId = text(fixture::kDemoUserId);
  sprint.status = text(kStatusPending);
  sprint.order = order;
  sprint.sharedWithMe = false;
  return sprint;
}

std::vector<FocusTag> sampleTags() {
  const QString owner = text(fixture::kDemoUserId);
  return {
      FocusTag{QStringLiteral("tag-1"), QStringLiteral("Desarrollo"), QStringLiteral("#7c3aed"), owner},
      FocusTag{QStringLiteral("tag-2"), QStringLiteral("Planeación"), QStringLiteral("#10b981"), owner},
  };
}

TaskItem sampleTask(const char* id, const char* owner, const char* title, const char* status,
                    const char* groupId) {
  TaskItem task;
  task.id = text(id);
  task.userId = text(owner);
  task.title = text(title);
  task.status = text(status);
  task.groupId = text(groupId);
  task.updatedAt = text(fixture::kSampleUpdatedAt);
  task.recurrenceKnown = true;
  task.dueDateKnown = true;
  task.tagIdsKnown = true;
  // Loaded and empty, so the subtasks of every sample task can be edited.
  task.subtasks = std::vector<Subtask>{};
  return task;
}

Subtask sampleSubtask(const char* id, const char* title, const char* status) {
  Subtask subtask;
  subtask.id = text(id);
  subtask.title = text(title);
  subtask.status = text(status);
  subtask.parentTaskId = QStringLiteral("task-1");
  return subtask;
}

std::vector<TaskItem> sampleTasks() {
  TaskItem shared = sampleTask("task-shared-1", fixture::kCollaborator1Id, "Definir mensaje principal",
                               kStatusInProgress, "group-shared-1");
  shared.urgency = QStringLiteral("medium");
  shared.sharedWithMe = true;
  shared.sharedVia = text(kSharedViaGroup);

  TaskItem task1 = sampleTask("task-1", fixture::kDemoUserId, "Revisar propuesta", kStatusPending, "group-1");
  task1.sprintId = QStringLiteral("sprint-1");
  task1.urgency = QStringLiteral("high");
  task1.dueDate = QStringLiteral("2026-11-03T12:00:00.000Z");
  task1.isBlocked = true;
  task1.blockingReason = QStringLiteral("Pendiente de aprobación");
  task1.assigneeUserIds = {text(fixture::kDemoUserId), text(fixture::kCollaborator1Id)};
  task1.assignees = fixture::directoryAssignees(task1.assigneeUserIds);
  task1.tagIds = {QStringLiteral("tag-1")};
  task1.subtasks = std::vector<Subtask>{
      sampleSubtask("sub-1", "Preparar borrador", kStatusCompleted),
      sampleSubtask("sub-2", "Revisar contenido", kStatusPending),
  };

  TaskItem task2 =
      sampleTask("task-2", fixture::kDemoUserId, "Preparar entrega", kStatusInProgress, "group-1");
  task2.customStatusId = QStringLiteral("status-demo-review");
  task2.urgency = QStringLiteral("medium");
  task2.tagIds = {QStringLiteral("tag-2")};

  TaskItem task3 = sampleTask("task-3", fixture::kDemoUserId, "Organizar notas", kStatusCompleted, "group-2");

  TaskItem task4 = sampleTask("task-4", fixture::kDemoUserId, "Acordar alcance", kStatusCompleted, "group-1");
  task4.urgency = QStringLiteral("low");

  TaskItem task5 = sampleTask("task-5", fixture::kDemoUserId, "Planear semana", kStatusPending, "group-2");
  task5.customStatusId = QStringLiteral("status-demo-waiting");
  task5.sprintId = QStringLiteral("sprint-2");
  task5.urgency = QStringLiteral("critical");

  return {shared, task1, task2, task3, task4, task5};
}

FlashcardItem sampleCard(const char* id, const char* front, const char* back, std::int64_t position) {
  FlashcardItem card;
  card.id = text(id);
  card.groupId = QStringLiteral("group-1");
  card.deckId = QStringLiteral("deck-1");
  card.front = text(front);
  card.back = text(back);
  card.due = true;
  card.revision = 0;
  card.position = position;
  return card;
}

WorkflowNote sharedGroupNote() {
  WorkflowNote note;
  note.id = QStringLiteral("demo-note-shared-1");
  note.authorUserId = text(fixture::kCollaborator1Id);
  note.resourceType = QStringLiteral("group");
  note.resourceId = QStringLiteral("group-shared-1");
  note.content = QStringLiteral("Revisemos el calendario de lanzamiento el viernes.");
  note.createdAt = text(kSampleNoteAt);
  note.updatedAt = text(kSampleNoteAt);
  note.authorName = text(fixture::kCollaborator1Name);
  note.originKind = text(kNoteOriginHuman);
  return note;
}

ShareInvitation receivedShare(const char* id, const char* ownerId, const char* ownerName,
                              const char* ownerEmail, const char* resourceId, const char* status,
                              const char* role, const char* resourceTitle) {
  ShareInvitation share;
  share.id = text(id);
  share.ownerId = text(ownerId);
  share.granteeEmail = text(fixture::kDemoUserEmail);
  share.resourceType = text(kShareResourceGroup);
  share.resourceId = text(resourceId);
  share.status = text(status);
  share.role = text(role);
  share.resourceTitle = text(resourceTitle);
  share.owner = shareOwner(ownerId, ownerName, ownerEmail);
  return share;
}

std::vector<ShareInvitation> sampleReceivedShares() {
  ShareInvitation first = receivedShare("share-1", fixture::kCollaborator1Id, fixture::kCollaborator1Name,
                                        fixture::kCollaborator1Email, "group-shared-1", "active", "editor",
                                        "Campaña de lanzamiento");
  first.granteeUserId = text(fixture::kDemoUserId);
  ShareInvitation second = receivedShare("share-2", fixture::kCollaborator2Id, fixture::kCollaborator2Name,
                                         fixture::kCollaborator2Email, fixture::kSharedGroup2Id, "pending",
                                         "viewer", "Rediseño del sitio web");
  return {first, second};
}

Json workflowSampleItem(const char* type, const char* itemId, const char* status) {
  return Json{{"type", type}, {"itemId", itemId}, {"status", status}};
}

Json workflowSampleNote(const char* id, const char* resourceType, const char* resourceId,
                        const char* content) {
  return Json{{"id", id},
              {"resourceType", resourceType},
              {"resourceId", resourceId},
              {"content", content},
              {"creationOrigin", Json{{"kind", kNoteOriginHuman}}},
              {"createdAt", fixture::kSampleUpdatedAt},
              {"updatedAt", fixture::kSampleUpdatedAt}};
}

Json buildWorkflowSample() {
  Json sample = Json::object();
  sample["items"] = Json::array({
      workflowSampleItem("task", "task-2", "in_progress"),
      workflowSampleItem("document", "doc-1", "pending"),
      workflowSampleItem("sprint", "sprint-1", "pending"),
      workflowSampleItem("group", "group-1", "pending"),
      workflowSampleItem("task", "task-1", "pending"),
  });
  sample["notes"] = Json::array({
      workflowSampleNote("note-task", "task", "task-2", "Nota sintética task"),
      workflowSampleNote("note-document", "document", "doc-1", "Nota sintética document"),
      workflowSampleNote("note-sprint", "sprint", "sprint-1", "Nota sintética sprint"),
      workflowSampleNote("note-group", "group", "group-1", "Nota sintética group"),
  });
  sample["document"] = Json{{"id", "doc-1"},
                            {"title", "Notas de planificación"},
                            {"content", "<p>Organizar los próximos pasos del proyecto.</p>"},
                            {"contentRevision", 0},
                            {"status", "pending"},
                            {"urgency", "low"},
                            {"linkedGroupIds", Json::array({"group-1"})},
                            {"tagIds", Json::array()},
                            {"linkedTaskIds", Json::array()},
                            {"isFavorite", false}};
  return sample;
}

}  // namespace

namespace fixture {

DravelUser demoUser() { return DravelUser{text(kDemoUserId), text(kDemoUserName), text(kDemoUserEmail)}; }

const std::vector<FocusAssignee>& assigneeDirectory() {
  static const std::vector<FocusAssignee> directory{
      FocusAssignee{text(kDemoUserId), text(kDemoUserName), text(kDemoUserEmail), std::nullopt},
      FocusAssignee{text(kCollaborator1Id), text(kCollaborator1Name), text(kCollaborator1Email),
                    std::nullopt},
      FocusAssignee{text(kCollaborator2Id), text(kCollaborator2Name), text(kCollaborator2Email),
                    std::nullopt},
  };
  return directory;
}

const std::vector<ContactSuggestion>& contactDirectory() {
  static const std::vector<ContactSuggestion> directory{
      ContactSuggestion{text(kCollaborator1Id), text(kCollaborator1Name), text(kCollaborator1Email),
                        std::nullopt},
      ContactSuggestion{text(kCollaborator2Id), text(kCollaborator2Name), text(kCollaborator2Email),
                        std::nullopt},
      ContactSuggestion{text(kCollaborator3Id), text(kCollaborator3Name), text(kCollaborator3Email),
                        std::nullopt},
      ContactSuggestion{std::nullopt, QString(), text(kInviteeEmail), std::nullopt},
  };
  return directory;
}

const std::vector<CustomStatus>& customStatuses() {
  static const std::vector<CustomStatus> statuses{
      CustomStatus{QStringLiteral("status-demo-review"), text(kDemoUserId), QStringLiteral("En revisión"),
                   text(kStatusInProgress), false, QStringLiteral("#0891B2"), QStringLiteral("eye"), 1},
      CustomStatus{QStringLiteral("status-demo-waiting"), text(kDemoUserId),
                   QStringLiteral("Esperando cliente"), text(kStatusPending), false,
                   QStringLiteral("#F97316"), QStringLiteral("pause-circle"), 1},
  };
  return statuses;
}

TaskGroup sharedGroup2() {
  TaskGroup group;
  group.id = text(kSharedGroup2Id);
  group.userId = text(kCollaborator2Id);
  group.title = QStringLiteral("Rediseño del sitio web");
  group.color = QStringLiteral("#3b82f6");
  group.status = text(kStatusPending);
  group.completed = false;
  group.archived = false;
  group.columnIndex = 0;
  group.positionInColumn = 1;
  group.sharedWithMe = true;
  group.owner = shareOwner(kCollaborator2Id, kCollaborator2Name, kCollaborator2Email);
  group.sharedVia = text(kSharedViaGroup);
  return group;
}

std::vector<FocusAssignee> directoryAssignees(const QStringList& ids) {
  std::vector<FocusAssignee> result;
  for (const FocusAssignee& entry : assigneeDirectory()) {
    if (ids.contains(entry.id)) result.push_back(entry);
  }
  return result;
}

const Json& workflowSample() {
  static const Json sample = buildWorkflowSample();
  return sample;
}

}  // namespace fixture

FixtureState sampleFixtureState() {
  FixtureState state;
  state.theme = text(kInitialTheme);
  state.sharedConfig =
      Json{{"defaultView", "canvas"}, {"defaultCalendarViewMode", "calendar"}, {"urgencyDaysThreshold", 7}};
  state.notes = {sharedGroupNote()};
  state.nextTaskNumber = kFirstTaskNumber;
  state.columns = sampleColumns();
  state.groups = sampleGroups();
  state.receivedShares = sampleReceivedShares();
  state.nextShareNumber = kFirstShareNumber;
  state.sprints = {
      sampleSprint("sprint-1", "group-1", "Semana actual", "zap", 0),
      sampleSprint("sprint-2", "group-2", "Plan personal", "target", 1),
  };
  state.decks = {FlashcardDeck{QStringLiteral("deck-1"), QStringLiteral("group-1"),
                               QStringLiteral("Conceptos clave"), std::nullopt, 0, false}};
  state.cards = {
      sampleCard("card-1", "¿Qué es Dravel?", "Un espacio para organizar proyectos y tareas.", 0),
      sampleCard("card-2", "¿Qué contiene un sprint?", "Un conjunto de tareas del proyecto.", 1),
  };
  state.tags = sampleTags();
  state.tasks = sampleTasks();
  return state;
}

}  // namespace dravel
