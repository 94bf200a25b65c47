#include "app/models/json/same_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace dravel {
namespace {

// Every length across the word sizes, with one byte changed at each place:
// the word loads must see every byte and nothing past either text.
TEST(SameBytes, ComparesEveryByteOfEveryLength) {
  for (std::size_t n = 0; n <= 40; ++n) {
    const std::string a(n, 'k');
    // Each text on its own allocation, so a read past its end shows under the sanitizers.
    const std::string b = a;
    EXPECT_TRUE(json::sameBytes(a, b)) << n;
    for (std::size_t at = 0; at < n; ++at) {
      std::string other = a;
      other[at] = 'K';
      EXPECT_FALSE(json::sameBytes(a, other)) << n << " at " << at;
      EXPECT_FALSE(json::sameBytes(other, a)) << n << " at " << at;
    }
    EXPECT_FALSE(json::sameBytes(a, a + 'k')) << n;
  }
  EXPECT_TRUE(json::sameBytes(std::string_view(), std::string_view("")));
  EXPECT_FALSE(json::sameBytes("userId", "status"));
}

}  // namespace
}  // namespace dravel
