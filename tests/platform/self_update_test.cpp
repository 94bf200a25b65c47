#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/platform/direct_self_updater.h"
#include "tests/support/test_support.h"

namespace dravel::test {
namespace {

// A Windows installation of the test's own, recording what it is asked.
class RecordingPlatform final : public SelfUpdatePlatform {
 public:
  bool hasUpdateSources() const override { return sources; }
  bool hasMsixUpdateAddress() const override { return msix; }
  bool directInstallation() const override { return direct; }
  QString currentVersion() const override { return QStringLiteral("1.2.0"); }
  QCoro::Task<Json> fetchVersion() override {
    ++checks;
    co_return answer;
  }
  QString temporaryFolder() const override { return folder; }
  QCoro::Task<bool> download(QUrl url, QString path) override {
    downloads << url.toString();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) co_return false;
    file.write(installer);
    co_return true;
  }
  bool publisherSignatureVerifies(const QString&) const override { return signed_; }
  bool startSilentInstall(const QString& path) override {
    installs << path;
    return true;
  }

  bool sources = true;
  bool msix = false;
  bool direct = true;
  bool signed_ = true;
  Json answer = Json::object();
  QByteArray installer = "MZ installer bytes";
  QString folder;
  int checks = 0;
  QStringList downloads;
  QStringList installs;
};

class SelfUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(prefs.isValid());
    ASSERT_TRUE(temp.isValid());
    platform->folder = temp.path();
  }
  std::unique_ptr<DirectSelfUpdater> updater() {
    DirectSelfUpdaterOptions options;
    options.clock = &clock;
    const QString path = prefs.path();
    options.folder = [path]() -> QCoro::Task<QString> { co_return path; };
    return std::make_unique<DirectSelfUpdater>(platform, std::move(options));
  }
  [[nodiscard]] QString filePath() const { return QDir(prefs.path()).filePath(QStringLiteral("windows_update.json")); }
  [[nodiscard]] Json file() const {
    QFile stored(filePath());
    if (!stored.open(QIODevice::ReadOnly)) return Json();
    return parseJsonBounded(stored.readAll().toStdString(), false);
  }
  void announce(const char* version, std::optional<QByteArray> sha256 = std::nullopt) {
    platform->answer = Json{{"version", version}, {"url", "https://downloads.example.com/dravel-setup.exe"}};
    if (sha256) platform->answer["sha256"] = sha256->toStdString();
  }
  [[nodiscard]] QByteArray digestOf(const QByteArray& bytes) const {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
  }

  QTemporaryDir prefs;
  QTemporaryDir temp;
  ManualClock clock;
  std::shared_ptr<RecordingPlatform> platform = std::make_shared<RecordingPlatform>();
};

TEST_F(SelfUpdateTest, OnlyADirectInstallationWithSourcesAndNoMsixAddressHasAnUpdater) {
  struct Case {
    bool sources, msix, direct, made;
  };
  for (const Case& c : {Case{true, false, true, true}, Case{false, false, true, false},
                        Case{true, true, true, false}, Case{true, false, false, false},
                        Case{false, true, false, false}}) {
    SCOPED_TRACE(testing::Message() << c.sources << c.msix << c.direct);
    auto stand = std::make_shared<RecordingPlatform>();
    stand->sources = c.sources;
    stand->msix = c.msix;
    stand->direct = c.direct;
    EXPECT_EQ(AppUpdateController::forPlatform(stand) != nullptr, c.made);
  }
  // This platform reports no Windows installation: no updater, so the
  // settings' card stays hidden and nothing is checked.
  EXPECT_EQ(AppUpdateController::forCurrentPlatform(), nullptr);
  EXPECT_FALSE(currentSelfUpdatePlatform()->directInstallation());
}

TEST_F(SelfUpdateTest, TheSwitchIsTrueWithoutAFileAndAFalseIsKept) {
  auto first = updater();
  await(first->load());
  EXPECT_TRUE(first->autoUpdate());
  EXPECT_FALSE(QFile::exists(filePath()));
  int changes = 0;
  QObject::connect(first.get(), &WindowsSelfUpdater::changed, [&] { ++changes; });
  await(first->setAutoUpdate(false));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(file(), (Json{{"autoUpdate", false}}));
  auto second = updater();
  await(second->load());
  EXPECT_FALSE(second->autoUpdate());
  // An unchanged value writes nothing.
  ASSERT_TRUE(QFile::remove(filePath()));
  await(second->setAutoUpdate(false));
  EXPECT_FALSE(QFile::exists(filePath()));
}

TEST_F(SelfUpdateTest, APendingUpdateIsKeptWithTheSwitchAndInstalledAtTheNextStart) {
  const QByteArray digest = digestOf(platform->installer);
  announce("1.3.0", digest);
  auto first = updater();
  await(first->start());
  ASSERT_TRUE(first->pending());
  const QString installer = first->pending()->installerPath;
  EXPECT_TRUE(QFile::exists(installer));
  await(first->setAutoUpdate(false));
  EXPECT_EQ(file().value("pendingUpdate", Json()), first->pending()->toJson());
  EXPECT_TRUE(platform->installs.isEmpty());
  // The next start installs what the last run downloaded, before any check.
  const int checks = platform->checks;
  auto next = updater();
  await(next->start());
  EXPECT_EQ(platform->installs, QStringList{installer});
  EXPECT_EQ(platform->checks, checks);
  EXPECT_FALSE(next->pending());
  EXPECT_EQ(file().value("pendingUpdate", Json()), Json());
}

TEST_F(SelfUpdateTest, TheCheckRunsAtStartAndEveryTwelveHours) {
  announce("1.2.0");
  auto running = updater();
  await(running->start());
  EXPECT_EQ(platform->checks, 1);
  constexpr std::int64_t kTwelveHours = 12LL * 60 * 60 * 1000;
  clock.advance(kTwelveHours - 1);
  EXPECT_EQ(platform->checks, 1);
  clock.advance(1);
  EXPECT_TRUE(waitUntil([&] { return platform->checks == 2; }));
  clock.advance(kTwelveHours);
  EXPECT_TRUE(waitUntil([&] { return platform->checks == 3; }));
  // Nothing newer than the running version: nothing downloaded.
  EXPECT_TRUE(platform->downloads.isEmpty());
}

TEST_F(SelfUpdateTest, AnInstallerThatFailsItsChecksIsDeletedAndNeverRun) {
  struct Case {
    const char* name;
    std::optional<QByteArray> digest;
    bool signedByPublisher;
    bool kept;
  };
  const QByteArray right = digestOf(platform->installer);
  const QByteArray other = digestOf("something else");
  for (const Case& c : {Case{"another digest", other, true, false}, Case{"unsigned", right, false, false},
                        Case{"no digest announced, signed", std::nullopt, true, true},
                        Case{"matching digest, signed", right, true, true}}) {
    SCOPED_TRACE(c.name);
    for (const QString& left : QDir(temp.path()).entryList(QDir::Files)) QFile::remove(QDir(temp.path()).filePath(left));
    QFile::remove(filePath());
    platform->signed_ = c.signedByPublisher;
    platform->installs.clear();
    announce("2.0.0", c.digest);
    auto running = updater();
    await(running->start());
    EXPECT_EQ(platform->downloads.size() > 0, true);
    EXPECT_EQ(running->pending().has_value(), c.kept);
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files).size(), c.kept ? 1 : 0);
    EXPECT_EQ(running->installPending(), c.kept);
    EXPECT_EQ(platform->installs.size(), c.kept ? 1 : 0);
  }
}

TEST_F(SelfUpdateTest, VersionAnswersAndOrder) {
  EXPECT_TRUE(isNewerVersion(QStringLiteral("1.10.0"), QStringLiteral("1.9.3")));
  EXPECT_FALSE(isNewerVersion(QStringLiteral("1.2.0"), QStringLiteral("1.2.0")));
  EXPECT_FALSE(isNewerVersion(QStringLiteral("nueva"), QStringLiteral("1.2.0")));
  EXPECT_FALSE(readAnnouncedVersion(Json{{"version", "2.0"}}));
  EXPECT_FALSE(readAnnouncedVersion(Json{{"version", "2.0"}, {"url", "https://x.example/a.exe"}, {"sha256", "zz"}}));
  const auto announced = readAnnouncedVersion(
      Json{{"version", "2.0"}, {"url", "https://x.example/a.exe"}, {"sha256", std::string(64, 'A')}});
  ASSERT_TRUE(announced);
  EXPECT_EQ(announced->sha256, QByteArray(64, 'a'));
}

}  // namespace
}  // namespace dravel::test
