#include "app/models/base/iso8601.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace dravel {
namespace {

TEST(Iso8601, ParsesZonedAndLocalForms) {
  test::ScopedTimeZone zone("Europe/Madrid");
  struct Case {
    const char* text;
    std::optional<std::int64_t> ms;
  };
  const Case cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"1970-01-01T00:00:00.123Z", 123},
      {"1970-01-01T00:00:00.123999Z", 123},  // below the millisecond is dropped
      {"1970-01-01T01:00:00+01:00", 0},
      {"1970-01-01T00:00:00-0130", 5'400'000},
      {"2024-03-01 12:00:00Z", 1'709'294'400'000},
      // Without a zone: local time (Madrid, UTC+1 in winter, UTC+2 in summer).
      {"2024-01-15T10:00:00", 1'705'309'200'000},
      {"2024-07-15T10:00:00", 1'721'030'400'000},
      {"2024-01-15", 1'705'273'200'000},
      {"2024-02-30", std::nullopt},
      {"2024-01-15T25:00:00Z", std::nullopt},
      {"yesterday", std::nullopt},
      {"1970-01-01T00:00:00Z\n", std::nullopt},
      {"", std::nullopt},
      // The form servers write, read without the pattern, and its near misses.
      {"2024-02-29T23:59:59.999Z", 1'709'251'199'999},
      {"2024-04-01T08:00:00.000Z", 1'711'958'400'000},
      {"2024-04-01T08:00:00Z", 1'711'958'400'000},
      {"2024-04-01T08:00:00.12Z", 1'711'958'400'120},
      {"2024-04-01t08:00:00.000z", 1'711'958'400'000},
      {"2023-02-29T00:00:00.000Z", std::nullopt},
      {"2024-04-01T24:00:00.000Z", std::nullopt},
      {"2024-04-01T08:60:00.000Z", std::nullopt},
      {"2024-04-01T08:00:00,000Z", 1'711'958'400'000},
      {"2024-04-01T08:0a:00.000Z", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseIso8601Ms(QString::fromUtf8(c.text)), c.ms) << c.text;
}

TEST(Iso8601, FormatsUtcWithMilliseconds) {
  EXPECT_EQ(formatIso8601UtcMs(1'709'294'400'000), QStringLiteral("2024-03-01T12:00:00.000Z"));
}

}  // namespace
}  // namespace dravel
