// Equality of short byte strings without a call into the C library: the
// readers compare keys and short values millions of times per load, nearly
// all of them a few bytes long, where a call to memcmp costs more than the
// comparison itself.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace dravel::json {

namespace detail {

template <typename Word>
[[nodiscard]] inline Word loadWord(const char* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Up to two words at each end of `n` bytes, overlapping in the middle: every
// byte is compared and none outside either text is read.
template <typename Word>
[[nodiscard]] inline bool sameEnds(const char* a, const char* b, std::size_t n) {
  return loadWord<Word>(a) == loadWord<Word>(b) &&
         loadWord<Word>(a + n - sizeof(Word)) == loadWord<Word>(b + n - sizeof(Word));
}

}  // namespace detail

[[nodiscard, gnu::always_inline]] inline bool sameBytes(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  if (n > 16) return std::memcmp(x, y, n) == 0;
  if (n >= 8) return detail::sameEnds<std::uint64_t>(x, y, n);
  if (n >= 4) return detail::sameEnds<std::uint32_t>(x, y, n);
  if (n >= 2) return detail::sameEnds<std::uint16_t>(x, y, n);
  return n == 0 || *x == *y;
}

}  // namespace dravel::json
