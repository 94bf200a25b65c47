// What every cleaned fragment must hold, whatever came in: read back by the
// parser, only the kept element names and their few attributes.
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace dravel::test {

// The first breach of the output contract in `html`, or none.
[[nodiscard]] std::optional<std::string> safeOutputBreach(const QString& html);

// The first breach of the preview's form (length, surrogates, blanks), or none.
[[nodiscard]] std::optional<std::string> previewBreach(const QString& preview);

}  // namespace dravel::test
