#include <gtest/gtest.h>

#include <stdexcept>

#include "app/state/controller/dravel_controller.h"
#include "tests/state/controller/held_demo_repository.h"
#include "tests/support/test_support.h"

namespace dravel::test {
namespace {

// A controller whose every task write fails with an error of its own.
class FailingWriteController final : public DravelController {
 public:
  using DravelController::DravelController;
  int writes = 0;
  QCoro::Task<bool> updateTask(TaskItem, TaskPatch) override {
    ++writes;
    throw std::runtime_error("disco lleno");
    co_return false;
  }
};

class TextWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    repository = std::make_shared<HeldDemoRepository>(clock);
    controller = std::make_unique<DravelController>(repository, DravelControllerOptions{.clock = &clock});
    signIn(*controller);
    taskId = controller->tasks[0].id;
  }
  void signIn(DravelController& c) {
    await(c.login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
    ASSERT_EQ(c.phase, DravelPhase::ready);
  }
  [[nodiscard]] const TaskItem& task() const {
    return *controller->tasks.find([&](const TaskItem& t) { return t.id == taskId; });
  }
  [[nodiscard]] static Json text(const char* key, const char* value) { return Json{{key, value}}; }

  ManualClock clock;
  std::shared_ptr<HeldDemoRepository> repository;
  std::unique_ptr<DravelController> controller;
  QString taskId;
};

TEST_F(TextWriterTest, SavesWhileTheTaskIsBusyBecomeOneWriteWithTheLastText) {
  repository->holding = true;
  auto status = controller->updateStatus(task(), QStringLiteral("completed"));
  auto first = controller->updateTaskText(taskId, text("description", "a"));
  auto second = controller->updateTaskText(taskId, text("title", "Título"));
  auto third = controller->updateTaskText(taskId, text("description", "abc"));
  EXPECT_TRUE(repository->taskPatches.empty());

  repository->holding = false;
  repository->release();
  await(std::move(status));
  EXPECT_TRUE(await(std::move(first)));
  EXPECT_TRUE(await(std::move(second)));
  EXPECT_TRUE(await(std::move(third)));
  ASSERT_EQ(repository->taskPatches.size(), 1);
  EXPECT_EQ(repository->taskPatches[0], (Json{{"description", "abc"}, {"title", "Título"}}));
  EXPECT_EQ(task().description, QStringLiteral("abc"));
  EXPECT_TRUE(controller->_taskTextDraining.isEmpty());
}

TEST_F(TextWriterTest, ASaveDuringAWriteIsSentAfterItAsASecondWrite) {
  repository->holding = true;
  auto first = controller->updateTaskText(taskId, text("title", "Uno"));
  ASSERT_EQ(repository->held(), 1);
  auto second = controller->updateTaskText(taskId, text("title", "Dos"));
  repository->holding = false;
  repository->release();
  EXPECT_TRUE(await(std::move(first)));
  EXPECT_TRUE(await(std::move(second)));
  ASSERT_EQ(repository->taskPatches.size(), 2);
  EXPECT_EQ(repository->taskPatches[0], text("title", "Uno"));
  EXPECT_EQ(repository->taskPatches[1], text("title", "Dos"));
  EXPECT_EQ(task().title, QStringLiteral("Dos"));
}

TEST_F(TextWriterTest, ASaveUnderAConfirmedTemporaryIdIsWrittenUnderTheServerId) {
  controller->reboundIds[QStringLiteral("tmp-1")] = taskId;
  EXPECT_TRUE(
      await(controller->updateTaskText(QStringLiteral("tmp-1"), text("title", "Por id del servidor"))));
  EXPECT_EQ(task().title, QStringLiteral("Por id del servidor"));
}

TEST_F(TextWriterTest, ATaskThatNeverBecomesFreeIsTriedAfterTwentySecondsAndRefused) {
  controller->uncertainTaskWrites.insert(taskId);
  auto saving = controller->updateTaskText(taskId, text("title", "Nunca"));
  clock.advance(19'999);
  EXPECT_FALSE(saving.isReady());
  EXPECT_TRUE(repository->taskPatches.empty());
  clock.advance(1);
  ASSERT_TRUE(waitUntil([&] { return saving.isReady(); }));
  EXPECT_FALSE(await(std::move(saving)));
  EXPECT_EQ(controller->error, QStringLiteral("Actualiza y revisa la tarea antes de continuar."));
  EXPECT_TRUE(repository->taskPatches.empty());
  EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(TextWriterTest, TheWaitEndsInTheNotificationThatFreesTheTask) {
  controller->uncertainTaskWrites.insert(taskId);
  auto saving = controller->updateTaskText(taskId, text("title", "Libre"));
  controller->uncertainTaskWrites.clear();
  controller->_notify();
  ASSERT_EQ(repository->taskPatches.size(), 1);
  EXPECT_TRUE(await(std::move(saving)));
  EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(TextWriterTest, AFailingBatchCompletesEveryCallerWithFalse) {
  auto failing =
      std::make_unique<FailingWriteController>(repository, DravelControllerOptions{.clock = &clock});
  signIn(*failing);
  failing->uncertainTaskWrites.insert(taskId);
  auto first = failing->updateTaskText(taskId, text("title", "Uno"));
  auto second = failing->updateTaskText(taskId, text("description", "Dos"));
  failing->uncertainTaskWrites.clear();
  failing->_notify();
  ASSERT_TRUE(waitUntil([&] { return first.isReady() && second.isReady(); }, 2000));
  EXPECT_FALSE(await(std::move(first)));
  EXPECT_FALSE(await(std::move(second)));
  EXPECT_EQ(failing->writes, 1);
  EXPECT_TRUE(failing->_taskTextDraining.isEmpty());

  // The next save starts a writer of its own.
  auto later = failing->updateTaskText(taskId, text("title", "Tres"));
  ASSERT_TRUE(waitUntil([&] { return later.isReady(); }, 2000));
  EXPECT_FALSE(await(std::move(later)));
  EXPECT_EQ(failing->writes, 2);
}

TEST_F(TextWriterTest, ASignOutDuringTheWaitEndsTheBatchWithoutAWrite) {
  controller->uncertainTaskWrites.insert(taskId);
  auto saving = controller->updateTaskText(taskId, text("title", "Tarde"));
  await(controller->logout());
  clock.advance(20'000);
  ASSERT_TRUE(waitUntil([&] { return saving.isReady(); }));
  EXPECT_FALSE(await(std::move(saving)));
  EXPECT_TRUE(repository->taskPatches.empty());
}

}  // namespace
}  // namespace dravel::test
