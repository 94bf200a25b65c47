// Construction, the origin check and the request step of the server repository.
#include "app/data/http/http_dravel_repository.h"

#include <QNetworkRequest>

#include "app/data/aes_gcm.h"
#include "app/data/background_work.h"
#include "app/data/http/http_exchange.h"
#include "app/data/http_status.h"
#include "app/models/base/errors.h"
#include "app/models/base/sha256.h"
#include "app/models/json/shared_texts.h"
#include "app/models/records/workspace.h"

namespace dravel {

namespace {

using namespace http_status;

constexpr int kEpochBytes = 16;

constexpr char kSessionCookieName[] = "token";
constexpr char kMePath[] = "/api/auth/me";
constexpr char kCapabilitiesPath[] = "/api/client-capabilities";
constexpr char kApiPrefix[] = "/api/";
constexpr char kCredentialKeyPrefix[] = "dravel-session-";
constexpr char kJsonContentType[] = "application/json; charset=utf-8";
// From this size on, an answer is parsed off the event loop's thread.
constexpr qsizetype kBackgroundParseBytes = 16 * 1024;

const char* const kInvalidOrigin = "URL de API inválida";
const char* const kInvalidPath = "Ruta de API inválida.";
const char* const kTimedOut = "La conexión tardó demasiado.";
const char* const kUnconfirmedWrite =
    "No se pudo confirmar el cambio. Actualiza la lista y revisa el estado antes de volver a intentarlo.";
const char* const kNoConnection = "No se pudo conectar con Dravel.";
const char* const kSessionGone = "La sesión ya no está disponible. Inicia sesión de nuevo.";
const char* const kSessionChangedDuring = "La sesión cambió durante la consulta.";
const char* const kUnexpectedAnswer = "Respuesta inesperada del servidor.";
const char* const kRequestFailed = "No se pudo completar la solicitud.";
const char* const kCleanupFailed = "No se pudo limpiar la sesión guardada.";
const char* const kSaveFailed = "No se pudo guardar la sesión de forma segura.";

DravelException failure(const char* message, std::optional<int> status = std::nullopt,
                        bool unconfirmed = false, bool retriable = false) {
  return DravelException(QString::fromUtf8(message), status, unconfirmed, retriable);
}

DravelException sessionChanged(bool unconfirmed = false) {
  return DravelException(kSessionChangedMessage, kSessionChangedStatus, unconfirmed);
}

bool isAllowedMethod(const QString& method) {
  static const QStringList methods{"GET", "POST", "PUT", "PATCH", "DELETE"};
  return methods.contains(method, Qt::CaseSensitive);
}

bool isDotSegment(const QString& segment) { return segment == u"." || segment == u".."; }

// Only paths under "/api/" with no fragment and no segment that could climb
// out of it ("." or "..", written plainly or percent-encoded) or hide a
// backslash. Checked before anything would normalise the path.
bool isSafeApiPath(const QString& path) {
  if (!path.startsWith(QLatin1String(kApiPrefix))) return false;
  if (path.contains(u'#')) return false;
  const QString pathPart = path.left(path.indexOf(u'?') < 0 ? path.size() : path.indexOf(u'?'));
  for (const QString& segment : pathPart.split(u'/')) {
    const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
    if (isDotSegment(segment) || isDotSegment(decoded)) return false;
    if (segment.contains(u'\\') || decoded.contains(u'\\')) return false;
  }
  const QUrl reference(path, QUrl::StrictMode);
  return reference.isValid() && reference.isRelative() && !reference.hasFragment();
}

// Failures of the connection itself (as opposed to an HTTP status the
// network manager also reports as an error).
bool isTransportError(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolFailure:
      return true;
    default:
      return false;
  }
}

// Failures that show the request never reached the server.
bool neverConnected(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
      return true;
    default:
      return false;
  }
}

// Whether the request is certainly still unsent. The network manager
// reports the sending of reads and of requests with a body; a write without
// body is unsent for certain only while its TLS handshake is still running.
bool certainlyUnsent(const ReplyWatcher& watcher, bool sendObservable, bool tls) {
  if (watcher.sent() || watcher.headReceived()) return false;
  if (sendObservable) return true;
  return tls && watcher.connecting() && !watcher.encrypted();
}

// A 307 or 308 answer to a request with a body (even an empty one): the
// network manager, never following it, still tries to rewind the body for
// it, cannot (the body is read once) and flags the reply as if it had to be
// sent again. The server did answer, once; the answer counts as it stands.
bool answeredRedirect(const ReplyWatcher& watcher) {
  const QNetworkReply* reply = watcher.reply();
  if (reply == nullptr || !watcher.headReceived() || reply->error() != QNetworkReply::ContentReSendError) {
    return false;
  }
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  return status == kTemporaryRedirect || status == kPermanentRedirect;
}

// Whether a reply ended without a usable HTTP answer.
bool failedInTransport(const ReplyWatcher& watcher) {
  return isTransportError(watcher.reply()->error()) && !answeredRedirect(watcher);
}

// The failure of a reply that ended without a usable HTTP answer.
[[noreturn]] void throwTransportFailure(const ReplyWatcher& watcher, bool write, bool sendObservable,
                                        bool tls) {
  const QNetworkReply* reply = watcher.reply();
  const auto error = reply != nullptr ? reply->error() : QNetworkReply::UnknownNetworkError;
  if (error == QNetworkReply::SslHandshakeFailedError) throw TlsHandshakeError(reply->errorString());
  const bool unsent = neverConnected(error) || certainlyUnsent(watcher, sendObservable, tls);
  if (write && !unsent) throw failure(kUnconfirmedWrite, std::nullopt, true);
  throw failure(kNoConnection, std::nullopt, false, write);
}

struct SetCookie {
  QByteArray name;
  QByteArray value;
  std::optional<qint64> maxAge;
};

// The cookies of a response in order; several Set-Cookie headers may arrive
// joined by line feeds.
QList<SetCookie> responseCookies(const QNetworkReply& reply) {
  QList<SetCookie> cookies;
  for (const auto& [name, value] : reply.rawHeaderPairs()) {
    if (name.compare("set-cookie", Qt::CaseInsensitive) != 0) continue;
    for (const QByteArray& line : value.split('\n')) {
      const QList<QByteArray> parts = line.split(';');
      const QByteArray pair = parts.value(0).trimmed();
      const qsizetype eq = pair.indexOf('=');
      if (eq <= 0) continue;
      SetCookie cookie{pair.left(eq).trimmed(), pair.mid(eq + 1).trimmed(), std::nullopt};
      for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray attribute = parts[i].trimmed();
        const qsizetype attrEq = attribute.indexOf('=');
        if (attrEq < 0 || attribute.left(attrEq).trimmed().compare("max-age", Qt::CaseInsensitive) != 0)
          continue;
        bool ok = false;
        const qint64 seconds = attribute.mid(attrEq + 1).trimmed().toLongLong(&ok);
        if (ok) cookie.maxAge = seconds;
      }
      cookies.append(cookie);
    }
  }
  return cookies;
}

}  // namespace

HttpDravelRepository::HttpDravelRepository(std::shared_ptr<SecureSecretStore> secretStore, QString origin,
                                           Limits limits, Clock* clock)
    : _origin(validateOrigin(origin)),
      _originText(originText(_origin)),
      _limits(limits),
      _clock(clock != nullptr ? clock : &SystemClock::instance()),
      _secretStore(std::move(secretStore)),
      _client(std::make_unique<QNetworkAccessManager>()) {
  _client->setCookieJar(new NoCookieJar(_client.get()));
  _client->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpDravelRepository::~HttpDravelRepository() {
  _alive.reset();
  _closeSockets();
}

QUrl HttpDravelRepository::validateOrigin(const QString& origin) {
  const QUrl url(origin, QUrl::StrictMode);
  const QString scheme = url.scheme();
  const QString host = url.host();
  const QString path = url.path();
  const bool shapeOk = url.isValid() && !host.isEmpty() && url.userInfo().isEmpty() && !url.hasQuery() &&
                       !url.hasFragment() && (path.isEmpty() || path == u"/");
  const bool loopback = host == u"localhost" || host == u"127.0.0.1" || host == u"::1";
  const bool schemeOk = scheme == u"https" || (scheme == u"http" && loopback);
  if (!shapeOk || !schemeOk) throw std::invalid_argument(kInvalidOrigin);
  return url;
}

QString HttpDravelRepository::originText(const QUrl& origin) { return dravel::originText(origin); }

QString HttpDravelRepository::credentialKey() const {
  return QString::fromLatin1(kCredentialKeyPrefix) + sha256Hex(_originText.toUtf8());
}

QString HttpDravelRepository::_newEpoch() {
  return QString::fromLatin1(aes_gcm::randomBytes(kEpochBytes).toHex());
}

QByteArray HttpDravelRepository::_cookieHeader(const QString& token) {
  return QByteArray(kSessionCookieName) + '=' + token.toUtf8();
}

void HttpDravelRepository::_closeSockets() {
  const auto sockets = std::exchange(_sockets, {});
  for (const auto& socket : sockets) {
    if (socket) socket->close();
  }
}

RequestFunction HttpDravelRepository::requestFunction() {
  return [this](QString method, QString path, std::optional<Json> body) {
    return request(std::move(method), std::move(path), std::move(body));
  };
}

QCoro::Task<Json> HttpDravelRepository::request(QString method, QString path, std::optional<Json> body) {
  co_return co_await _request(std::move(method), std::move(path), std::move(body), true);
}

QCoro::Task<Json> HttpDravelRepository::_request(QString method, QString path, std::optional<Json> body,
                                                 bool authenticated, std::span<const RowStream> rows) {
  if (!isAllowedMethod(method) || !isSafeApiPath(path)) throw failure(kInvalidPath, kBadRequest);

  const std::weak_ptr<bool> alive = _alive;
  const std::uint64_t g = _generation;
  const std::optional<QString> sentToken = _cookie;
  const bool write = authenticated && method != u"GET" && path != QLatin1String(kCapabilitiesPath);

  QNetworkRequest request(QUrl(_originText + path, QUrl::TolerantMode));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  // HTTP/1.1 only: the sent/not-sent boundary below is the one of HTTP/1.1.
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  request.setRawHeader("accept", "application/json");
  if (authenticated && _cookie) {
    request.setRawHeader("cookie", _cookieHeader(*_cookie));
  }

  QNetworkReply* reply = nullptr;
  bool sendObservable = true;
  if (method == u"GET" && !body) {
    reply = _client->get(request);
  } else {
    QByteArray payload;
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(kJsonContentType));
    if (body) {
      payload = QByteArray::fromStdString(body->dump());
    } else {
      request.setRawHeader("Origin", _originText.toUtf8());
    }
    sendObservable = !payload.isEmpty();
    request.setHeader(QNetworkRequest::ContentLengthHeader, payload.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto* upload = new OneShotUpload(std::move(payload));
    reply = _client->sendCustomRequest(request, method.toLatin1(), upload);
    upload->setParent(reply);
  }
  auto watcher = std::make_unique<ReplyWatcher>(reply);
  const bool tls = _origin.scheme() == u"https";

  // Connecting and writing the request: the only limit a write has. When the
  // limit runs out on a request that may already be out, it only ends the
  // connect phase; a read then still has its head limit.
  auto outcome = co_await watcher->until(ReplyWatcher::Phase::Sent, _limits.connectMs);
  if (alive.expired() || outcome == ReplyWatcher::Outcome::Gone) throw sessionChanged();
  if (outcome == ReplyWatcher::Outcome::TimedOut && certainlyUnsent(*watcher, sendObservable, tls)) {
    throw failure(kTimedOut, std::nullopt, false, write);
  }

  outcome = co_await watcher->until(ReplyWatcher::Phase::Head, write ? -1 : _limits.headMs);
  if (alive.expired() || outcome == ReplyWatcher::Outcome::Gone) throw sessionChanged();
  if (outcome == ReplyWatcher::Outcome::TimedOut) throw failure(kTimedOut);
  if (!watcher->headReceived() || failedInTransport(*watcher)) {
    throwTransportFailure(*watcher, write, sendObservable, tls);
  }

  if (_generation != g) throw sessionChanged();

  const int status = watcher->reply()->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if ((authenticated && status == kUnauthorized) ||
      (status == kForbidden && path == QLatin1String(kMePath))) {
    if (_cookie != sentToken) throw failure(kSessionChangedDuring, kSessionChangedStatus, write);
    _clearSession();
    ++_generation;
    _closeSockets();
    watcher->release();
    try {
      co_await _deleteCredential(_generation);
    } catch (...) {
      if (!alive.expired()) _persistenceWarning = QString::fromUtf8(kCleanupFailed);
    }
    throw failure(kSessionGone, status);
  }

  outcome = co_await watcher->until(ReplyWatcher::Phase::Finished, write ? -1 : _limits.bodyMs);
  if (alive.expired() || outcome == ReplyWatcher::Outcome::Gone) throw sessionChanged();
  if (outcome == ReplyWatcher::Outcome::TimedOut) throw failure(kTimedOut);
  if (failedInTransport(*watcher)) throwTransportFailure(*watcher, write, sendObservable, tls);

  const QByteArray bytes = watcher->reply()->readAll();

  if (_generation != g) throw sessionChanged();

  const bool success2xx = status >= 200 && status <= 299;
  // An answer did arrive: the queue backs such a write off instead of
  // treating it as a broken connection.
  if (write && status >= kServerErrorFrom) {
    throw DravelException(QString::fromUtf8(kUnconfirmedWrite), std::nullopt, true, false, status);
  }

  // Parsed from the bytes as they came: the parser refuses text that is not
  // UTF-8, which for a write leaves the outcome open like any other
  // unreadable answer.
  const auto parse = [bytes, rows] {
    // Rows read into records (the workspace's lists) share their repeated texts.
    std::optional<json::SharedTexts> shared;
    if (!rows.empty()) shared.emplace();
    return parseWithRows(bytes.constData(), bytes.constData() + bytes.size(), rows);
  };
  Json answer;
  if (bytes.size() >= kBackgroundParseBytes) {
    // A large answer (a list of the workspace, a batch of capabilities) is
    // parsed on the pool: the answers of requests sent together are then
    // read side by side, and the event loop stays free meanwhile. The rows'
    // sinks belong to the caller, which waits for this.
    auto parsing = inBackground(parse);
    answer = co_await std::move(parsing);
    // A write was answered, but how is no longer told: its outcome stays open.
    if (alive.expired() || _generation != g) throw sessionChanged(write);
  } else {
    answer = parse();
  }
  if (answer.is_discarded() || !answer.is_object()) {
    if (write && success2xx) {
      throw DravelException(QString::fromUtf8(kUnconfirmedWrite), std::nullopt, true, false, status);
    }
    throw failure(kUnexpectedAnswer, status);
  }

  const Json* successFlag = json::find(answer, "success");
  if (success2xx && successFlag != nullptr && successFlag->is_boolean() && successFlag->get<bool>()) {
    _adoptCookies(*watcher->reply(), authenticated, sentToken);
    if (authenticated && _profile && _credentialSaveDue()) {
      try {
        co_await _saveCredential(g);
        if (!alive.expired()) _persistenceWarning.reset();
      } catch (...) {
        if (!alive.expired()) _persistenceWarning = QString::fromUtf8(kSaveFailed);
      }
      if (alive.expired()) throw sessionChanged(write);
    }
    if (_generation != g) throw sessionChanged(write);
    // Moved out rather than copied: a workspace list can be megabytes of JSON.
    auto data = answer.find("data");
    co_return data != answer.end() ? std::move(*data) : Json();
  }

  const Json* error = json::find(answer, "error");
  if (error != nullptr && error->is_string()) {
    throw DravelException(json::toQString(error->get_ref<const std::string&>()), status);
  }
  if (error != nullptr && !error->is_null()) throw FormatError("error: text or null");
  throw failure(kRequestFailed, status);
}

void HttpDravelRepository::_adoptCookies(const QNetworkReply& reply, bool authenticated,
                                         const std::optional<QString>& sentToken) {
  // Decided once for the whole answer: adopting its first cookie must not
  // make the answer's later cookies look like they belong to another session.
  if (authenticated && _cookie != sentToken) return;
  // The token cookies apply in order, so the last one decides: a rotation
  // ("token=; Max-Age=0" then "token=new") keeps the session and its sockets.
  bool seen = false;
  std::optional<QString> token;
  for (const SetCookie& cookie : responseCookies(reply)) {
    if (cookie.name != kSessionCookieName) continue;
    seen = true;
    if (cookie.value.isEmpty() || cookie.maxAge == 0) {
      token.reset();
    } else {
      token = QString::fromUtf8(cookie.value);
    }
  }
  if (!seen) return;
  if (!token) _closeSockets();
  _cookie = std::move(token);
}

}  // namespace dravel
