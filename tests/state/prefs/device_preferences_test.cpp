// Recent items, the AI-signal, workflow and timer-sound preferences and the
// local data cleaner, on real files in a temporary folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <limits>
#include <optional>

#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/memory_secret_store.h"
#include "app/state/local/local_account_data_cleaner.h"
#include "app/state/local/recent_items.h"
#include "app/state/prefs/timer_sound_prefs.h"
#include "app/state/prefs/workflow_zen_prefs.h"
#include "app/state/signals/ai_signal_prefs.h"
#include "tests/state/prefs/device_files_fixture.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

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

struct ZenValues {
  int limit;
  bool showTimer, showSubtasks, listSubtasks, cardsSubtasks;
  friend bool operator==(const ZenValues&, const ZenValues&) = default;
};

ZenValues zenValues(const WorkflowZenPrefs& prefs) {
  return {prefs.limit(), prefs.showTimer(), prefs.showSubtasks(), prefs.listSubtasks(),
          prefs.cardsSubtasks()};
}

void PrintTo(const ZenValues& v, std::ostream* os) {
  *os << "{" << v.limit << "," << v.showTimer << v.showSubtasks << v.listSubtasks << v.cardsSubtasks << "}";
}

constexpr ZenValues kZenDefaults{3, true, false, false, false};

TEST_F(DeviceFilesTest, WorkflowZenPrefsReadWhatTheFileHoldsAndKeepDefaultsForTheRest) {
  const FileCase<ZenValues> cases[] = {
      {"missing", std::nullopt, kZenDefaults},
      {"not json", "{limit", kZenDefaults},
      {"not an object", "[5]", kZenDefaults},
      {"every field",
       R"({"limit":5,"showTimer":false,"showSubtasks":true,"listSubtasks":true,"cardsSubtasks":true})",
       {5, false, true, true, true}},
      {"one field", R"({"listSubtasks":true})", {3, true, false, true, false}},
      {"limit below one", R"({"limit":0})", {1, true, false, false, false}},
      {"negative limit", R"({"limit":-4})", {1, true, false, false, false}},
      {"huge limit", R"({"limit":99999999999})", {2147483647, true, false, false, false}},
      {"fractional limit", R"({"limit":4.0})", kZenDefaults},
      {"text limit", R"({"limit":"4"})", kZenDefaults},
      {"wrong types", R"({"showTimer":"no","showSubtasks":1,"cardsSubtasks":null})", kZenDefaults},
  };
  expectReads<WorkflowZenPrefs>(kWorkflowZenPrefsFileName, cases, zenValues);
}

TEST_F(DeviceFilesTest, WorkflowZenPrefsSettersNotifyAndSaveOnlyRealChanges) {
  WorkflowZenPrefs prefs(folder());
  test::await(prefs.load());
  int changes = 0;
  QObject::connect(&prefs, &WorkflowZenPrefs::changed, [&] { ++changes; });

  prefs.setLimit(3);
  prefs.setShowTimer(true);
  prefs.setCardsSubtasks(false);
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(QFile::exists(path(kWorkflowZenPrefsFileName))) << "nothing changed, nothing written";

  prefs.setLimit(-2);
  EXPECT_EQ(prefs.limit(), 1);
  prefs.setLimit(0);
  EXPECT_EQ(changes, 1) << "0 is raised to the 1 already held";
  prefs.setShowTimer(false);
  prefs.setShowSubtasks(true);
  prefs.setListSubtasks(true);
  prefs.setCardsSubtasks(true);
  EXPECT_EQ(changes, 5);
  EXPECT_EQ(json::compact(readJson(kWorkflowZenPrefsFileName)),
            R"({"limit":1,"showTimer":false,"showSubtasks":true,"listSubtasks":true,"cardsSubtasks":true})");

  WorkflowZenPrefs reread(folder());
  test::await(reread.load());
  EXPECT_EQ(zenValues(reread), zenValues(prefs));
}

TEST_F(DeviceFilesTest, WorkflowZenPrefsChangedBeforeTheReadKeepTheChangeAndTheFilesOtherFields) {
  writeFile(kWorkflowZenPrefsFileName, R"({"limit":6,"showTimer":false,"showSubtasks":true})");
  WorkflowZenPrefs prefs(folder());
  int changes = 0;
  QObject::connect(&prefs, &WorkflowZenPrefs::changed, [&] { ++changes; });
  prefs.setShowSubtasks(false);  // unchanged from the default: ignored
  prefs.setCardsSubtasks(true);
  prefs.setLimit(2);
  EXPECT_EQ(json::compact(readJson(kWorkflowZenPrefsFileName)),
            R"({"limit":6,"showTimer":false,"showSubtasks":true})")
      << "nothing is written before the read";

  auto first = prefs.load();
  auto second = prefs.load();
  test::await(std::move(second));
  test::await(std::move(first));
  EXPECT_EQ(zenValues(prefs), (ZenValues{2, false, true, false, true}));
  EXPECT_EQ(changes, 3) << "two early changes, then one for what the file brought";
  EXPECT_EQ(json::compact(readJson(kWorkflowZenPrefsFileName)),
            R"({"limit":2,"showTimer":false,"showSubtasks":true,"listSubtasks":false,"cardsSubtasks":true})");
}

TEST_F(DeviceFilesTest, WorkflowZenPrefsRewriteABrokenFileOnTheNextChange) {
  writeFile(kWorkflowZenPrefsFileName, "\x01garbage");
  WorkflowZenPrefs prefs(folder());
  test::await(prefs.load());
  EXPECT_EQ(zenValues(prefs), kZenDefaults);
  prefs.setShowTimer(false);
  EXPECT_EQ(readJson(kWorkflowZenPrefsFileName).value("showTimer", true), false);
}

struct SoundValues {
  bool enabled;
  double volume;
  bool tick;
  friend bool operator==(const SoundValues&, const SoundValues&) = default;
};

SoundValues soundValues(const TimerSoundPrefs& prefs) {
  return {prefs.enabled(), prefs.volume(), prefs.tick()};
}

void PrintTo(const SoundValues& v, std::ostream* os) {
  *os << "{" << v.enabled << "," << v.volume << "," << v.tick << "}";
}

constexpr SoundValues kSoundDefaults{true, 0.7, false};

TEST_F(DeviceFilesTest, TimerSoundPrefsReadWhatTheFileHoldsAndKeepDefaultsForTheRest) {
  const FileCase<SoundValues> cases[] = {
      {"missing", std::nullopt, kSoundDefaults},
      {"not json", "{\"enabled\":", kSoundDefaults},
      {"not an object", "true", kSoundDefaults},
      {"every field", R"({"enabled":false,"volume":0.25,"tick":true})", {false, 0.25, true}},
      {"integer volume", R"({"volume":1})", {true, 1.0, false}},
      {"volume above one", R"({"volume":3.5})", {true, 1.0, false}},
      {"volume below zero", R"({"volume":-0.5})", {true, 0.0, false}},
      {"wrong types", R"({"enabled":"false","volume":"0.2","tick":1})", kSoundDefaults},
  };
  expectReads<TimerSoundPrefs>(kTimerSoundPrefsFileName, cases, soundValues);
}

TEST_F(DeviceFilesTest, TimerSoundPrefsVolumeIsClampedAndNonFiniteValuesIgnored) {
  TimerSoundPrefs prefs(folder());
  test::await(prefs.load());
  int changes = 0;
  QObject::connect(&prefs, &TimerSoundPrefs::changed, [&] { ++changes; });
  const struct {
    double set;
    double held;
    int changes;
  } steps[] = {
      {0.7, 0.7, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0.7, 0},
      {std::numeric_limits<double>::infinity(), 0.7, 0},
      {-std::numeric_limits<double>::infinity(), 0.7, 0},
      {1.5, 1.0, 1},
      {2.0, 1.0, 1},
      {-1.0, 0.0, 2},
      {0.35, 0.35, 3},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.set);
    prefs.setVolume(step.set);
    EXPECT_EQ(prefs.volume(), step.held);
    EXPECT_EQ(changes, step.changes);
  }
  prefs.setEnabled(false);
  prefs.setTick(true);
  prefs.setTick(true);
  EXPECT_EQ(changes, 5);
  EXPECT_EQ(json::compact(readJson(kTimerSoundPrefsFileName)),
            R"({"enabled":false,"volume":0.35,"tick":true})");
}

TEST_F(DeviceFilesTest, TimerSoundPrefsChangeBeforeTheReadWinsAndIsSavedAfterIt) {
  writeFile(kTimerSoundPrefsFileName, R"({"enabled":false,"volume":0.2,"tick":false})");
  TimerSoundPrefs prefs(folder());
  prefs.setTick(true);
  prefs.setVolume(0.9);
  EXPECT_EQ(json::compact(readJson(kTimerSoundPrefsFileName)),
            R"({"enabled":false,"volume":0.2,"tick":false})");
  test::await(prefs.load());
  EXPECT_EQ(soundValues(prefs), (SoundValues{false, 0.9, true}));
  EXPECT_EQ(json::compact(readJson(kTimerSoundPrefsFileName)),
            R"({"enabled":false,"volume":0.9,"tick":true})");

  test::await(prefs.load());
  prefs.setEnabled(true);
  TimerSoundPrefs reread(folder());
  test::await(reread.load());
  EXPECT_EQ(soundValues(reread), (SoundValues{true, 0.9, true}));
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
