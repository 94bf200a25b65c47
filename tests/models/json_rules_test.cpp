#include <gtest/gtest.h>

#include "app/models/errors.h"
#include "app/models/json.h"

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
      {"7", 7, 7},           {"7.0", std::nullopt, 7},  {"-7.9", std::nullopt, -7},
      {"7.9", std::nullopt, 7}, {"\"7\"", std::nullopt, std::nullopt}, {"null", std::nullopt, std::nullopt},
      {"18446744073709551615", std::nullopt, INT64_MAX}, {"-3", -3, -3},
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

}  // namespace
}  // namespace dravel
