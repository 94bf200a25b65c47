// The modules the application loads on first use: the loader finds a module
// and its entry point once, reports a module it cannot use as absent with
// the reason, and the timer sounds wait for their module instead of loading
// it at start.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/platform/sounds/loaded_timer_sound_player.h"
#include "app/platform/shared_module.h"
#include "tests/support/sync_diag_capture.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

using ProbeCalls = QStringList*();

// A fresh loader on the probe module (each test its own, as nothing unloads).
SharedModule probe() { return {QStringLiteral(DRAVEL_TEST_PROBE_MODULE), kTimerSoundPlayerEntry}; }

QStringList& probeCalls() {
  static SharedModule calls(QStringLiteral(DRAVEL_TEST_PROBE_MODULE), "dravel_probe_calls");
  return *calls.entryAs<ProbeCalls>()();
}

TEST(SharedModuleTest, FindsTheEntryPointOnceAndTellsWhoWaitedForIt) {
  SharedModule module(QStringLiteral(DRAVEL_TEST_PROBE_MODULE), kTimerSoundPlayerEntry);
  QObject context;
  int before = 0;
  module.whenLoaded(&context, [&] { ++before; });
  int signals_ = 0;
  QObject::connect(&module, &SharedModule::moduleLoaded, [&] { ++signals_; });
  EXPECT_FALSE(module.loaded());

  void* entry = module.entry();
  ASSERT_NE(entry, nullptr) << module.error().toStdString();
  EXPECT_TRUE(module.loaded());
  EXPECT_TRUE(module.error().isEmpty());
  EXPECT_EQ(module.entry(), entry);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(signals_, 1);

  int after = 0;
  module.whenLoaded(&context, [&] { ++after; });
  EXPECT_EQ(after, 1);
}

TEST(SharedModuleTest, AWaiterGoneBeforeTheLoadIsNotCalled) {
  SharedModule module(QStringLiteral(DRAVEL_TEST_PROBE_MODULE), kTimerSoundPlayerEntry);
  int called = 0;
  {
    QObject context;
    module.whenLoaded(&context, [&] { ++called; });
  }
  ASSERT_NE(module.entry(), nullptr);
  EXPECT_EQ(called, 0);
}

TEST(SharedModuleTest, AModuleItCannotUseIsAbsentWithTheReasonLoggedOnce) {
  QTemporaryDir dir;
  const QString notALibrary = dir.filePath(QStringLiteral("broken.so"));
  {
    QFile file(notALibrary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a shared library");
  }
  struct Case {
    const char* name;
    QString path;
    const char* entry;
  };
  const std::vector<Case> cases = {
      {"missing file", dir.filePath(QStringLiteral("absent")), kTimerSoundPlayerEntry},
      {"not a library", notALibrary, kTimerSoundPlayerEntry},
      {"no such entry point", QStringLiteral(DRAVEL_TEST_PROBE_MODULE), "dravel_no_such_entry"},
  };
  test::SyncDiagCapture diag;
  for (const Case& c : cases) {
    SharedModule module(c.path, c.entry);
    QObject context;
    bool called = false;
    module.whenLoaded(&context, [&] { called = true; });
    const QStringList first = diag.linesOf([&] { EXPECT_EQ(module.entry(), nullptr) << c.name; });
    EXPECT_FALSE(module.loaded()) << c.name;
    EXPECT_FALSE(module.error().isEmpty()) << c.name;
    ASSERT_EQ(first.size(), 1) << c.name;
    EXPECT_TRUE(first[0].contains(c.path)) << c.name << ": " << first[0].toStdString();
    EXPECT_TRUE(first[0].contains(module.error())) << c.name;
    const QStringList again = diag.linesOf([&] { EXPECT_EQ(module.entry(), nullptr) << c.name; });
    EXPECT_TRUE(again.isEmpty()) << c.name;
    EXPECT_FALSE(called) << c.name;
  }
}

TEST(LoadedTimerSoundPlayerTest, PreloadWaitsForTheModuleAndTheFirstSoundLoadsIt) {
  SharedModule module = probe();
  probeCalls().clear();
  {
    LoadedTimerSoundPlayer player(module);
    test::await(player.preload());
    EXPECT_FALSE(module.loaded());
    EXPECT_TRUE(probeCalls().isEmpty());

    test::await(player.play(TimerSound::breakEnd, 0.5));
    EXPECT_TRUE(module.loaded());
    // The module's player reads the sounds once it is there, then plays.
    EXPECT_EQ(probeCalls(), (QStringList{"made", "preload", "play breakEnd 0.5"}));
    test::await(player.play(TimerSound::tick, 1));
    EXPECT_EQ(probeCalls().last(), QStringLiteral("play tick 1"));
  }
  EXPECT_EQ(probeCalls().last(), QStringLiteral("released"));
}

TEST(LoadedTimerSoundPlayerTest, AModuleLoadedElsewhereStartsTheWaitingPreload) {
  SharedModule module = probe();
  probeCalls().clear();
  LoadedTimerSoundPlayer player(module);
  test::await(player.preload());
  ASSERT_NE(module.entry(), nullptr);
  EXPECT_EQ(probeCalls(), (QStringList{"made", "preload"}));
  // Once loaded, a preload goes straight to the module's player.
  test::await(player.preload());
  EXPECT_EQ(probeCalls(), (QStringList{"made", "preload", "preload"}));
}

TEST(LoadedTimerSoundPlayerTest, WithoutTheModuleNothingPlaysAndNothingThrows) {
  QTemporaryDir dir;
  SharedModule module(dir.filePath(QStringLiteral("absent")), kTimerSoundPlayerEntry);
  LoadedTimerSoundPlayer player(module);
  test::SyncDiagCapture diag;
  const QStringList lines = diag.linesOf([&] {
    test::await(player.preload());
    test::await(player.play(TimerSound::pause, 1));
    test::await(player.play(TimerSound::pause, 1));
  });
  EXPECT_EQ(player.player(), nullptr);
  EXPECT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
}

// The application's own audio module, as built beside the application.
TEST(LoadedTimerSoundPlayerTest, TheApplicationsAudioModuleMakesAPlayer) {
  SharedModule module(QStringLiteral(DRAVEL_TEST_AUDIO_MODULE), kTimerSoundPlayerEntry);
  LoadedTimerSoundPlayer player(module);
  ASSERT_NE(player.player(), nullptr) << module.error().toStdString();
  // No audio output here: the play fails, logged, without throwing.
  test::await(player.play(TimerSound::tick, 0.2));
}

}  // namespace
}  // namespace dravel
