// Recent items, the AI-signal preference and the local data cleaner, on
// real files in a temporary folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/memory_secret_store.h"
#include "app/state/ai_signal_prefs.h"
#include "app/state/local_account_data_cleaner.h"
#include "app/state/recent_items.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

class DeviceFilesTest : public ::testing::Test {
 protected:
  StorageFolderProvider folder() {
    const QString path = dir.path();
    return [path]() -> QCoro::Task<QString> { co_return path; };
  }
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  void writeFile(const char* name, const QByteArray& bytes) {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  Json readJson(const char* name) {
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly)) return Json();
    return Json::parse(file.readAll().toStdString(), nullptr, false);
  }

  QTemporaryDir dir;
};

std::vector<RecentItem> recent(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  std::vector<RecentItem> items;
  for (const auto& [kind, id] : pairs) items.push_back({QString::fromLatin1(kind), QString::fromLatin1(id)});
  return items;
}

TEST_F(DeviceFilesTest, RecentItemsKeepEightNewestFirstWithoutRepeats) {
  RecentItems items(folder());
  test::await(items.load());
  for (int i = 0; i < 9; ++i) items.add(QStringLiteral("task"), QString::number(i));
  items.add(QStringLiteral("task"), QStringLiteral("3"));
  items.add(QStringLiteral("document"), QStringLiteral("3"));
  EXPECT_EQ(items.items(), recent({{"document", "3"},
                                   {"task", "3"},
                                   {"task", "8"},
                                   {"task", "7"},
                                   {"task", "6"},
                                   {"task", "5"},
                                   {"task", "4"},
                                   {"task", "2"}}));

  RecentItems reread(folder());
  test::await(reread.load());
  EXPECT_EQ(reread.items(), items.items()) << "every change is saved once loaded";
}

TEST_F(DeviceFilesTest, RecentItemsReplaceAndRemove) {
  writeFile(kRecentItemsFileName, R"([{"kind":"task","id":"tmp_1"},{"kind":"group","id":"g"},
                                     {"kind":"task","id":"srv"},{"kind":7,"id":"x"},"junk"])");
  RecentItems items(folder());
  test::await(items.load());
  EXPECT_EQ(items.items(), recent({{"task", "tmp_1"}, {"group", "g"}, {"task", "srv"}}));

  items.replaceId(QStringLiteral("task"), QStringLiteral("tmp_1"), QStringLiteral("srv"));
  EXPECT_EQ(items.items(), recent({{"task", "srv"}, {"group", "g"}}));
  items.replaceId(QStringLiteral("task"), QStringLiteral("missing"), QStringLiteral("g"));
  items.replaceId(QStringLiteral("document"), QStringLiteral("srv"), QStringLiteral("d"));
  items.replaceId(QStringLiteral("task"), QStringLiteral("srv"), QStringLiteral("srv"));
  EXPECT_EQ(items.items(), recent({{"task", "srv"}, {"group", "g"}}));

  items.remove(QStringLiteral("group"), QStringLiteral("g"));
  EXPECT_EQ(readJson(kRecentItemsFileName), Json::array({{{"kind", "task"}, {"id", "srv"}}}));
}

TEST_F(DeviceFilesTest, RecentItemsSaveOnlyOnceLoaded) {
  writeFile(kRecentItemsFileName, R"([{"kind":"task","id":"stored"}])");
  RecentItems items(folder());
  items.add(QStringLiteral("group"), QStringLiteral("early"));
  EXPECT_EQ(readJson(kRecentItemsFileName), Json::array({{{"kind", "task"}, {"id", "stored"}}}));

  auto first = items.load();
  auto second = items.load();
  test::await(std::move(second));
  test::await(std::move(first));
  EXPECT_EQ(items.items(), recent({{"group", "early"}, {"task", "stored"}}));
  items.add(QStringLiteral("task"), QStringLiteral("late"));
  EXPECT_EQ(readJson(kRecentItemsFileName).size(), 3u);
}

TEST_F(DeviceFilesTest, AiSignalPrefsReadTheFileAndAnEarlyChangeWins) {
  writeFile(kAiSignalPrefsFileName, R"({"notify":false})");
  {
    AiSignalPrefs prefs(folder());
    EXPECT_TRUE(prefs.notify());
    test::await(prefs.load());
    EXPECT_FALSE(prefs.notify());
    prefs.setNotify(true);
    EXPECT_EQ(readJson(kAiSignalPrefsFileName), (Json{{"notify", true}}));
  }
  writeFile(kAiSignalPrefsFileName, R"({"notify":true})");
  AiSignalPrefs early(folder());
  int changes = 0;
  QObject::connect(&early, &AiSignalPrefs::changed, [&] { ++changes; });
  early.setNotify(false);
  test::await(early.load());
  EXPECT_FALSE(early.notify());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(readJson(kAiSignalPrefsFileName), (Json{{"notify", false}}));

  writeFile(kAiSignalPrefsFileName, "{not json");
  AiSignalPrefs broken(folder());
  test::await(broken.load());
  EXPECT_TRUE(broken.notify());
}

// A platform store whose removal of entries fails.
class RefusingSecretStore final : public SecureSecretStore {
 public:
  QCoro::Task<std::optional<QString>> read(QString name) override { return _inner.read(name); }
  QCoro::Task<> write(QString name, QString value) override { return _inner.write(name, value); }
  QCoro::Task<> remove(QString) override {
    throw std::runtime_error("almacén bloqueado");
    co_return;
  }

 private:
  MemorySecretStore _inner;
};

QStringList captured;
void collect(QtMsgType, const QMessageLogContext&, const QString& message) { captured << message; }

TEST_F(DeviceFilesTest, CleanerRunsEveryStepAndReportsTheFailingOnes) {
  const WorkspaceScope scope{QUrl(QStringLiteral("https://example.test")), QStringLiteral("u1")};
  auto secrets = std::make_shared<MemorySecretStore>();
  auto store = std::make_shared<EncryptedWorkspaceStore>(dir.filePath(QStringLiteral("dravel")), secrets);
  test::await(store->writeAtomic(scope, QStringLiteral("preferences"), Json{{"a", 1}}));
  ASSERT_EQ(secrets->entries().size(), 1);

  RecentItems items(folder());
  test::await(items.load());
  items.add(QStringLiteral("task"), QStringLiteral("t1"));
  writeFile(kAiSignalPrefsFileName, "{}");
  writeFile("workflow_zen.json", "{}");
  // A folder where a file is expected cannot be deleted as a file.
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sync_diag.log/inner")));
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("workspace_tabs/nested")));
  writeFile("workspace_tabs/nested/a.json", "x");

  captured.clear();
  const QtMessageHandler previous = qInstallMessageHandler(collect);
  PlatformLocalAccountDataCleaner cleaner(&items, folder());
  test::await(cleaner.wipe(scope, store));
  qInstallMessageHandler(previous);

  EXPECT_TRUE(secrets->entries().isEmpty());
  EXPECT_EQ(test::await(store->read(scope, QStringLiteral("preferences"))), std::nullopt);
  EXPECT_TRUE(items.items().empty());
  for (const char* gone :
       {kRecentItemsFileName, kAiSignalPrefsFileName, "workflow_zen.json", "workspace_tabs"}) {
    EXPECT_FALSE(QFileInfo::exists(path(gone))) << gone;
  }
  ASSERT_EQ(captured.size(), 1);
  EXPECT_TRUE(captured[0].startsWith(QString::fromUtf8(kLocalCleanupIncompletePrefix)))
      << captured[0].toStdString();

  // A failing purge is reported too, and the files still go.
  auto refusing = std::make_shared<EncryptedWorkspaceStore>(dir.filePath(QStringLiteral("dravel2")),
                                                            std::make_shared<RefusingSecretStore>());
  test::await(refusing->writeAtomic(scope, QStringLiteral("preferences"), Json{{"a", 1}}));
  writeFile("workflow_zen.json", "{}");
  captured.clear();
  qInstallMessageHandler(collect);
  test::await(cleaner.wipe(scope, refusing));
  qInstallMessageHandler(previous);
  EXPECT_FALSE(QFileInfo::exists(path("workflow_zen.json")));
  EXPECT_EQ(captured.size(), 2) << "the purge and the folder named like a file";
  EXPECT_TRUE(captured.join(u'\n').contains(QStringLiteral("almacén bloqueado")));
}

}  // namespace
}  // namespace dravel
