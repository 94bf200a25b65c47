#include "app/models/logic/task_ordering.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace dravel {
namespace {

std::vector<TaskItem> tasks(std::initializer_list<const char*> ids) {
  std::vector<TaskItem> list;
  for (const char* id : ids) {
    TaskItem task;
    task.id = QString::fromLatin1(id);
    task.userId = QStringLiteral("u1");
    list.push_back(task);
  }
  return list;
}

QStringList idsOf(const std::vector<TaskItem>& list) {
  QStringList ids;
  for (const TaskItem& task : list) ids.append(task.id);
  return ids;
}

Sprint sprint(const char* id, const char* groupId, std::optional<std::int64_t> order) {
  Sprint s;
  s.id = QString::fromLatin1(id);
  s.groupId = QString::fromLatin1(groupId);
  s.order = order;
  return s;
}

TEST(OrderTasksByIds, SortsByTheIdList) {
  struct Case {
    QStringList ids;
    QStringList expected;
  };
  const Case cases[] = {
      {{"c", "a"}, {"c", "a", "b", "d"}},
      {{"d", "x", "b", "c", "a"}, {"d", "b", "c", "a"}},
      {{"a", "c", "a"}, {"c", "a", "b", "d"}},
      {{"x"}, {"a", "b", "c", "d"}},
  };
  for (const Case& t : cases) {
    const auto ordered = orderTasksByIds(tasks({"a", "b", "c", "d"}), t.ids);
    ASSERT_TRUE(ordered);
    EXPECT_EQ(idsOf(*ordered), t.expected) << t.ids.join(',').toStdString();
  }
}

TEST(OrderTasksByIds, NothingToSortKeepsTheInput) {
  EXPECT_FALSE(orderTasksByIds(tasks({"a"}), QStringList{"a"}));
  EXPECT_FALSE(orderTasksByIds(tasks({}), QStringList{"a"}));
  EXPECT_FALSE(orderTasksByIds(tasks({"a", "b"}), QStringList{}));
  EXPECT_FALSE(orderTasksByIds(tasks({"a", "b"}), std::nullopt));
}

TEST(OrderedSprints, ByOrderWithUnorderedLast) {
  const std::vector<Sprint> sprints = {
      sprint("two", "g1", 2),   sprint("none", "g1", std::nullopt),
      sprint("other", "g2", 0), sprint("one", "g1", 1),
      sprint("two-b", "g1", 2), sprint("huge", "g1", kUnorderedSprintOrder + 1)};
  QStringList ids;
  for (const Sprint& s : orderedSprints(sprints, "g1")) ids.append(s.id);
  EXPECT_EQ(ids, (QStringList{"one", "two", "two-b", "none", "huge"}));
  EXPECT_TRUE(orderedSprints(sprints, "g9").empty());
}

TEST(DropIndex, CountsWithoutTheMovingTask) {
  const auto shown = tasks({"a", "b", "c"});
  EXPECT_EQ(dropIndex(shown, "a", "c", false), 1);
  EXPECT_EQ(dropIndex(shown, "a", "c", true), 2);
  EXPECT_EQ(dropIndex(shown, "a", "zz", false), 2);
  EXPECT_EQ(dropIndex(shown, "x", "a", false), 0);
  EXPECT_EQ(dropIndex(shown, "x", "zz", true), 3);
}

TEST(PlaceInOrder, PlacesTheIdAndKeepsStoredIdsThatAreNotShown) {
  struct Case {
    QStringList shown;
    const char* id;
    qsizetype index;
    QStringList stored;
    QStringList expected;
  };
  const Case cases[] = {
      {{"a", "b", "c"}, "b", 0, {"b", "x", "tmp_9"}, {"b", "a", "c", "x"}},
      {{"a", "b"}, "n", 7, {}, {"a", "b", "n"}},
      {{"a", "b"}, "n", -3, {"y", "y", "a"}, {"n", "a", "b", "y"}},
      {{"a", "tmp_1"}, "tmp_2", 1, {"tmp_3"}, {"a", "tmp_2", "tmp_1"}},
      {{"a", "b", "a"}, "a", 1, {}, {"b", "a"}},
  };
  for (const Case& t : cases) {
    EXPECT_EQ(placeInOrder(t.shown, QString::fromLatin1(t.id), t.index, t.stored), t.expected) << t.id;
  }
}

}  // namespace
}  // namespace dravel
