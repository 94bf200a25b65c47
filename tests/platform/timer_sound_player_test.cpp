// The timer sounds: the shipped files load, and a sound that cannot be
// loaded or played is logged and read afresh the next time. There is no
// audio output here, so every play takes the failure path.
#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/platform/sounds/audio_timer_sound_player.h"
#include "app/platform/sounds/timer_sound_file.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

// Sounds read from a folder of the test's: the shipped file, a file that is
// not audio, or no file at all.
class SoundFolder {
 public:
  [[nodiscard]] QString path(TimerSound sound) const { return _dir.filePath(timerSoundName(sound) + ".wav"); }
  void ship(TimerSound sound) const {
    QFile::remove(path(sound));
    ASSERT_TRUE(QFile::copy(":/sounds/" + timerSoundName(sound) + ".wav", path(sound)));
  }
  void corrupt(TimerSound sound) const {
    QFile file(path(sound));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF\x20\0\0\0WAVEfmt \x10\0\0\0not really a format");
  }
  [[nodiscard]] AudioTimerSoundPlayer::SoundSource source() const {
    return [this](TimerSound sound) { return QUrl::fromLocalFile(path(sound)); };
  }

 private:
  QTemporaryDir _dir;
};

// The sounds named by the log lines that begin with `prefix`.
QStringList soundsIn(const test::LogCapture& log, const char* prefix) {
  QStringList names;
  for (const QString& line : log.startingWith(prefix))
    names << line.mid(qsizetype(qstrlen(prefix))).section(':', 0, 0);
  return names;
}

TEST(TimerSoundPlayerTest, TheFourteenShippedSoundsLoad) {
  test::LogCapture log;
  AudioTimerSoundPlayer player;
  test::await(player.preload());
  EXPECT_TRUE(log.startingWith(kTimerSoundLoadFailed).isEmpty()) << log.lines.join('\n').toStdString();
  for (const TimerSound sound : kTimerSounds)
    EXPECT_TRUE(player.isLoaded(sound)) << qPrintable(timerSoundName(sound));
}

TEST(TimerSoundPlayerTest, PreloadLogsEachSoundThatCannotBeLoadedAndGoesOn) {
  SoundFolder folder;
  for (const TimerSound sound : kTimerSounds) folder.ship(sound);
  QFile::remove(folder.path(TimerSound::pause));
  folder.corrupt(TimerSound::tock);

  test::LogCapture log;
  AudioTimerSoundPlayer player(folder.source());
  test::await(player.preload());
  EXPECT_EQ(soundsIn(log, kTimerSoundLoadFailed), (QStringList{"pause", "tock"}))
      << log.lines.join('\n').toStdString();
  EXPECT_FALSE(player.isLoaded(TimerSound::pause));
  EXPECT_FALSE(player.isLoaded(TimerSound::tock));
  EXPECT_TRUE(player.isLoaded(TimerSound::complete));
}

TEST(TimerSoundPlayerTest, ASoundThatFailedIsReadAfreshOnItsNextUse) {
  SoundFolder folder;
  folder.corrupt(TimerSound::sessionEnd);
  AudioTimerSoundPlayer player(folder.source());
  {
    test::LogCapture log;
    test::await(player.play(TimerSound::sessionEnd, 0.7));
    ASSERT_EQ(soundsIn(log, kTimerSoundPlayFailed), QStringList{"sessionEnd"})
        << log.lines.join('\n').toStdString();
  }
  folder.ship(TimerSound::sessionEnd);
  test::await(player.preload());
  ASSERT_TRUE(player.isLoaded(TimerSound::sessionEnd));

  if (!QMediaDevices::defaultAudioOutput().isNull()) GTEST_SKIP() << "this machine has an audio output";
  // Playing into no output fails; the loaded sound goes with the failure, so
  // the next use reads the file again (here broken in between).
  test::LogCapture log;
  for (const double volume : {0.7, std::nan("")}) test::await(player.play(TimerSound::sessionEnd, volume));
  const QStringList failures = log.startingWith(kTimerSoundPlayFailed);
  ASSERT_EQ(failures.size(), 2) << log.lines.join('\n').toStdString();
  EXPECT_TRUE(failures[0].endsWith("no hay salida de audio"));
  EXPECT_FALSE(player.isLoaded(TimerSound::sessionEnd));
  folder.corrupt(TimerSound::sessionEnd);
  test::await(player.preload());
  EXPECT_TRUE(soundsIn(log, kTimerSoundLoadFailed).contains("sessionEnd"));
}

TEST(TimerSoundPlayerTest, ADesktopThatPlaysASoundItselfGetsAFileOfIt) {
  QStandardPaths::setTestModeEnabled(true);
  const QString path = timerSoundFile(TimerSound::breakEnd);
  ASSERT_FALSE(path.isEmpty());
  QFile copy(path), shipped(":/sounds/breakEnd.wav");
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && shipped.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), shipped.readAll());
  EXPECT_EQ(timerSoundFile(TimerSound::breakEnd), path);
  QStandardPaths::setTestModeEnabled(false);
}

TEST(WavDecodingTest, ReadsPcmAndRefusesWhatIsNot) {
  QFile shipped(":/sounds/complete.wav");
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  const QByteArray good = shipped.readAll();
  QByteArray floats = good;
  floats[20] = 3;  // the format tag of IEEE float samples
  struct Case {
    const char* what;
    QByteArray bytes;
    const char* error;  // none when it decodes
  };
  const std::vector<Case> cases = {
      {"a shipped sound", good, nullptr},
      {"cut short", good.left(good.size() / 2), "archivo WAV truncado"},
      {"not a WAV file", "ID3 something else entirely", "no es un archivo WAV"},
      {"float samples", floats, "formato WAV no admitido"},
      {"a format and no data", good.left(36), "archivo WAV sin formato o sin datos"},
  };
  for (const auto& c : cases) {
    QString error;
    const auto decoded = decodeWav(c.bytes, error);
    if (c.error == nullptr) {
      ASSERT_TRUE(decoded) << c.what << ": " << error.toStdString();
      EXPECT_EQ(decoded->format.sampleRate(), 44100);
      EXPECT_EQ(decoded->format.channelCount(), 1);
      EXPECT_EQ(decoded->format.sampleFormat(), QAudioFormat::Int16);
      EXPECT_EQ(decoded->samples.size(), good.size() - 44);
    } else {
      EXPECT_FALSE(decoded) << c.what;
      EXPECT_EQ(error, c.error) << c.what;
    }
  }
}

}  // namespace
}  // namespace dravel
