#include "app/models/json/shared_texts.h"

#include <gtest/gtest.h>

#include "app/models/json/json_value.h"

namespace dravel {
namespace {

using json::SharedTexts;

// The same text, whether or not a pool is open; repeated short values share
// one buffer while it is, colliding ones keep their own value.
TEST(SharedTexts, RepeatedShortTextsShareOneValue) {
  const std::string longText(SharedTexts::kMaxSharedBytes + 1, 'x');
  const std::vector<std::string> values = {
      "user-1", "in_progress", "", "ñandú", "2024-04-01T08:00:00.000Z", longText, "user-2", "user-1"};
  std::vector<QString> plain;
  for (const std::string& value : values) plain.push_back(json::text(value));
  {
    const SharedTexts shared;
    std::vector<QString> pooled;
    // Enough distinct values to make slots collide.
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 5000; ++i) (void)json::text("task-" + std::to_string(i));
      for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(json::text(values[i]), plain[i]) << values[i];
    }
    const QString first = json::text(std::string("user-1"));
    const QString again = json::text(std::string("user-1"));
    EXPECT_EQ(first.constData(), again.constData()) << "one buffer for both";
    const QString longFirst = json::text(longText);
    EXPECT_NE(longFirst.constData(), json::text(longText).constData()) << "long texts are not kept";
  }
  EXPECT_EQ(SharedTexts::current(), nullptr);
}

TEST(SharedTexts, AnInnerPoolTakesOverUntilItCloses) {
  const SharedTexts outer;
  {
    const SharedTexts inner;
    EXPECT_EQ(SharedTexts::current(), &inner);
  }
  EXPECT_EQ(SharedTexts::current(), &outer);
}

}  // namespace
}  // namespace dravel
