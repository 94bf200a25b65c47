// The live event stream of the server repository: one WebSocket per
// subscription, gated on the server's "connected" for the signed-in user,
// kept alive by an application-level ping, closed when the session changes.
#include "app/data/http/http_event_stream.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>

#include "app/data/http/http_dravel_repository.h"
#include "app/platform/diagnostics.h"

namespace dravel {

namespace {

constexpr int kUnauthorized = 401;
constexpr char kLivePath[] = "/ws";
constexpr char kConnectedEvent[] = "connected";
constexpr char kPongEvent[] = "pong";
constexpr char kPingMessage[] = R"({"event":"ping"})";

const char* const kSignInAgain = "Inicia sesión de nuevo.";
const char* const kAccountCheckFailed = "No se pudo comprobar la cuenta de la conexión.";

}  // namespace

// One subscription of `events()`: its socket, its timers and the gate on
// "connected". It deletes itself once its stream has its outcome.
class LiveEventSubscription final : public QObject {
 public:
  LiveEventSubscription(HttpDravelRepository* repo, ApiEventStream* stream)
      : _repo(repo),
        _alive(repo->_alive),
        _stream(stream),
        _clock(repo->_clock),
        _timings(repo->_eventTimings) {}

  // The session check, the URL and the connection attempt.
  void start() {
    const std::optional<QString> cookie = _repo->_cookie;
    const std::optional<QString> userId = _repo->_userId;
    _generation = _repo->_generation;
    if (!cookie || !userId) {
      // The stream never signals from inside listen(): the failure goes out on the next turn.
      _failure = std::make_exception_ptr(DravelException(QString::fromUtf8(kSignInAgain), kUnauthorized));
      QTimer::singleShot(0, this, [this] { deliver(); });
      return;
    }
    _userId = *userId;

    QUrl url = _repo->_origin;
    url.setScheme(url.scheme() == u"https" ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setPath(QString::fromLatin1(kLivePath));
    perf(QStringLiteral("ws socket-open"));

    // The socket writes the "Origin" header from its own origin.
    _socket = new QWebSocket(_repo->_originText, QWebSocketProtocol::VersionLatest, this);
    connect(_socket, &QWebSocket::connected, this, [this] { onConnected(); });
    connect(_socket, &QWebSocket::disconnected, this, [this] { onDisconnected(); });
    connect(_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError error) { onError(error); });
    connect(_socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) { onText(text); });
    connect(_socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray&) { onBinary(); });

    QNetworkRequest request(url);
    request.setRawHeader("cookie", HttpDravelRepository::_cookieHeader(*cookie));
    _connectTimer = _clock->callAfter(_timings.connectMs, [this] {
      if (_phase != Phase::connecting) return;
      failConnecting(std::make_exception_ptr(LiveConnectionTimeout()));
    });
    _socket->open(request);
  }

  // The listener cancelled: nothing more reaches it, and the socket and its
  // timers go at once rather than when the next message would arrive.
  void cancel() {
    _cancelled = true;
    _stream = nullptr;
    if (_phase == Phase::connecting) {
      _connectTimer.cancel();
      _phase = Phase::ending;
      _logClose = false;
      if (_socket) _socket->abort();
      deliver();
    } else if (_phase == Phase::open) {
      beginEnd(nullptr);
    }
  }

 private:
  enum class Phase { connecting, open, ending, ended };

  [[nodiscard]] bool sessionCurrent() const { return !_alive.expired() && _repo->_generation == _generation; }

  void onConnected() {
    if (_phase != Phase::connecting) return;
    _connectTimer.cancel();
    if (!sessionCurrent()) {
      // Never registered with the repository, so nothing else closes it.
      _failure = std::make_exception_ptr(DravelException(kSessionChangedMessage, kSessionChangedStatus));
      _phase = Phase::ending;
      _logClose = false;
      _socket->close();
      return;
    }
    _phase = Phase::open;
    _repo->_sockets.append(QPointer<QWebSocket>(_socket));
    armPing();
  }

  void failConnecting(std::exception_ptr failure) {
    _connectTimer.cancel();
    _failure = std::move(failure);
    _phase = Phase::ending;
    _logClose = false;
    _socket->abort();
    deliver();
  }

  void onError(QAbstractSocket::SocketError error) {
    if (_phase == Phase::connecting) {
      failConnecting(std::make_exception_ptr(LiveConnectionError(_socket->errorString().toStdString())));
      return;
    }
    // A peer that hangs up has closed the stream; anything else is its failure.
    if (_phase == Phase::open && error != QAbstractSocket::RemoteHostClosedError) {
      beginEnd(std::make_exception_ptr(LiveConnectionError(_socket->errorString().toStdString())));
    }
  }

  void onDisconnected() {
    if (_phase == Phase::connecting) {
      failConnecting(std::make_exception_ptr(LiveConnectionError(_socket->errorString().toStdString())));
      return;
    }
    if (_phase == Phase::open) beginEnd(nullptr);
    if (_phase == Phase::ending) closed();
  }

  void armPing() {
    _pingTimer = _clock->callAfter(_timings.pingMs, [this] {
      if (_phase != Phase::open) return;
      armPing();
      if (_socket->state() != QAbstractSocket::ConnectedState || !sessionCurrent()) return;
      _socket->sendTextMessage(QString::fromLatin1(kPingMessage));
      _pongTimer = _clock->callAfter(_timings.pongWaitMs, [this] {
        if (_phase == Phase::open) beginEnd(nullptr);
      });
    });
  }

  // Any message counts as the answer to the last ping.
  [[nodiscard]] bool takeMessage() {
    if (_phase != Phase::open || _socket->state() != QAbstractSocket::ConnectedState) return false;
    if (!sessionCurrent()) {
      beginEnd(nullptr);
      return false;
    }
    _pongTimer.cancel();
    return true;
  }

  void onBinary() { (void)takeMessage(); }

  void onText(const QString& text) {
    if (!takeMessage()) return;
    Json message = parseJsonBounded(text.toStdString(), false);
    if (message.is_discarded() || !message.is_object()) return;
    const auto event = json::stringIfString(message, "event");
    if (!event) return;
    const Json* data = json::find(message, "data");

    if (*event == QLatin1String(kConnectedEvent)) {
      const bool forUser =
          data != nullptr && data->is_object() && json::stringIfString(*data, "userId") == _userId;
      if (!forUser) {
        beginEnd(std::make_exception_ptr(DravelException(QString::fromUtf8(kAccountCheckFailed))));
        return;
      }
      _accepted = true;
      emitEvent(ApiEvent::make(*event, *data, nullptr));
      return;
    }
    if (!_accepted || *event == QLatin1String(kPongEvent)) return;
    emitEvent(ApiEvent::make(*event, data != nullptr ? *data : Json(), json::find(message, "actorOrigin")));
  }

  void emitEvent(const ApiEvent& event) {
    if (_stream) _stream->emitEvent(event);
  }

  // The end of an open socket: timers and registration go now, the stream's
  // outcome once the close completed.
  void beginEnd(std::exception_ptr failure) {
    if (_phase != Phase::open) return;
    _phase = Phase::ending;
    if (!_failure) _failure = std::move(failure);
    _pingTimer.cancel();
    _pongTimer.cancel();
    if (!_alive.expired()) _repo->_sockets.removeAll(QPointer<QWebSocket>(_socket));
    if (_socket->state() == QAbstractSocket::UnconnectedState) {
      closed();
    } else {
      _socket->close();
    }
  }

  void closed() {
    if (_phase != Phase::ending) return;
    if (_logClose) perf(QStringLiteral("ws closed code=%1").arg(static_cast<int>(_socket->closeCode())));
    deliver();
  }

  void deliver() {
    if (_phase == Phase::ended) return;
    _phase = Phase::ended;
    _pingTimer.cancel();
    _pongTimer.cancel();
    _connectTimer.cancel();
    if (QPointer<ApiEventStream> stream = _stream; stream && !_cancelled) {
      _stream = nullptr;
      if (_failure) {
        stream->fail(_failure);
      } else {
        stream->finish();
      }
    }
    deleteLater();
  }

  HttpDravelRepository* _repo;
  std::weak_ptr<bool> _alive;
  QPointer<ApiEventStream> _stream;
  Clock* _clock;
  EventStreamTimings _timings;
  std::uint64_t _generation = 0;
  QString _userId;
  QWebSocket* _socket = nullptr;
  ClockTimer _connectTimer;
  ClockTimer _pingTimer;
  ClockTimer _pongTimer;
  Phase _phase = Phase::connecting;
  bool _accepted = false;
  bool _cancelled = false;
  bool _logClose = true;
  std::exception_ptr _failure;
};

std::unique_ptr<ApiEventStream> HttpDravelRepository::events() {
  auto subscription = std::make_shared<QPointer<LiveEventSubscription>>();
  const std::weak_ptr<bool> alive = _alive;
  return std::make_unique<ApiEventStream>(
      [this, alive, subscription](ApiEventStream& stream) {
        if (alive.expired()) {
          // The repository is gone, and with it the session.
          QPointer<ApiEventStream> guard(&stream);
          QTimer::singleShot(0, &stream, [guard] {
            if (guard) {
              guard->fail(
                  std::make_exception_ptr(DravelException(QString::fromUtf8(kSignInAgain), kUnauthorized)));
            }
          });
          return;
        }
        auto* started = new LiveEventSubscription(this, &stream);
        *subscription = started;
        started->start();
      },
      [subscription] {
        if (*subscription) (*subscription)->cancel();
      });
}

void HttpDravelRepository::setEventStreamTimings(EventStreamTimings timings) { _eventTimings = timings; }

}  // namespace dravel
