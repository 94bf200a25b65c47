#include <gtest/gtest.h>

#include "app/state/tasks/task_assignees_controller.h"
#include "app/state/tasks/task_tags_controller.h"
#include "tests/state/controller/drain_fixture.h"

namespace dravel::test {
namespace {

const QString kDraftNotStored = QStringLiteral("No se pudo guardar el borrador local.");
const QString kDrafts = QStringLiteral("entity-form-drafts");

QStringList idsOf(const Json& list) {
  QStringList ids;
  if (list.is_array())
    for (const Json& id : list) ids << QString::fromStdString(id.get<std::string>());
  return ids;
}

class TaskPropertyControllersTest : public DrainFixture {
 protected:
  void SetUp() override {
    DrainFixture::SetUp();
    // The catalogue the tag controller accepts holds the user's own tags.
    for (auto& [key, tag] : server.collection(QStringLiteral("tags")).items()) tag["userId"] = userId.toStdString();
    controller = ready();
    ASSERT_TRUE(controller);
    id = taskId(kTask);
    ASSERT_TRUE(taskOf(*controller, id));
  }

  [[nodiscard]] QStringList serverTags() { return idsOf(serverTask(id).value("tagIds", Json())); }
  [[nodiscard]] QStringList serverAssignees() { return idsOf(serverTask(id).value("assigneeUserIds", Json())); }
  [[nodiscard]] QString tag(int n) const { return userId + QStringLiteral("-tag-") + QString::number(n); }

  // Task 2 holds two tags.
  static constexpr int kTask = 2;
  std::unique_ptr<DravelController> controller;
  QString id;
};

TEST_F(TaskPropertyControllersTest, TagsLoadConfirmTheCatalogueAndASaveReachesTheServer) {
  TaskTagsController tags(*controller, id);
  EXPECT_FALSE(tags.canEdit());
  ASSERT_TRUE(await(tags.load())) << tags.error().value_or(QString()).toStdString();
  EXPECT_TRUE(tags.canEdit());
  EXPECT_EQ(tags.catalogue().size(), 12u);
  EXPECT_EQ(tags.selection(), taskOf(*controller, id)->tagIds);
  EXPECT_TRUE(controller->canWriteTaskTags(*taskOf(*controller, id)));

  QStringList chosen = tags.selection();
  chosen.removeFirst();
  chosen << tag(9);
  ASSERT_TRUE(await(tags.saveDraft(chosen)));
  ASSERT_TRUE(await(tags.save())) << tags.error().value_or(QString()).toStdString();
  EXPECT_EQ(taskOf(*controller, id)->tagIds, chosen);
  EXPECT_TRUE(waitUntil([&] { return serverTags() == chosen; }));
  const auto patches = server.requestsTo("PUT", QStringLiteral("/api/tasks/") + id);
  ASSERT_FALSE(patches.isEmpty());
  EXPECT_TRUE(patches.last().json()->contains("tagIds"));
}

TEST_F(TaskPropertyControllersTest, TagSelectionsThatAreRefusedOrUnavailableAreNotSent) {
  TaskTagsController tags(*controller, id);
  ASSERT_TRUE(await(tags.load()));
  const QStringList before = tags.selection();
  for (const QStringList& bad : {QStringList{QString()}, QStringList{tag(1), tag(1)}}) {
    EXPECT_FALSE(await(tags.saveDraft(bad)));
    EXPECT_EQ(tags.selection(), before);
    EXPECT_FALSE(tags.error());
  }
  // An id the server's catalogue no longer holds.
  ASSERT_TRUE(await(tags.saveDraft(QStringList{tag(3)})));
  server.collection(QStringLiteral("tags")).erase(tag(3).toStdString());
  EXPECT_FALSE(await(tags.save()));
  EXPECT_EQ(tags.error(), QStringLiteral("Hay etiquetas no disponibles. Quítalas de la selección para guardar."));
  // The task's tags changed under the draft.
  TaskTagsController other(*controller, taskId(4));
  ASSERT_TRUE(await(other.load()));
  ASSERT_TRUE(await(other.saveDraft(QStringList{tag(5)})));
  auto changed = *taskOf(*controller, taskId(4));
  changed.tagIds = QStringList{tag(6)};
  controller->tasks = controller->tasks.replaced(*controller->tasks.indexOf(changed.id), changed);
  EXPECT_FALSE(await(other.save()));
  EXPECT_EQ(other.error(), QStringLiteral("Las etiquetas cambiaron; revisa antes de guardar."));
  EXPECT_TRUE(server.requestsTo("PUT", QStringLiteral("/api/tasks/") + id).isEmpty());
}

TEST_F(TaskPropertyControllersTest, AForeignTagFailsTheLoadAndLeavesTheTagsReadOnly) {
  server.collection(QStringLiteral("tags"))[tag(0).toStdString()]["userId"] = otherUserId.toStdString();
  TaskTagsController tags(*controller, id);
  EXPECT_FALSE(await(tags.load()));
  EXPECT_FALSE(tags.loaded());
  EXPECT_FALSE(tags.canEdit());
  EXPECT_EQ(tags.error(), QStringLiteral("No se pudo cargar el catálogo o el borrador."));
  EXPECT_FALSE(controller->canWriteTaskTags(*taskOf(*controller, id)));
  // A refusal of the server is shown with its own message and forgets the catalogue.
  Fault refused;
  refused.answer = HttpAnswer::error(503, QStringLiteral("En mantenimiento."));
  server.fail("GET", QStringLiteral("/api/tags"), refused);
  EXPECT_FALSE(await(tags.load()));
  EXPECT_TRUE(tags.error() && !tags.error()->isEmpty());
  EXPECT_NE(tags.error(), QStringLiteral("No se pudo cargar el catálogo o el borrador."));
}

TEST_F(TaskPropertyControllersTest, ACreatedTagJoinsTheSelectionAndItsReceiptIsConsumed) {
  TaskTagsController tags(*controller, id);
  ASSERT_TRUE(await(tags.load()));
  const auto created = await(tags.createTag(QStringLiteral("  Urgente  "), QStringLiteral("#ef4444")));
  ASSERT_TRUE(created) << tags.error().value_or(QString()).toStdString();
  EXPECT_EQ(created->name, QStringLiteral("Urgente"));
  EXPECT_TRUE(tags.selection().contains(created->id));
  EXPECT_TRUE(controller->tags.find([&](const FocusTag& t) { return t.id == created->id; }));
  EXPECT_TRUE(controller->queue->createdTagReceipts(id).empty());
  EXPECT_FALSE(tags.hasConfirmedTagPending());
  const auto posts = server.requestsTo("POST", QStringLiteral("/api/tags"));
  ASSERT_EQ(posts.size(), 1);
  EXPECT_EQ(posts[0].json()->value("color", Json()), "#ef4444");
  // Empty names ask nothing.
  EXPECT_FALSE(await(tags.createTag(QStringLiteral("   "), QStringLiteral("#ef4444"))));
  EXPECT_EQ(server.requestsTo("POST", QStringLiteral("/api/tags")).size(), 1);
}

TEST_F(TaskPropertyControllersTest, ACreatedTagWhoseAnswerIsLostIsRecoveredIntoTheSelection) {
  QString createdId;
  {
    auto tags = std::make_unique<TaskTagsController>(*controller, id);
    ASSERT_TRUE(await(tags->load()));
    // The picker goes away while the server creates the tag.
    Fault held;
    held.holdAnswer = true;
    held.times = 1;
    server.fail("POST", QStringLiteral("/api/tags"), held);
    auto creating = tags->createTag(QStringLiteral("Nueva"), QStringLiteral("#22c55e"));
    ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 1; }));
    tags.reset();
    server.releaseHeldAnswers();
    EXPECT_FALSE(await(std::move(creating)));
  }
  ASSERT_TRUE(waitUntil([&] { return !controller->queue->createdTagReceipts(id).empty(); }));
  const Json receipt = controller->queue->createdTagReceipts(id).front();
  createdId = QString::fromStdString(receipt["serverReceipt"]["id"].get<std::string>());

  TaskTagsController again(*controller, id);
  EXPECT_TRUE(again.hasConfirmedTagPending());
  // Another creation waits for the recovery.
  ASSERT_TRUE(await(again.load()));
  EXPECT_TRUE(again.selection().contains(createdId));
  EXPECT_FALSE(again.hasConfirmedTagPending());
  EXPECT_TRUE(controller->queue->createdTagReceipts(id).empty());
  const auto draft = await(controller->getEntityFormDraftOrThrow(QStringLiteral("task-tags"), id));
  ASSERT_TRUE(draft);
  EXPECT_TRUE(idsOf((*draft)["fields"]["tagIds"]).contains(createdId));
}

TEST_F(TaskPropertyControllersTest, AFailingDraftWriteIsReportedAndKeepsTheCreatedTagForRecovery) {
  TaskTagsController tags(*controller, id);
  ASSERT_TRUE(await(tags.load()));
  counting->failingWrites.insert(kDrafts);
  EXPECT_FALSE(await(tags.saveDraft(QStringList{tag(7)})));
  EXPECT_EQ(tags.error(), kDraftNotStored);
  EXPECT_FALSE(await(tags.createTag(QStringLiteral("Sin guardar"), QStringLiteral("#3b82f6"))));
  EXPECT_EQ(tags.error(), QStringLiteral("Etiqueta creada; no se pudo conservar la selección en el dispositivo."));
  EXPECT_TRUE(tags.hasConfirmedTagPending());
  EXPECT_FALSE(await(tags.createTag(QStringLiteral("Otra"), QStringLiteral("#3b82f6"))));
  EXPECT_EQ(tags.error(), QStringLiteral("Recupera la etiqueta creada antes de intentar otra creación."));
  counting->failingWrites.clear();
  EXPECT_TRUE(await(tags.load()));
  EXPECT_FALSE(tags.hasConfirmedTagPending());
}

TEST_F(TaskPropertyControllersTest, AResultArrivingAfterSignOutAppliesNothing) {
  TaskTagsController tags(*controller, id);
  TaskAssigneesController people(*controller, id);
  Fault held;
  held.holdAnswer = true;
  server.fail("GET", QStringLiteral("/api/tags"), held);
  server.fail("GET", QStringLiteral("/api/shares/assignees"), held);
  auto loadingTags = tags.load();
  auto loadingPeople = people.load();
  ASSERT_TRUE(waitUntil([&] { return server.heldAnswerCount() == 2; }));
  await(controller->logout());
  server.releaseHeldAnswers();
  EXPECT_FALSE(await(std::move(loadingTags)));
  EXPECT_FALSE(await(std::move(loadingPeople)));
  EXPECT_FALSE(tags.loaded());
  EXPECT_TRUE(tags.catalogue().empty());
  EXPECT_TRUE(people.candidates().empty());
  EXPECT_FALSE(people.loaded());
  EXPECT_FALSE(tags.canEdit());
  EXPECT_FALSE(people.canAssign());
}

TEST_F(TaskPropertyControllersTest, AssigneesLoadAndASaveReachesTheServer) {
  TaskAssigneesController people(*controller, id);
  ASSERT_TRUE(people.canAssign());
  ASSERT_TRUE(await(people.load())) << people.error().value_or(QString()).toStdString();
  ASSERT_FALSE(people.candidates().empty());
  EXPECT_EQ(people.candidates().front().id, userId);
  const auto asked = server.requestsTo("GET", QStringLiteral("/api/shares/assignees"));
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].queryValue(QStringLiteral("taskId")), id);
  ASSERT_TRUE(await(people.saveDraft(QStringList{userId})));
  ASSERT_TRUE(await(people.save())) << people.error().value_or(QString()).toStdString();
  EXPECT_TRUE(waitUntil([&] { return serverAssignees() == QStringList{userId}; }));
}

TEST_F(TaskPropertyControllersTest, AssigneeSelectionsAreRefusedWhenTooLongRepeatedOrUnreachable) {
  TaskAssigneesController people(*controller, id);
  ASSERT_TRUE(await(people.load()));
  QStringList many;
  for (int i = 0; i < 101; ++i) many << QStringLiteral("u%1").arg(i);
  for (const QStringList& bad : {many, QStringList{userId, userId}, QStringList{QString()}}) {
    EXPECT_FALSE(await(people.saveDraft(bad)));
    EXPECT_FALSE(people.error());
  }
  many.removeLast();
  EXPECT_TRUE(await(people.saveDraft(many)));
  EXPECT_FALSE(await(people.save()));
  EXPECT_EQ(people.error(),
            QStringLiteral("Hay responsables que ya no tienen acceso. Quítalos de la selección para guardar."));
  EXPECT_TRUE(server.requestsTo("PUT", QStringLiteral("/api/tasks/") + id).isEmpty());
}

TEST_F(TaskPropertyControllersTest, AssigneeRefusalsForgetTheRight) {
  struct Case {
    int status;
    bool taskGone;
  };
  for (const Case c : {Case{403, false}, Case{404, true}}) {
    SCOPED_TRACE(c.status);
    const QString task = c.status == 403 ? taskId(3) : taskId(5);
    TaskAssigneesController people(*controller, task);
    ASSERT_TRUE(people.canAssign());
    Fault refused;
    refused.answer = HttpAnswer::error(c.status, QStringLiteral("Sin acceso a la tarea."));
    refused.times = 1;
    server.fail("GET", QStringLiteral("/api/shares/assignees"), refused);
    EXPECT_FALSE(await(people.load()));
    EXPECT_EQ(people.error(), QStringLiteral("Sin acceso a la tarea."));
    EXPECT_FALSE(people.canAssign());
    EXPECT_EQ(taskOf(*controller, task) == nullptr, c.taskGone);
  }
}

TEST_F(TaskPropertyControllersTest, DiscardingADraftGoesBackToTheTasksAssignment) {
  TaskAssigneesController people(*controller, id);
  ASSERT_TRUE(await(people.load()));
  const QStringList saved = taskOf(*controller, id)->assigneeUserIds;
  ASSERT_TRUE(await(people.saveDraft(QStringList{userId, otherUserId})));
  TaskAssigneesController reread(*controller, id);
  ASSERT_TRUE(await(reread.load()));
  EXPECT_EQ(reread.selectedIds(), (QStringList{userId, otherUserId}));
  EXPECT_TRUE(await(people.discardDraft()));
  EXPECT_EQ(people.selectedIds(), saved);
  EXPECT_FALSE(await(controller->getEntityFormDraftOrThrow(QStringLiteral("task-assignees"), id)));
}

// A task window's controller: its own task only, with the hub's capabilities.
class WindowController final : public DravelController {
 public:
  using DravelController::DravelController;
  [[nodiscard]] bool inTaskWindow() const override { return true; }
  [[nodiscard]] bool canEditTaskTags(const TaskItem& task) const override {
    return task.id == ownTask && editTags && DravelController::canEditTaskTags(task);
  }
  [[nodiscard]] bool canAssignTask(const TaskItem& task) const override {
    return task.id == ownTask && assign && DravelController::canAssignTask(task);
  }
  QString ownTask;
  bool editTags = false;
  bool assign = false;
};

TEST_F(TaskPropertyControllersTest, InATaskWindowOnlyTheOwnTaskWithItsCapabilitiesIsEditable) {
  DravelControllerOptions options;
  options.workspaceOrigin = origin;
  options.workspaceStore = counting;
  options.clock = &clock;
  WindowController window(makeRepository(), std::move(options));
  await(window.login(kAnaEmail, kAnaPassword));
  ASSERT_EQ(window.phase, DravelPhase::ready);
  window.ownTask = id;
  TaskTagsController own(window, id);
  TaskTagsController other(window, taskId(4));
  TaskAssigneesController people(window, id);
  const int tagReads = server.requestsTo("GET", QStringLiteral("/api/tags")).size();
  EXPECT_FALSE(await(own.load()));
  EXPECT_FALSE(await(people.load()));
  EXPECT_EQ(server.requestsTo("GET", QStringLiteral("/api/tags")).size(), tagReads);
  EXPECT_TRUE(server.requestsTo("GET", QStringLiteral("/api/shares/assignees")).isEmpty());
  window.editTags = true;
  window.assign = true;
  EXPECT_TRUE(await(own.load()));
  EXPECT_TRUE(own.canEdit());
  EXPECT_TRUE(await(people.load()));
  EXPECT_TRUE(people.canAssign());
  EXPECT_FALSE(await(other.load()));
  // The capability taken away empties what was loaded at the next notification.
  window.editTags = false;
  emit window.changed();
  EXPECT_FALSE(own.loaded());
  EXPECT_TRUE(own.catalogue().empty());
}

}  // namespace
}  // namespace dravel::test
