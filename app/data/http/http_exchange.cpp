#include "app/data/http/http_exchange.h"

#include <algorithm>
#include <cstring>

namespace dravel {

OneShotUpload::OneShotUpload(QByteArray data, QObject* parent) : QIODevice(parent), _data(std::move(data)) {
  open(QIODevice::ReadOnly);
}

qint64 OneShotUpload::bytesAvailable() const {
  return (_data.size() - _position) + QIODevice::bytesAvailable();
}

qint64 OneShotUpload::readData(char* data, qint64 maxSize) {
  const qint64 count = std::min<qint64>(maxSize, _data.size() - _position);
  if (count <= 0) return _position >= _data.size() ? -1 : 0;
  std::memcpy(data, _data.constData() + _position, static_cast<std::size_t>(count));
  _position += count;
  return count;
}

ReplyWatcher::ReplyWatcher(QNetworkReply* reply) : _reply(reply) {
  _timer.setSingleShot(true);
  connect(&_timer, &QTimer::timeout, this, [this] { resumeWith(Outcome::TimedOut); });
  connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] { _connecting = true; });
  connect(reply, &QNetworkReply::encrypted, this, [this] { _encrypted = true; });
  connect(reply, &QNetworkReply::requestSent, this, [this] {
    _sent = true;
    poke();
  });
  connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
    // The head counts only once a status line was read.
    if (_reply && _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
      _sent = true;
      _head = true;
    }
    poke();
  });
  connect(reply, &QNetworkReply::finished, this, [this] {
    _finished = true;
    poke();
  });
  connect(reply, &QObject::destroyed, this, [this] {
    if (_waiter) resumeWith(Outcome::Gone);
  });
}

ReplyWatcher::~ReplyWatcher() {
  if (_reply) {
    _reply->disconnect(this);
    if (!_reply->isFinished()) _reply->abort();
    _reply->deleteLater();
  }
}

void ReplyWatcher::release() {
  if (!_reply) return;
  QNetworkReply* reply = _reply;
  reply->disconnect(this);
  _reply = nullptr;
  if (reply->isFinished()) {
    reply->deleteLater();
  } else {
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
  }
}

bool ReplyWatcher::reached(Phase phase) const {
  if (_finished) return true;
  switch (phase) {
    case Phase::Sent:
      return _sent || _head;
    case Phase::Head:
      return _head;
    case Phase::Finished:
      return false;
  }
  return false;
}

void ReplyWatcher::suspend(std::coroutine_handle<> handle, Phase phase, int timeoutMs) {
  _waiter = handle;
  _waitingFor = phase;
  if (timeoutMs >= 0) _timer.start(timeoutMs);
}

void ReplyWatcher::poke() {
  if (_waiter && reached(_waitingFor)) resumeWith(Outcome::Reached);
}

void ReplyWatcher::resumeWith(Outcome outcome) {
  if (!_waiter) return;
  auto handle = std::exchange(_waiter, {});
  _timer.stop();
  _outcome = outcome;
  // Resumed from the event loop: the coroutine may delete this watcher and
  // the reply must not be inside one of its own signals then.
  QMetaObject::invokeMethod(
      this, [handle] { handle.resume(); }, Qt::QueuedConnection);
}

}  // namespace dravel
