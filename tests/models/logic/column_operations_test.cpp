#include "app/models/logic/column_operations.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/models/base/errors.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

const QString kMe = QStringLiteral("me");

TaskGroup card(const char* id, const char* owner, std::optional<std::int64_t> column,
               std::optional<std::int64_t> position) {
  TaskGroup group;
  group.id = QString::fromLatin1(id);
  group.userId = QString::fromLatin1(owner);
  group.title = group.id;
  group.columnIndex = column;
  group.positionInColumn = position;
  return group;
}

CanvasColumn column(const char* id, std::int64_t index, const char* title,
                    std::optional<QString> description = std::nullopt) {
  return CanvasColumn{QString::fromLatin1(id), QString::fromUtf8(title), index, std::move(description)};
}

std::optional<ColumnState> applied(const ColumnState& state, const Json& base, const Json& patch,
                                   const std::optional<Json>& result = std::nullopt) {
  return applyColumnOperation(state, {base, patch}, kMe, result);
}

Json put(const std::string& path) { return Json{{"method", "PUT"}, {"path", path}}; }

TEST(ColumnOperations, PathsOutsideTheTableLeaveTheStateAsItIs) {
  const ColumnState state{{card("g1", "me", 0, 0)}, {column("c0", 0, "Hoy")}};
  for (const char* path :
       {"/api/tasks/t1", "/api/columns/x", "/api/columns/2/extra", "/api/groups/g1/reorder/x",
        "/api/groups/g%201/reorder", "/api/columns/", "/api/columns/2\n", "/api/groups/g1/reorder\n"}) {
    EXPECT_FALSE(applied(state, put(path), Json::object())) << path;
  }
}

TEST(ColumnOperations, MalformedActionsFail) {
  const ColumnState state{{card("g1", "me", 0, 0)}, {}};
  const std::pair<Json, Json> cases[] = {
      {Json{{"method", "PUT"}}, Json::object()},
      {Json{{"path", 5}}, Json::object()},
      {put("/api/groups/reorder-columns"), Json{{"groups", "g1"}}},
      {put("/api/groups/reorder-columns"),
       Json::parse(R"({"groups":[{"id":7,"columnIndex":0,"positionInColumn":0}]})")},
      {put("/api/groups/reorder-columns"),
       Json::parse(R"({"groups":[{"id":"g1","columnIndex":"0","positionInColumn":0}]})")},
      {put("/api/groups/g1/reorder"), Json::parse(R"({"taskIds":["a",1]})")},
      {put("/api/groups/g1/reorder"), Json::object()},
      {put("/api/columns/1"), Json{{"title", 3}}},
      {put("/api/columns/1"), Json{{"description", false}}},
  };
  for (const auto& [base, patch] : cases) {
    EXPECT_THROW((void)applied(state, base, patch), FormatError) << base.dump() << " " << patch.dump();
  }
}

TEST(ColumnOperations, ReorderColumnsPlacesTheNamedCards) {
  const ColumnState state{{card("g1", "me", 0, 0), card("g2", "me", 0, 1), card("g3", "other", 1, 0)},
                          {column("c0", 0, "Hoy")}};
  const auto next =
      applied(state, Json{{"path", "/api/groups/reorder-columns?x=1"}}, Json::parse(R"({"groups":[
      {"id":"g2","columnIndex":1,"positionInColumn":2.9}, "skip", 4,
      {"id":"ghost","columnIndex":3,"positionInColumn":0},
      {"id":"g1","columnIndex":5,"positionInColumn":5},
      {"id":"g1","columnIndex":1,"positionInColumn":0}]})"));
  ASSERT_TRUE(next);
  ASSERT_EQ(next->groups.size(), 3u);
  EXPECT_EQ(next->groups[0], card("g1", "me", 1, 0));
  EXPECT_EQ(next->groups[1], card("g2", "me", 1, 2));
  EXPECT_EQ(next->groups[2], state.groups[2]);
  EXPECT_EQ(next->columns, state.columns);
}

TEST(ColumnOperations, ReorderSetsTheTaskOrderOfOneGroup) {
  TaskGroup other = card("g1", "me", 0, 0);
  other.taskIds = QStringList{"z"};
  const ColumnState state{{card("tmp_ab12", "me", 0, 1), other}, {column("c0", 0, "Hoy")}};
  const auto next =
      applied(state, Json{{"path", "/api/groups/tmp_ab12/reorder"}}, Json::parse(R"({"taskIds":["b","a"]})"));
  ASSERT_TRUE(next);
  EXPECT_EQ(next->groups[0].taskIds, (QStringList{"b", "a"}));
  EXPECT_EQ(next->groups[1], other);
  EXPECT_EQ(next->columns, state.columns);
}

TEST(ColumnOperations, DeleteWithMoveToMovesOnlyTheUsersCardsToTheEnd) {
  const ColumnState state{{card("mine3", "me", 2, 3), card("zero0", "other", 0, 0), card("mine1", "me", 2, 1),
                           card("theirs", "other", 2, 0), card("zero4", "me", std::nullopt, 4)},
                          {column("c0", 0, "A"), column("c2", 2, "B"), column("c3", 3, "C")}};
  const auto next =
      applied(state, Json{{"method", "DELETE"}, {"path", "/api/columns/2?moveTo=0"}}, Json::object());
  ASSERT_TRUE(next);
  EXPECT_EQ(next->groups[0], card("mine3", "me", 0, 6));
  EXPECT_EQ(next->groups[1], state.groups[1]);
  EXPECT_EQ(next->groups[2], card("mine1", "me", 0, 5));
  EXPECT_EQ(next->groups[3], state.groups[3]);
  EXPECT_EQ(next->groups[4], state.groups[4]);
  EXPECT_EQ(next->columns, (std::vector{column("c0", 0, "A"), column("c3", 3, "C")}));
}

TEST(ColumnOperations, DeleteIntoAnEmptyColumnStartsAtZero) {
  const ColumnState state{{card("a", "me", 1, 7)}, {column("c1", 1, "A")}};
  const auto next =
      applied(state, Json{{"method", "DELETE"}, {"path", "/api/columns/1?moveTo=4"}}, Json::object());
  ASSERT_TRUE(next);
  EXPECT_EQ(next->groups[0], card("a", "me", 4, 0));
  EXPECT_TRUE(next->columns.empty());
}

// Positions come from the server and may be anything: the moved cards stop
// at the largest one instead of wrapping to the front of the column.
TEST(ColumnOperations, DeleteIntoAColumnAtTheEndOfTheRangeSaturates) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const ColumnState state{{card("last", "other", 0, kMax), card("a", "me", 1, 1), card("b", "me", 1, 2)},
                          {column("c0", 0, "A"), column("c1", 1, "B")}};
  const auto next =
      applied(state, Json{{"method", "DELETE"}, {"path", "/api/columns/1?moveTo=0"}}, Json::object());
  ASSERT_TRUE(next);
  EXPECT_EQ(next->groups[1], card("a", "me", 0, kMax));
  EXPECT_EQ(next->groups[2], card("b", "me", 0, kMax));
}

TEST(ColumnOperations, DeleteWithoutAUsableMoveToMovesNothing) {
  const ColumnState state{{card("a", "me", 2, 1)}, {column("c0", 0, "A"), column("c2", 2, "B")}};
  for (const char* path :
       {"/api/columns/2", "/api/columns/2?moveTo=x", "/api/columns/2?moveTo=1.5", "/api/columns/2?moveTo="}) {
    const auto next = applied(state, Json{{"method", "DELETE"}, {"path", path}}, Json::object());
    ASSERT_TRUE(next) << path;
    EXPECT_EQ(next->groups, state.groups) << path;
    EXPECT_EQ(next->columns, (std::vector{column("c0", 0, "A")})) << path;
  }
}

TEST(ColumnOperations, CreateAddsAPlaceholderColumnInIndexOrder) {
  const ColumnState state{{}, {column("c2", 2, "B"), column("c6", 6, "C")}};
  const auto next = applied(state, put("/api/columns/4"), Json{{"title", ""}});
  ASSERT_TRUE(next);
  EXPECT_EQ(next->columns,
            (std::vector{column("c2", 2, "B"), column("column-4", 4, ""), column("c6", 6, "C")}));
}

TEST(ColumnOperations, AnAcknowledgedCreateTakesTheServersId) {
  const ColumnState state{{}, {}};
  const auto created =
      applied(state, Json{{"path", "/api/columns/1"}}, Json{{"title", ""}}, Json{{"id", "c9"}, {"index", 1}});
  ASSERT_TRUE(created);
  EXPECT_EQ(created->columns, (std::vector{column("c9", 1, "")}));
  const auto renamed = applied(*created, put("/api/columns/1"), Json{{"title", "Listo"}});
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->columns, (std::vector{column("c9", 1, "Listo")}));
  const auto ignoredResult = applied(*created, put("/api/columns/1"), Json::object(), Json{{"id", 9}});
  EXPECT_EQ(ignoredResult->columns, (std::vector{column("c9", 1, "")}));
}

TEST(ColumnOperations, UpdateKeepsOrClearsTheDescription) {
  const ColumnState state{{}, {column("c1", 1, "Hoy", QStringLiteral("Lo urgente"))}};
  struct Case {
    Json patch;
    CanvasColumn expected;
  };
  const Case cases[] = {
      {Json{{"description", ""}}, column("c1", 1, "Hoy")},
      {Json{{"description", nullptr}}, column("c1", 1, "Hoy")},
      {Json{{"title", "Mañana"}}, column("c1", 1, "Mañana", QStringLiteral("Lo urgente"))},
      {Json{{"description", "Nuevo"}}, column("c1", 1, "Hoy", QStringLiteral("Nuevo"))},
  };
  for (const Case& c : cases) {
    const auto next = applied(state, put("/api/columns/1"), c.patch);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->columns, (std::vector{c.expected})) << c.patch.dump();
  }
}

TEST(ColumnOperations, ALowerCaseDeleteIsAnUpdate) {
  const ColumnState state{{card("a", "me", 2, 0)}, {column("c2", 2, "B")}};
  const auto next =
      applied(state, Json{{"method", "delete"}, {"path", "/api/columns/2?moveTo=0"}}, Json::object());
  ASSERT_TRUE(next);
  EXPECT_EQ(next->columns, state.columns);
  EXPECT_EQ(next->groups, state.groups);
}

}  // namespace
}  // namespace dravel
