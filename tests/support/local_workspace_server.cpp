#include "tests/support/local_workspace_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QRandomGenerator>
#include <QSslServer>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>
#include <utility>

#include "tests/support/live_event_server.h"
#include "tests/support/local_workspace_routes.h"

namespace dravel::test {

namespace {

QByteArray methodName(QHttpServerRequest::Method method) {
  switch (method) {
    case QHttpServerRequest::Method::Get:
      return "GET";
    case QHttpServerRequest::Method::Put:
      return "PUT";
    case QHttpServerRequest::Method::Delete:
      return "DELETE";
    case QHttpServerRequest::Method::Post:
      return "POST";
    case QHttpServerRequest::Method::Head:
      return "HEAD";
    case QHttpServerRequest::Method::Options:
      return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
      return "PATCH";
    case QHttpServerRequest::Method::Connect:
      return "CONNECT";
    case QHttpServerRequest::Method::Trace:
      return "TRACE";
    default:
      return "UNKNOWN";
  }
}

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 409:
      return "Conflict";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// Segments of a path, each percent-decoded on its own so "%2F" stays inside one.
QStringList decodedSegments(const QString& path) {
  QStringList segments;
  for (const QString& raw : path.split(u'/', Qt::SkipEmptyParts)) {
    segments.append(QUrl::fromPercentEncoding(raw.toUtf8()));
  }
  return segments;
}

QStringList patternSegments(const QString& pattern) { return pattern.split(u'/', Qt::SkipEmptyParts); }

constexpr int kListenBacklog = 64;

// A TCP socket of 127.0.0.1:port that shares the port with the server's own
// sockets only; -1 on failure.
int loopbackSocket(quint16 port, bool reuseAddress) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  bool ok = ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof(on)) == 0;
  // Lets a listener come back over connections still in TIME_WAIT; the
  // reservation does without, so no other program's socket may join it.
  if (ok && reuseAddress) ok = ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) == 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  ok = ok && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  if (!ok) {
    ::close(fd);
    return -1;
  }
  return fd;
}

quint16 boundPort(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof(address);
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

}  // namespace

std::optional<QByteArray> RecordedRequest::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return std::nullopt;
}

int RecordedRequest::headerCount(const QByteArray& name) const {
  int count = 0;
  for (const auto& pair : headers) {
    if (pair.first.compare(name, Qt::CaseInsensitive) == 0) ++count;
  }
  return count;
}

std::optional<QString> RecordedRequest::cookie(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare("cookie", Qt::CaseInsensitive) != 0) continue;
    for (const QByteArray& part : value.split(';')) {
      const QByteArray item = part.trimmed();
      const qsizetype eq = item.indexOf('=');
      if (eq > 0 && item.left(eq) == name) return QString::fromUtf8(item.mid(eq + 1));
    }
  }
  return std::nullopt;
}

std::optional<QString> RecordedRequest::queryValue(const QString& key) const {
  if (!query.hasQueryItem(key)) return std::nullopt;
  QString value = query.queryItemValue(key, QUrl::FullyEncoded);
  return QUrl::fromPercentEncoding(value.replace(u'+', u' ').toUtf8());
}

std::optional<Json> RecordedRequest::json() const {
  if (body.isEmpty()) return std::nullopt;
  Json parsed = Json::parse(body.toStdString(), nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

HttpAnswer HttpAnswer::ok(const Json& data) {
  Json body = Json::object();
  body["success"] = true;
  body["data"] = data;
  return json(200, body);
}

HttpAnswer HttpAnswer::error(int status, const QString& message) {
  Json body = Json::object();
  body["success"] = false;
  body["error"] = message.toStdString();
  return json(status, body);
}

HttpAnswer HttpAnswer::json(int status, const Json& body) {
  return raw(status, QByteArray::fromStdString(body.dump()), "application/json; charset=utf-8");
}

HttpAnswer HttpAnswer::raw(int status, QByteArray body, QByteArray contentType) {
  HttpAnswer answer;
  answer.status = status;
  answer.body = std::move(body);
  if (!contentType.isEmpty()) answer.headers.append({"Content-Type", contentType});
  return answer;
}

HttpAnswer& HttpAnswer::withHeader(QByteArray name, QByteArray value) {
  headers.append({std::move(name), std::move(value)});
  return *this;
}

HttpAnswer& HttpAnswer::withSetCookie(QByteArray value) { return withHeader("Set-Cookie", std::move(value)); }

LocalWorkspaceServer::LocalWorkspaceServer(QObject* parent) : QAbstractHttpServer(parent) {
  _liveEvents = new LiveEventServer(*this);
  installWorkspaceRoutes(*this);
}

LocalWorkspaceServer::~LocalWorkspaceServer() {
  stop();
  if (_reservation >= 0) ::close(_reservation);
}

quint16 LocalWorkspaceServer::start(quint16 port) {
  if (port != 0 && port != _reservedPort) {
    // A port chosen by the caller is listened on as it is, without a reservation.
    _port = listen(QHostAddress::LocalHost, port);
    return _port;
  }
  if (_reservation < 0 && !reservePort()) return 0;
  _port = listenOnReservedPort();
  return _port;
}

quint16 LocalWorkspaceServer::startTls(const QSslCertificate& certificate, const QSslKey& key, quint16 port) {
  _sslConfiguration = QSslConfiguration::defaultConfiguration();
  _sslConfiguration.setLocalCertificate(certificate);
  _sslConfiguration.setPrivateKey(key);
  sslSetup(_sslConfiguration);
  _tls = true;
  return start(port);
}

bool LocalWorkspaceServer::reservePort() {
  _reservation = loopbackSocket(0, false);
  if (_reservation < 0) return false;
  _reservedPort = boundPort(_reservation);
  if (_reservedPort != 0) return true;
  ::close(_reservation);
  _reservation = -1;
  return false;
}

quint16 LocalWorkspaceServer::listenOnReservedPort() {
  const int fd = loopbackSocket(_reservedPort, true);
  if (fd < 0) return 0;
  if (::listen(fd, kListenBacklog) != 0) {
    ::close(fd);
    return 0;
  }
  QTcpServer* server = nullptr;
  if (_tls) {
    auto* sslServer = new QSslServer(this);
    sslServer->setSslConfiguration(_sslConfiguration);
    server = sslServer;
  } else {
    server = new QTcpServer(this);
  }
  if (!server->setSocketDescriptor(fd)) {
    ::close(fd);
    delete server;
    return 0;
  }
  bind(server);
  return _reservedPort;
}

void LocalWorkspaceServer::stop() {
  for (QTcpServer* server : servers()) {
    server->close();
    for (QTcpSocket* socket : server->findChildren<QTcpSocket*>()) socket->abort();
    server->deleteLater();
    server->setParent(nullptr);
  }
  for (const auto& socket : std::as_const(_held)) {
    if (socket) socket->abort();
  }
  _held.clear();
  _heldAnswers.clear();
  _liveEvents->dropAll();
  _port = 0;
}

QString LocalWorkspaceServer::origin() const {
  return QStringLiteral("%1://127.0.0.1:%2")
      .arg(_tls ? QStringLiteral("https") : QStringLiteral("http"))
      .arg(_port);
}

void LocalWorkspaceServer::route(const QByteArray& method, const QString& pattern, Handler handler) {
  const QStringList segments = patternSegments(pattern);
  for (Route& existing : _routes) {
    if (existing.method == method && existing.segments == segments) {
      existing.handler = std::move(handler);
      return;
    }
  }
  _routes.push_back(Route{method, segments, std::move(handler)});
}

LocalWorkspaceServer::Handler LocalWorkspaceServer::handlerOf(const QByteArray& method,
                                                             const QString& pattern) const {
  const QStringList segments = patternSegments(pattern);
  for (const Route& existing : _routes) {
    if (existing.method == method && existing.segments == segments) return existing.handler;
  }
  return {};
}

void LocalWorkspaceServer::fail(const QByteArray& method, const QString& pattern, Fault fault) {
  _faults.push_back(ScriptedFault{method, patternSegments(pattern), std::move(fault)});
}

void LocalWorkspaceServer::clearFaults() { _faults.clear(); }

void LocalWorkspaceServer::releaseHeldAnswers() {
  std::vector<HeldAnswer> held = std::exchange(_heldAnswers, {});
  for (HeldAnswer& h : held) deliver(h.socket, std::move(h.answer), h.fault);
}

void LocalWorkspaceServer::releaseHeldAnswer(int index) {
  HeldAnswer held = std::move(_heldAnswers.at(static_cast<std::size_t>(index)));
  _heldAnswers.erase(_heldAnswers.begin() + index);
  deliver(held.socket, std::move(held.answer), held.fault);
}

QList<RecordedRequest> LocalWorkspaceServer::requestsTo(const QByteArray& method, const QString& path) const {
  QList<RecordedRequest> matching;
  for (const RecordedRequest& request : _requests) {
    if (request.method == method && request.path == path) matching.append(request);
  }
  return matching;
}

QString LocalWorkspaceServer::addAccount(const QString& email, const QString& password, const QString& name) {
  const QString id = nextId(QStringLiteral("user"));
  _accounts[id] = Account{id, email, password, name};
  return id;
}

std::optional<Account> LocalWorkspaceServer::account(const QString& userId) const {
  auto it = _accounts.find(userId);
  if (it == _accounts.end()) return std::nullopt;
  return it->second;
}

std::optional<Account> LocalWorkspaceServer::accountByEmail(const QString& email) const {
  for (const auto& [id, account] : _accounts) {
    if (account.email.compare(email, Qt::CaseInsensitive) == 0) return account;
  }
  return std::nullopt;
}

QList<Account> LocalWorkspaceServer::accounts() const {
  QList<Account> all;
  for (const auto& [id, account] : _accounts) all.append(account);
  return all;
}

void LocalWorkspaceServer::removeAccount(const QString& userId) {
  _accounts.erase(userId);
  for (auto it = _sessions.begin(); it != _sessions.end();) {
    it = *it == userId ? _sessions.erase(it) : std::next(it);
  }
  if (_sessionsChanged) _sessionsChanged();
}

QString LocalWorkspaceServer::openSession(const QString& userId) {
  QString token;
  for (int i = 0; i < 4; ++i) token += QString::number(QRandomGenerator::global()->generate64(), 16);
  addSession(token, userId);
  return token;
}

void LocalWorkspaceServer::addSession(const QString& token, const QString& userId) {
  _sessions.insert(token, userId);
  if (_sessionsChanged) _sessionsChanged();
}

void LocalWorkspaceServer::closeSession(const QString& token) {
  _sessions.remove(token);
  if (_sessionsChanged) _sessionsChanged();
}

std::optional<QString> LocalWorkspaceServer::userOf(const RecordedRequest& request) const {
  const auto token = request.cookie(kSessionCookie);
  if (!token) return std::nullopt;
  auto it = _sessions.constFind(*token);
  if (it == _sessions.constEnd() || _accounts.find(*it) == _accounts.end()) return std::nullopt;
  return *it;
}

std::optional<HttpAnswer> LocalWorkspaceServer::requireUser(const RecordedRequest& request,
                                                            QString* userId) const {
  const auto user = userOf(request);
  if (!user) return HttpAnswer::error(401, QStringLiteral("No autenticado"));
  *userId = *user;
  return std::nullopt;
}

Json& LocalWorkspaceServer::collection(const QString& name) {
  auto it = _collections.find(name);
  if (it == _collections.end()) it = _collections.emplace(name, Json::object()).first;
  return it->second;
}

QString LocalWorkspaceServer::nextId(const QString& prefix) {
  return QStringLiteral("%1-%2").arg(prefix).arg(_nextId++);
}

std::optional<RouteParams> LocalWorkspaceServer::match(const QStringList& pattern,
                                                       const QStringList& segments) {
  if (pattern.size() != segments.size()) return std::nullopt;
  RouteParams params;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    if (pattern[i].startsWith(u':')) {
      params.insert(pattern[i].mid(1), segments[i]);
    } else if (pattern[i] != segments[i]) {
      return std::nullopt;
    }
  }
  return params;
}

HttpAnswer LocalWorkspaceServer::dispatch(const RecordedRequest& request, const QStringList& segments) {
  bool pathKnown = false;
  for (const Route& route : _routes) {
    const auto params = match(route.segments, segments);
    if (!params) continue;
    pathKnown = true;
    if (route.method == request.method) return route.handler(request, *params);
  }
  if (pathKnown) return HttpAnswer::error(405, QStringLiteral("Método no permitido"));
  return HttpAnswer::error(404, QStringLiteral("Ruta desconocida"));
}

bool LocalWorkspaceServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  RecordedRequest recorded;
  recorded.method = methodName(request.method());
  recorded.path = request.url().path(QUrl::FullyEncoded);
  recorded.query = request.query();
  recorded.headers = request.headers();
  recorded.body = request.body();
  _requests.append(recorded);
  const QStringList segments = decodedSegments(recorded.path);

  Fault fault;
  for (ScriptedFault& scripted : _faults) {
    if (scripted.method != recorded.method || scripted.fault.times == 0) continue;
    if (!match(scripted.segments, segments)) continue;
    fault = scripted.fault;
    if (scripted.fault.times > 0) --scripted.fault.times;
    break;
  }

  QPointer<QTcpSocket> guard(socket);
  if (fault.closeAfterRequest) {
    socket->abort();
    return true;
  }
  if (fault.neverAnswer) {
    _held.append(guard);
    return true;
  }
  // The upgrade of a signed-in "/ws" is answered by the WebSocket side.
  if (!fault.answer && _liveEvents->admits(recorded)) return true;
  HttpAnswer answer = fault.answer ? *fault.answer : dispatch(recorded, segments);
  if (fault.holdAnswer) {
    _heldAnswers.push_back(HeldAnswer{guard, std::move(answer), fault});
  } else if (fault.delayBeforeHeadMs > 0) {
    QTimer::singleShot(fault.delayBeforeHeadMs, this,
                       [this, guard, answer = std::move(answer), fault]() mutable {
                         deliver(guard, std::move(answer), fault);
                       });
  } else {
    deliver(guard, std::move(answer), fault);
  }
  return true;
}

void LocalWorkspaceServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  socket->abort();
}

QByteArray LocalWorkspaceServer::head(const HttpAnswer& answer) {
  QByteArray out =
      "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
  for (const auto& [name, value] : answer.headers) out += name + ": " + value + "\r\n";
  out += "Content-Length: " + QByteArray::number(answer.contentLength.value_or(answer.body.size())) + "\r\n";
  out += "\r\n";
  return out;
}

void LocalWorkspaceServer::deliver(QPointer<QTcpSocket> socket, HttpAnswer answer, Fault fault) {
  if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
  if (fault.delayInBodyMs <= 0 && !fault.closeInBody) {
    socket->write(head(answer) + answer.body);
    return;
  }
  const qsizetype half = answer.body.size() / 2;
  socket->write(head(answer) + answer.body.left(half));
  socket->flush();
  if (fault.closeInBody) {
    socket->disconnectFromHost();
    return;
  }
  QTimer::singleShot(fault.delayInBodyMs, this, [socket, rest = answer.body.mid(half)] {
    if (socket && socket->state() == QAbstractSocket::ConnectedState) socket->write(rest);
  });
}

}  // namespace dravel::test
