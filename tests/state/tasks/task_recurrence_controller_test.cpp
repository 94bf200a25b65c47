#include "app/state/tasks/task_recurrence_controller.h"

#include <gtest/gtest.h>

#include "tests/state/controller/drain_fixture.h"

namespace dravel::test {
namespace {

class TaskRecurrenceControllerTest : public DrainFixture {
 protected:
  void SetUp() override {
    DrainFixture::SetUp();
    controller = ready();
    id = taskId(1);
    ASSERT_TRUE(taskOf(*controller, id));
    ASSERT_TRUE(taskOf(*controller, id)->recurrenceKnown);
  }
  std::unique_ptr<DravelController> controller;
  QString id;
};

RecurrenceRule every(int interval, const char* unit) {
  return RecurrenceRule{interval, QString::fromLatin1(unit), false};
}

TEST_F(TaskRecurrenceControllerTest, ASecondChangeIsSentAfterTheFirst) {
  TaskRecurrenceController recurrence(*controller, id);
  ASSERT_TRUE(await(recurrence.load()));
  bool firstDone = false;
  bool first = false;
  auto firstRun = [&]() -> QCoro::Task<> {
    first = co_await recurrence.enqueue(every(2, "week"));
    firstDone = true;
  };
  auto running = firstRun();
  EXPECT_TRUE(recurrence.saving());
  EXPECT_EQ(recurrence.rule(), every(2, "week"));
  EXPECT_TRUE(await(recurrence.enqueue(every(3, "month"))));
  ASSERT_TRUE(waitUntil([&] { return firstDone; }));
  EXPECT_TRUE(first);
  EXPECT_FALSE(recurrence.saving());
  ASSERT_TRUE(
      waitUntil([&] { return controller->pendingOperations().empty() && !controller->_flushInFlight; }));

  QList<Json> sent;
  for (const auto& request : server.requestsTo("PUT", QStringLiteral("/api/tasks/") + id))
    if (const auto body = request.json()) sent << *body;
  ASSERT_GE(sent.size(), 1);
  // Whatever was merged on the way, the last request carries the second rule.
  const Json& last = sent.back();
  const Json* rule = json::find(last, "recurrence");
  if (!rule) rule = json::find(last.value("fields", Json::object()), "recurrence");
  ASSERT_TRUE(rule) << last.dump();
  EXPECT_EQ(RecurrenceRule::parse(*rule), every(3, "month"));
  EXPECT_EQ(RecurrenceRule::parse(serverTask(id).value("recurrence", Json())), every(3, "month"));
  EXPECT_EQ(taskOf(*controller, id)->recurrence, every(3, "month"));
}

TEST_F(TaskRecurrenceControllerTest, ALoadPrefersTheStoredDraft) {
  Json fields = Json{{"recurrence", every(5, "day").toJson()}};
  ASSERT_TRUE(await(controller->saveEntityFormDraft(QStringLiteral("task-recurrence"), id, fields,
                                                    Json{{"recurrence", nullptr}})));
  TaskRecurrenceController recurrence(*controller, id);
  EXPECT_FALSE(recurrence.loaded());
  ASSERT_TRUE(await(recurrence.load()));
  EXPECT_EQ(recurrence.rule(), every(5, "day"));
  EXPECT_TRUE(recurrence.canEdit());
}

TEST_F(TaskRecurrenceControllerTest, NothingIsAnsweredAfterSignOut) {
  TaskRecurrenceController recurrence(*controller, id);
  ASSERT_TRUE(await(recurrence.load()));
  await(controller->logout());
  EXPECT_FALSE(recurrence.canEdit());
  EXPECT_FALSE(await(recurrence.enqueue(every(2, "day"))));
  EXPECT_FALSE(recurrence.task());
}

}  // namespace
}  // namespace dravel::test
