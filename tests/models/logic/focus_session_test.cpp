#include "app/models/logic/focus_session.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/models/base/errors.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

constexpr std::int64_t kT = 1'700'000'000'000;

FocusSession session(const char* mode, const char* phase, bool running, std::int64_t remainingMs,
                     std::int64_t workMs = 10'000) {
  FocusSession s;
  s.mode = QString::fromLatin1(mode);
  s.phase = QString::fromLatin1(phase);
  s.taskId = QStringLiteral("t1");
  s.running = running;
  s.remainingMs = remainingMs;
  s.workMs = workMs;
  s.lastTickMs = kT;
  s.rounds = 2;
  s.version = 5;
  return s;
}

TEST(FocusSessionJson, WritesTheNineKeysInOrderAndReadsThemBack) {
  const FocusSession s = session("pomodoro", "break", true, 1234);
  EXPECT_EQ(json::compact(s.toJson()),
            R"({"mode":"pomodoro","phase":"break","running":true,"remainingMs":1234,"workMs":10000,)"
            R"("lastTickMs":1700000000000,"taskId":"t1","rounds":2,"version":5})");
  EXPECT_EQ(FocusSession::fromJson(s.toJson()), s);
}

TEST(FocusSessionJson, AcceptsAnEmptyTaskAndIgnoresExtraKeys) {
  Json row = session("free", "work", false, 0).toJson();
  row["taskId"] = "";
  row["other"] = "x";
  EXPECT_EQ(FocusSession::fromJson(row).taskId, "");
}

TEST(FocusSessionJson, RejectsMalformedMaps) {
  const Json valid = session("free", "work", false, 0).toJson();
  const std::pair<const char*, Json> changes[] = {
      {"mode", "timer"}, {"mode", "Free"},    {"phase", "rest"},       {"running", "true"},
      {"running", 1},    {"taskId", nullptr}, {"taskId", 5},           {"rounds", -1},
      {"version", 5.0},  {"workMs", "10"},    {"lastTickMs", nullptr}, {"remainingMs", 1.5},
  };
  for (const auto& [key, value] : changes) {
    Json row = valid;
    row[key] = value;
    try {
      (void)FocusSession::fromJson(row);
      ADD_FAILURE() << key << " = " << value.dump();
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), "Sesión de enfoque inválida");
    }
  }
  for (const char* key :
       {"mode", "phase", "running", "taskId", "remainingMs", "workMs", "lastTickMs", "rounds", "version"}) {
    Json row = valid;
    row.erase(key);
    EXPECT_THROW((void)FocusSession::fromJson(row), FormatError) << key;
  }
  EXPECT_THROW((void)FocusSession::fromJson(Json::array()), FormatError);
}

TEST(FocusSessionCopy, ReplacesOnlyTheGivenFields) {
  const FocusSession s = session("pomodoro", "work", true, 5000);
  const FocusSession copy = s.copy({.phase = QStringLiteral("break"), .version = 9});
  FocusSession expected = s;
  expected.phase = QStringLiteral("break");
  expected.version = 9;
  EXPECT_EQ(copy, expected);
}

TEST(AdvanceFocusSession, AStoppedSessionStaysAsItIs) {
  EXPECT_FALSE(advanceFocusSession(session("free", "work", false, 0), kT + 60'000));
  EXPECT_FALSE(advanceFocusSession(session("pomodoro", "work", false, 0), kT + 60'000));
}

TEST(AdvanceFocusSession, FreeModeCountsAllRunningTime) {
  const auto next = advanceFocusSession(session("free", "work", true, 777), kT + 4500);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->workMs, 14'500);
  EXPECT_EQ(next->lastTickMs, kT + 4500);
  EXPECT_EQ(next->remainingMs, 777);
  EXPECT_TRUE(next->running);
}

TEST(AdvanceFocusSession, AClockThatWentBackCountsNoTime) {
  const auto next = advanceFocusSession(session("free", "work", true, 0), kT - 9000);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->workMs, 10'000);
  EXPECT_EQ(next->lastTickMs, kT - 9000);
}

TEST(AdvanceFocusSession, CountersAtTheEndOfTheRangeStayThere) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  FocusSession work = session("pomodoro", "work", true, 1000, kMax);
  work.rounds = kMax;
  const auto ended = advanceFocusSession(work, kT + 5000);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->rounds, kMax);
  EXPECT_EQ(ended->workMs, kMax);
  const auto free = advanceFocusSession(session("free", "work", true, 0, kMax), kT + 5000);
  ASSERT_TRUE(free);
  EXPECT_EQ(free->workMs, kMax);
  FocusSession fromFarBack = session("free", "work", true, 0, 0);
  fromFarBack.lastTickMs = 0;
  EXPECT_EQ(advanceFocusSession(fromFarBack, kMax)->workMs, kMax);
}

TEST(AdvanceFocusSession, PomodoroPhases) {
  struct Case {
    const char* name;
    FocusSession start;
    std::int64_t advanceBy;
    FocusSession expected;
  };
  const FocusSession work = session("pomodoro", "work", true, 1000);
  const FocusSession rest = session("pomodoro", "break", true, 1000);
  const Case cases[] = {
      {"work runs on", work, 400, work.copy({.lastTickMs = kT + 400, .remainingMs = 600, .workMs = 10'400})},
      {"work ends without carrying time over", work, 5000,
       work.copy({.lastTickMs = kT + 5000,
                  .phase = QStringLiteral("break"),
                  .remainingMs = 300'000,
                  .rounds = 3,
                  .running = false,
                  .workMs = 11'000})},
      {"break runs on without work time", rest, 400, rest.copy({.lastTickMs = kT + 400, .remainingMs = 600})},
      {"break ends", rest, 1000,
       rest.copy({.lastTickMs = kT + 1000,
                  .phase = QStringLiteral("work"),
                  .remainingMs = 1'500'000,
                  .running = false})},
      {"nothing left ends at once", session("pomodoro", "work", true, 0), 0,
       work.copy({.phase = QStringLiteral("break"), .remainingMs = 300'000, .rounds = 3, .running = false})},
      {"unknown mode counts as pomodoro", session("timer", "work", true, 1000), 200,
       session("timer", "work", true, 800, 10'200).copy({.lastTickMs = kT + 200})},
  };
  for (const Case& c : cases) {
    const auto next = advanceFocusSession(c.start, kT + c.advanceBy);
    ASSERT_TRUE(next) << c.name;
    EXPECT_EQ(*next, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace dravel
