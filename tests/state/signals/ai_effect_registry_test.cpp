#include "app/state/signals/ai_effect_registry.h"

#include <gtest/gtest.h>

#include "tests/support/sync_diag_capture.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

WorkflowRef ref(const char* id, const char* type = "task") {
  return WorkflowRef{QString::fromLatin1(type), QString::fromLatin1(id)};
}

std::vector<WorkflowRef> refs(std::initializer_list<const char*> ids) {
  std::vector<WorkflowRef> out;
  for (const char* id : ids) out.push_back(ref(id));
  return out;
}

const Json kAgent = {{"kind", "agent"}};
const Json kHuman = {{"kind", "human"}};

class AiEffectRegistryTest : public ::testing::Test {
 protected:
  // The SYNCDIAG lines that `action` prints.
  template <typename F>
  QStringList linesOf(F action) {
    return _diagnostics.linesOf(action);
  }

  test::SyncDiagCapture _diagnostics;
  ManualClock clock;
  AiEffectRegistry registry{clock};
};

TEST_F(AiEffectRegistryTest, MarkIsServedUpToEightSecondsAndOnlyOnce) {
  registry.mark(QStringLiteral("k"), AiEffectKind::note);
  clock.advance(8'000);
  EXPECT_EQ(linesOf([&] { EXPECT_EQ(registry.take(QStringLiteral("k")), AiEffectKind::note); }),
            QStringList{QStringLiteral("ai consumed key=k")});
  EXPECT_TRUE(registry.isEmpty());
  EXPECT_TRUE(linesOf([&] { EXPECT_FALSE(registry.take(QStringLiteral("k"))); }).isEmpty());

  registry.mark(QStringLiteral("late"), AiEffectKind::move);
  clock.advance(8'001);
  EXPECT_EQ(linesOf([&] { EXPECT_FALSE(registry.take(QStringLiteral("late"))); }),
            QStringList{QStringLiteral("ai expired key=late")});
}

TEST_F(AiEffectRegistryTest, MarkDropsOldMarksWithALineEach) {
  registry.mark(QStringLiteral("a"), AiEffectKind::appear);
  clock.advance(5'000);
  registry.mark(QStringLiteral("b"), AiEffectKind::appear);
  clock.advance(3'001);
  EXPECT_EQ(linesOf([&] { registry.mark(QStringLiteral("c"), AiEffectKind::subtaskProgress); }),
            (QStringList{QStringLiteral("ai expired key=a"),
                         QStringLiteral("ai marked key=c kind=subtaskProgress")}));
  EXPECT_EQ(registry.take(QStringLiteral("b")), AiEffectKind::appear);
  registry.unmark(QStringLiteral("c"));
  EXPECT_TRUE(registry.isEmpty());
}

TEST_F(AiEffectRegistryTest, MovedRefsKeepTheLongestIncreasingRun) {
  struct Case {
    std::vector<WorkflowRef> previous;
    std::vector<WorkflowRef> next;
    std::vector<WorkflowRef> moved;
  };
  const Case cases[] = {
      {refs({"K", "L", "M"}), refs({"M", "K", "L"}), refs({"M"})},
      {refs({"K", "L", "M"}), refs({"L", "K"}), refs({"L"})},
      {refs({"K", "L", "M"}), refs({"M"}), {}},
      {refs({"K", "L", "M"}), refs({"M", "K", "L", "N"}), refs({"M"})},
      {refs({"A", "B", "C", "D"}), refs({"D", "C", "B", "A"}), refs({"D", "C", "B"})},
      {refs({"A", "B", "C"}), refs({"A", "B", "C"}), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(AiEffectRegistry::movedRefs(c.previous, c.next), c.moved);
}

TEST_F(AiEffectRegistryTest, WorkflowChangeMarksAppearAndMoveForAnAssistant) {
  registry.markWorkflowChange(refs({"K", "L", "M"}), refs({"M", "K", "L", "N"}), QStringLiteral("agent"));
  EXPECT_EQ(registry.take(AiEffectRegistry::workflowKey("task", "N")), AiEffectKind::appear);
  EXPECT_EQ(registry.take(AiEffectRegistry::workflowKey("task", "M")), AiEffectKind::move);
  EXPECT_FALSE(registry.take(AiEffectRegistry::workflowKey("task", "K")));
  EXPECT_TRUE(registry.isEmpty());
}

TEST_F(AiEffectRegistryTest, WorkflowChangeWithoutOriginMarksOnlyRecentAgentTasks) {
  registry.noteAgentTask(QStringLiteral("fresh"));
  registry.noteAgentTask(QStringLiteral("old"));
  clock.advance(60'000);
  registry.noteAgentTask(QStringLiteral("fresh"));
  clock.advance(30'001);  // "old" is now 90.001 s old, "fresh" 30.001 s.

  const std::vector<WorkflowRef> next = {ref("fresh"), ref("old"), ref("plain"), ref("fresh", "document")};
  registry.markWorkflowChange({}, next, QStringLiteral("human"));
  EXPECT_TRUE(registry.isEmpty());

  registry.markWorkflowChange({ref("x"), ref("y")}, {ref("y"), ref("x"), ref("fresh"), ref("old")},
                              std::nullopt);
  EXPECT_EQ(registry.take(AiEffectRegistry::workflowKey("task", "fresh")), AiEffectKind::appear);
  EXPECT_TRUE(registry.isEmpty()) << "no moves and no stale agent task without an assistant origin";
}

TEST_F(AiEffectRegistryTest, SubtaskProgressFollowsTheDoneCount) {
  auto task = [](Json subtasks) { return Json{{"id", "t1"}, {"subtasks", std::move(subtasks)}}; };
  const Json added =
      Json::array({{{"status", "completed"}}, {{"status", "pending"}}, {{"status", "pending"}}});
  const Json completed = Json::array({{{"status", "completed"}}, {{"status", "completed"}}});
  const Json trashedDone = Json::array({{{"status", "trash"}}, {{"status", "pending"}}, 5});
  struct Case {
    Json task;
    Json origin;
    std::optional<SubtaskCounts> previous;
    bool marked;
  };
  const Case cases[] = {
      {task(added), kAgent, SubtaskCounts{1, 2}, false},
      {task(completed), kAgent, SubtaskCounts{1, 2}, true},
      {task(trashedDone), kAgent, SubtaskCounts{1, 2}, true},
      {task(completed), kHuman, SubtaskCounts{1, 2}, false},
      {task(completed), kAgent, std::nullopt, false},
      {Json{{"id", 7}, {"subtasks", completed}}, kAgent, SubtaskCounts{1, 2}, false},
      {Json{{"id", "t1"}}, kAgent, SubtaskCounts{1, 2}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(registry.markSubtaskProgress(c.task, c.origin, c.previous), c.marked) << c.task.dump();
    EXPECT_EQ(registry.take(AiEffectRegistry::subtaskProgressKey("t1")),
              c.marked ? std::optional(AiEffectKind::subtaskProgress) : std::nullopt);
  }
  EXPECT_EQ(AiEffectRegistry::subtaskCounts(trashedDone), (SubtaskCounts{0, 1}));
  EXPECT_FALSE(AiEffectRegistry::subtaskCounts(Json::object()));
}

TEST_F(AiEffectRegistryTest, DeferredPreviewMatchesTheSameInstantWithinNinetySeconds) {
  const QString key = AiEffectRegistry::notePreviewKey("task", "t1");
  EXPECT_TRUE(linesOf([&] { registry.defer(key, std::nullopt); }).isEmpty());
  EXPECT_FALSE(registry.markIfDeferred(key, QStringLiteral("2024-05-01T10:00:00Z")));

  registry.defer(key, QStringLiteral("2024-05-01T10:00:00Z"));
  EXPECT_FALSE(registry.markIfDeferred(key, QStringLiteral("2024-05-01T10:00:01Z")));
  EXPECT_FALSE(registry.markIfDeferred(key, QStringLiteral("no date")));
  clock.advance(90'000);
  EXPECT_TRUE(registry.markIfDeferred(key, QStringLiteral("2024-05-01T12:00:00.000+02:00")));
  EXPECT_EQ(registry.take(key), AiEffectKind::note);
  EXPECT_FALSE(registry.markIfDeferred(key, QStringLiteral("2024-05-01T10:00:00Z"))) << "the entry is gone";

  registry.defer(key, QStringLiteral("2024-05-01T10:00:00Z"));
  clock.advance(90'001);
  EXPECT_EQ(
      linesOf([&] { EXPECT_FALSE(registry.markIfDeferred(key, QStringLiteral("2024-05-01T10:00:00Z"))); }),
      QStringList{QStringLiteral("ai expired key=") + key + QStringLiteral(" deferred=true")});
  EXPECT_TRUE(registry.isEmpty());
}

TEST_F(AiEffectRegistryTest, KindsAndKeys) {
  EXPECT_EQ(AiEffectRegistry::kindOf(kAgent), QStringLiteral("agent"));
  EXPECT_EQ(AiEffectRegistry::kindOf(kHuman), QStringLiteral("human"));
  EXPECT_FALSE(AiEffectRegistry::kindOf(Json{{"kind", "Agent"}}));
  EXPECT_FALSE(AiEffectRegistry::kindOf(Json("agent")));
  EXPECT_EQ(AiEffectRegistry::creationKind(Json{{"creationOrigin", kAgent}}), QStringLiteral("agent"));
  EXPECT_FALSE(AiEffectRegistry::creationKind(Json::array()));
  EXPECT_EQ(AiEffectRegistry::noteKey("n1"), "note:n1");
  EXPECT_EQ(AiEffectRegistry::notePreviewKey("group", "g1"), "wfnote:group:g1");
  EXPECT_EQ(AiEffectRegistry::focusNoteKey("task", "t1"), "focusnote:task:t1");
  EXPECT_EQ(AiEffectRegistry::workflowKey("sprint", "s1"), "wf:sprint:s1");
  EXPECT_EQ(AiEffectRegistry::subtaskProgressKey("t1"), "subtasks:task:t1");
}

TEST_F(AiEffectRegistryTest, ClearEmptiesEveryTable) {
  registry.mark(QStringLiteral("k"), AiEffectKind::note);
  registry.noteAgentTask(QStringLiteral("t1"));
  registry.defer(QStringLiteral("d"), QStringLiteral("2024-05-01T10:00:00Z"));
  registry.clear();
  EXPECT_TRUE(registry.isEmpty());
  EXPECT_FALSE(registry.markIfDeferred(QStringLiteral("d"), QStringLiteral("2024-05-01T10:00:00Z")));
  registry.markWorkflowChange({}, refs({"t1"}), std::nullopt);
  EXPECT_TRUE(registry.isEmpty());
}

}  // namespace
}  // namespace dravel
