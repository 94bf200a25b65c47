#include <gtest/gtest.h>

#include <string>

#include "app/models/json/simd_json.h"

namespace dravel {
namespace {

using json::SimdDocument;

std::optional<std::int64_t> valueUnder(const SimdDocument& document, std::string_view key) {
  const auto found = document.root().find(key);
  return found ? found->integer() : std::nullopt;
}

// Lookups answer as the library's tree does, in small objects and in ones
// large enough for the table to grow, whose keys are alike in length and ends.
TEST(SimdFind, AnswersEveryKeyAsTheTreeDoes) {
  struct Case {
    const char* name;
    std::string text;
  };
  std::string large = "{";
  for (int i = 0; i < 3000; ++i) large += "\"k" + std::to_string(10000 + i) + "x\":" + std::to_string(i) + ",";
  large += "\"k10000x\":-1}";
  const Case cases[] = {
      {"empty object", "{}"},
      {"one key", R"({"id":1})"},
      {"a repeated key answers its last value", R"({"a":1,"b":2,"a":3})"},
      {"an empty key", R"({"":4,"dueDate":5,"dueTime":6})"},
      {"keys alike in length and ends", R"({"abcXe":1,"abcYe":2,"abcZe":3,"abcWe":4,"abcVe":5})"},
      {"more keys than the parser counted at first", large},
  };
  for (const Case& c : cases) {
    SimdDocument document;
    ASSERT_EQ(document.parse(c.text), SimdDocument::Outcome::parsed) << c.name;
    const Json tree = Json::parse(c.text);
    for (const auto& [key, value] : tree.items())
      EXPECT_EQ(valueUnder(document, key), value.get<std::int64_t>()) << c.name << ": " << key;
    EXPECT_EQ(valueUnder(document, "absent"), std::nullopt) << c.name;
    EXPECT_EQ(valueUnder(document, "k10000"), std::nullopt) << c.name;
    EXPECT_EQ(document.root().size(), tree.size()) << c.name;
  }
}

}  // namespace
}  // namespace dravel
