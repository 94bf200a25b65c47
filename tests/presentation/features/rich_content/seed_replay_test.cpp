// The fuzzer's seed corpus, replayed as an ordinary test in every build.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/presentation/features/rich_content/document_digest.h"
#include "app/presentation/features/rich_content/safe_rich_content.h"
#include "tests/presentation/features/rich_content/safe_output_check.h"

using namespace dravel;

TEST(RichContentSeeds, KeepTheOutputContract) {
  const QDir seeds(QStringLiteral(DRAVEL_RICH_CONTENT_SEEDS));
  const QStringList names = seeds.entryList(QDir::Files, QDir::Name);
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    QFile file(seeds.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    const auto safe = SafeRichContent::fromHtml(html);
    const auto breach = test::safeOutputBreach(safe.html());
    EXPECT_FALSE(breach.has_value()) << breach.value_or("");
    const auto previewBreach = test::previewBreach(documentPreview(html));
    EXPECT_FALSE(previewBreach.has_value()) << previewBreach.value_or("");
  }
}
