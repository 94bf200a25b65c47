#include "app/platform/sounds/audio_timer_sound_player.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QMediaDevices>
#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace dravel {

namespace {

constexpr quint16 kPcmFormat = 1;
constexpr int kMinSampleRate = 8000;
constexpr int kMaxSampleRate = 192000;
// The shipped sounds are a few hundred kilobytes; anything far larger is
// not one of them.
constexpr qint64 kMaxSoundBytes = 16 * 1024 * 1024;

quint16 le16(const QByteArray& bytes, qsizetype at) {
  return qFromLittleEndian<quint16>(bytes.constData() + at);
}
quint32 le32(const QByteArray& bytes, qsizetype at) {
  return qFromLittleEndian<quint32>(bytes.constData() + at);
}

void logFailure(const char* prefix, TimerSound sound, const QString& reason) {
  qWarning().noquote() << QString::fromLatin1(prefix) + timerSoundName(sound) + QStringLiteral(": ") + reason;
}

}  // namespace

std::optional<DecodedSound> decodeWav(const QByteArray& bytes, QString& error) {
  if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
    error = QStringLiteral("no es un archivo WAV");
    return std::nullopt;
  }
  std::optional<quint16> tag;
  quint16 channels = 0, bits = 0;
  quint32 rate = 0;
  std::optional<QByteArray> samples;
  for (qsizetype at = 12; at + 8 <= bytes.size();) {
    const QByteArray id = bytes.mid(at, 4);
    const qsizetype length = le32(bytes, at + 4);
    const qsizetype body = at + 8;
    if (length > bytes.size() - body) {
      error = QStringLiteral("archivo WAV truncado");
      return std::nullopt;
    }
    if (id == "fmt " && length >= 16) {
      tag = le16(bytes, body);
      channels = le16(bytes, body + 2);
      rate = le32(bytes, body + 4);
      bits = le16(bytes, body + 14);
    } else if (id == "data") {
      samples = bytes.mid(body, length);
    }
    at = body + length + (length & 1);
  }
  if (!tag || !samples) {
    error = QStringLiteral("archivo WAV sin formato o sin datos");
    return std::nullopt;
  }
  const bool sampleBits = bits == 8 || bits == 16 || bits == 32;
  if (*tag != kPcmFormat || channels < 1 || channels > 2 || !sampleBits || rate < kMinSampleRate ||
      rate > kMaxSampleRate) {
    error = QStringLiteral("formato WAV no admitido");
    return std::nullopt;
  }
  const qsizetype frame = qsizetype(channels) * bits / 8;
  samples->truncate(samples->size() - samples->size() % frame);
  if (samples->isEmpty()) {
    error = QStringLiteral("archivo WAV sin muestras");
    return std::nullopt;
  }
  DecodedSound sound;
  sound.format.setSampleRate(int(rate));
  sound.format.setChannelCount(channels);
  sound.format.setSampleFormat(bits == 8    ? QAudioFormat::UInt8
                               : bits == 16 ? QAudioFormat::Int16
                                            : QAudioFormat::Int32);
  sound.samples = std::move(*samples);
  return sound;
}

AudioTimerSoundPlayer::AudioTimerSoundPlayer(SoundSource source, QObject* parent)
    : QObject(parent), _source(std::move(source)) {}

AudioTimerSoundPlayer::~AudioTimerSoundPlayer() {
  for (auto& [sound, sink] : _playing) sink->stop();
}

const DecodedSound* AudioTimerSoundPlayer::_load(TimerSound sound, QString& error) {
  if (const auto kept = _cache.find(sound); kept != _cache.end()) return &kept->second;
  const QUrl url = _source(sound);
  QFile file(timerSoundFilePath(url));
  if (!file.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("no se puede abrir ") + url.toString();
    return nullptr;
  }
  if (file.size() > kMaxSoundBytes) {
    error = QStringLiteral("archivo demasiado grande: ") + url.toString();
    return nullptr;
  }
  auto decoded = decodeWav(file.readAll(), error);
  if (!decoded) {
    error += QStringLiteral(": ") + url.toString();
    return nullptr;
  }
  return &_cache.insert_or_assign(sound, std::move(*decoded)).first->second;
}

void AudioTimerSoundPlayer::_stop(TimerSound sound) {
  const auto playing = _playing.find(sound);
  if (playing == _playing.end()) return;
  QAudioSink* sink = playing->second;
  _playing.erase(playing);
  sink->disconnect(this);
  sink->stop();
  sink->deleteLater();
}

void AudioTimerSoundPlayer::_failedToPlay(TimerSound sound, const QString& reason) {
  logFailure(kTimerSoundPlayFailed, sound, reason);
  _stop(sound);
  _cache.erase(sound);
}

QCoro::Task<> AudioTimerSoundPlayer::play(TimerSound sound, double volume) {
  QString error;
  const DecodedSound* decoded = _load(sound, error);
  if (decoded == nullptr) {
    _failedToPlay(sound, error);
    co_return;
  }
  const QAudioDevice output = QMediaDevices::defaultAudioOutput();
  if (output.isNull()) {
    _failedToPlay(sound, QStringLiteral("no hay salida de audio"));
    co_return;
  }
  if (!output.isFormatSupported(decoded->format)) {
    _failedToPlay(sound, QStringLiteral("la salida de audio no admite el formato"));
    co_return;
  }
  _stop(sound);
  auto* sink = new QAudioSink(output, decoded->format, this);
  auto* buffer = new QBuffer(sink);
  buffer->setData(decoded->samples);
  buffer->open(QIODevice::ReadOnly);
  sink->setVolume(std::clamp(std::isfinite(volume) ? volume : 0.0, 0.0, 1.0));
  _playing.insert_or_assign(sound, sink);
  connect(sink, &QAudioSink::stateChanged, this, [this, sound, sink](QAudio::State state) {
    if (sink->error() != QAudio::NoError && sink->error() != QAudio::UnderrunError) {
      _failedToPlay(sound, QStringLiteral("error de la salida de audio"));
    } else if (state == QAudio::IdleState) {
      _stop(sound);  // played to its end
    }
  });
  sink->start(buffer);
  if (_playing.contains(sound) && _playing.at(sound) == sink && sink->error() != QAudio::NoError)
    _failedToPlay(sound, QStringLiteral("error de la salida de audio"));
}

QCoro::Task<> AudioTimerSoundPlayer::preload() {
  for (const TimerSound sound : kTimerSounds) {
    QString error;
    if (_load(sound, error) == nullptr) logFailure(kTimerSoundLoadFailed, sound, error);
  }
  co_return;
}

}  // namespace dravel
