#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include "app/editor/server/editor_asset_server.h"

namespace dravel {
namespace {

QString read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// The host loads the page by these paths; what it gets must be the committed
// build and pass its own check.
TEST(EditorBundle, EmbeddedUnderTheHostsPathsAsCommittedAndSafe) {
  const QString js = read(QStringLiteral(":/migration/editor-assets/bundle/editor.js"));
  const QString css = read(QStringLiteral(":/migration/editor-assets/bundle/editor.css"));
  ASSERT_FALSE(js.isEmpty());
  ASSERT_FALSE(css.isEmpty());
  EXPECT_EQ(js, read(QStringLiteral(DRAVEL_EDITOR_BUNDLE_DIR "/editor.js")));
  EXPECT_EQ(css, read(QStringLiteral(DRAVEL_EDITOR_BUNDLE_DIR "/editor.css")));
  EXPECT_NO_THROW(checkEditorBundle(css, js));
  for (const char* function :
       {"dravelInitialize", "dravelSetProjection", "dravelSetTheme", "dravelSetPalette", "dravelFocus",
        "dravelFlush", "dravelCommand", "dravelMenu"})
    EXPECT_TRUE(js.contains(QStringLiteral("window.%1=").arg(QLatin1String(function)))) << function;
}

}  // namespace
}  // namespace dravel
