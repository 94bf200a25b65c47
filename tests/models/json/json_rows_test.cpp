#include "app/models/json/json_rows.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "app/models/base/errors.h"
#include "app/models/json/shared_texts.h"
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

// A long list read in parts on threads gives the records of reading it in
// order, in the same order, and the first failing row's error even when a
// later part fails too.
TEST(JsonRows, ListsReadInPartsGiveTheRecordsOfReadingInOrder) {
  constexpr int kRows = 9000;
  const auto listText = [](const std::vector<std::pair<int, std::string>>& broken) {
    std::string text = R"({"data":[)";
    for (int n = 0; n < kRows; ++n) {
      std::string row = R"({"id":"t)" + std::to_string(n) + R"(","userId":"u","groupId":"g)" + std::to_string(n % 7) +
                        R"(","tagIds":["k1"],"subtasks":[{"id":"s)" + std::to_string(n) + R"(","parentTaskId":"t)" +
                        std::to_string(n) + R"("}]})";
      for (const auto& [at, replacement] : broken)
        if (at == n) row = replacement;
      text += (n > 0 ? "," : "") + row;
      if (n == 10) text += R"(,"not a row")";
    }
    return text + "]}";
  };
  const auto read = [](const std::string& text, RowReading reading, bool pooled) {
    RecordRows<TaskItem> rows([](const auto& row) { return TaskItem::read(row); }, reading);
    const std::vector<RowStream> streams{{{"data"}, &rows}};
    std::optional<json::SharedTexts> shared;
    if (pooled) shared.emplace();
    const Json rest = parsed(text, streams);
    EXPECT_EQ(json::compact(rest), R"({"data":["not a row"]})");
    try {
      return std::variant<std::vector<TaskItem>, std::string>(rows.release());
    } catch (const FormatError& error) {
      return std::variant<std::vector<TaskItem>, std::string>(std::string(error.what()));
    }
  };
  const std::string whole = listText({});
  const auto inOrder = read(whole, RowReading::inOrder, true);
  ASSERT_TRUE(std::holds_alternative<std::vector<TaskItem>>(inOrder));
  const auto& tasks = std::get<std::vector<TaskItem>>(inOrder);
  ASSERT_EQ(tasks.size(), static_cast<std::size_t>(kRows));
  EXPECT_EQ(tasks[8999].id, "t8999");
  EXPECT_EQ(tasks[8999].subtasks->front().parentTaskId, "t8999");
  for (const bool pooled : {true, false}) EXPECT_EQ(read(whole, RowReading::inParts, pooled), inOrder);

  const std::string failing =
      listText({{8500, R"({"id":5,"userId":"u"})"}, {6000, R"({"id":"t","userId":"u","title":5})"}, {7000, R"({"id":"t","userId":1})"}});
  using Outcome = std::variant<std::vector<TaskItem>, std::string>;
  EXPECT_EQ(read(failing, RowReading::inOrder, true), Outcome("title: string or null"));
  EXPECT_EQ(read(failing, RowReading::inParts, true), read(failing, RowReading::inOrder, true));
  const std::string lastFails = listText({{kRows - 1, R"({"id":[],"userId":"u"})"}});
  EXPECT_EQ(read(lastFails, RowReading::inParts, false), Outcome("id: required string"));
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
