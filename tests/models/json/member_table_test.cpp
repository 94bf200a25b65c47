#include "app/models/json/member_table.h"

#include <gtest/gtest.h>

#include <string>

#include "app/models/json/simd_json.h"

namespace dravel {
namespace {

constexpr char kA[] = "a";
constexpr char kDueDate[] = "dueDate";
constexpr char kDueTime[] = "dueTime";
constexpr char kEmpty[] = "";
constexpr auto kKeys = json::keyTable(kA, kDueDate, kDueTime, kEmpty);

// The integer a view answers for `key`, or none.
template <typename Row, typename Key>
std::optional<std::int64_t> valueOf(const Row& row, const Key& key) {
  const auto found = row.find(key);
  return found ? found->integer() : std::nullopt;
}

TEST(KeyTable, EachKeyHasItsPlaceAndOtherKeysNone) {
  EXPECT_EQ(kKeys.placeOf("a"), 0u);
  EXPECT_EQ(kKeys.placeOf("dueDate"), 1u);
  EXPECT_EQ(kKeys.placeOf("dueTime"), 2u);
  EXPECT_EQ(kKeys.placeOf(""), 3u);
  for (const char* other : {"b", "dueDat", "dueDatE", "dueTimes", "A", "due"}) EXPECT_EQ(kKeys.placeOf(other), 4u) << other;
}

// A view answers every key as the row itself does, through the table or,
// for keys outside it, through the row: the last of a repeated key, none
// for a key the row lacks or for a row that is no object.
TEST(Members, AnswerEveryKeyAsTheRowDoes) {
  const char* texts[] = {
      R"({"a":1,"dueDate":2,"dueTime":3,"":4,"other":5})",
      R"({"other":5,"":4,"dueTime":3,"dueDate":2,"a":1})",
      R"({"a":9,"dueDate":9,"a":1,"other":8,"dueDate":2,"other":5})",
      R"({"dueTime":3})",
      R"({})",
      R"([{"a":1}])",
      R"(7)",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    json::SimdDocument document;
    ASSERT_EQ(document.parse(text), json::SimdDocument::Outcome::parsed);
    const Json tree = Json::parse(text);
    // A view holds its row by reference: the rows outlive the views.
    const json::SimdRef documentRow = document.root();
    const json::JsonRef treeRow(tree);
    const json::Members<json::SimdRef, kKeys> fromDocument(documentRow);
    const json::Members<json::JsonRef, kKeys> fromTree(treeRow);
    for (const char* key : {"a", "dueDate", "dueTime", "", "other", "absent"}) {
      SCOPED_TRACE(key);
      const auto expected = valueOf(json::JsonRef(tree), std::string_view(key));
      EXPECT_EQ(valueOf(document.root(), std::string_view(key)), expected);
      EXPECT_EQ(valueOf(fromDocument, std::string_view(key)), expected);
      EXPECT_EQ(valueOf(fromTree, std::string_view(key)), expected);
    }
    EXPECT_EQ(valueOf(fromDocument, json::key<kDueDate>), valueOf(json::JsonRef(tree), "dueDate"));
    EXPECT_EQ(valueOf(fromTree, json::key<kA>), valueOf(json::JsonRef(tree), "a"));
    EXPECT_EQ(fromDocument.isObject(), tree.is_object());
    EXPECT_EQ(fromDocument.size(), tree.size());
  }
}

}  // namespace
}  // namespace dravel
