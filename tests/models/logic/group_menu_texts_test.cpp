#include "app/models/logic/group_menu_texts.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace dravel {
namespace {

TaskItem task(const char* id, const char* title, const char* status = "pending",
              std::optional<QString> groupId = std::nullopt) {
  TaskItem t;
  t.id = QString::fromLatin1(id);
  t.userId = QStringLiteral("u1");
  t.title = QString::fromUtf8(title);
  t.status = QString::fromLatin1(status);
  t.groupId = std::move(groupId);
  return t;
}

Subtask subtask(const char* title, const char* status, std::optional<Json> order) {
  Subtask s;
  s.id = QString::fromLatin1(title);
  s.title = QString::fromLatin1(title);
  s.status = QString::fromLatin1(status);
  s.order = std::move(order);
  return s;
}

TaskGroup group(const char* id, const char* title, std::optional<QString> description = std::nullopt) {
  TaskGroup g;
  g.id = QString::fromLatin1(id);
  g.userId = QStringLiteral("u1");
  g.title = QString::fromUtf8(title);
  g.description = std::move(description);
  return g;
}

TEST(TaskAiCopyText, TaskLinesWithContentAndSortedSubtasks) {
  TaskItem informe = task("t1", "Informe", "completed");
  informe.description = QString();
  informe.content = QStringLiteral("\n   paso uno  \n\n");
  informe.subtasks = std::vector{subtask("b", "pending", Json(2)), subtask("a", "completed", std::nullopt)};
  EXPECT_EQ(taskAiCopyText(informe, std::nullopt), "- [x] Informe\n    - paso uno\n    - [x] a\n    - [ ] b");
}

TEST(TaskAiCopyText, DescriptionStaysOneLineAndTheGroupHeadsTheText) {
  TaskItem t = task("t1", "Llamar");
  t.description = QStringLiteral("línea 1\nlínea 2");
  t.content = QStringLiteral("<p>a</p>\r\n<p>b</p>");
  t.subtasks = std::vector{subtask("z", "pending", Json(1.5)), subtask("y", "pending", Json(-1))};
  EXPECT_EQ(
      taskAiCopyText(t, group("g1", "Ventas", QStringLiteral("Q1"))),
      QString::fromUtf8("# Ventas\nQ1\n- [ ] Llamar\n    - línea 1\nlínea 2\n    - <p>a</p>\n    - <p>b</p>\n"
                        "    - [ ] y\n    - [ ] z"));
}

TEST(GroupAiCopyText, AnEmptyGroupSaysSo) {
  EXPECT_EQ(groupAiCopyText(group("g1", "Plan", QStringLiteral("Ventas Q1")), {}),
            "# Plan\nVentas Q1\n- [ ] Sin tareas registradas");
  EXPECT_EQ(groupAiCopyText(group("g1", "", QString()), {task("t1", "Uno"), task("t2", "Dos", "completed")}),
            "# \n- [ ] Uno\n- [x] Dos");
}

TEST(TasksAiCopyText, BlocksByGroupInOrderOfFirstOccurrence) {
  const std::vector<TaskGroup> groups = {group("G1", "Uno"), group("G2", "Dos", QStringLiteral("Segundo"))};
  const std::vector<TaskItem> selection = {
      task("t1", "A", "pending", QStringLiteral("G2")), task("t2", "B", "pending", QStringLiteral("G1")),
      task("t3", "C", "pending", QStringLiteral("G2")), task("t4", "D", "pending", QStringLiteral("G9")),
      task("t5", "E", "completed")};
  EXPECT_EQ(tasksAiCopyText(selection, groups),
            "# Dos\nSegundo\n- [ ] A\n- [ ] C\n\n# Uno\n- [ ] B\n\n- [ ] D\n- [x] E");
  EXPECT_EQ(tasksAiCopyText({}, groups), "");
}

TEST(ArchiveGroupBody, ThreeKeysOrSixForCompleted) {
  const std::int64_t at = 1'772'719'629'123;  // 2026-03-05T14:07:09.123Z
  EXPECT_EQ(json::compact(archiveGroupBody("paused", at)),
            R"({"archived":true,"archiveStatus":"paused","archivedAt":"2026-03-05T14:07:09.123Z"})");
  EXPECT_EQ(json::compact(archiveGroupBody("completed", at)),
            R"({"archived":true,"archiveStatus":"completed","archivedAt":"2026-03-05T14:07:09.123Z",)"
            R"("status":"completed","completed":true,"completedAt":"2026-03-05T14:07:09.123Z"})");
  EXPECT_EQ(json::compact(unarchiveGroupBody()),
            R"({"archived":false,"completed":false,"status":"pending"})");
}

TEST(ApiDates, DueDateAndTimestamp) {
  EXPECT_EQ(apiDueDate(QDate(2026, 3, 5)), "2026-03-05T00:00:00.000Z");
  EXPECT_EQ(apiDueDate(QDate(987, 12, 31)), "0987-12-31T00:00:00.000Z");
  {
    // A local date-time late in the day keeps its own calendar day.
    test::ScopedTimeZone zone("America/Mexico_City");
    const QDateTime lateLocal(QDate(2026, 3, 5), QTime(23, 30), Qt::LocalTime);
    EXPECT_EQ(apiDueDate(lateLocal.date()), "2026-03-05T00:00:00.000Z");
  }

  using namespace std::chrono;
  const system_clock::time_point instant{milliseconds{1'772'719'629'123} + microseconds{999}};
  EXPECT_EQ(apiTimestamp(instant), "2026-03-05T14:07:09.123Z");
  EXPECT_EQ(apiTimestamp(system_clock::time_point{microseconds{-1}}), "1969-12-31T23:59:59.999Z");
  EXPECT_EQ(apiTimestamp(std::int64_t{0}), "1970-01-01T00:00:00.000Z");
}

TEST(CanvasGroupProgress, UnitsAndRoundedPercent) {
  auto withSubtasks = [](const char* status, std::initializer_list<const char*> states) {
    TaskItem t = task("t", "T", status, QStringLiteral("g1"));
    std::vector<Subtask> list;
    for (const char* s : states) list.push_back(subtask("s", s, std::nullopt));
    t.subtasks = list;
    return t;
  };
  struct Case {
    const char* name;
    std::vector<TaskItem> tasks;
    CanvasGroupProgress expected;
  };
  const Case cases[] = {
      {"half",
       {task("a", "A", "pending", QStringLiteral("g1")),
        withSubtasks("pending", {"completed", "completed", "pending"})},
       {4, 50}},
      {"one of three", {withSubtasks("completed", {"completed", "pending", "trash"})}, {3, 33}},
      {"two of three", {withSubtasks("pending", {"completed", "completed", "pending"})}, {3, 67}},
      {"only trashed", {task("a", "A", "trash", QStringLiteral("g1"))}, {0, 0}},
      {"other groups and empty subtask lists",
       {task("a", "A", "completed", QStringLiteral("g2")), withSubtasks("completed", {}), task("b", "B")},
       {1, 100}},
  };
  for (const Case& t : cases) EXPECT_EQ(canvasGroupProgress("g1", t.tasks), t.expected) << t.name;
}

}  // namespace
}  // namespace dravel
