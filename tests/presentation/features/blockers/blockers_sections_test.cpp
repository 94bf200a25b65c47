// The blockers view's pure pieces: the saved order, the sections and their
// order, and the colour of a section's dot.
#include "app/presentation/features/blockers/blockers_sections.h"

#include <gtest/gtest.h>

#include "app/presentation/features/blockers/blockers_screen.h"

namespace dravel {
namespace {

TaskItem task(const char* id, std::optional<QString> groupId = QStringLiteral("g")) {
  TaskItem t;
  t.id = QString::fromUtf8(id);
  t.title = t.id;
  t.groupId = std::move(groupId);
  return t;
}

TaskGroup group(const char* id, const char* title = "Grupo",
                std::optional<std::int64_t> column = std::nullopt,
                std::optional<std::int64_t> position = std::nullopt, bool shared = false) {
  TaskGroup g;
  g.id = QString::fromUtf8(id);
  g.title = QString::fromUtf8(title);
  g.columnIndex = column;
  g.positionInColumn = position;
  g.sharedWithMe = shared;
  return g;
}

QStringList ids(const std::vector<TaskItem>& tasks) {
  QStringList out;
  for (const TaskItem& t : tasks) out << t.id;
  return out;
}

QStringList sectionIds(const std::vector<BlockerSection>& sections) {
  QStringList out;
  for (const BlockerSection& s : sections) out << s.id;
  return out;
}

TEST(BlockerTaskOrder, ReadsOnlyAListAndOnlyItsStrings) {
  const std::pair<Json, QStringList> cases[] = {
      {Json{{"focusBlockerTaskOrder", Json::array({"b", "a"})}}, {"b", "a"}},
      {Json{{"focusBlockerTaskOrder", Json::array({"x", 7, "y", nullptr, Json::object()})}}, {"x", "y"}},
      {Json::object(), {}},
      {Json{{"focusBlockerTaskOrder", "a,b"}}, {}},
      {Json{{"focusBlockerTaskOrder", 3}}, {}},
      {Json{{"focusBlockerTaskOrder", Json{{"a", 1}}}}, {}},
      {Json::array({"a"}), {}},
  };
  for (const auto& [config, expected] : cases)
    EXPECT_EQ(blockerTaskOrderFrom(config), expected) << config.dump();
}

TEST(GroupBlockers, PutsTasksInTheSavedOrderThenInTheirOwn) {
  const std::vector<TaskItem> tasks = {task("a"), task("b"), task("c"), task("d")};
  const std::vector<TaskGroup> groups = {group("g")};
  const std::pair<QStringList, QStringList> cases[] = {
      {{"b", "a"}, {"b", "a", "c", "d"}},
      {{}, {"a", "b", "c", "d"}},
      // A repeated id keeps its last place.
      {{"a", "b", "a"}, {"b", "a", "c", "d"}},
      // Ids that name no task change nothing.
      {{"zz", "d", "yy"}, {"d", "a", "b", "c"}},
      {{"d", "c", "b", "a"}, {"d", "c", "b", "a"}},
  };
  for (const auto& [order, expected] : cases) {
    const auto sections = groupBlockers(tasks, groups, order);
    ASSERT_EQ(sections.size(), 1u) << order.join(',').toStdString();
    EXPECT_EQ(ids(sections[0].tasks), expected) << order.join(',').toStdString();
  }
}

TEST(GroupBlockers, SendsTasksWithoutAKnownGroupToTheLastSection) {
  const std::vector<TaskItem> tasks = {task("a", std::nullopt), task("b", QStringLiteral("gone")), task("c"),
                                       task("d", QStringLiteral("h"))};
  const auto sections = groupBlockers(tasks, {group("h", "Hache"), group("g", "Ge"), group("empty")}, {});
  EXPECT_EQ(sectionIds(sections), (QStringList{"h", "g", "__sin_grupo__"}));
  EXPECT_EQ(ids(sections.back().tasks), (QStringList{"a", "b"}));
  EXPECT_EQ(sections.back().title, QStringLiteral("Sin grupo"));
  EXPECT_FALSE(sections.back().group.has_value());
  ASSERT_TRUE(sections[0].group.has_value());
  EXPECT_EQ(sections[0].group->id, QStringLiteral("h"));
  EXPECT_EQ(sections[1].title, QStringLiteral("Ge"));
}

TEST(GroupBlockers, HeadsABlankTitleAndKeepsAPaddedOneAsItIs) {
  const std::pair<const char*, QString> cases[] = {
      {"   ", QStringLiteral("Sin título")},
      {"", QStringLiteral("Sin título")},
      {"\t\n", QStringLiteral("Sin título")},
      {"  Diseño  ", QStringLiteral("  Diseño  ")},
  };
  for (const auto& [title, heading] : cases) {
    const auto sections = groupBlockers({task("a")}, {group("g", title)}, {});
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].title, heading) << title;
  }
}

TEST(GroupBlockers, OrdersSectionsLikeTheCanvasKeepingTiesInInputOrder) {
  const std::vector<TaskItem> tasks = {
      task("1", QStringLiteral("shared")), task("2", QStringLiteral("c1p0")),
      task("3", QStringLiteral("c0p3")),   task("4", QStringLiteral("tieA")),
      task("5", QStringLiteral("tieB")),   task("6", QStringLiteral("none"))};
  const std::vector<TaskGroup> groups = {group("shared", "S", 0, 0, true), group("c1p0", "A", 1, 0),
                                         group("c0p3", "B", 0, 3),         group("tieB", "D", 2, 1),
                                         group("tieA", "C", 2, 1),         group("none", "E")};
  EXPECT_EQ(sectionIds(groupBlockers(tasks, groups, {})),
            (QStringList{"none", "c0p3", "c1p0", "tieB", "tieA", "shared"}));
}

TEST(GroupBlockers, GivesNothingForNoTasks) { EXPECT_TRUE(groupBlockers({}, {group("g")}, {"a"}).empty()); }

TEST(CompareCanvas, OwnBeforeSharedThenColumnThenPosition) {
  struct Case {
    TaskGroup a, b;
    int sign;
  };
  const Case cases[] = {
      {group("a", "", 5, 5, false), group("b", "", 0, 0, true), -1},
      {group("a", "", 0, 0, true), group("b", "", 5, 5, false), 1},
      {group("a", "", 0, 9), group("b", "", 1, 0), -1},
      {group("a", "", std::nullopt, 2), group("b", "", 0, 1), 1},
      {group("a", "", 1, std::nullopt), group("b", "", 1, 0), 0},
      {group("a", "", 1, 1, true), group("b", "", 1, 1, true), 0},
  };
  for (const Case& c : cases) {
    const int got = _compareCanvas(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a.id.toStdString() << " vs " << c.b.id.toStdString();
  }
}

TEST(StableSorted, KeepsEqualItemsInOrderAndLeavesTheInputAlone) {
  const std::vector<std::pair<int, char>> items = {{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {0, 'e'}};
  const auto sorted = _stableSorted(items, [](const auto& x, const auto& y) { return x.first - y.first; });
  std::string order;
  for (const auto& item : sorted) order += item.second;
  EXPECT_EQ(order, "ebdac");
  EXPECT_EQ(items.front().second, 'a');
}

TEST(SectionColor, ReadsSixOrEightHexDigitsElseTheFallback) {
  const QColor fallback(1, 2, 3);
  const std::pair<std::optional<QString>, QColor> cases[] = {
      {QStringLiteral("#4F46E5"), QColor(0x4F, 0x46, 0xE5)},
      {QStringLiteral("#804F46E5"), QColor(0x4F, 0x46, 0xE5)},
      {QStringLiteral("4f46e5"), QColor(0x4F, 0x46, 0xE5)},
      {QStringLiteral("teal"), fallback},
      {QStringLiteral("#"), fallback},
      {QStringLiteral(""), fallback},
      {std::nullopt, fallback},
  };
  for (const auto& [text, expected] : cases) {
    const QColor got = _sectionColor(text, fallback);
    EXPECT_EQ(got, expected) << text.value_or(QStringLiteral("<none>")).toStdString();
    EXPECT_EQ(got.alpha(), 255);
  }
}

TEST(BlockerSubtaskProgress, CountsTheCompletedOnes) {
  std::vector<Subtask> subtasks(5);
  subtasks[1].status = QStringLiteral("completed");
  subtasks[3].status = QStringLiteral("completed");
  subtasks[4].status = QStringLiteral("in_progress");
  EXPECT_EQ(blockerSubtaskProgress(subtasks), QStringLiteral("2/5 subtareas"));
}

}  // namespace
}  // namespace dravel
