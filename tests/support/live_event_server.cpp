#include "tests/support/live_event_server.h"

#include "tests/support/local_workspace_server.h"

namespace dravel::test {

namespace {

constexpr char kLivePath[] = "/ws";

Json eventMessage(const QString& event, const Json& data) {
  Json message = Json::object();
  message["event"] = event.toStdString();
  message["data"] = data;
  return message;
}

// The cookie-bearing request of a server-side socket, in the form the HTTP
// routes read.
RecordedRequest handshakeOf(const QWebSocket& socket) {
  RecordedRequest request;
  request.method = "GET";
  request.path = QString::fromLatin1(kLivePath);
  const QNetworkRequest handshake = socket.request();
  for (const QByteArray& name : handshake.rawHeaderList()) {
    request.headers.append({name, handshake.rawHeader(name)});
  }
  return request;
}

}  // namespace

LiveEventServer::LiveEventServer(LocalWorkspaceServer& server) : QObject(&server), _server(server) {
  connect(&server, &QAbstractHttpServer::newWebSocketConnection, this, &LiveEventServer::accept);
  // Reached only by an upgrade without a session, or a plain request.
  server.route("GET", QString::fromLatin1(kLivePath),
               [&server](const RecordedRequest& request, const RouteParams&) {
                 QString userId;
                 if (auto refused = server.requireUser(request, &userId)) return *refused;
                 return HttpAnswer::error(400, QStringLiteral("Se esperaba una conexión WebSocket."));
               });
}

LiveEventServer::~LiveEventServer() { dropAll(); }

bool LiveEventServer::admits(const RecordedRequest& request) const {
  if (request.method != "GET" || request.path != QLatin1String(kLivePath)) return false;
  const auto upgrade = request.header("upgrade");
  if (!upgrade || upgrade->compare("websocket", Qt::CaseInsensitive) != 0) return false;
  return _server.userOf(request).has_value();
}

void LiveEventServer::accept() {
  while (_server.hasPendingWebSocketConnections()) {
    std::unique_ptr<QWebSocket> socket = _server.nextPendingWebSocketConnection();
    const auto userId = _server.userOf(handshakeOf(*socket));
    if (!userId) {
      socket->abort();
      continue;
    }
    QWebSocket* raw = socket.get();
    ++_accepted;
    connect(raw, &QWebSocket::textMessageReceived, this,
            [this, raw](const QString& text) { onMessage(raw, text); });
    connect(raw, &QWebSocket::disconnected, this, [this] { emit socketClosed(); });
    _connections.push_back(Connection{std::move(socket), *userId});

    for (const Json& message : _script.beforeConnected) send(raw, message);
    if (_script.sendConnected) {
      Json data = Json::object();
      data["userId"] = _script.connectedUserId.value_or(*userId).toStdString();
      send(raw, eventMessage(QStringLiteral("connected"), data));
    }
    emit socketOpened();
  }
}

void LiveEventServer::onMessage(QWebSocket* socket, const QString& text) {
  _received.append(text);
  const Json message = Json::parse(text.toStdString(), nullptr, false);
  if (json::stringIfString(message, "event") == QStringLiteral("ping")) {
    ++_pings;
    if (_script.answerPings) send(socket, eventMessage(QStringLiteral("pong"), Json()));
  }
  emit messageReceived(text);
}

void LiveEventServer::send(QWebSocket* socket, const Json& message) {
  if (socket->state() == QAbstractSocket::ConnectedState) {
    socket->sendTextMessage(QString::fromStdString(message.dump()));
  }
}

void LiveEventServer::publish(const QString& userId, const QString& event, const Json& data,
                              const std::optional<Json>& actorOrigin) {
  Json message = eventMessage(event, data);
  if (actorOrigin) message["actorOrigin"] = *actorOrigin;
  for (const Connection& connection : _connections) {
    if (connection.userId == userId) send(connection.socket.get(), message);
  }
}

void LiveEventServer::sendRaw(const QString& text) {
  for (const Connection& connection : _connections) {
    if (connection.socket->state() == QAbstractSocket::ConnectedState)
      connection.socket->sendTextMessage(text);
  }
}

void LiveEventServer::dropAll() {
  for (const Connection& connection : _connections) connection.socket->abort();
}

void LiveEventServer::closeAll(QWebSocketProtocol::CloseCode code) {
  for (const Connection& connection : _connections) {
    if (connection.socket->state() == QAbstractSocket::ConnectedState) connection.socket->close(code);
  }
}

void LiveEventServer::refuseConnections(int times) {
  Fault refusal;
  refusal.answer = HttpAnswer::error(503, QStringLiteral("Servicio no disponible"));
  refusal.times = times;
  _server.fail("GET", QString::fromLatin1(kLivePath), refusal);
}

int LiveEventServer::openCount() const {
  int open = 0;
  for (const Connection& connection : _connections) {
    if (connection.socket->state() == QAbstractSocket::ConnectedState) ++open;
  }
  return open;
}

}  // namespace dravel::test
