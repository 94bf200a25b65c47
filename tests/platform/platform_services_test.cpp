#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include "app/platform/diagnostics.h"
#include "app/platform/memory_secret_store.h"
#include "app/platform/platform_secure_secret_store.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

// Entries of the real keychain outlive the test; every name is unique so
// parallel test processes never meet, and each is removed afterwards.
class PlatformSecureSecretStoreTest : public ::testing::Test {
 protected:
  QString entryName() {
    _names << QStringLiteral("dravel-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    return _names.back();
  }
  void TearDown() override {
    for (const auto& name : _names) {
      try {
        test::await(store.remove(name));
      } catch (...) {
      }
    }
  }

  PlatformSecureSecretStore store;

 private:
  QStringList _names;
};

TEST_F(PlatformSecureSecretStoreTest, WritesReadsOverwritesAndDeletes) {
  const QString name = entryName();
  EXPECT_EQ(test::await(store.read(name)), std::nullopt);

  test::await(store.write(name, QStringLiteral("primero")));
  EXPECT_EQ(test::await(store.read(name)), QStringLiteral("primero"));

  const QString unicode = QStringLiteral("ñandú · clave=/+ \u00e9\U0001F511");
  test::await(store.write(name, unicode));
  EXPECT_EQ(test::await(store.read(name)), unicode);

  test::await(store.remove(name));
  EXPECT_EQ(test::await(store.read(name)), std::nullopt);
}

TEST_F(PlatformSecureSecretStoreTest, DeletingAMissingEntryIsFine) {
  const QString name = entryName();
  EXPECT_NO_THROW(test::await(store.remove(name)));
  EXPECT_EQ(test::await(store.read(name)), std::nullopt);
}

TEST_F(PlatformSecureSecretStoreTest, EntriesAreSeparateAndSharedAcrossInstances) {
  const QString a = entryName();
  const QString b = entryName();
  test::await(store.write(a, QStringLiteral("a")));
  test::await(store.write(b, QStringLiteral("b")));
  PlatformSecureSecretStore other;
  EXPECT_EQ(test::await(other.read(a)), QStringLiteral("a"));
  EXPECT_EQ(test::await(other.read(b)), QStringLiteral("b"));
  test::await(other.remove(a));
  EXPECT_EQ(test::await(store.read(a)), std::nullopt);
  EXPECT_EQ(test::await(store.read(b)), QStringLiteral("b"));
}

// Without a reachable Secret Service the write must fail to its caller, and
// the secret must not have gone to a plaintext file instead.
TEST(PlatformSecureSecretStoreUnreachable, WriteFailsAndNoSecretReachesAFile) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString secret = QStringLiteral("secreto-") + QUuid::createUuid().toString(QUuid::WithoutBraces);

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
             QStringLiteral("unix:path=") + home.filePath("no-bus"));
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath("data"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath("config"));
  env.remove(QStringLiteral("DISPLAY"));
  QProcess helper;
  helper.setProcessEnvironment(env);
  helper.start(QCoreApplication::applicationDirPath() + QStringLiteral("/secure_store_unreachable_helper"),
               {QStringLiteral("dravel-test-unreachable"), secret});
  ASSERT_TRUE(helper.waitForFinished(60'000));
  EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardOutput().toStdString()
                                  << helper.readAllStandardError().toStdString();

  QDirIterator it(home.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(secret.toUtf8())) << file.fileName().toStdString();
  }
}

TEST(MemorySecretStore, KeepsEntriesByName) {
  MemorySecretStore store;
  EXPECT_EQ(test::await(store.read(QStringLiteral("k"))), std::nullopt);
  test::await(store.write(QStringLiteral("k"), QStringLiteral("1")));
  test::await(store.write(QStringLiteral("k"), QStringLiteral("2")));
  test::await(store.write(QStringLiteral("j"), QStringLiteral("3")));
  EXPECT_EQ(test::await(store.read(QStringLiteral("k"))), QStringLiteral("2"));
  test::await(store.remove(QStringLiteral("k")));
  test::await(store.remove(QStringLiteral("missing")));
  EXPECT_EQ(test::await(store.read(QStringLiteral("k"))), std::nullopt);
  EXPECT_EQ(test::await(store.read(QStringLiteral("j"))), QStringLiteral("3"));
}

// Points the platform's data folder at a temporary one for one test.
class StorageFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_temp.isValid());
    _previous = qgetenv("XDG_DATA_HOME");
    _hadPrevious = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dataHome().toUtf8());
    setAppStorageDirectoryOverride({});
  }
  void TearDown() override {
    waitForSyncDiagLog();
    setAppStorageDirectoryOverride({});
    if (_hadPrevious) {
      qputenv("XDG_DATA_HOME", _previous);
    } else {
      qunsetenv("XDG_DATA_HOME");
    }
  }
  QString dataHome() const { return _temp.filePath(QStringLiteral("data/home")); }
  QString path(const QString& relative) const { return _temp.filePath(relative); }

  static QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

 private:
  QTemporaryDir _temp;
  QByteArray _previous;
  bool _hadPrevious = false;
};

TEST_F(StorageFolderTest, IsTheDravelFolderOfTheDataHomeCreatedWithItsParents) {
  ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), dataHome());
  const QString folder = test::await(appStorageDirectory());
  EXPECT_EQ(folder, dataHome() + QStringLiteral("/dravel"));
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_EQ(test::await(appStorageDirectory()), folder);
}

TEST_F(StorageFolderTest, FailureToCreateTheFolderPassesToTheCaller) {
  QDir().mkpath(dataHome());
  QFile blocker(dataHome() + QStringLiteral("/dravel"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_THROW(test::await(appStorageDirectory()), std::runtime_error);
}

TEST_F(StorageFolderTest, OverrideReplacesThePlatformFolderUntilCleared) {
  const QString custom = path(QStringLiteral("custom/nested/store"));
  setAppStorageDirectoryOverride(custom);
  EXPECT_EQ(test::await(appStorageDirectory()), custom);
  EXPECT_TRUE(QFileInfo(custom).isDir());
  setAppStorageDirectoryOverride({});
  EXPECT_EQ(test::await(appStorageDirectory()), dataHome() + QStringLiteral("/dravel"));
}

TEST_F(StorageFolderTest, SyncDiagPrintsAndAppendsTimestampedLinesInOrder) {
  const QString folder = path(QStringLiteral("diag"));
  setAppStorageDirectoryOverride(folder);
  const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
  testing::internal::CaptureStdout();
  syncDiag(QStringLiteral("put-start tarea 1"));
  syncDiag(QStringLiteral("put-end tarea 1 · ñ"));
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "SYNCDIAG put-start tarea 1\nSYNCDIAG put-end tarea 1 · ñ\n");

  waitForSyncDiagLog();
  const QStringList lines =
      QString::fromUtf8(readAll(folder + QStringLiteral("/sync_diag.log"))).split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
  EXPECT_EQ(lines[2], QString());
  const QStringList messages = {QStringLiteral("put-start tarea 1"), QStringLiteral("put-end tarea 1 · ñ")};
  for (int i = 0; i < 2; ++i) {
    const qsizetype blank = lines[i].indexOf(QLatin1Char(' '));
    ASSERT_GT(blank, 0);
    const QDateTime stamp = QDateTime::fromString(lines[i].left(blank), Qt::ISODateWithMs);
    ASSERT_TRUE(stamp.isValid()) << lines[i].toStdString();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, QDateTime::currentDateTime());
    EXPECT_EQ(lines[i].mid(blank + 1), messages[i]);
  }

  // Later appends keep what is there.
  syncDiag(QStringLiteral("tercera"));
  waitForSyncDiagLog();
  EXPECT_TRUE(readAll(folder + QStringLiteral("/sync_diag.log")).endsWith(" tercera\n"));
}

// Lines logged just before the program ends all reach the log, and the
// end itself is clean: the last appends run while the application stands.
TEST(SyncDiagAtExit, LinesQueuedWhenTheProgramEndsAllReachTheLog) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  constexpr int kLines = 3000;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath("data"));
  QProcess helper;
  helper.setProcessEnvironment(env);
  helper.setStandardOutputFile(QProcess::nullDevice());
  helper.start(QCoreApplication::applicationDirPath() + QStringLiteral("/sync_diag_exit_helper"),
               {QString::number(kLines)});
  ASSERT_TRUE(helper.waitForFinished(60'000));
  EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();
  QFile log(home.filePath("data/dravel/sync_diag.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), kLines);
  EXPECT_TRUE(lines.last().endsWith(QStringLiteral(" línea %1").arg(kLines - 1)));
}

TEST_F(StorageFolderTest, SyncDiagSwallowsAFailingAppend) {
  QDir().mkpath(path(QStringLiteral("blocked")));
  QFile blocker(path(QStringLiteral("blocked/dravel")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  setAppStorageDirectoryOverride(path(QStringLiteral("blocked/dravel")));
  testing::internal::CaptureStdout();
  EXPECT_NO_THROW(syncDiag(QStringLiteral("sin carpeta")));
  waitForSyncDiagLog();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "SYNCDIAG sin carpeta\n");
  EXPECT_EQ(readAll(path(QStringLiteral("blocked/dravel"))), QByteArray());
}

TEST(Perf, PrintsTheMessageAndTheCurrentMilliseconds) {
  const qint64 before = QDateTime::currentMSecsSinceEpoch();
  testing::internal::CaptureStdout();
  perf(QStringLiteral("flush 3 ops"));
  const QString printed = QString::fromStdString(testing::internal::GetCapturedStdout());
  const qint64 after = QDateTime::currentMSecsSinceEpoch();
  const QString prefix = QStringLiteral("PERF flush 3 ops t=");
  ASSERT_TRUE(printed.startsWith(prefix) && printed.endsWith('\n')) << printed.toStdString();
  bool ok = false;
  const qint64 ms = printed.mid(prefix.size()).chopped(1).toLongLong(&ok);
  ASSERT_TRUE(ok);
  EXPECT_GE(ms, before);
  EXPECT_LE(ms, after);
}

}  // namespace
}  // namespace dravel
