#include "app/state/signals/task_signals_controller.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>
#include <deque>

#include "app/models/base/errors.h"
#include "app/models/base/iso8601.h"
#include "tests/support/test_support.h"

namespace dravel {

// Holds a request until the test answers it.
class RequestGate : public QObject {
  Q_OBJECT
 signals:
  void opened();
};

namespace {

struct SentRequest {
  QString method;
  QString path;
};

Json signalRow(const char* id, const char* taskId, const char* kind, Json extra = Json::object()) {
  Json row = {{"id", id}, {"taskId", taskId}, {"kind", kind}};
  for (const auto& [key, value] : extra.items()) row[key] = value;
  return row;
}

class TaskSignalsTest : public ::testing::Test {
 protected:
  // What the next requests answer, in order; a request without a scripted
  // answer waits at the gate until `open` scripts one.
  struct Answer {
    std::optional<Json> data;
    std::optional<int> errorStatus;
  };

  TaskSignalsController::RequestProvider provider() {
    return [this]() -> RequestFunction {
      if (!serverReachable) return {};
      return [this](QString method, QString path, std::optional<Json>) -> QCoro::Task<Json> {
        sent.push_back({method, path});
        while (answers.empty()) co_await qCoro(&gate, &RequestGate::opened);
        Answer answer = answers.front();
        answers.pop_front();
        if (answer.errorStatus) throw DravelException(QStringLiteral("falló"), *answer.errorStatus);
        Json data = answer.data.value_or(Json());
        co_return data;
      };
    };
  }

  void open(Answer answer) {
    answers.push_back(std::move(answer));
    emit gate.opened();
  }

  QString isoIn(std::int64_t ms) const { return formatIso8601UtcMs(clock.nowMs() + ms); }

  ManualClock clock;
  RequestGate gate;
  bool serverReachable = true;
  std::deque<Answer> answers;
  std::vector<SentRequest> sent;
  std::vector<TaskSignal> attention;
  TaskSignalsController controller{[this](const TaskSignal& s) { attention.push_back(s); }, provider(),
                                   clock};
  int notified = 0;
  QMetaObject::Connection counting =
      QObject::connect(&controller, &TaskSignalsController::changed, [this] { ++notified; });
};

QStringList idsOf(const std::vector<TaskSignal>& items) {
  QStringList ids;
  for (const TaskSignal& s : items) ids << s.id;
  return ids;
}

TEST_F(TaskSignalsTest, LoadReadsEveryAnswerShapeAndTreats404AsEmpty) {
  const Json list = Json::array({signalRow("s1", "t1", "working"), Json("junk"),
                                 signalRow("s2", "t2", "blocked", {{"expiresAt", "2000-01-01T00:00:00Z"}})});
  const Json shapes[] = {Json{{"data", {{"signals", list}}}}, Json{{"signals", list}}, list,
                         Json{{"signals", nullptr}, {"data", {{"signals", list}}}}};
  for (const Json& shape : shapes) {
    answers.push_back({shape, std::nullopt});
    test::await(controller.load());
    EXPECT_EQ(idsOf(controller.signalList()), QStringList{"s1"}) << shape.dump();
  }
  EXPECT_EQ(sent.back().method, "GET");
  EXPECT_EQ(sent.back().path, "/api/task-signals");
  EXPECT_TRUE(attention.empty()) << "loaded signals raise no notification";
  EXPECT_FALSE(controller.takeFresh("t1")) << "loaded signals are never fresh";

  answers.push_back({std::nullopt, 500});
  const int before = notified;
  test::await(controller.load());
  EXPECT_EQ(idsOf(controller.signalList()), QStringList{"s1"}) << "a failed load keeps the signals";
  EXPECT_EQ(notified, before);
  EXPECT_FALSE(controller.loading());

  answers.push_back({std::nullopt, 404});
  test::await(controller.load());
  EXPECT_TRUE(controller.signalList().empty());
}

TEST_F(TaskSignalsTest, EventsUpsertBindAndRemoveByKey) {
  controller.applyEvent(Json{{"taskId", "t1"}, {"signal", signalRow("a", "t1", "working")}});
  controller.applyEvent(
      Json{{"taskId", "t1"}, {"subtaskId", "sub"}, {"signal", signalRow("b", "t1", "needs_review")}});
  ASSERT_TRUE(controller.subtaskSignal("t1", "sub"));
  EXPECT_EQ(controller.subtaskSignal("t1", "sub")->id, "b") << "bound to the payload's subtask";
  EXPECT_EQ(idsOf(controller.signalsForTask("t1")), (QStringList{"b", "a"}));

  // Ignored: not a map, no task id, an unparseable signal, a signal of another key.
  const int before = notified;
  controller.applyEvent(Json::array());
  controller.applyEvent(Json{{"signal", nullptr}});
  controller.applyEvent(Json{{"taskId", "t1"}, {"signal", {{"id", "x"}}}});
  controller.applyEvent(Json{{"taskId", "t9"}, {"signal", signalRow("c", "t1", "working")}});
  EXPECT_EQ(notified, before);

  controller.applyEvent(Json{{"taskId", "t1"}, {"signal", nullptr}});
  EXPECT_FALSE(controller.signalFor("t1"));
  EXPECT_TRUE(controller.subtaskSignal("t1", "sub")) << "only the task-level signal goes";
}

TEST_F(TaskSignalsTest, TheSameVersionTwiceNotifiesTwiceButCallsForAttentionOnce) {
  const Json event = {{"taskId", "t1"},
                      {"signal", signalRow("a", "t1", "needs_review", {{"updatedAt", "1"}})}};
  controller.applyEvent(event);
  controller.applyEvent(event);
  EXPECT_EQ(notified, 2);
  EXPECT_EQ(attention.size(), 1u);
  EXPECT_TRUE(controller.takeFresh("t1"));
  EXPECT_FALSE(controller.takeFresh("t1"));

  // A new version of the same kind: attention again, no new pulse.
  controller.applyEvent(
      Json{{"taskId", "t1"}, {"signal", signalRow("a", "t1", "needs_review", {{"updatedAt", "2"}})}});
  EXPECT_EQ(attention.size(), 2u);
  EXPECT_FALSE(controller.takeFresh("t1"));
}

TEST_F(TaskSignalsTest, FreshMarksLastEightSeconds) {
  controller.applyEvent(Json{{"taskId", "t1"}, {"signal", signalRow("a", "t1", "working")}});
  controller.applyEvent(Json{{"taskId", "t2"}, {"signal", signalRow("b", "t2", "working")}});
  controller.applyEvent(
      Json{{"taskId", "t2"}, {"subtaskId", "s"}, {"signal", signalRow("c", "t2", "done_fyi")}});
  clock.advance(8'000);
  EXPECT_TRUE(controller.takeFresh("t1"));
  EXPECT_EQ(controller.takeFreshRowKey("t2"), (TaskSignalKey{"t2", QStringLiteral("s")}));
  EXPECT_FALSE(controller.takeFreshRowKey("t2"));
  clock.advance(1'000);
  EXPECT_FALSE(controller.takeFresh("t2"));
}

TEST_F(TaskSignalsTest, EventsDuringALoadSurviveItsAnswer) {
  controller.applyEvent(Json{{"taskId", "gone"}, {"signal", signalRow("g", "gone", "working")}});
  auto loading = controller.load();
  ASSERT_TRUE(controller.loading());
  controller.applyEvent(Json{{"taskId", "live"}, {"signal", signalRow("l", "live", "blocked")}});
  controller.applyEvent(Json{{"taskId", "gone"}, {"signal", nullptr}});
  open({Json::array({signalRow("g2", "gone", "working"), signalRow("o", "other", "working")}), std::nullopt});
  test::await(std::move(loading));
  EXPECT_EQ(idsOf(controller.signalList()), (QStringList{"l", "o"}));
}

TEST_F(TaskSignalsTest, ANewerLoadOrAClearDropsAnOlderAnswer) {
  auto first = controller.load();
  auto second = controller.load();
  open({Json::array({signalRow("old", "t1", "working")}), std::nullopt});
  test::await(std::move(first));
  EXPECT_TRUE(controller.loading()) << "the newer load is still in flight";
  open({Json::array({signalRow("new", "t1", "working")}), std::nullopt});
  test::await(std::move(second));
  EXPECT_EQ(idsOf(controller.signalList()), QStringList{"new"});

  auto third = controller.load();
  controller.clear();
  open({Json::array({signalRow("late", "t1", "working")}), std::nullopt});
  test::await(std::move(third));
  EXPECT_TRUE(controller.signalList().empty());
}

TEST_F(TaskSignalsTest, DismissRemovesAtOnceAndRestoresOnARefusal) {
  controller.applyEvent(
      Json{{"taskId", "t 1"}, {"subtaskId", "a b"}, {"signal", signalRow("a", "t 1", "working")}});
  answers.push_back({std::nullopt, 500});
  EXPECT_FALSE(test::await(controller.dismiss("t 1", QStringLiteral("a b"))));
  EXPECT_EQ(sent.back().method, "DELETE");
  EXPECT_EQ(sent.back().path, "/api/tasks/t%201/signal?subtaskId=a+b");
  ASSERT_TRUE(controller.subtaskSignal("t 1", "a b")) << "back after the refusal";
  EXPECT_EQ(controller.dismissError("t 1", QStringLiteral("a b")), kSignalDismissFailedMessage);

  answers.push_back({std::nullopt, 404});
  EXPECT_TRUE(test::await(controller.dismiss("t 1", QStringLiteral("a b"))));
  EXPECT_FALSE(controller.subtaskSignal("t 1", "a b"));
  EXPECT_FALSE(test::await(controller.dismiss("t 1", QStringLiteral("a b")))) << "nothing left to dismiss";
}

TEST_F(TaskSignalsTest, ARefusedDismissalAfterClearOrANewerSignalRestoresNothing) {
  controller.applyEvent(Json{{"taskId", "t1"}, {"signal", signalRow("a", "t1", "working")}});
  auto dismissing = controller.dismiss("t1");
  controller.applyEvent(Json{{"taskId", "t1"}, {"signal", signalRow("b", "t1", "working")}});
  open({std::nullopt, 500});
  EXPECT_FALSE(test::await(std::move(dismissing)));
  EXPECT_EQ(controller.signalFor("t1")->id, "b");
  EXPECT_FALSE(controller.dismissError("t1"));

  dismissing = controller.dismiss("t1");
  controller.clear();
  open({std::nullopt, 500});
  EXPECT_FALSE(test::await(std::move(dismissing)));
  EXPECT_TRUE(controller.signalList().empty());
}

TEST_F(TaskSignalsTest, DismissingDuringALoadKeepsTheSignalAway) {
  controller.applyEvent(Json{{"taskId", "t1"}, {"signal", signalRow("a", "t1", "working")}});
  auto loading = controller.load();
  auto dismissing = controller.dismiss("t1");
  open({Json::array({signalRow("a", "t1", "working")}), std::nullopt});  // the load's answer
  test::await(std::move(loading));
  EXPECT_FALSE(controller.signalFor("t1"));
  open({Json(), std::nullopt});
  EXPECT_TRUE(test::await(std::move(dismissing)));
  EXPECT_FALSE(controller.signalFor("t1"));
}

TEST_F(TaskSignalsTest, WithoutARequestFunctionLoadDoesNothingAndDismissalIsLocal) {
  serverReachable = false;
  controller.applyEvent(Json{{"taskId", "t1"}, {"signal", signalRow("a", "t1", "working")}});
  const int before = notified;
  test::await(controller.load());
  EXPECT_EQ(notified, before);
  EXPECT_TRUE(test::await(controller.dismiss("t1")));
  EXPECT_TRUE(controller.signalList().empty());
  EXPECT_TRUE(sent.empty());
}

TEST_F(TaskSignalsTest, ASignalExpiresFiftyMillisecondsAfterItsInstant) {
  controller.applyEvent(
      Json{{"taskId", "t1"},
           {"signal", signalRow("a", "t1", "working", {{"expiresAt", json::toStd(isoIn(10'000))}})}});
  controller.applyEvent(Json{{"taskId", "t2"}, {"signal", signalRow("b", "t2", "working")}});
  const int before = notified;
  clock.advance(10'049);
  EXPECT_EQ(controller.signalList().size(), 2u);
  clock.advance(1);
  EXPECT_EQ(idsOf(controller.signalList()), QStringList{"b"});
  EXPECT_EQ(notified, before + 1);
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(TaskSignalsTest, DisplayOrderIsKindThenTaskLevelThenNewest) {
  controller.applyEvent(Json{{"taskId", "t1"}, {"signal", signalRow("working", "t1", "working")}});
  controller.applyEvent(
      Json{{"taskId", "t1"}, {"subtaskId", "s"}, {"signal", signalRow("blocked", "t1", "blocked")}});
  controller.applyEvent(
      Json{{"taskId", "t2"}, {"signal", signalRow("old", "t2", "blocked", {{"createdAt", "2024-01-01"}})}});
  controller.applyEvent(
      Json{{"taskId", "t3"}, {"signal", signalRow("new", "t3", "blocked", {{"updatedAt", "2024-02-01"}})}});
  controller.applyEvent(Json{{"taskId", "t4"}, {"signal", signalRow("reply", "t4", "waiting_reply")}});
  EXPECT_EQ(idsOf(controller.signalList()), (QStringList{"reply", "new", "old", "blocked", "working"}));
  EXPECT_EQ(idsOf(controller.signalsForTask("t1")), (QStringList{"blocked", "working"}));
}

}  // namespace
}  // namespace dravel

#include "task_signals_controller_test.moc"
