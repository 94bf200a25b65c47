#include "app/models/json/json_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/models/base/errors.h"
#include "app/models/records/task_item.h"

namespace dravel {
namespace {

Json parsed(const std::string& text, std::span<const RowStream> streams = {}) {
  return parseWithRows(text.data(), text.data() + text.size(), streams);
}

// Keeps every row it is given, as compact text, and counts its starts.
class Collect final : public RowSink {
 public:
  void start() override {
    ++starts;
    rows.clear();
  }
  void take(const Json& row) override { rows.push_back(json::compact(row)); }
  int starts = 0;
  std::vector<std::string> rows;
};

// Without streams the tree is the one the library's own parser builds,
// invalid text included.
TEST(JsonRows, WithoutStreamsGivesTheLibrarysTree) {
  const std::vector<std::string> texts = {
      R"({"a":1,"b":[1,2.5,-3,"x",null,true,false],"c":{"d":{}}})",
      R"({"z":1,"a":2,"m":3})",
      R"({"k":1,"k":{"x":[1]},"j":2})",
      R"({"k":[{"a":1}],"k":"later"})",
      R"(["data",{"data":[{"a":1}]}])",
      R"("\u00e9\ud83d\ude00 \"quoted\" \\ \n")",
      R"({"big":18446744073709551615,"neg":-9223372036854775808,"f":1e308,"seven":7.0})",
      "  {\"spaces\" :\t[ ] }\n",
      "7",
      "null",
      "",
      "{",
      R"({"a":1,})",
      R"({"a":1} trailing)",
      "{\"bad\":\"\xff\xfe\"}",
      R"([1,2)",
      R"({"a" 1})",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const Json expected = Json::parse(text, nullptr, false);
    const Json actual = parsed(text);
    ASSERT_EQ(actual.is_discarded(), expected.is_discarded());
    if (expected.is_discarded()) continue;
    EXPECT_EQ(actual.dump(), expected.dump());
  }
}

// Random trees: objects with many members (so they grow several times) and
// nested lists come out member for member in their order.
Json randomValue(std::mt19937& random, int depth) {
  const int kind = static_cast<int>(random() % (depth > 3 ? 5 : 7));
  switch (kind) {
    case 0:
      return nullptr;
    case 1:
      return random() % 2 == 0;
    case 2:
      return static_cast<std::int64_t>(random()) - (1LL << 31);
    case 3:
      return static_cast<double>(random() % 10000) / 8.0;
    case 4:
      return std::string(random() % 40, static_cast<char>('a' + random() % 26));
    case 5: {
      Json list = Json::array();
      const int size = static_cast<int>(random() % 6);
      for (int i = 0; i < size; ++i) list.push_back(randomValue(random, depth + 1));
      return list;
    }
    default: {
      Json object = Json::object();
      const int size = static_cast<int>(random() % 40);
      for (int i = 0; i < size; ++i)
        object["k" + std::to_string(random() % 60)] = randomValue(random, depth + 1);
      return object;
    }
  }
}

TEST(JsonRows, GeneratedTreesComeOutAsTheLibraryParsesThem) {
  std::mt19937 random(20261226);
  for (int i = 0; i < 300; ++i) {
    const std::string text = randomValue(random, 0).dump();
    ASSERT_EQ(parsed(text).dump(), Json::parse(text).dump()) << text;
  }
}

// Which arrays are streamed, and what stays in the tree.
TEST(JsonRows, StreamsOnlyTheObjectRowsOfTheNamedList) {
  struct Case {
    const char* name;
    std::vector<std::string_view> path;
    std::string text;
    std::vector<std::string> rows;
    std::string rest;
  };
  const std::vector<Case> cases = {
      {"top-level list",
       {"data"},
       R"({"success":true,"data":[{"a":1},{"b":[{"c":2}]}]})",
       {R"({"a":1})", R"({"b":[{"c":2}]})"},
       R"({"success":true,"data":[]})"},
      {"other elements stay",
       {"data"},
       R"({"data":[1,{"a":1},"x",[{"n":1}]]})",
       {R"({"a":1})"},
       R"({"data":[1,"x",[{"n":1}]]})"},
      {"nested list",
       {"data", "items"},
       R"({"data":{"userId":"u","items":[{"i":1},{"i":2}],"more":true}})",
       {R"({"i":1})", R"({"i":2})"},
       R"({"data":{"userId":"u","items":[],"more":true}})"},
      {"same key deeper is not the list",
       {"data"},
       R"({"x":{"data":[{"a":1}]}})",
       {},
       R"({"x":{"data":[{"a":1}]}})"},
      {"list under a list is not the list",
       {"data", "items"},
       R"({"data":[{"items":[{"a":1}]}]})",
       {},
       R"({"data":[{"items":[{"a":1}]}]})"},
      {"a top-level array holds no member",
       {"data"},
       R"([{"data":[{"a":1}]}])",
       {},
       R"([{"data":[{"a":1}]}])"},
      {"an object under the key is no list",
       {"data"},
       R"({"data":{"a":{"b":1}}})",
       {},
       R"({"data":{"a":{"b":1}}})"},
      {"a repeated key starts the list over",
       {"data"},
       R"({"data":[{"a":1}],"data":[{"b":2}]})",
       {R"({"b":2})"},
       R"({"data":[]})"},
      {"a repeated key that is no list",
       {"data"},
       R"({"data":[{"a":1}],"data":null})",
       {R"({"a":1})"},
       R"({"data":null})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Collect sink;
    const std::vector<RowStream> streams{{c.path, &sink}};
    const Json tree = parsed(c.text, streams);
    ASSERT_FALSE(tree.is_discarded());
    EXPECT_EQ(sink.rows, c.rows);
    EXPECT_EQ(json::compact(tree), c.rest);
  }
}

TEST(JsonRows, TwoListsOfOneAnswerGoToTheirOwnSinks) {
  Collect decks, cards;
  const std::vector<RowStream> streams{{{"data", "decks"}, &decks}, {{"data", "cards"}, &cards}};
  const Json tree =
      parsed(R"({"data":{"cards":[{"c":1},{"c":2}],"decks":[{"d":1}],"hasMore":false}})", streams);
  EXPECT_EQ(decks.rows, (std::vector<std::string>{R"({"d":1})"}));
  EXPECT_EQ(cards.rows, (std::vector<std::string>{R"({"c":1})", R"({"c":2})"}));
  EXPECT_EQ(decks.starts, 1);
  EXPECT_EQ(json::compact(tree), R"({"data":{"cards":[],"decks":[],"hasMore":false}})");
}

TEST(JsonRows, InvalidTextIsDiscardedAfterRowsWereTaken) {
  Collect sink;
  const std::vector<RowStream> streams{{{"data"}, &sink}};
  EXPECT_TRUE(parsed(R"({"data":[{"a":1},{"b":)", streams).is_discarded());
  EXPECT_EQ(sink.rows, (std::vector<std::string>{R"({"a":1})"}));
}

// Records decoded row by row: the first failing row's error is kept and the
// rows after it are not read.
TEST(JsonRows, RecordRowsKeepTheFirstFailure) {
  int decoded = 0;
  RecordRows<TaskItem> rows([&decoded](const Json& row) {
    ++decoded;
    return TaskItem::fromJson(row);
  });
  const std::vector<RowStream> streams{{{"data"}, &rows}};
  const Json tree =
      parsed(R"({"data":[{"id":"t1","userId":"u"},{"id":"t2"},{"id":"t3","userId":"u"}]})", streams);
  ASSERT_FALSE(tree.is_discarded());
  EXPECT_EQ(decoded, 2);
  EXPECT_THROW((void)rows.release(), FormatError);

  // A list met again starts over without the earlier failure.
  (void)parsed(R"({"data":[{"id":"x"}],"data":[{"id":"t1","userId":"u"}]})", streams);
  const std::vector<TaskItem> tasks = rows.release();
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].id, QStringLiteral("t1"));
}

// Rows of the server's task list know their due date and recurrence unless
// the rule is invalid, whatever flags they carry.
TEST(JsonRows, LoadedTaskRowsKnowTheirDueDateAndRecurrence) {
  struct Case {
    const char* row;
    bool recurrenceKnown;
  };
  const std::vector<Case> cases = {
      {R"({"id":"t","userId":"u"})", true},
      {R"({"id":"t","userId":"u","dueDateKnown":false,"recurrenceKnown":false})", true},
      {R"({"id":"t","userId":"u","recurrence":null})", true},
      {R"({"id":"t","userId":"u","recurrence":{"interval":1,"unit":"week","resetSubtasks":false}})", true},
      {R"({"id":"t","userId":"u","recurrence":{"unit":"fortnight"}})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const TaskItem task = TaskItem::fromLoadedRow(Json::parse(c.row));
    EXPECT_TRUE(task.dueDateKnown);
    EXPECT_EQ(task.recurrenceKnown, c.recurrenceKnown);
  }
}

}  // namespace
}  // namespace dravel
