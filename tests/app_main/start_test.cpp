#include <gtest/gtest.h>

#include "app_main/frame_timing_log.h"
#include "app_main/start_arguments.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

TEST(StartArguments, OnlyAWellFormedTaskWindowDescriptionStartsATaskWindow) {
  const QString marker = QStringLiteral("multi_window");
  struct Case {
    const char* name;
    QStringList arguments;
    std::optional<TaskWindowStart> expected;
  };
  const std::vector<Case> cases = {
      {"no arguments", {}, std::nullopt},
      {"a task window",
       {marker, QStringLiteral("7"), QStringLiteral(R"({"kind":"task","taskId":"t-1","demo":false})")},
       TaskWindowStart{QStringLiteral("7"), QStringLiteral("t-1"), false}},
      {"a demo task window",
       {marker, QStringLiteral("8"), QStringLiteral(R"({"kind":"task","taskId":"t-2","demo":true})")},
       TaskWindowStart{QStringLiteral("8"), QStringLiteral("t-2"), true}},
      {"malformed JSON",
       {marker, QStringLiteral("7"), QStringLiteral(R"({"kind":"task","taskId":)")},
       std::nullopt},
      {"a JSON array", {marker, QStringLiteral("7"), QStringLiteral(R"(["task"])")}, std::nullopt},
      {"an empty taskId",
       {marker, QStringLiteral("7"), QStringLiteral(R"({"kind":"task","taskId":"","demo":false})")},
       std::nullopt},
      {"a numeric taskId",
       {marker, QStringLiteral("7"), QStringLiteral(R"({"kind":"task","taskId":5,"demo":false})")},
       std::nullopt},
      {"another kind",
       {marker, QStringLiteral("7"), QStringLiteral(R"({"kind":"note","taskId":"t-1","demo":false})")},
       std::nullopt},
      {"no demo flag",
       {marker, QStringLiteral("7"), QStringLiteral(R"({"kind":"task","taskId":"t-1"})")},
       std::nullopt},
      {"demo as text",
       {marker, QStringLiteral("7"), QStringLiteral(R"({"kind":"task","taskId":"t-1","demo":"false"})")},
       std::nullopt},
      {"no window id",
       {marker, QStringLiteral(R"({"kind":"task","taskId":"t-1","demo":false})")},
       std::nullopt},
      {"another first argument",
       {QStringLiteral("--multi_window"), QStringLiteral("7"),
        QStringLiteral(R"({"kind":"task","taskId":"t-1","demo":false})")},
       std::nullopt},
      {"nesting past the limit",
       {marker, QStringLiteral("7"), QString::fromStdString(test::deeplyNestedJson())},
       std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseTaskWindowStart(c.arguments), c.expected) << c.name;
  }
}

TEST(FrameTimings, SummaryHasTheAverageTheNinetiethPercentileAndTheSlowFrames) {
  EXPECT_EQ(summarizeFrames({}), FrameSummary{});
  const FrameSummary one = summarizeFrames({20.0});
  EXPECT_EQ(one.frames, 1);
  EXPECT_DOUBLE_EQ(one.p90Ms, 20.0);
  EXPECT_EQ(one.slowFrames, 1);
  // Ten frames, unsorted: the 90th percentile is the ninth smallest.
  const FrameSummary ten = summarizeFrames({10, 1, 9, 2, 8, 3, 7, 4, 6, 17});
  EXPECT_EQ(ten.frames, 10);
  EXPECT_DOUBLE_EQ(ten.averageMs, 6.7);
  EXPECT_DOUBLE_EQ(ten.p90Ms, 10.0);
  EXPECT_EQ(ten.slowFrames, 1);
  // Exactly one frame's time is not slow.
  EXPECT_EQ(summarizeFrames({kSlowFrameMs}).slowFrames, 0);
}

}  // namespace
}  // namespace dravel
