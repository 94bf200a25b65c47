// The pieces of one HTTP exchange of the server repository: a cookie jar that
// keeps nothing, an upload body that cannot be sent twice, and a watcher that
// lets a coroutine wait for the phases of a reply under a time limit.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <coroutine>

namespace dravel {

// Cookies are handled by hand; the manager's jar neither stores nor sends any.
class NoCookieJar final : public QNetworkCookieJar {
 public:
  using QNetworkCookieJar::QNetworkCookieJar;
  [[nodiscard]] QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
  bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
  bool insertCookie(const QNetworkCookie&) override { return false; }
  bool updateCookie(const QNetworkCookie&) override { return false; }
};

// A request body that can be read once. The network manager silently sends
// a request again when the connection closes after it went out; with a body
// it cannot rewind (and upload buffering off), the reply fails instead, so a
// write is never applied twice.
class OneShotUpload final : public QIODevice {
 public:
  explicit OneShotUpload(QByteArray data, QObject* parent = nullptr);
  [[nodiscard]] bool isSequential() const override { return true; }
  bool reset() override { return false; }
  bool seek(qint64) override { return false; }
  [[nodiscard]] qint64 bytesAvailable() const override;
  [[nodiscard]] qint64 size() const override { return _data.size(); }
  [[nodiscard]] bool atEnd() const override { return _position >= _data.size(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray _data;
  qint64 _position = 0;
};

// Follows one reply: whether the request went out, the head arrived and the
// reply finished. A coroutine awaits a phase with an optional time limit; it
// is resumed from the event loop, never from inside a signal of the reply.
class ReplyWatcher final : public QObject {
  Q_OBJECT

 public:
  enum class Phase { Sent, Head, Finished };
  enum class Outcome { Reached, TimedOut, Gone };

  explicit ReplyWatcher(QNetworkReply* reply);
  // Aborts a reply that is still running and hands it to the event loop for deletion.
  ~ReplyWatcher() override;

  [[nodiscard]] QNetworkReply* reply() const { return _reply; }
  // The request went out (reported for reads and for requests with a body;
  // a write without body reports nothing before its answer).
  [[nodiscard]] bool sent() const { return _sent; }
  // A new connection was started for this request, and its TLS handshake finished.
  [[nodiscard]] bool connecting() const { return _connecting; }
  [[nodiscard]] bool encrypted() const { return _encrypted; }
  [[nodiscard]] bool headReceived() const { return _head; }
  [[nodiscard]] bool finished() const { return _finished; }

  // Lets a reply whose answer no longer matters finish in the background,
  // its body read and thrown away.
  void release();

  struct Awaiter {
    ReplyWatcher* watcher;
    Phase phase;
    int timeoutMs;
    [[nodiscard]] bool await_ready() const { return watcher->reached(phase) || watcher->_reply == nullptr; }
    void await_suspend(std::coroutine_handle<> handle) { watcher->suspend(handle, phase, timeoutMs); }
    Outcome await_resume() const { return watcher->_outcome; }
  };

  // timeoutMs < 0: no limit.
  [[nodiscard]] Awaiter until(Phase phase, int timeoutMs) {
    _outcome = _reply ? Outcome::Reached : Outcome::Gone;
    return Awaiter{this, phase, timeoutMs};
  }

 private:
  [[nodiscard]] bool reached(Phase phase) const;
  void suspend(std::coroutine_handle<> handle, Phase phase, int timeoutMs);
  void poke();
  void resumeWith(Outcome outcome);

  QPointer<QNetworkReply> _reply;
  bool _sent = false;
  bool _connecting = false;
  bool _encrypted = false;
  bool _head = false;
  bool _finished = false;
  Phase _waitingFor = Phase::Sent;
  std::coroutine_handle<> _waiter;
  Outcome _outcome = Outcome::Reached;
  QTimer _timer;
};

}  // namespace dravel
