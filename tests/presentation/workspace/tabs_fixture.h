// The tab row's test helpers: a tab store over a temporary folder, the saved
// files read and written as text, and the row drawn as one line.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "app/presentation/workspace/workspace_tabs.h"
#include "tests/support/test_support.h"

namespace dravel::test {

// "home | t:a | *f:g": the row in order, the active tab starred.
inline QString describe(const WorkspaceTabs& tabs) {
  static const char* const kShort[] = {"home", "t:", "d:", "f:"};
  QStringList parts;
  for (const WorkspaceTab& tab : tabs.tabs()) {
    QString part = QString::fromLatin1(kShort[static_cast<int>(tab.kind)]) + tab.id;
    if (tab.uid == tabs.active().uid) part.prepend(u'*');
    parts << part;
  }
  return parts.join(QStringLiteral(" | "));
}

class TabFiles {
 public:
  [[nodiscard]] std::shared_ptr<FileWorkspaceTabsStore> makeStore() const {
    const QString path = _dir.path();
    return std::make_shared<FileWorkspaceTabsStore>([path]() -> QCoro::Task<QString> { co_return path; });
  }
  [[nodiscard]] QString filePath(const QString& key) const {
    return _dir.filePath(QString::fromLatin1(kWorkspaceTabsFolderName) + u'/' + workspaceTabsFileName(key));
  }
  void writeSaved(const QString& key, const QString& text) {
    ASSERT_TRUE(QDir(_dir.path()).mkpath(QString::fromLatin1(kWorkspaceTabsFolderName)));
    QFile file(filePath(key));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
  }
  // The file's text, or "-" when there is none.
  [[nodiscard]] QString saved(const QString& key) const {
    QFile file(filePath(key));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("-");
    return QString::fromUtf8(file.readAll());
  }
  // Writes are started without waiting; this waits for the file to say `text`.
  void expectSaved(const QString& key, const QString& text) const {
    waitUntil([&] { return saved(key) == text; }, 2000);
    EXPECT_EQ(saved(key), text);
  }
  // Lets started reads and writes run, for checks that nothing happened.
  static void settle() {
    waitUntil([] { return false; }, 100);
  }

 private:
  QTemporaryDir _dir;
};

}  // namespace dravel::test
