// The local workspace server: a real HTTP/1.1 server on 127.0.0.1 that speaks
// the client's REST interface from in-memory state, records every request and
// can be scripted per route to fail (status, delays, dropped connections).
#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>
#include <QTcpSocket>
#include <QUrlQuery>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "app/models/json/json.h"

namespace dravel::test {

class LiveEventServer;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as the server read it.
struct RecordedRequest {
  QByteArray method;
  // The path as sent, percent-encoding kept, without the query.
  QString path;
  QUrlQuery query;
  HeaderList headers;
  QByteArray body;

  // The first header of that name (any letter case), or none.
  [[nodiscard]] std::optional<QByteArray> header(const QByteArray& name) const;
  [[nodiscard]] int headerCount(const QByteArray& name) const;
  // A cookie sent in the "cookie" headers, or none.
  [[nodiscard]] std::optional<QString> cookie(const QByteArray& name) const;
  // A query item read as a query component ("+" is a space), or none.
  [[nodiscard]] std::optional<QString> queryValue(const QString& key) const;
  // The body as JSON, or none when it is empty or not JSON.
  [[nodiscard]] std::optional<Json> json() const;
};

// What the server writes back.
struct HttpAnswer {
  int status = 200;
  HeaderList headers;
  QByteArray body;
  // Content-Length as written; none writes the body's real length.
  std::optional<qint64> contentLength;

  // {"success": true, "data": data}
  [[nodiscard]] static HttpAnswer ok(const Json& data = Json());
  // {"success": false, "error": message}
  [[nodiscard]] static HttpAnswer error(int status, const QString& message);
  [[nodiscard]] static HttpAnswer json(int status, const Json& body);
  [[nodiscard]] static HttpAnswer raw(int status, QByteArray body, QByteArray contentType = {});
  HttpAnswer& withHeader(QByteArray name, QByteArray value);
  // Adds a Set-Cookie header with this exact value ("token=abc; Path=/").
  HttpAnswer& withSetCookie(QByteArray value);
};

// A scripted failure of one route.
struct Fault {
  // Written instead of what the route's handler answers.
  std::optional<HttpAnswer> answer;
  // Milliseconds before the status line is written.
  int delayBeforeHeadMs = 0;
  // Milliseconds between the first half of the body and the rest.
  int delayInBodyMs = 0;
  // Writes the head and the first half of the body, then closes the connection.
  bool closeInBody = false;
  // Closes the connection right after the request was read; nothing is answered.
  bool closeAfterRequest = false;
  // Keeps the connection open and never answers.
  bool neverAnswer = false;
  // How many matching requests it applies to; -1 for all of them.
  int times = -1;
  // Keeps the answer (the request itself is applied) until
  // releaseHeldAnswers(): a server still at work for as long as a test needs.
  bool holdAnswer = false;
};

// Path parameters of a route match (":id" segments), percent-decoded.
using RouteParams = QHash<QString, QString>;

struct Account {
  QString id;
  QString email;
  QString password;
  QString name;
};

class LocalWorkspaceServer final : public QAbstractHttpServer {
  Q_OBJECT

 public:
  using Handler = std::function<HttpAnswer(const RecordedRequest&, const RouteParams&)>;

  // The session cookie the server sets and reads.
  static constexpr auto kSessionCookie = "token";

  explicit LocalWorkspaceServer(QObject* parent = nullptr);
  ~LocalWorkspaceServer() override;

  // Listens on 127.0.0.1 (port 0: an ephemeral one); answers the port, 0 on failure.
  // An ephemeral port stays this server's until it is destroyed, so start()
  // with that port after stop() gets it back.
  quint16 start(quint16 port = 0);
  // The same over TLS with this certificate; origin() then says "https".
  quint16 startTls(const QSslCertificate& certificate, const QSslKey& key, quint16 port = 0);
  // Stops listening and drops every open connection. Connections to a stopped
  // ephemeral port are refused: no test running alongside can listen there.
  void stop();
  [[nodiscard]] quint16 port() const { return _port; }
  // "http://127.0.0.1:<port>" ("https" after startTls)
  [[nodiscard]] QString origin() const;

  // Answers of a signed-in route: the user's id, or the 401 answer to send.
  [[nodiscard]] std::optional<HttpAnswer> requireUser(const RecordedRequest& request, QString* userId) const;

  // Adds a route, or replaces the handler of the same method and pattern.
  // Patterns are paths whose ":name" segments match any one segment.
  void route(const QByteArray& method, const QString& pattern, Handler handler);
  // The handler of that method and pattern, none when there is no such route.
  [[nodiscard]] Handler handlerOf(const QByteArray& method, const QString& pattern) const;
  // Scripts a failure for requests that match (exact method, pattern as in route()).
  void fail(const QByteArray& method, const QString& pattern, Fault fault);
  void clearFaults();
  // Answers kept by holdAnswer faults, and writing them now in request order.
  [[nodiscard]] int heldAnswerCount() const { return static_cast<int>(_heldAnswers.size()); }
  void releaseHeldAnswers();
  // Writes the held answer at `index` (in request order) now; the others stay held.
  void releaseHeldAnswer(int index);

  [[nodiscard]] const QList<RecordedRequest>& requests() const { return _requests; }
  [[nodiscard]] QList<RecordedRequest> requestsTo(const QByteArray& method, const QString& path) const;
  void clearRequests() { _requests.clear(); }

  // Accounts and sessions.
  QString addAccount(const QString& email, const QString& password, const QString& name);
  [[nodiscard]] std::optional<Account> account(const QString& userId) const;
  // Compared without letter case.
  [[nodiscard]] std::optional<Account> accountByEmail(const QString& email) const;
  [[nodiscard]] QList<Account> accounts() const;
  // Removes the account and ends its sessions.
  void removeAccount(const QString& userId);
  // A fresh session token for the user.
  QString openSession(const QString& userId);
  void addSession(const QString& token, const QString& userId);
  void closeSession(const QString& token);
  // The signed-in user of a request (cookie "token"), or none.
  [[nodiscard]] std::optional<QString> userOf(const RecordedRequest& request) const;
  [[nodiscard]] const QHash<QString, QString>& sessions() const { return _sessions; }
  // Called after every change of the sessions (a program that keeps them on disk).
  void setSessionsChanged(std::function<void()> changed) { _sessionsChanged = std::move(changed); }

  // The WebSockets on "/ws" of the same port.
  [[nodiscard]] LiveEventServer& liveEvents() { return *_liveEvents; }

  // A named piece of workspace state (an object unless a route made it
  // something else), so route modules keep their state without new members.
  Json& collection(const QString& name);
  // "<prefix>-<n>", unique within this server.
  QString nextId(const QString& prefix);

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  struct Route {
    QByteArray method;
    QStringList segments;
    Handler handler;
  };
  struct ScriptedFault {
    QByteArray method;
    QStringList segments;
    Fault fault;
  };
  struct HeldAnswer {
    QPointer<QTcpSocket> socket;
    HttpAnswer answer;
    Fault fault;
  };

  [[nodiscard]] static std::optional<RouteParams> match(const QStringList& pattern,
                                                        const QStringList& segments);
  HttpAnswer dispatch(const RecordedRequest& request, const QStringList& segments);
  void deliver(QPointer<QTcpSocket> socket, HttpAnswer answer, Fault fault);
  static QByteArray head(const HttpAnswer& answer);

  // A socket on the ephemeral port that never listens: it holds the port
  // while the server is stopped (the listening sockets share it by
  // SO_REUSEPORT, which other programs' sockets do not set).
  [[nodiscard]] bool reservePort();
  [[nodiscard]] quint16 listenOnReservedPort();

  quint16 _port = 0;
  int _reservation = -1;
  quint16 _reservedPort = 0;
  bool _tls = false;
  QSslConfiguration _sslConfiguration;
  std::vector<Route> _routes;
  std::vector<ScriptedFault> _faults;
  QList<RecordedRequest> _requests;
  // Connections held open by a fault that never answers.
  QList<QPointer<QTcpSocket>> _held;
  std::vector<HeldAnswer> _heldAnswers;

  std::map<QString, Account> _accounts;
  QHash<QString, QString> _sessions;  // token -> user id
  std::function<void()> _sessionsChanged;
  int _nextId = 1;
  std::map<QString, Json> _collections;
  // A child of this server.
  LiveEventServer* _liveEvents = nullptr;
};

}  // namespace dravel::test
