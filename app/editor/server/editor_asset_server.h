// The loopback HTTP server of one editor host: it serves the generated start
// page and the editor bundle's two assets, and nothing else, so the page runs
// under a policy whose script nonce is fresh for every host.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <cstdint>
#include <map>
#include <memory>

#include "app/platform/clock.h"

class QTcpSocket;

namespace dravel {

// Refuses a bundle whose style sheet holds "</style" or whose script holds
// "</script", in any letter case: throws std::runtime_error "Bundle inseguro".
void checkEditorBundle(const QString& css, const QString& js);

class EditorAssetServer final : public QObject {
  Q_OBJECT

 public:
  // A request head may take this many bytes, blank line included.
  static constexpr qsizetype kMaxHeadBytes = 8 * 1024;
  // A connection has this long to send its whole head.
  static constexpr std::int64_t kHeadTimeoutMs = 5'000;
  // Connections open at once; one more is closed as it arrives.
  static constexpr std::size_t kMaxConnections = 16;

  // Binds 127.0.0.1 on a port the system picks and serves "/index.html",
  // "/editor.css" and "/editor.js". A nonce other than 32 to 128 lowercase
  // hex digits throws std::invalid_argument "Nonce inválido" before anything
  // is bound; a failure to bind throws std::runtime_error.
  [[nodiscard]] static std::unique_ptr<EditorAssetServer> start(const QString& css, const QString& js,
                                                                const QString& nonce,
                                                                Clock& clock = SystemClock::instance());
  ~EditorAssetServer() override;

  // "http://127.0.0.1:" and the bound port, no path.
  [[nodiscard]] QUrl origin() const;
  // The page the web view opens: the origin with "/index.html".
  [[nodiscard]] QUrl entry() const;
  [[nodiscard]] quint16 port() const { return _port; }
  // The Content-Security-Policy of the page, also sent with every answer.
  [[nodiscard]] const QString& policy() const { return _policy; }
  [[nodiscard]] std::size_t openConnections() const { return _connections.size(); }

  // Stops listening and drops every open connection.
  void close();

 private:
  struct Connection;
  EditorAssetServer(Clock& clock, QString nonce);
  void acceptPending();
  void read(QTcpSocket* socket);
  void answer(QTcpSocket* socket, QByteArrayView head);
  void drop(QTcpSocket* socket);

  Clock& _clock;
  QString _policy;
  QTcpServer _server;
  quint16 _port = 0;
  std::map<QByteArray, QByteArray> _assets;  // path to bytes, encoded once
  std::map<QTcpSocket*, std::unique_ptr<Connection>> _connections;
};

}  // namespace dravel
