#include <gtest/gtest.h>

#include "app/models/base/errors.h"
#include "app/models/json/json.h"
#include "app/models/json/json_rows.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

using namespace json;

TEST(JsonRules, RequiredStringRefusesMissingNullAndOtherTypes) {
  const Json row = Json::parse(R"({"a":"x","n":null,"i":3})");
  EXPECT_EQ(requiredString(row, "a"), QStringLiteral("x"));
  EXPECT_THROW((void)requiredString(row, "missing"), FormatError);
  EXPECT_THROW((void)requiredString(row, "n"), FormatError);
  EXPECT_THROW((void)requiredString(row, "i"), FormatError);
  EXPECT_THROW((void)requiredString(Json::array(), "a"), FormatError);
}

TEST(JsonRules, StringOrNullTellsAbsentNullAndWrongType) {
  const Json row = Json::parse(R"({"a":"x","n":null,"i":3,"e":""})");
  EXPECT_EQ(stringOrNull(row, "a"), QStringLiteral("x"));
  EXPECT_EQ(stringOrNull(row, "e"), QString());
  EXPECT_FALSE(stringOrNull(row, "n").has_value());
  EXPECT_FALSE(stringOrNull(row, "missing").has_value());
  EXPECT_THROW((void)stringOrNull(row, "i"), FormatError);
  EXPECT_EQ(stringOr(row, "n", QStringLiteral("pending")), QStringLiteral("pending"));
}

TEST(JsonRules, OnlyTrueIsTrueForTheJsonValueTrueAlone) {
  const Json row = Json::parse(R"({"t":true,"f":false,"s":"true","one":1,"n":null})");
  EXPECT_TRUE(onlyTrue(row, "t"));
  for (const char* key : {"f", "s", "one", "n", "missing"}) EXPECT_FALSE(onlyTrue(row, key)) << key;
}

TEST(JsonRules, StringItemsKeepOrderAndDuplicatesAndDropOthers) {
  const Json list = Json::parse(R"(["a",1,"b",null,"a",{}])");
  EXPECT_EQ(stringItems(list), (QStringList{"a", "b", "a"}));
  EXPECT_TRUE(stringItems(Json("a")).isEmpty());
}

TEST(JsonRules, IntegersAreToldFromFractions) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> integer;
    std::optional<std::int64_t> truncated;
  };
  const Case cases[] = {
      {"7", 7, 7},
      {"7.0", std::nullopt, 7},
      {"-7.9", std::nullopt, -7},
      {"7.9", std::nullopt, 7},
      {"\"7\"", std::nullopt, std::nullopt},
      {"null", std::nullopt, std::nullopt},
      {"18446744073709551615", std::nullopt, INT64_MAX},
      {"-3", -3, -3},
  };
  for (const auto& c : cases) {
    const Json value = Json::parse(c.text);
    EXPECT_EQ(integerOnly(value), c.integer) << c.text;
    EXPECT_EQ(truncatedInteger(value), c.truncated) << c.text;
  }
}

TEST(JsonRules, OrderedJsonKeepsInsertionOrderAndNumberForm) {
  Json object;
  object["z"] = 1;
  object["a"] = 2.0;
  EXPECT_EQ(compact(object), R"({"z":1,"a":2.0})");
}

// Deep nesting is refused where text comes in, by both parsers, before any
// recursive copy, dump or comparison could run out of stack.
TEST(JsonRules, NestingPastTheLimitIsMalformed) {
  const auto rows = [](const std::string& text) {
    return parseWithRows(text.data(), text.data() + text.size(), {});
  };
  const int limit = static_cast<int>(kMaxJsonDepth);
  const std::string atLimit = test::deeplyNestedJson(limit);
  EXPECT_EQ(parseJsonBounded(atLimit), Json::parse(atLimit));
  EXPECT_EQ(rows(atLimit), Json::parse(atLimit));

  for (const int depth : {limit + 1, 10'000, 100'000}) {
    SCOPED_TRACE(depth);
    const std::string text = test::deeplyNestedJson(depth);
    EXPECT_THROW((void)parseJsonBounded(text), Json::parse_error);
    EXPECT_TRUE(parseJsonBounded(text, false).is_discarded());
    EXPECT_TRUE(rows(text).is_discarded());
  }
  // Unclosed brackets count too.
  EXPECT_TRUE(parseJsonBounded(std::string(10'000, '['), false).is_discarded());

  // Brackets inside strings, escaped quotes included, are text.
  const std::string inString = R"({"a":"\")" + std::string(10'000, '[') + R"("})";
  EXPECT_EQ(parseJsonBounded(inString)["a"].get<std::string>().size(), 10'001u);
  EXPECT_FALSE(rows(inString).is_discarded());

  // Malformed text is refused as before.
  EXPECT_THROW((void)parseJsonBounded("{"), Json::parse_error);
  EXPECT_TRUE(parseJsonBounded("{", false).is_discarded());
}

}  // namespace
}  // namespace dravel
