#include "app/editor/server/editor_asset_server.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <stdexcept>

#include "app/editor/server/http_request_head.h"

namespace dravel {

namespace {

constexpr auto kInvalidNonce = "Nonce inválido";
constexpr auto kUnsafeBundle = "Bundle inseguro";
constexpr auto kIndexPath = "/index.html";
constexpr auto kStylePath = "/editor.css";
constexpr auto kScriptPath = "/editor.js";

bool containsIgnoringAsciiCase(const QString& text, QLatin1String needle) {
  // Only ASCII letters: the HTML tokenizer reads an end tag's name that way.
  QString lowered = text;
  for (QChar& c : lowered)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
  return lowered.contains(needle);
}

bool validNonce(const QString& nonce) {
  static const QRegularExpression pattern(QStringLiteral("\\A[a-f0-9]{32,128}\\z"));
  return pattern.match(nonce).hasMatch();
}

QString policyFor(const QString& nonce) {
  return QStringLiteral(
             "default-src 'none'; script-src 'nonce-%1'; style-src 'self' 'unsafe-inline'; img-src 'none'; "
             "connect-src 'none'; frame-src 'none'; frame-ancestors 'none'; base-uri 'none'; form-action "
             "'none'")
      .arg(nonce);
}

QString pageFor(const QString& policy, const QString& nonce) {
  return QStringLiteral(
             "<!doctype html><html lang=\"es\" data-theme=\"dark\" class=\"dark\"><head><meta "
             "charset=\"utf-8\">"
             "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
             "<meta http-equiv=\"Content-Security-Policy\" content=\"%1\">"
             "<link rel=\"stylesheet\" href=\"/editor.css\"></head>"
             "<body><div id=\"root\"></div><script nonce=\"%2\" src=\"/editor.js\"></script></body></html>")
      .arg(policy, nonce);
}

QByteArray contentType(const QByteArray& path) {
  if (path.endsWith(".js")) return "text/javascript";
  if (path.endsWith(".css")) return "text/css";
  return "text/html; charset=utf-8";
}

// A target with no scheme, authority, query or fragment: an absolute path.
bool plainPath(const QByteArray& target) {
  return target.startsWith('/') && !target.startsWith("//") && !target.contains('?') && !target.contains('#');
}

}  // namespace

struct EditorAssetServer::Connection {
  QByteArray head;
  ClockTimer deadline;
  bool answered = false;
};

void checkEditorBundle(const QString& css, const QString& js) {
  if (containsIgnoringAsciiCase(css, QLatin1String("</style")) ||
      containsIgnoringAsciiCase(js, QLatin1String("</script")))
    throw std::runtime_error(kUnsafeBundle);
}

EditorAssetServer::EditorAssetServer(Clock& clock, QString nonce)
    : _clock(clock), _policy(policyFor(nonce)) {}

std::unique_ptr<EditorAssetServer> EditorAssetServer::start(const QString& css, const QString& js,
                                                            const QString& nonce, Clock& clock) {
  if (!validNonce(nonce)) throw std::invalid_argument(kInvalidNonce);
  std::unique_ptr<EditorAssetServer> server(new EditorAssetServer(clock, nonce));
  if (!server->_server.listen(QHostAddress::LocalHost, 0))
    throw std::runtime_error(server->_server.errorString().toStdString());
  server->_port = server->_server.serverPort();
  server->_assets = {{kIndexPath, pageFor(server->_policy, nonce).toUtf8()},
                     {kStylePath, css.toUtf8()},
                     {kScriptPath, js.toUtf8()}};
  EditorAssetServer* self = server.get();
  connect(&server->_server, &QTcpServer::newConnection, self, [self] { self->acceptPending(); });
  return server;
}

EditorAssetServer::~EditorAssetServer() { close(); }

QUrl EditorAssetServer::origin() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(_port)); }

QUrl EditorAssetServer::entry() const { return origin().resolved(QUrl(QString::fromLatin1(kIndexPath))); }

void EditorAssetServer::close() {
  _server.close();
  auto connections = std::move(_connections);
  _connections.clear();
  for (auto& [socket, connection] : connections) {
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
  }
}

void EditorAssetServer::acceptPending() {
  while (QTcpSocket* socket = _server.nextPendingConnection()) {
    if (_connections.size() >= kMaxConnections) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // Nothing past a head is read, so the socket buffers no more than one.
    socket->setReadBufferSize(kMaxHeadBytes + 1);
    auto connection = std::make_unique<Connection>();
    connection->deadline = _clock.callAfter(kHeadTimeoutMs, [this, socket] {
      if (auto found = _connections.find(socket); found != _connections.end() && !found->second->answered)
        drop(socket);
    });
    _connections.emplace(socket, std::move(connection));
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
    if (socket->bytesAvailable() > 0) read(socket);
  }
}

void EditorAssetServer::read(QTcpSocket* socket) {
  const auto found = _connections.find(socket);
  if (found == _connections.end()) return;
  Connection& connection = *found->second;
  if (connection.answered) {
    socket->readAll();
    return;
  }
  connection.head += socket->read(kMaxHeadBytes + 1 - connection.head.size());
  if (const auto end = httpHeadEnd(connection.head); end && *end <= kMaxHeadBytes) {
    connection.answered = true;
    connection.deadline.cancel();
    answer(socket, QByteArrayView(connection.head).first(*end - 4));
    return;
  }
  if (connection.head.size() > kMaxHeadBytes) drop(socket);
}

void EditorAssetServer::answer(QTcpSocket* socket, QByteArrayView headBytes) {
  const std::optional<HttpRequestHead> head = parseHttpRequestHead(headBytes);
  const QByteArray host = "127.0.0.1:" + QByteArray::number(_port);
  const std::vector<QByteArray> hosts = head ? head->values("host") : std::vector<QByteArray>{};
  const QHostAddress peer = socket->peerAddress();
  const auto asset = head ? _assets.find(head->target) : _assets.end();
  const bool served = head && head->method == "GET" && hosts.size() == 1 && hosts.front() == host &&
                      plainPath(head->target) && !peer.isNull() && peer.isLoopback() &&
                      asset != _assets.end();

  QByteArray response = served ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
  response +=
      "cache-control: no-store\r\n"
      "X-Content-Type-Options: nosniff\r\n"
      "Content-Security-Policy: " +
      _policy.toUtf8() +
      "\r\n"
      "X-Frame-Options: DENY\r\n";
  const QByteArray body = served ? asset->second : QByteArray();
  if (served) response += "Content-Type: " + contentType(asset->first) + "\r\n";
  response += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
  socket->write(response);
  socket->write(body);
  socket->disconnectFromHost();
}

void EditorAssetServer::drop(QTcpSocket* socket) {
  const auto found = _connections.find(socket);
  if (found == _connections.end()) return;
  std::unique_ptr<Connection> connection = std::move(found->second);
  _connections.erase(found);
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
}

}  // namespace dravel
