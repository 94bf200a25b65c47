// The loopback asset server, driven over loopback by raw sockets.
#include "app/editor/server/editor_asset_server.h"

#include <gtest/gtest.h>

#include <QTcpSocket>
#include <memory>
#include <stdexcept>
#include <vector>

#include "tests/support/test_support.h"

// Readable bytes in assertion messages.
inline void PrintTo(const QByteArray& bytes, std::ostream* os) { *os << '"' << bytes.toStdString() << '"'; }

namespace dravel {
namespace {

using test::waitUntil;

const QString kNonce = QString(48, u'e');
const QString kCss = QStringLiteral("body{color:#111}/* ñ */");
const QString kJs = QStringLiteral("window.x = 'á';");

const QByteArray kPolicy =
    "default-src 'none'; script-src 'nonce-eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee'; style-src "
    "'self' "
    "'unsafe-inline'; img-src 'none'; connect-src 'none'; frame-src 'none'; frame-ancestors 'none'; base-uri "
    "'none'; form-action 'none'";

struct Response {
  QByteArray status;
  std::vector<QByteArray> headers;
  QByteArray body;
  QByteArray raw;
};

// A client of the server: connects, may send bytes, and reads until closed.
class Client {
 public:
  explicit Client(quint16 port) {
    _socket.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(_socket.waitForConnected(5'000));
  }
  void send(const QByteArray& bytes) {
    _socket.write(bytes);
    _socket.flush();
  }
  // Waits until the server has closed the connection; everything it sent.
  QByteArray untilClosed() {
    const bool closed = waitUntil([&] {
      _received += _socket.readAll();
      return _socket.state() == QAbstractSocket::UnconnectedState;
    });
    EXPECT_TRUE(closed) << "the server kept the connection";
    return _received += _socket.readAll();
  }
  [[nodiscard]] bool open() {
    QCoreApplication::processEvents();
    return _socket.state() == QAbstractSocket::ConnectedState;
  }

 private:
  QTcpSocket _socket;
  QByteArray _received;
};

Response parse(const QByteArray& raw) {
  Response response{.raw = raw};
  const qsizetype end = raw.indexOf("\r\n\r\n");
  if (end < 0) return response;
  const QList<QByteArray> lines = raw.first(end).split('\n');
  response.status = lines.value(0).trimmed();
  for (qsizetype i = 1; i < lines.size(); ++i) response.headers.push_back(lines[i].trimmed());
  response.body = raw.sliced(end + 4);
  return response;
}

class EditorAssetServerTest : public testing::Test {
 protected:
  std::unique_ptr<EditorAssetServer> server = EditorAssetServer::start(kCss, kJs, kNonce, clock);
  ManualClock clock;

  [[nodiscard]] QByteArray host() const { return "127.0.0.1:" + QByteArray::number(server->port()); }
  Response request(const QByteArray& bytes) {
    Client client(server->port());
    client.send(bytes);
    return parse(client.untilClosed());
  }
  Response get(const QByteArray& path) {
    return request("GET " + path + " HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");
  }
};

TEST(EditorAssetServerStart, TakesOnlyNoncesOf32To128LowercaseHexDigits) {
  for (const QString& nonce :
       {QString(32, u'a'), QString(128, u'0'), QStringLiteral("0123456789abcdef").repeated(3)})
    EXPECT_NE(EditorAssetServer::start(kCss, kJs, nonce), nullptr) << nonce.toStdString();
  for (const QString& nonce : {QString(31, u'a'), QString(129, u'a'), QString(47, u'a') + u'A',
                               QString(47, u'a') + u'g', QString(47, u'a') + u'\n', QString()}) {
    try {
      (void)EditorAssetServer::start(kCss, kJs, nonce);
      ADD_FAILURE() << "accepted " << nonce.toStdString();
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "Nonce inválido");
    }
  }
}

TEST(EditorAssetServerStart, RefusesABundleThatClosesItsOwnTag) {
  const auto refused = [](const QString& css, const QString& js) {
    try {
      checkEditorBundle(css, js);
      return false;
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "Bundle inseguro");
      return true;
    }
  };
  EXPECT_FALSE(refused(kCss, kJs));
  EXPECT_TRUE(refused(QStringLiteral("a{}</STYLE>"), kJs));
  EXPECT_TRUE(refused(QStringLiteral("</style"), kJs));
  EXPECT_TRUE(refused(kCss, QStringLiteral("var s = '</ScRiPt>';")));
  // Each asset is checked for the tag that would close it.
  EXPECT_FALSE(refused(QStringLiteral("/* </script> */"), QStringLiteral("'</style>'")));
  // Only ASCII letters fold, as in an HTML end tag: a long s is not an s.
  EXPECT_FALSE(refused(QStringLiteral("</\u017Ftyle"), kJs));
}

TEST_F(EditorAssetServerTest, ListensOnTheLoopbackAddressUnderItsOrigin) {
  EXPECT_NE(server->port(), 0);
  EXPECT_EQ(server->origin(), QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server->port())));
  EXPECT_EQ(server->entry(), QUrl(QStringLiteral("http://127.0.0.1:%1/index.html").arg(server->port())));
  EXPECT_EQ(server->policy().toUtf8(), kPolicy);
}

TEST_F(EditorAssetServerTest, ServesThePageByteForByte) {
  const Response page = get("/index.html");
  EXPECT_EQ(page.status, "HTTP/1.1 200 OK");
  EXPECT_EQ(
      page.body,
      "<!doctype html><html lang=\"es\" data-theme=\"dark\" class=\"dark\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
          kPolicy +
          "\"><link rel=\"stylesheet\" href=\"/editor.css\"></head><body><div id=\"root\"></div>"
          "<script nonce=\"eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee\" src=\"/editor.js\"></script>"
          "</body></html>");
}

TEST_F(EditorAssetServerTest, AnswersEveryRequestWithTheFourHeadersInOrder) {
  const std::vector<QByteArray> security{"cache-control: no-store", "X-Content-Type-Options: nosniff",
                                         "Content-Security-Policy: " + kPolicy, "X-Frame-Options: DENY"};
  const auto expected = [&](std::vector<QByteArray> tail) {
    std::vector<QByteArray> all = security;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  const QByteArray js = kJs.toUtf8();
  const QByteArray css = kCss.toUtf8();
  const Response script = get("/editor.js");
  EXPECT_EQ(script.headers,
            expected({"Content-Type: text/javascript", "Content-Length: " + QByteArray::number(js.size()),
                      "Connection: close"}));
  EXPECT_EQ(script.body, js);
  const Response style = get("/editor.css");
  EXPECT_EQ(style.headers,
            expected({"Content-Type: text/css", "Content-Length: " + QByteArray::number(css.size()),
                      "Connection: close"}));
  EXPECT_EQ(style.body, css);
  const Response page = get("/index.html");
  EXPECT_EQ(page.headers[4], "Content-Type: text/html; charset=utf-8");
  const Response missing = get("/missing.js");
  EXPECT_EQ(missing.status, "HTTP/1.1 404 Not Found");
  EXPECT_EQ(missing.headers, expected({"Content-Length: 0", "Connection: close"}));
  EXPECT_TRUE(missing.body.isEmpty());
}

TEST_F(EditorAssetServerTest, ServesOnlyAPlainGetOfItsThreePathsWithTheExactHost) {
  struct Row {
    const char* name;
    QByteArray request;
    QByteArray status;
  };
  const QByteArray h = "Host: " + host() + "\r\n";
  const QByteArray otherPort = "Host: 127.0.0.1:" + QByteArray::number(server->port() + 1) + "\r\n";
  const QByteArray absolute = "http://" + host() + "/index.html";
  const QByteArray ok = "HTTP/1.1 200 OK";
  const QByteArray notFound = "HTTP/1.1 404 Not Found";
  const std::vector<Row> rows{
      {"a plain GET", "GET /index.html HTTP/1.1\r\n" + h + "\r\n", ok},
      {"HTTP/1.0", "GET /editor.css HTTP/1.0\r\n" + h + "\r\n", ok},
      {"a host header named in capitals", "GET /editor.js HTTP/1.1\r\nHOST: " + host() + "\r\n\r\n", ok},
      {"other headers around the host",
       "GET /editor.js HTTP/1.1\r\nAccept: */*\r\n" + h + "User-Agent: t\r\n\r\n", ok},
      {"host localhost",
       "GET /index.html HTTP/1.1\r\nHost: localhost:" + QByteArray::number(server->port()) + "\r\n\r\n",
       notFound},
      {"two host headers", "GET /index.html HTTP/1.1\r\n" + h + h + "\r\n", notFound},
      {"no host header", "GET /index.html HTTP/1.1\r\n\r\n", notFound},
      {"a host without the port", "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", notFound},
      {"a host on another port", "GET /index.html HTTP/1.1\r\n" + otherPort + "\r\n", notFound},
      {"the root", "GET / HTTP/1.1\r\n" + h + "\r\n", notFound},
      {"the page in capitals", "GET /INDEX.HTML HTTP/1.1\r\n" + h + "\r\n", notFound},
      {"a query", "GET /index.html?x HTTP/1.1\r\n" + h + "\r\n", notFound},
      {"a bare ?", "GET /index.html? HTTP/1.1\r\n" + h + "\r\n", notFound},
      {"a fragment", "GET /index.html#top HTTP/1.1\r\n" + h + "\r\n", notFound},
      {"a percent-encoded path", "GET /index%2Ehtml HTTP/1.1\r\n" + h + "\r\n", notFound},
      {"an absolute-form target", "GET " + absolute + " HTTP/1.1\r\n" + h + "\r\n", notFound},
      {"a network-path target", "GET //" + host() + "/index.html HTTP/1.1\r\n" + h + "\r\n", notFound},
      {"HEAD", "HEAD /editor.js HTTP/1.1\r\n" + h + "\r\n", notFound},
      {"POST", "POST /editor.js HTTP/1.1\r\n" + h + "Content-Length: 0\r\n\r\n", notFound},
      {"a lowercase method", "get /editor.js HTTP/1.1\r\n" + h + "\r\n", notFound},
      {"HTTP/2.0", "GET /editor.js HTTP/2.0\r\n" + h + "\r\n", notFound},
      {"a request line without a version", "GET /editor.js\r\n" + h + "\r\n", notFound},
      {"a folded header line", "GET /editor.js HTTP/1.1\r\n" + h + " folded\r\n\r\n", notFound},
      {"a header without a colon", "GET /editor.js HTTP/1.1\r\n" + h + "Broken\r\n\r\n", notFound},
      {"not HTTP at all", "\x16\x03\x01\x02\r\n\r\n", notFound},
  };
  for (const Row& row : rows) EXPECT_EQ(request(row.request).status, row.status) << row.name;
  // Refusals do not stop it.
  EXPECT_EQ(get("/editor.js").status, ok);
}

TEST_F(EditorAssetServerTest, ReadsAHeadThatArrivesInPieces) {
  Client client(server->port());
  client.send("GET /edi");
  EXPECT_TRUE(waitUntil([&] { return server->openConnections() == 1; }));
  client.send("tor.js HTTP/1.1\r\nHo");
  client.send("st: " + host() + "\r\n\r");
  client.send("\n");
  EXPECT_EQ(parse(client.untilClosed()).status, "HTTP/1.1 200 OK");
}

TEST_F(EditorAssetServerTest, CutsAHeadOver8KiB) {
  const QByteArray start = "GET /editor.js HTTP/1.1\r\nHost: " + host() + "\r\nX-Pad: ";
  const auto padded = [&](qsizetype total) {
    return start + QByteArray(total - start.size() - 4, 'a') + "\r\n\r\n";
  };
  EXPECT_EQ(request(padded(EditorAssetServer::kMaxHeadBytes)).status, "HTTP/1.1 200 OK");
  EXPECT_TRUE(request(padded(EditorAssetServer::kMaxHeadBytes + 1)).raw.isEmpty());
  EXPECT_TRUE(request(padded(9 * 1024)).raw.isEmpty()) << "closed without an answer";
  // A head without end is cut as soon as it passes the limit.
  Client endless(server->port());
  endless.send(start + QByteArray(64 * 1024, 'a'));
  EXPECT_TRUE(endless.untilClosed().isEmpty());
}

TEST_F(EditorAssetServerTest, ClosesAConnectionWithoutAWholeHeadAfterFiveSeconds) {
  Client silent(server->port());
  Client partial(server->port());
  partial.send("GET /editor.js HTTP/1.1\r\n");
  ASSERT_TRUE(waitUntil([&] { return server->openConnections() == 2; }));
  clock.advance(EditorAssetServer::kHeadTimeoutMs - 1);
  EXPECT_TRUE(silent.open());
  EXPECT_TRUE(partial.open());
  clock.advance(1);
  EXPECT_TRUE(silent.untilClosed().isEmpty());
  EXPECT_TRUE(partial.untilClosed().isEmpty());
  EXPECT_EQ(server->openConnections(), 0u);
  // A connection that came later has its own five seconds.
  Client later(server->port());
  ASSERT_TRUE(waitUntil([&] { return server->openConnections() == 1; }));
  clock.advance(EditorAssetServer::kHeadTimeoutMs - 1);
  later.send("GET /editor.js HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");
  EXPECT_EQ(parse(later.untilClosed()).status, "HTTP/1.1 200 OK");
}

TEST_F(EditorAssetServerTest, ClosesTheSeventeenthConnectionAtOnce) {
  std::vector<std::unique_ptr<Client>> held;
  for (std::size_t i = 0; i < EditorAssetServer::kMaxConnections; ++i)
    held.push_back(std::make_unique<Client>(server->port()));
  ASSERT_TRUE(waitUntil([&] { return server->openConnections() == EditorAssetServer::kMaxConnections; }));
  Client extra(server->port());
  EXPECT_TRUE(extra.untilClosed().isEmpty());
  for (auto& client : held) EXPECT_TRUE(client->open());
  // A held connection is still served, and its end frees a place.
  held.front()->send("GET /editor.js HTTP/1.1\r\nHost: " + host() + "\r\n\r\n");
  EXPECT_EQ(parse(held.front()->untilClosed()).status, "HTTP/1.1 200 OK");
  ASSERT_TRUE(waitUntil([&] { return server->openConnections() == EditorAssetServer::kMaxConnections - 1; }));
  EXPECT_EQ(get("/editor.css").status, "HTTP/1.1 200 OK");
}

TEST_F(EditorAssetServerTest, CloseEndsHeldConnectionsAndStopsListening) {
  Client held(server->port());
  ASSERT_TRUE(waitUntil([&] { return server->openConnections() == 1; }));
  const quint16 port = server->port();
  server->close();
  EXPECT_TRUE(held.untilClosed().isEmpty());
  EXPECT_EQ(server->openConnections(), 0u);
  QTcpSocket late;
  late.connectToHost(QHostAddress::LocalHost, port);
  EXPECT_FALSE(late.waitForConnected(2'000));
  server.reset();  // a second close, from the destructor, is harmless
}

}  // namespace
}  // namespace dravel
