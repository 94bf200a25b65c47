#include "app/state/controller/row_list.h"

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <set>
#include <vector>

namespace dravel {
namespace {

struct Row {
  QString id;
  int value = 0;
};

RowList<Row> numbered(int count) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) rows.push_back({QStringLiteral("r%1").arg(i), i});
  return RowList<Row>::of(std::move(rows));
}

// Many replacements in a row, past the point where they are folded into a new
// base: every list made on the way keeps what it held, and the index agrees.
TEST(RowList, ReplacedRowsLeaveEveryEarlierListWholeAndKeepTheIndexRight) {
  const int count = 3000;
  std::vector<RowList<Row>> versions{numbered(count)};
  for (int step = 1; step <= 2500; ++step) {
    const std::size_t at = static_cast<std::size_t>((step * 37) % count);
    const auto& last = versions.back();
    ASSERT_EQ(last.indexOf(QStringLiteral("r%1").arg(at)), at);
    versions.push_back(last.replaced(at, Row{last[at].id, last[at].value + 1000}));
  }
  std::vector<int> expected(count);
  for (int i = 0; i < count; ++i) expected[static_cast<std::size_t>(i)] = i;
  for (std::size_t v = 0; v < versions.size(); ++v) {
    if (v > 0) expected[static_cast<std::size_t>((v * 37) % count)] += 1000;
    const auto& list = versions[v];
    ASSERT_EQ(list.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      const auto index = static_cast<std::size_t>(i);
      ASSERT_EQ(list[index].value, expected[index]) << "version " << v << " row " << i;
      ASSERT_EQ(list.rows()[index]->value, expected[index]);
    }
    int walked = 0;
    for (const auto& row : list) EXPECT_EQ(row.value, expected[static_cast<std::size_t>(walked++)]);
  }
  EXPECT_FALSE(versions[0].sameAs(versions[1]));
  EXPECT_EQ(versions.back().indexOf(QStringLiteral("r7")), 7U);
  EXPECT_EQ(versions.back().indexOf(QStringLiteral("nada")), std::nullopt);
}

TEST(RowList, ARowThatChangesItsIdIsFoundUnderTheNewOne) {
  const auto list = numbered(5);
  ASSERT_EQ(list.indexOf(QStringLiteral("r2")), 2U);
  const auto renamed = list.replaced(2, Row{QStringLiteral("nuevo"), 2});
  EXPECT_EQ(renamed.indexOf(QStringLiteral("nuevo")), 2U);
  EXPECT_EQ(renamed.indexOf(QStringLiteral("r2")), std::nullopt);
  EXPECT_EQ(list.indexOf(QStringLiteral("r2")), 2U);
  // The first of two rows with one id is the one found.
  const auto twice = list.appended(Row{QStringLiteral("r1"), 9});
  EXPECT_EQ(twice.indexOf(QStringLiteral("r1")), 1U);
}

// What changed between two versions, through a shared base and across a
// fold into a new one alike; a row put back as itself is no change.
TEST(RowList, ChangedSinceNamesThePositionsWhoseRowsAreOtherObjects) {
  const auto start = numbered(3000);
  const auto one = start.replaced(5, Row{QStringLiteral("r5"), -1});
  const auto two = one.replaced(2999, Row{QStringLiteral("r2999"), -1});
  const auto back = two.replaced(5, start.rowPtr(5));
  // Made from the same list as `two`, not from `two`.
  const auto beside = one.replaced(7, Row{QStringLiteral("r7"), -1});
  auto folded = start;
  for (std::size_t i = 0; i < 1100; ++i) folded = folded.replaced(i, Row{folded[i].id, -2});
  std::vector<std::size_t> all(1100);
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  struct Case {
    const char* name;
    RowList<Row> newer;
    RowList<Row> older;
    std::vector<std::size_t> expected;
  };
  const std::vector<Case> cases = {
      {"the same list", one, one, std::vector<std::size_t>{}},
      {"one replacement", one, start, std::vector<std::size_t>{5}},
      {"two replacements, read backwards", start, two, std::vector<std::size_t>{5, 2999}},
      {"a replacement beside an older one", two, one, std::vector<std::size_t>{2999}},
      {"a row put back", back, start, std::vector<std::size_t>{2999}},
      {"two lists made from one", beside, two, std::vector<std::size_t>{7, 2999}},
      {"past a fold", folded, start, all},
  };
  for (const Case& c : cases) EXPECT_EQ(c.newer.changedSince(c.older), c.expected) << c.name;
}

// A reader that kept an earlier list finds exactly the positions replaced
// since, through versions that share a base, across a fold into a new base,
// and not a position whose row was put back as the same object.
TEST(RowList, ChangedSinceNamesThePositionsReplacedSinceAnEarlierList) {
  const int count = 1500;
  const RowList<Row> first = numbered(count);
  EXPECT_TRUE(first.changedSince(first).empty());

  RowList<Row> list = first;
  std::set<std::size_t> touched;
  for (const std::size_t at : {7u, 900u, 7u, 3u}) {
    list = list.replaced(at, Row{list[at].id, list[at].value + 1});
    touched.insert(at);
  }
  const RowList<Row> middle = list;
  EXPECT_EQ(list.changedSince(first), std::vector<std::size_t>(touched.begin(), touched.end()));
  EXPECT_EQ(first.changedSince(list), std::vector<std::size_t>(touched.begin(), touched.end()));

  // The same row object put back: nothing changed there.
  const RowList<Row> same = list.replaced(900, list.rows()[900]);
  EXPECT_TRUE(same.changedSince(list).empty());

  // Past the fold the lists no longer share a base.
  for (int step = 0; step < 1100; ++step) {
    const auto at = static_cast<std::size_t>((step * 13) % count);
    list = list.replaced(at, Row{list[at].id, list[at].value + 1});
    touched.insert(at);
  }
  const auto since = list.changedSince(first);
  EXPECT_EQ(since, std::vector<std::size_t>(touched.begin(), touched.end()));
  const auto sinceMiddle = list.changedSince(middle);
  EXPECT_EQ(sinceMiddle.size(), 1100u);
}

// A list over an owner's values: its rows are those values, and the owner
// lives while any list made from it holds one of them.
TEST(RowList, RowsSharedFromAnOwnerAreItsValuesAndKeepItAlive) {
  struct Owner {
    std::vector<Row> rows;
  };
  auto owner = std::make_shared<Owner>();
  for (int i = 0; i < 4; ++i) owner->rows.push_back({QStringLiteral("r%1").arg(i), i});
  const std::weak_ptr<const Owner> watched = owner;
  auto list = RowList<Row>::sharing(std::shared_ptr<const Owner>(owner), owner->rows);
  ASSERT_EQ(list.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(&list[i], &owner->rows[i]) << "no copy";
  EXPECT_EQ(list.indexOf(QStringLiteral("r2")), 2u);

  auto replaced = list.replaced(1, Row{QStringLiteral("r1"), 100});
  EXPECT_EQ(replaced[1].value, 100);
  EXPECT_EQ(owner->rows[1].value, 1) << "the owner's value is left as it was";
  EXPECT_EQ(&replaced[0], &owner->rows[0]);

  owner.reset();
  list = RowList<Row>();
  ASSERT_FALSE(watched.expired()) << "the replaced list still holds three of its rows";
  EXPECT_EQ(replaced[3].id, QStringLiteral("r3"));
  replaced = RowList<Row>();
  EXPECT_TRUE(watched.expired());
}

TEST(RowListTest, ARowReplacedOverAndOverIsLetGoOnceTheListFolds) {
  RowList<Row> list = RowList<Row>::of({Row{QStringLiteral("a"), 0}, Row{QStringLiteral("b"), 0}});
  list = list.replaced(1, Row{QStringLiteral("b"), 1});
  const std::weak_ptr<const Row> early = list.rowPtr(1);
  for (int step = 2; step < 3000; ++step) list = list.replaced(1, Row{QStringLiteral("b"), step});
  EXPECT_TRUE(early.expired()) << "no list holds the early row any more";
  EXPECT_EQ(list[1].value, 2999);
  EXPECT_EQ(list[0].value, 0);
}

}  // namespace
}  // namespace dravel
