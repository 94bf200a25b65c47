// The timer sounds played through the toolkit's audio output, from the
// sound files the application carries.
#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <functional>
#include <map>
#include <optional>

#include "app/platform/sounds/timer_sound_player.h"

class QAudioSink;

namespace dravel {

inline constexpr auto kTimerSoundPlayFailed = "TimerSounds: no se pudo reproducir ";
inline constexpr auto kTimerSoundLoadFailed = "TimerSounds: no se pudo cargar ";

// The samples of a PCM WAV file.
struct DecodedSound {
  QAudioFormat format;
  QByteArray samples;
};
// The samples, or none with the reason in `error`.
[[nodiscard]] std::optional<DecodedSound> decodeWav(const QByteArray& bytes, QString& error);

class AudioTimerSoundPlayer final : public QObject, public TimerSoundPlayer {
  Q_OBJECT

 public:
  // Where a sound's file is: a local file or the application's resources.
  using SoundSource = std::function<QUrl(TimerSound)>;

  explicit AudioTimerSoundPlayer(SoundSource source = timerSoundUrl, QObject* parent = nullptr);
  ~AudioTimerSoundPlayer() override;

  // A sound that fails to load or to play is logged and dropped, so the next
  // play reads it afresh. A sound played again starts over.
  QCoro::Task<> play(TimerSound sound, double volume) override;
  QCoro::Task<> preload() override;

  // Whether the sound is read and kept.
  [[nodiscard]] bool isLoaded(TimerSound sound) const { return _cache.contains(sound); }

 private:
  // The kept sound, read first when it is not kept; none with the reason.
  [[nodiscard]] const DecodedSound* _load(TimerSound sound, QString& error);
  void _failedToPlay(TimerSound sound, const QString& reason);
  void _stop(TimerSound sound);

  SoundSource _source;
  std::map<TimerSound, DecodedSound> _cache;
  std::map<TimerSound, QAudioSink*> _playing;
};

}  // namespace dravel
