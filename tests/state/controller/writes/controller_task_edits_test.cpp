#include <gtest/gtest.h>

#include <functional>

#include "tests/state/controller/drain_fixture.h"
#include "tests/state/controller/held_demo_repository.h"

namespace dravel::test {
namespace {

const QString kSavedOnDevice =
    QStringLiteral("Cambio guardado en este dispositivo; pendiente de sincronización.");

class ControllerTaskEditsTest : public DrainFixture {
 protected:
  [[nodiscard]] TaskItem shown(const DravelController& controller, int n) const {
    const auto* task = taskOf(controller, taskId(n));
    EXPECT_TRUE(task) << n;
    return task ? *task : TaskItem{};
  }
  [[nodiscard]] std::string serverField(int n, const char* key) {
    return serverTask(taskId(n)).value(key, Json()).dump();
  }
  [[nodiscard]] static TaskPatch patchOf(Json fields) { return TaskPatch{std::move(fields)}; }
};

TEST_F(ControllerTaskEditsTest, AnEditIsQueuedAsAConditionalPutAndShowsAtOnce) {
  auto controller = ready();
  const auto task = shown(*controller, 2);
  server.clearRequests();
  ASSERT_TRUE(await(controller->updateTask(task, patchOf(Json{{"title", "Título nuevo"}}))));
  EXPECT_EQ(shown(*controller, 2).title, QStringLiteral("Título nuevo"));
  EXPECT_EQ(controller->syncError, kSavedOnDevice);
  ASSERT_TRUE(waitUntil([&] { return serverField(2, "title") == Json("Título nuevo").dump(); }));
  ASSERT_TRUE(waitUntil([&] { return controller->queue->operations().empty(); }));
  const auto puts = server.requestsTo("PUT", QStringLiteral("/api/tasks/") + task.id);
  ASSERT_EQ(puts.size(), 1);
  const auto body = puts[0].json().value_or(Json());
  EXPECT_EQ(body.value("expectedFields", Json()), (Json{{"title", task.title.toStdString()}}));
  // The owner is checked by the queue, not sent, when it is not patched.
  EXPECT_FALSE(body.contains("userId"));
}

TEST_F(ControllerTaskEditsTest, TheBaseCarriesTheOwnerOnlyForPatchesTheServerChecksAgainstIt) {
  auto controller = ready();
  serverDown();
  const auto task = shown(*controller, 4);
  ASSERT_TRUE(await(
      controller->_enqueueTask(task, Json{{"title", "Otro"}}, Json{{"title", task.title.toStdString()}})));
  ASSERT_TRUE(await(controller->_enqueueTask(task, Json{{"dueDate", "2027-02-01"}},
                                             Json{{"dueDate", task.dueDate->toStdString()}})));
  const auto ops = controller->queue->operations();
  ASSERT_EQ(ops.size(), 2);
  EXPECT_FALSE(ops[0].base.contains("userId"));
  EXPECT_EQ(ops[1].base.value("userId", Json()), Json(userId.toStdString()));
  EXPECT_EQ(shown(*controller, 4).dueDate, QStringLiteral("2027-02-01"));
}

TEST_F(ControllerTaskEditsTest, AnOfflineTitleEditSurvivesARestartAndIsSentWhenTheServerIsBack) {
  auto controller = ready();
  serverDown();
  ASSERT_TRUE(await(controller->updateTask(shown(*controller, 1), patchOf(Json{{"title", "Sin conexión"}}))));
  ASSERT_TRUE(waitUntil([&] { return !controller->_flushInFlight; }));
  ASSERT_EQ(controller->queue->operations().size(), 1);
  controller.reset();

  ASSERT_NE(server.start(server.port()), 0);
  auto restarted = makeController(makeRepository());
  await(restarted->restoreSession());
  ASSERT_EQ(restarted->phase, DravelPhase::ready);
  EXPECT_EQ(shown(*restarted, 1).title, QStringLiteral("Sin conexión"));
  ASSERT_TRUE(waitUntil([&] { return serverField(1, "title") == Json("Sin conexión").dump(); }));
  ASSERT_TRUE(waitUntil([&] { return restarted->queue->operations().empty(); }));
  EXPECT_EQ(shown(*restarted, 1).title, QStringLiteral("Sin conexión"));
}

TEST_F(ControllerTaskEditsTest, StatusAndSubtaskStatusShowAtOnceAndAreConfirmed) {
  auto controller = ready();
  const auto task = shown(*controller, 3);
  await(controller->updateStatus(task, QStringLiteral("completed")));
  EXPECT_EQ(shown(*controller, 3).status, QStringLiteral("completed"));
  ASSERT_TRUE(waitUntil([&] { return serverField(3, "status") == Json("completed").dump(); }));
  ASSERT_TRUE(waitUntil([&] { return controller->queue->operations().empty(); }));

  const auto edited = shown(*controller, 3);
  ASSERT_TRUE(edited.subtasks && edited.subtasks->size() == 3);
  const Subtask second = (*edited.subtasks)[1];
  ASSERT_TRUE(await(controller->updateSubtaskStatus(edited, second, QStringLiteral("trash"))));
  EXPECT_EQ((*shown(*controller, 3).subtasks)[1].status, QStringLiteral("trash"));
  ASSERT_TRUE(waitUntil([&] { return serverTask(taskId(3))["subtasks"][1].value("status", "") == "trash"; }));
  EXPECT_EQ(serverTask(taskId(3))["subtasks"][0].value("status", ""), "completed");

  EXPECT_FALSE(await(controller->updateSubtaskStatus(edited, second, QStringLiteral("done"))));
  EXPECT_EQ(controller->error, QStringLiteral("Subtarea o estado inválido."));
  EXPECT_FALSE(await(controller->updateSubtaskStatus(edited, Subtask{.id = QStringLiteral("otra")},
                                                     QStringLiteral("pending"))));
  EXPECT_EQ(controller->error, QStringLiteral("Subtarea o estado inválido."));
}

TEST_F(ControllerTaskEditsTest, RefusedEditsLeaveTheTaskAndTheQueueAlone) {
  struct Case {
    const char* name;
    std::function<void(DravelController&, const QString& id)> arrange;
    Json patch;
    QString error;
  };
  const std::vector<Case> cases = {
      {"schedule save running",
       [](DravelController& c, const QString& id) { c._scheduleSavesInFlight.insert(id); },
       Json{{"title", "x"}}, QStringLiteral("Revisa el horario pendiente antes de editar esta tarea.")},
      {"write in flight", [](DravelController& c, const QString& id) { c.pendingTaskWrites.insert(id); },
       Json{{"title", "x"}}, QStringLiteral("Actualiza y revisa la tarea antes de continuar.")},
      {"uncertain write", [](DravelController& c, const QString& id) { c.uncertainTaskWrites.insert(id); },
       Json{{"title", "x"}}, QStringLiteral("Actualiza y revisa la tarea antes de continuar.")},
      {"guarded action", [](DravelController& c, const QString&) { c.guardedActionInFlight = true; },
       Json{{"title", "x"}}, QStringLiteral("Actualiza y revisa la tarea antes de continuar.")},
      {"access changed", [](DravelController& c, const QString&) { c._accessChanged = true; },
       Json{{"title", "x"}}, QStringLiteral("No hay permiso confirmado para editar esta tarea.")},
      {"unknown field", [](DravelController&, const QString&) {}, Json{{"colour", "red"}},
       QStringLiteral("Campos de tarea inválidos.")},
      {"tags without a confirmed catalogue", [](DravelController&, const QString&) {},
       Json{{"tagIds", Json::array()}},
       QStringLiteral("No hay permiso confirmado o catálogo disponible para editar etiquetas.")},
      {"no durable queue", [](DravelController& c, const QString&) { c.queue.reset(); }, Json{{"title", "x"}},
       QStringLiteral(
           "El almacenamiento seguro no está disponible; conserva el cambio e inténtalo de nuevo.")},
  };
  auto controller = ready();
  serverDown();
  const auto held = controller->queue;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto task = shown(*controller, 2);
    c.arrange(*controller, task.id);
    EXPECT_FALSE(await(controller->updateTask(task, patchOf(c.patch))));
    EXPECT_EQ(controller->error, c.error);
    EXPECT_EQ(shown(*controller, 2).title, task.title);
    EXPECT_TRUE(held->operations().empty());
    controller->_scheduleSavesInFlight.clear();
    controller->pendingTaskWrites.clear();
    controller->uncertainTaskWrites.clear();
    controller->guardedActionInFlight = false;
    controller->_accessChanged = false;
    controller->queue = held;
  }
}

TEST_F(ControllerTaskEditsTest, StatusChangesWhileAWriteRunsAreDroppedSilently) {
  auto controller = ready();
  const auto task = shown(*controller, 2);
  controller->pendingTaskWrites.insert(task.id);
  controller->error.reset();
  await(controller->updateStatus(task, QStringLiteral("completed")));
  EXPECT_FALSE(controller->error);
  EXPECT_EQ(shown(*controller, 2).status, task.status);
  controller->pendingTaskWrites.clear();
  controller->uncertainTaskWrites.insert(task.id);
  await(controller->updateStatus(task, QStringLiteral("completed")));
  EXPECT_EQ(controller->error,
            QStringLiteral("Actualiza la lista y revisa el estado antes de volver a intentarlo."));
  EXPECT_TRUE(controller->queue->operations().empty());
}

class DemoTaskEditsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    repository = std::make_shared<HeldDemoRepository>(clock);
    controller = std::make_unique<DravelController>(repository, DravelControllerOptions{.clock = &clock});
    await(controller->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
    ASSERT_EQ(controller->phase, DravelPhase::ready);
  }
  [[nodiscard]] const TaskItem& grouped() const {
    const auto* task = controller->tasks.find([](const TaskItem& t) { return t.groupId.has_value(); });
    EXPECT_TRUE(task);
    return *task;
  }

  ManualClock clock;
  std::shared_ptr<HeldDemoRepository> repository;
  std::unique_ptr<DravelController> controller;
};

TEST_F(DemoTaskEditsTest, APlacementChangeIsFollowedByARefreshBeforeTheCallEnds) {
  const TaskItem task = grouped();
  const auto* other = controller->groups.find([&](const TaskGroup& g) { return g.id != *task.groupId; });
  ASSERT_TRUE(other);
  const QString target = other->id;
  const int loads = repository->loads;
  ASSERT_TRUE(await(controller->updateTask(task, TaskPatch{Json{{"groupId", target.toStdString()}}})));
  EXPECT_EQ(repository->loads, loads + 1);
  const auto* moved = controller->tasks.find([&](const TaskItem& t) { return t.id == task.id; });
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->groupId, target);
  EXPECT_TRUE(controller->pendingTaskWrites.isEmpty());

  // A title alone needs no reload.
  ASSERT_TRUE(await(controller->updateTask(*moved, TaskPatch{Json{{"title", "Sin recarga"}}})));
  EXPECT_EQ(repository->loads, loads + 1);
}

TEST_F(DemoTaskEditsTest, ARefreshAskedWhileAStatusWriteIsHeldRunsOnceAfterIt) {
  const TaskItem task = grouped();
  const int loads = repository->loads;
  repository->holding = true;
  auto writing = controller->updateStatus(task, QStringLiteral("completed"));
  ASSERT_TRUE(controller->pendingTaskWrites.contains(task.id));
  // Ignored while the write runs, without a message.
  await(controller->updateStatus(task, QStringLiteral("in_progress")));
  EXPECT_EQ(repository->statusWrites, 1);
  await(controller->refresh());
  await(controller->refresh());
  EXPECT_EQ(repository->loads, loads);

  repository->holding = false;
  repository->release();
  await(std::move(writing));
  EXPECT_FALSE(controller->pendingTaskWrites.contains(task.id));
  const auto* written = controller->tasks.find([&](const TaskItem& t) { return t.id == task.id; });
  ASSERT_TRUE(written);
  EXPECT_EQ(written->status, QStringLiteral("completed"));
  clock.advance(5000);
  ASSERT_TRUE(waitUntil([&] { return repository->loads == loads + 1 && !controller->refreshing; }));
  clock.advance(10'000);
  EXPECT_EQ(repository->loads, loads + 1);
}

}  // namespace
}  // namespace dravel::test
