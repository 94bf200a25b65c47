// libFuzzer entry: any bytes through the sanitiser and the preview; the
// output must keep to its contract, and nothing may crash or leak.
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/presentation/features/rich_content/document_digest.h"
#include "app/presentation/features/rich_content/safe_rich_content.h"
#include "tests/presentation/features/rich_content/safe_output_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const auto safe = dravel::SafeRichContent::fromHtml(html);
  if (const auto breach = dravel::test::safeOutputBreach(safe.html())) {
    std::fprintf(stderr, "unsafe output: %s\n%s\n", breach->c_str(), qPrintable(safe.html()));
    std::abort();
  }
  if (const auto breach = dravel::test::previewBreach(dravel::documentPreview(html))) {
    std::fprintf(stderr, "bad preview: %s\n", breach->c_str());
    std::abort();
  }
  return 0;
}
