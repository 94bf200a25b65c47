// The live event side of the local workspace server: WebSockets on "/ws" of
// the same port, one per signed-in session, that greet with "connected",
// answer pings, carry published events and can be scripted to misbehave.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWebSocket>
#include <memory>
#include <optional>
#include <vector>

#include "app/models/json/json.h"

namespace dravel::test {

class LocalWorkspaceServer;
struct RecordedRequest;

class LiveEventServer final : public QObject {
  Q_OBJECT

 public:
  // How the server behaves towards the next connections.
  struct Script {
    // Sent right after the upgrade, before "connected".
    std::vector<Json> beforeConnected;
    // The user id "connected" names; none: the session's own user.
    std::optional<QString> connectedUserId;
    // Whether "connected" is sent at all.
    bool sendConnected = true;
    // Whether pings are answered with "pong".
    bool answerPings = true;
  };

  explicit LiveEventServer(LocalWorkspaceServer& server);
  ~LiveEventServer() override;

  // Called by the HTTP server for every request: true when it is the upgrade
  // to "/ws" of a signed-in session, which the HTTP server then hands over.
  [[nodiscard]] bool admits(const RecordedRequest& request) const;

  void setScript(Script script) { _script = std::move(script); }
  [[nodiscard]] const Script& script() const { return _script; }

  // Sends the event to every open socket of the user.
  void publish(const QString& userId, const QString& event, const Json& data,
               const std::optional<Json>& actorOrigin = std::nullopt);
  // Sends a text message as it is to every open socket.
  void sendRaw(const QString& text);
  // Aborts every connection without a close handshake.
  void dropAll();
  // Closes every connection with a close handshake and this code.
  void closeAll(QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal);
  // Answers the next `times` upgrades (-1: every one until the server's
  // faults are cleared) with 503 instead of opening a socket.
  void refuseConnections(int times);

  // Sockets whose connection is still open on the server's side.
  [[nodiscard]] int openCount() const;
  // Every socket ever accepted.
  [[nodiscard]] int acceptedCount() const { return _accepted; }
  // Ping messages received over all connections.
  [[nodiscard]] int pingCount() const { return _pings; }
  // The messages received, in order, over all connections.
  [[nodiscard]] const QStringList& received() const { return _received; }

 signals:
  void socketOpened();
  void socketClosed();
  void messageReceived(const QString& text);

 private:
  struct Connection {
    std::unique_ptr<QWebSocket> socket;
    QString userId;
  };

  void accept();
  void onMessage(QWebSocket* socket, const QString& text);
  static void send(QWebSocket* socket, const Json& message);

  LocalWorkspaceServer& _server;
  Script _script;
  std::vector<Connection> _connections;
  int _accepted = 0;
  int _pings = 0;
  QStringList _received;
};

}  // namespace dravel::test
