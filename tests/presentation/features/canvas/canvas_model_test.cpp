// The canvas's rules over plain lists: columns and their groups, the maps
// the cards read, the page dots, the drop slot and bar, and card texts.
#include "app/presentation/features/canvas/canvas_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace dravel::test {
namespace {

TaskGroup group(const char* id, std::optional<int> column = std::nullopt,
                std::optional<int> position = std::nullopt) {
  TaskGroup made;
  made.id = QString::fromLatin1(id);
  made.title = made.id;
  if (column) made.columnIndex = *column;
  if (position) made.positionInColumn = *position;
  return made;
}

TaskItem task(const char* id, const char* groupId, const char* status = "pending") {
  TaskItem made;
  made.id = QString::fromLatin1(id);
  made.title = made.id;
  made.groupId = QString::fromLatin1(groupId);
  made.status = QString::fromLatin1(status);
  return made;
}

QStringList ids(const std::vector<TaskGroup>& groups) {
  QStringList out;
  for (const TaskGroup& g : groups) out << g.id;
  return out;
}

TEST(CanvasColumnsTest, GroupsStandInTheirColumnsByPositionAndMissingValuesCountAsZero) {
  TaskGroup archived = group("archived", 2, 0);
  archived.archived = true;
  TaskGroup shared = group("shared", 3, 0);
  shared.sharedWithMe = true;
  const std::vector<TaskGroup> all{group("b", 1, 2), group("a", 1, 1), group("none"), group("zero", 0, 0),
                                   group("c", 1, 2), archived,         shared};
  const std::vector<TaskGroup> own = canvasOwnGroups(all);
  EXPECT_EQ(ids(own), (QStringList{"b", "a", "none", "zero", "c"}));
  EXPECT_EQ(ids(canvasSharedGroups(all)), QStringList{"shared"});
  EXPECT_EQ(ids(groupsOf(own, 1)), (QStringList{"a", "b", "c"})) << "equal positions keep their order";
  EXPECT_EQ(ids(groupsOf(own, 0)), (QStringList{"none", "zero"}));
  CanvasColumn empty;
  empty.index = 4;
  EXPECT_EQ(canvasColumnIndices({empty}, own), (std::vector<int>{0, 1, 4}));
}

TEST(CanvasColumnsTest, OnlySharedGroupsGiveTheSingleColumnZero) {
  TaskGroup shared = group("shared", 3, 0);
  shared.sharedWithMe = true;
  EXPECT_EQ(canvasColumnIndices({}, canvasOwnGroups({shared})), std::vector<int>{0});
}

TEST(CanvasMapsTest, TasksFollowTheirGroupsOrderAndTrashedOnesAreLeftOut) {
  TaskGroup ordered = group("g1");
  ordered.taskIds = QStringList{"t3", "t1"};
  TaskGroup archived = group("g2");
  archived.archived = true;
  archived.taskIds = QStringList{"t5", "t4"};
  TaskDocument doc;
  doc.id = QStringLiteral("d1");
  doc.linkedGroupIds = {QStringLiteral("g1"), QStringLiteral("g2")};
  WorkflowItem onList;
  onList.workflowType = QStringLiteral("group");
  onList.id = QStringLiteral("g1");
  WorkflowItem aTask;
  aTask.workflowType = QStringLiteral("task");
  aTask.id = QStringLiteral("t1");
  const CanvasMaps maps = canvasMaps(
      {task("t1", "g1"), task("t2", "g1", "trash"), task("t3", "g1"), task("t4", "g2"), task("t5", "g2")},
      {ordered, archived}, {doc}, {onList, aTask});
  QStringList g1;
  for (const TaskItem& t : maps.tasksByGroup.at(QStringLiteral("g1"))) g1 << t.id;
  EXPECT_EQ(g1, (QStringList{"t3", "t1"}));
  EXPECT_EQ(maps.tasksByGroup.at(QStringLiteral("g2")).front().id, QStringLiteral("t5"))
      << "an archived group's order still applies";
  EXPECT_EQ(maps.documentsByGroup.at(QStringLiteral("g1")).size(), 1u);
  EXPECT_EQ(maps.documentsByGroup.at(QStringLiteral("g2")).size(), 1u);
  EXPECT_EQ(maps.workflowGroupIds, QSet<QString>{QStringLiteral("g1")});
  EXPECT_EQ(canvasReorderKeys({0}, {group("g1")}, {}, maps),
            (QStringList{"canvas-item-g1", "canvas-row-t3", "canvas-row-t1"}));
}

// The keys the canvas glides by: columns in order, each group's card before
// its rows, groups by their place in the column, shared groups last.
TEST(CanvasReorderKeysTest, ColumnsInOrderThenSharedGroupsEachCardBeforeItsRows) {
  const CanvasMaps maps =
      canvasMaps({task("t1", "g1"), task("t2", "g2"), task("t3", "s1"), task("t4", "g1")},
                 {group("g1", 0, 1), group("g2", 0, 0), group("g3", 1), group("s1")}, {}, {});
  struct Case {
    const char* name;
    std::vector<int> columns;
    std::vector<TaskGroup> own;
    std::vector<TaskGroup> shared;
    QStringList expected;
  };
  const Case cases[] = {
      {"nothing", {0}, {}, {}, {}},
      {"one column, by position",
       {0},
       {group("g1", 0, 1), group("g2", 0, 0)},
       {},
       {"canvas-item-g2", "canvas-row-t2", "canvas-item-g1", "canvas-row-t1", "canvas-row-t4"}},
      {"a card without rows",
       {0, 1},
       {group("g3", 1), group("g2", 0, 0)},
       {},
       {"canvas-item-g2", "canvas-row-t2", "canvas-item-g3"}},
      {"shared after the columns",
       {1},
       {group("g3", 1)},
       {group("s1")},
       {"canvas-item-g3", "canvas-item-s1", "canvas-row-t3"}},
      {"a column not listed is left out", {1}, {group("g2", 0, 0), group("g3", 1)}, {}, {"canvas-item-g3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(canvasReorderKeys(c.columns, c.own, c.shared, maps), c.expected);
  }
}

// Each group's task ids, to compare maps built in different ways.
std::map<QString, QStringList> taskIdsByGroup(const CanvasMaps& maps) {
  std::map<QString, QStringList> out;
  for (const auto& [groupId, tasks] : maps.tasksByGroup)
    for (const TaskItem& t : tasks) out[groupId] << t.id;
  return out;
}

TEST(CanvasMapsCacheTest, AChangeRegroupsWhatItTouchesAndLeavesTheOtherGroupsRowsAlone) {
  TaskGroup ordered = group("g1");
  ordered.taskIds = QStringList{"t3", "t1"};
  const auto startTasks = RowList<TaskItem>::of(
      {task("t1", "g1"), task("t2", "g2"), task("t3", "g1"), task("t4", "g3"), task("t5", "g2")});
  const auto startGroups = RowList<TaskGroup>::of({ordered, group("g2"), group("g3")});
  struct Case {
    const char* name;
    std::function<RowList<TaskItem>(const RowList<TaskItem>&)> tasks;
    std::function<RowList<TaskGroup>(const RowList<TaskGroup>&)> groups;
    std::map<QString, QStringList> expected;
    // The group whose list must stay the very same rows.
    const char* untouched;
  };
  const auto same = [](const auto& list) { return list; };
  const std::vector<Case> cases = {
      {"a task renamed",
       [](const RowList<TaskItem>& t) {
         TaskItem renamed = t[0];
         renamed.title = QStringLiteral("nuevo");
         return t.replaced(0, renamed);
       },
       same,
       {{"g1", {"t3", "t1"}}, {"g2", {"t2", "t5"}}, {"g3", {"t4"}}},
       "g2"},
      {"a task moved to another group",
       [](const RowList<TaskItem>& t) { return t.replaced(2, task("t3", "g2")); },
       same,
       {{"g1", {"t1"}}, {"g2", {"t2", "t3", "t5"}}, {"g3", {"t4"}}},
       "g3"},
      {"a task trashed",
       [](const RowList<TaskItem>& t) { return t.replaced(3, task("t4", "g3", "trash")); },
       same,
       {{"g1", {"t3", "t1"}}, {"g2", {"t2", "t5"}}},
       "g2"},
      {"a task added",
       [](const RowList<TaskItem>& t) { return t.appended(task("t6", "g3")); },
       same,
       {{"g1", {"t3", "t1"}}, {"g2", {"t2", "t5"}}, {"g3", {"t4", "t6"}}},
       nullptr},
      {"a group ordered anew",
       same,
       [](const RowList<TaskGroup>& g) {
         TaskGroup reordered = g[1];
         reordered.taskIds = QStringList{"t5", "t2"};
         return g.replaced(1, reordered);
       },
       {{"g1", {"t3", "t1"}}, {"g2", {"t5", "t2"}}, {"g3", {"t4"}}},
       "g1"},
  };
  for (const Case& c : cases) {
    CanvasMaps maps;
    CanvasMapsCache cache;
    cache.update(maps, startTasks, startGroups, {}, {});
    const CanvasMaps before = maps;
    const auto tasks = c.tasks(startTasks);
    const auto groups = c.groups(startGroups);
    cache.update(maps, tasks, groups, {}, {});
    EXPECT_EQ(taskIdsByGroup(maps), c.expected) << c.name;
    EXPECT_EQ(taskIdsByGroup(maps), taskIdsByGroup(canvasMaps(tasks.values(), groups.values(), {}, {})))
        << c.name << ": the same as a build from scratch";
    if (c.untouched) {
      const QString id = QString::fromLatin1(c.untouched);
      EXPECT_EQ(maps.tasksByGroup.at(id).rows(), before.tasksByGroup.at(id).rows()) << c.name;
    }
  }
}

TEST(CanvasMapsCacheTest, TheMapsShowTheChangedRowItselfAndSurviveARoundOfChanges) {
  auto tasks = RowList<TaskItem>::of({task("t1", "g1"), task("t2", "g1"), task("t3", "g2")});
  const auto groups = RowList<TaskGroup>::of({group("g1"), group("g2")});
  CanvasMaps maps;
  CanvasMapsCache cache;
  cache.update(maps, tasks, groups, {}, {});
  // Back and forth between the groups, then into the trash and out again.
  const std::vector<std::pair<const char*, const char*>> steps = {
      {"g2", "pending"}, {"g1", "pending"}, {"g1", "trash"}, {"g2", "completed"}};
  for (const auto& [groupId, status] : steps) {
    TaskItem changed = task("t2", groupId, status);
    changed.title = QStringLiteral("%1 %2").arg(groupId, status);
    tasks = tasks.replaced(1, changed);
    cache.update(maps, tasks, groups, {}, {});
    EXPECT_EQ(taskIdsByGroup(maps), taskIdsByGroup(canvasMaps(tasks.values(), groups.values(), {}, {})))
        << groupId << " " << status;
    if (QLatin1String(status) != QLatin1String("trash")) {
      const auto& list = maps.tasksByGroup.at(QString::fromLatin1(groupId));
      const auto shown =
          std::find_if(list.begin(), list.end(), [](const TaskItem& t) { return t.id == "t2"; });
      ASSERT_NE(shown, list.end());
      EXPECT_EQ(shown.row(), tasks.rowPtr(1)) << "the controller's row, not a copy";
    }
  }
}

TEST(CanvasMapsCacheTest, ARenameInPlaceSwapsTheOneRowAndKeepsTheGroupsOrderOverManyChanges) {
  TaskGroup ordered = group("g1");
  ordered.taskIds = QStringList{"t4", "t2"};
  auto tasks = RowList<TaskItem>::of(
      {task("t1", "g1"), task("t2", "g1"), task("t3", "g2"), task("t4", "g1"), task("t5", "g2")});
  const auto groups = RowList<TaskGroup>::of({ordered, group("g2")});
  CanvasMaps maps;
  CanvasMapsCache cache;
  cache.update(maps, tasks, groups, {}, {});
  // Enough renames that each group's own list folds its replacements more than once.
  for (int n = 0; n < 2500; ++n) {
    const std::size_t i = static_cast<std::size_t>(n % 5);
    TaskItem renamed = tasks[i];
    renamed.title = QStringLiteral("v%1").arg(n);
    const CanvasMaps before = maps;
    tasks = tasks.replaced(i, renamed);
    cache.update(maps, tasks, groups, {}, {});
    ASSERT_EQ(taskIdsByGroup(maps), taskIdsByGroup(canvasMaps(tasks.values(), groups.values(), {}, {})))
        << "after rename " << n;
    for (const auto& [groupId, list] : maps.tasksByGroup) {
      for (std::size_t k = 0; k < list.size(); ++k)
        ASSERT_EQ(list.rowPtr(k), tasks.rowPtr(*tasks.indexOf(list[k].id))) << "the controller's row, " << n;
      // The group the renamed task is not in keeps its very list.
      if (groupId != *renamed.groupId) ASSERT_TRUE(list.sameAs(before.tasksByGroup.at(groupId))) << n;
    }
  }
}

TEST(CanvasDotsTest, TheWindowFollowsThePageAndItsEdgeDotsJumpToTheEnds) {
  struct Case {
    int pages, current, first, count;
  };
  for (const Case& c :
       {Case{5, 4, 0, 5}, Case{7, 6, 0, 7}, Case{10, 8, 3, 7}, Case{10, 0, 0, 7}, Case{10, 5, 2, 7}}) {
    const CanvasDotsWindow window = canvasDotsWindow(c.pages, c.current);
    EXPECT_EQ(window.first, c.first) << c.pages << " pages at " << c.current;
    EXPECT_EQ(window.count, c.count) << c.pages << " pages at " << c.current;
  }
  EXPECT_EQ(canvasDotTarget(10, 8, 3), 0) << "the first dot of a clipped window";
  EXPECT_EQ(canvasDotTarget(10, 8, 9), 9) << "the window ends at the last page";
  EXPECT_EQ(canvasDotTarget(10, 8, 5), 5);
  EXPECT_EQ(canvasDotTarget(10, 0, 6), 9) << "the last dot of a clipped window";
  EXPECT_EQ(canvasDotSize(8, 8), 12);
  EXPECT_EQ(canvasDotSize(7, 8), 8);
  EXPECT_EQ(canvasDotSize(5, 8), 6);
  EXPECT_DOUBLE_EQ(canvasDotOpacity(6, 8), 0.4);
  EXPECT_DOUBLE_EQ(canvasDotOpacity(3, 8), 0.3);
}

TEST(CanvasSlotsTest, TheSlotIsTheFirstCardWhoseCentreLiesBelowThePointer) {
  const std::vector<std::optional<int>> centres{100, std::nullopt, 300};
  EXPECT_EQ(canvasSlotFor(centres, 50), 0) << "above the first centre";
  EXPECT_EQ(canvasSlotFor(centres, 100), 2) << "at a centre the next card counts; unlaid cards are skipped";
  EXPECT_EQ(canvasSlotFor(centres, 400), 3) << "below the last centre: the end";
  EXPECT_EQ(canvasSlotFor({}, 10), 0) << "an empty column";
}

TEST(CanvasSlotsTest, TheBarStandsAtTheHoverSlotExceptAroundTheDraggedGroup) {
  struct Case {
    std::optional<int> hover;
    int slot;
    std::optional<int> dragged;
    bool shown;
  };
  for (const Case& c : {Case{1, 1, 1, false}, Case{2, 2, 1, false}, Case{0, 0, 1, true}, Case{3, 3, 1, true},
                        Case{2, 2, std::nullopt, true}, Case{2, 1, std::nullopt, false},
                        Case{std::nullopt, 0, std::nullopt, false}}) {
    EXPECT_EQ(canvasShowsBar(c.hover, c.slot, c.dragged), c.shown)
        << "hover " << c.hover.value_or(-1) << " slot " << c.slot << " dragged " << c.dragged.value_or(-1);
  }
  EXPECT_FALSE(canvasColumnTakesGroups(-1));
  EXPECT_TRUE(canvasColumnTakesGroups(0));
}

TEST(CanvasTextsTest, DayLabelsNeedADayThatExistsAndIgnoreTheSeparators) {
  struct Case {
    std::optional<QString> text;
    std::optional<QString> label;
  };
  for (const Case& c :
       {Case{"2025-03-05", "5 mar 2025"}, Case{"2025-03-05T10:00:00Z", "5 mar 2025"},
        Case{"2025/03/05", "5 mar 2025"}, Case{"2025-12-31", "31 dic 2025"},
        Case{"2024-02-29", "29 feb 2024"}, Case{"2025-02-29", std::nullopt}, Case{"2025-03-45", std::nullopt},
        Case{"2025-13-05", std::nullopt}, Case{"2025-3-5", std::nullopt}, Case{"2025-00-10", std::nullopt},
        Case{std::nullopt, std::nullopt}}) {
    EXPECT_EQ(_dayLabel(c.text), c.label) << c.text.value_or(QStringLiteral("(none)")).toStdString();
  }
}

TEST(CanvasTextsTest, OwnersCountsAndPluralWords) {
  ShareOwner owner;
  owner.name = QStringLiteral("   ");
  owner.email = QStringLiteral("  ana@example.com ");
  EXPECT_EQ(_ownerLabel(owner), QStringLiteral("ana@example.com"));
  EXPECT_EQ(_ownerLabel(ShareOwner{}), QStringLiteral("otro usuario"));
  EXPECT_EQ(_ownerLabel(std::nullopt), QStringLiteral("otro usuario"));

  TaskItem doneBlocked = task("t1", "g", "completed");
  doneBlocked.isBlocked = true;
  const CanvasCounts counts = canvasCounts({doneBlocked, task("t2", "g")});
  EXPECT_EQ(counts.total, 2);
  EXPECT_EQ(counts.completed, 1);
  EXPECT_EQ(counts.active, 1);
  EXPECT_EQ(counts.blocked, 1);
  EXPECT_EQ(canvasCountsText(counts), QStringLiteral("1 activa   1 completada   1 bloqueada"));
  EXPECT_EQ(canvasCountsText(canvasCounts({})), QStringLiteral("0 activas   0 completadas"));
  EXPECT_EQ(canvasStat(2, QStringLiteral("activa"), QStringLiteral("activas")), QStringLiteral("2 activas"));
}

TEST(CanvasTextsTest, RowStatusMarksAndOverdueDates) {
  EXPECT_EQ(taskStatusLabel(QStringLiteral("in-progress")), QStringLiteral("Estado: En progreso"));
  EXPECT_EQ(taskMarkOf(QStringLiteral("in-progress")), TaskMark::pending);
  EXPECT_EQ(taskMarkOf(QStringLiteral("in_progress")), TaskMark::inProgress);
  EXPECT_EQ(taskStatusLabel(QStringLiteral("blocked")), QStringLiteral("Estado: Bloqueada"));
  EXPECT_EQ(taskStatusLabel(QStringLiteral("custom")), QStringLiteral("Estado: Pendiente"));
  const QDate today(2025, 3, 10);
  TaskItem due = task("t", "g");
  due.dueDate = QStringLiteral("2025-03-10T23:00:00Z");
  EXPECT_FALSE(taskOverdue(due, today)) << "due today";
  due.dueDate = QStringLiteral("2025-03-09");
  EXPECT_TRUE(taskOverdue(due, today));
  due.status = QStringLiteral("completed");
  EXPECT_FALSE(taskOverdue(due, today)) << "done is never overdue";
  FocusAssignee assignee;
  EXPECT_EQ(assigneeInitial(assignee), QStringLiteral("?"));
  assignee.email = QStringLiteral("zoe@example.com");
  EXPECT_EQ(assigneeInitial(assignee), QStringLiteral("Z"));
}

TEST(CanvasTextsTest, TheNextPositionFollowsTheLastGroupOfTheColumn) {
  TaskGroup archived = group("x", 2, 7);
  archived.archived = true;
  EXPECT_EQ(nextGroupPosition({group("a", 2, 1), archived, group("b", 1, 9)}, 2), 8);
  EXPECT_EQ(nextGroupPosition({group("a", 2, 1)}, 3), 0);
  EXPECT_EQ(nextGroupPosition({group("none")}, 0), 1) << "absent values count as 0";
}

}  // namespace
}  // namespace dravel::test
