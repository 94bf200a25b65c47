// The saved tab rows on real files: names from the account key, missing
// against unreadable files, writes in call order.
#include "app/state/local/file_workspace_tabs_store.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QDirIterator>
#include <QTimer>
#include <ostream>
#include <stdexcept>

#include "tests/state/prefs/device_files_fixture.h"
#include "tests/support/test_support.h"

namespace dravel {

void PrintTo(const SavedTabsRead& read, std::ostream* os) {
  static const char* const kOutcomes[] = {"missing", "found", "unreadable"};
  *os << kOutcomes[static_cast<int>(read.outcome)] << " \"" << read.text.toStdString() << '"';
}

namespace {

using Outcome = SavedTabsRead::Outcome;

class WorkspaceTabsStoreTest : public DeviceFilesTest {
 protected:
  QString tabsPath(const QString& key) const {
    return dir.filePath(QString::fromLatin1(kWorkspaceTabsFolderName) + u'/' + workspaceTabsFileName(key));
  }
  void writeTabsFile(const QString& key, const QByteArray& bytes) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromLatin1(kWorkspaceTabsFolderName)));
    QFile file(tabsPath(key));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // Every file under the temporary folder, relative to it.
  QStringList allFiles() const {
    QStringList files;
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(dir.path()).relativeFilePath(it.next());
    files.sort();
    return files;
  }
};

TEST(WorkspaceTabsFileName, IsTheUrlSafeBase64OfTheKeyWithItsPadding) {
  const struct {
    const char* key;
    const char* name;
  } cases[] = {
      {"u1", "dTE=.json"},
      {"user", "dXNlcg==.json"},
      {"abc", "YWJj.json"},
      {"", ".json"},
      {"\xC3\xBC", "w7w=.json"},
      // "+" and "/" of plain base64 become "-" and "_".
      {"~~~???", "fn5-Pz8_.json"},
      {"../../etc/passwd", "Li4vLi4vZXRjL3Bhc3N3ZA==.json"},
      {"a\\b/c", "YVxiL2M=.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(workspaceTabsFileName(QString::fromUtf8(c.key)), QString::fromLatin1(c.name));
  }
}

TEST_F(WorkspaceTabsStoreTest, WritesCreateTheFolderAndReadsGiveTheTextBack) {
  FileWorkspaceTabsStore store(folder());
  EXPECT_EQ(test::await(store.read(QStringLiteral("u1"))), SavedTabsRead::missing()) << "no folder yet";

  const QString row = QStringLiteral(R"({"active":0,"tabs":[{"kind":"task","id":"t1"}]})");
  test::await(store.write(QStringLiteral("u1"), row));
  EXPECT_EQ(allFiles(), QStringList{QStringLiteral("workspace_tabs/dTE=.json")});
  EXPECT_EQ(test::await(store.read(QStringLiteral("u1"))), SavedTabsRead::found(row));
  EXPECT_EQ(test::await(store.read(QStringLiteral("u2"))), SavedTabsRead::missing());

  // A shorter row replaces the whole file.
  test::await(store.write(QStringLiteral("u1"), QStringLiteral("{}")));
  EXPECT_EQ(test::await(store.read(QStringLiteral("u1"))), SavedTabsRead::found(QStringLiteral("{}")));
  const QString accented = QStringLiteral(R"({"tabs":[{"kind":"focus","id":"gé"}]})");
  test::await(store.write(QStringLiteral("u1"), accented));
  EXPECT_EQ(test::await(store.read(QStringLiteral("u1"))), SavedTabsRead::found(accented));
}

TEST_F(WorkspaceTabsStoreTest, NoAccountKeyLeavesTheFolder) {
  FileWorkspaceTabsStore store(folder());
  const QString keys[] = {QStringLiteral("../../escape"), QStringLiteral(".."), QStringLiteral("/tmp/x"),
                          QStringLiteral("a/b\\c"), QStringLiteral("")};
  for (const QString& key : keys) test::await(store.write(key, key));
  for (const QString& file : allFiles()) {
    EXPECT_TRUE(file.startsWith(QStringLiteral("workspace_tabs/"))) << file.toStdString();
    EXPECT_EQ(file.count(u'/'), 1) << file.toStdString();
  }
  EXPECT_EQ(allFiles().size(), qsizetype(std::size(keys)));
  for (const QString& key : keys) {
    EXPECT_EQ(test::await(store.read(key)), SavedTabsRead::found(key)) << key.toStdString();
  }
}

TEST_F(WorkspaceTabsStoreTest, TellsAMissingFileFromOneThatCannotBeRead) {
  const QString key = QStringLiteral("u1");
  FileWorkspaceTabsStore store(folder());
  const struct {
    const char* name;
    std::function<void()> arrange;
    SavedTabsRead expected;
  } cases[] = {
      {"empty file", [&] { writeTabsFile(key, ""); }, SavedTabsRead::found(QString())},
      {"text that is not JSON", [&] { writeTabsFile(key, "{tabs"); },
       SavedTabsRead::found(QStringLiteral("{tabs"))},
      {"bytes that are not UTF-8", [&] { writeTabsFile(key, "{\"id\":\"\xFF\xFE\"}"); },
       SavedTabsRead::unreadable()},
      {"a folder in the file's place", [&] { ASSERT_TRUE(QDir().mkpath(tabsPath(key))); },
       SavedTabsRead::unreadable()},
      {"a link to nothing",
       [&] {
         ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromLatin1(kWorkspaceTabsFolderName)));
         ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), tabsPath(key)));
       },
       SavedTabsRead::unreadable()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(dir.filePath(QString::fromLatin1(kWorkspaceTabsFolderName))).removeRecursively();
    c.arrange();
    EXPECT_EQ(test::await(store.read(key)), c.expected);
  }
}

TEST_F(WorkspaceTabsStoreTest, AFolderThatCannotBeHadReadsAsUnreadableAndDropsWrites) {
  FileWorkspaceTabsStore failing([]() -> QCoro::Task<QString> {
    throw std::runtime_error("sin carpeta");
    co_return QString();
  });
  EXPECT_EQ(test::await(failing.read(QStringLiteral("u1"))), SavedTabsRead::unreadable());
  test::await(failing.write(QStringLiteral("u1"), QStringLiteral("{}")));

  // A file where the folder should be: the write is dropped, quietly.
  writeFile(kWorkspaceTabsFolderName, "x");
  FileWorkspaceTabsStore blocked(folder());
  test::await(blocked.write(QStringLiteral("u1"), QStringLiteral("{}")));
  EXPECT_EQ(allFiles(), QStringList{QString::fromLatin1(kWorkspaceTabsFolderName)});
}

TEST_F(WorkspaceTabsStoreTest, WritesStartedWithoutWaitingLandInCallOrder) {
  // The first request for the folder is slow, so without ordering the later
  // write would finish first and the earlier row would win.
  int calls = 0;
  const QString path = dir.path();
  FileWorkspaceTabsStore store([&calls, path]() -> QCoro::Task<QString> {
    if (calls++ == 0) {
      QTimer gate;
      gate.setSingleShot(true);
      gate.start(0);
      co_await gate;
    }
    co_return path;
  });
  auto first = store.write(QStringLiteral("u1"), QStringLiteral("first"));
  auto second = store.write(QStringLiteral("u1"), QStringLiteral("second"));
  test::await(std::move(second));
  test::await(std::move(first));
  EXPECT_EQ(test::await(store.read(QStringLiteral("u1"))), SavedTabsRead::found(QStringLiteral("second")));
}

}  // namespace
}  // namespace dravel
