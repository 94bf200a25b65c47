// The bound on how deep stored rich content may nest before an HTML parser
// reads it: the parser's tree building is quadratic in the depth, so markup
// past the bound reaches it as the text that markup would show.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dravel::html {

// Elements nest at most this deep, counted from the fragment's root.
inline constexpr int kMaxNesting = 512;

// `utf8` with every element that would open deeper than kMaxNesting reduced
// to its text content (what it would show once cleaned: no markup, the
// content of scripts, styles and other embedded elements left out); none
// when nothing nests that deep. Linear in the length.
[[nodiscard]] std::optional<std::string> capNesting(std::string_view utf8);

}  // namespace dravel::html
