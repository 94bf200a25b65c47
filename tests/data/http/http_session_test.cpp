// The cookie session of the server repository and its credential in the
// secure store: sign-in, restore in a new process online and offline, the
// session drop, another user's session, the serial chain of store writes,
// and the token staying out of logs and files.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <coroutine>
#include <deque>

#include "app/data/http/http_dravel_repository.h"
#include "app/models/base/errors.h"
#include "app/platform/clock.h"
#include "app/platform/diagnostics.h"
#include "app/platform/memory_secret_store.h"
#include "app/platform/platform_secure_secret_store.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/test_certificate.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

using test::Fault;
using test::HttpAnswer;
using test::LocalWorkspaceServer;

const QString kSessionGone = QStringLiteral("La sesión ya no está disponible. Inicia sesión de nuevo.");
const QString kInvalidStoredSession = QStringLiteral("Sesión local inválida");
constexpr HttpRequestLimits kFastLimits{1000, 1000, 1000};

// Opens once; every await before that waits, every await after passes.
class Gate {
 public:
  struct Awaiter {
    Gate* gate;
    bool await_ready() const noexcept { return gate->_open; }
    void await_suspend(std::coroutine_handle<> handle) { gate->_waiters.push_back(handle); }
    void await_resume() const noexcept {}
  };
  [[nodiscard]] Awaiter wait() { return Awaiter{this}; }
  void close() { _open = false; }
  void open() {
    _open = true;
    for (auto waiters = std::exchange(_waiters, {}); auto handle : waiters) {
      QTimer::singleShot(0, [handle] { handle.resume(); });
    }
  }

 private:
  bool _open = true;
  std::deque<std::coroutine_handle<>> _waiters;
};

// An in-memory store that counts writes and can hold or fail operations.
class ScriptedStore final : public SecureSecretStore {
 public:
  QCoro::Task<std::optional<QString>> read(QString name) override {
    co_await gate.wait();
    co_return co_await memory.read(name);
  }
  QCoro::Task<> write(QString name, QString value) override {
    ++writes;
    co_await gate.wait();
    if (failWrites) throw std::runtime_error("store refused the write");
    co_await memory.write(name, value);
  }
  QCoro::Task<> remove(QString name) override {
    co_await gate.wait();
    if (failDeletes) throw std::runtime_error("store refused the delete");
    co_await memory.remove(name);
  }

  MemorySecretStore memory;
  Gate gate;
  int writes = 0;
  bool failWrites = false;
  bool failDeletes = false;
};

void expectDravelError(const std::function<void()>& call, const QString& message, std::optional<int> status) {
  try {
    call();
    ADD_FAILURE() << "expected " << message.toStdString();
  } catch (const DravelException& error) {
    EXPECT_EQ(error.message(), message);
    EXPECT_EQ(error.statusCode(), status);
  }
}

class HttpSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server.start(), 0);
    serverOrigin = server.origin();
    anaId = server.addAccount(QStringLiteral("ana@example.com"), QStringLiteral("secreto1"),
                              QStringLiteral("Ana"));
    beaId = server.addAccount(QStringLiteral("bea@example.com"), QStringLiteral("secreto2"),
                              QStringLiteral("Bea"));
  }

  void TearDown() override {
    // The platform store outlives the test; leave no entry of this origin behind.
    HttpDravelRepository cleaner(platform, serverOrigin);
    test::await(platform->remove(cleaner.credentialKey()));
  }

  std::unique_ptr<HttpDravelRepository> makeRepository(std::shared_ptr<SecureSecretStore> store,
                                                       Clock* clock = nullptr) {
    return std::make_unique<HttpDravelRepository>(std::move(store), origin(), kFastLimits, clock);
  }

  // Kept from the start: it stays the origin of the session after the server stops.
  [[nodiscard]] QString origin() const { return serverOrigin; }

  // Signs Ana in and completes the session; answers the server's token.
  QString signIn(HttpDravelRepository& repository) {
    test::await(repository.login(QStringLiteral("ana@example.com"), QStringLiteral("secreto1")));
    test::await(repository.me());
    return server.requestsTo("GET", QStringLiteral("/api/auth/me"))
        .last()
        .cookie("token")
        .value_or(QString());
  }

  [[nodiscard]] std::optional<QString> stored(SecureSecretStore& store) {
    HttpDravelRepository keyOnly(nullptr, origin());
    return test::await(store.read(keyOnly.credentialKey()));
  }

  struct Probe {
    int exitCode = -1;
    Json result;
    QByteArray output;
  };

  // Restores the session in a new process of the client, with a home folder
  // of its own so every file it writes can be searched afterwards.
  Probe runProbe(const QString& home, const QStringList& extra = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    process.setProcessEnvironment(environment);
    const QString probe = QCoreApplication::applicationDirPath() + QStringLiteral("/session_probe");
    process.start(
        probe, QStringList{origin(), QStringLiteral("--storage"), home + QStringLiteral("/storage")} + extra);
    // The server answers from this process's event loop while the probe runs.
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
    if (process.state() != QProcess::NotRunning) loop.exec();
    Probe probeResult;
    probeResult.exitCode = process.exitCode();
    probeResult.output = process.readAllStandardOutput() + process.readAllStandardError();
    const QByteArray firstLine = probeResult.output.split('\n').value(0);
    probeResult.result = Json::parse(firstLine.toStdString(), nullptr, false);
    return probeResult;
  }

  LocalWorkspaceServer server;
  QString serverOrigin;
  QString anaId;
  QString beaId;
  std::shared_ptr<SecureSecretStore> platform = std::make_shared<PlatformSecureSecretStore>();
};

TEST_F(HttpSessionTest, SignInStoresTheCredentialInThePlatformStore) {
  auto repository = makeRepository(platform);
  const QString token = signIn(*repository);
  ASSERT_FALSE(token.isEmpty());
  const auto record = stored(*platform);
  ASSERT_TRUE(record.has_value());
  const Json parsed = Json::parse(record->toStdString());
  const std::string epoch = parsed.value("epoch", std::string());
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(QString::fromStdString(epoch)).hasMatch());
  EXPECT_EQ(record->toStdString(), R"({"version":1,"token":")" + token.toStdString() + R"(","epoch":")" +
                                       epoch + R"(","profile":{"id":")" + anaId.toStdString() +
                                       R"(","name":"Ana","email":"ana@example.com"}})");
  EXPECT_EQ(repository->userId(), anaId);
  EXPECT_EQ(repository->persistenceWarning(), std::nullopt);
}

TEST_F(HttpSessionTest, ANewProcessRestoresTheSessionOnlineAndOffline) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  auto repository = makeRepository(platform);
  const QString token = signIn(*repository);
  server.clearRequests();

  const Probe online = runProbe(home.path(), {QStringLiteral("--then-get"), QStringLiteral("/api/auth/me")});
  ASSERT_EQ(online.exitCode, 0) << online.output.toStdString();
  EXPECT_EQ(online.result["restored"], true);
  EXPECT_EQ(online.result["online"], true);
  EXPECT_EQ(online.result["profile"].dump(),
            R"({"id":")" + anaId.toStdString() + R"(","name":"Ana","email":"ana@example.com"})");
  // The new process proved the stored token to the server, and keeps using it.
  const auto me = server.requestsTo("GET", QStringLiteral("/api/auth/me"));
  ASSERT_EQ(me.size(), 2);
  EXPECT_EQ(me[0].cookie("token"), token);
  EXPECT_EQ(me[1].cookie("token"), token);

  // The server renames the user meanwhile; with the server gone, the stored
  // profile (the one of the last successful check) is what the restore gives.
  server.stop();
  const Probe offline = runProbe(home.path());
  ASSERT_EQ(offline.exitCode, 0) << offline.output.toStdString();
  EXPECT_EQ(offline.result["restored"], true);
  EXPECT_EQ(offline.result["online"], false);
  EXPECT_EQ(offline.result["profile"]["id"], anaId.toStdString());
  EXPECT_EQ(offline.result["profile"]["name"], "Ana");
  // The record stays for the next start.
  EXPECT_TRUE(stored(*platform).has_value());
}

TEST_F(HttpSessionTest, OfflineRestoreKeepsTheSessionForWhenTheServerReturns) {
  auto first = makeRepository(platform);
  const QString token = signIn(*first);
  server.fail("GET", QStringLiteral("/api/auth/me"), Fault{HttpAnswer::error(503, "Mantenimiento")});

  auto second = makeRepository(platform);
  const auto restored = test::await(second->restoreSession());
  ASSERT_TRUE(restored.has_value());
  EXPECT_FALSE(restored->online);
  EXPECT_EQ(restored->profile.id, anaId);
  EXPECT_EQ(restored->context.origin, QUrl(origin()));
  EXPECT_TRUE(second->hasSession());

  server.clearFaults();
  server.clearRequests();
  test::await(second->request(QStringLiteral("GET"), QStringLiteral("/api/tags?groupId=g")));
  EXPECT_EQ(server.requests().last().cookie("token"), token);
}

TEST_F(HttpSessionTest, ARefusedSessionIsDroppedAndItsRecordDeleted) {
  struct Case {
    const char* name;
    std::function<void(LocalWorkspaceServer&, const QString& token)> refuse;
    QString message;
    int status;
  };
  const std::vector<Case> cases = {
      {"the server forgot the token",
       [](LocalWorkspaceServer& s, const QString& token) { s.closeSession(token); }, kSessionGone, 401},
      {"the server refuses the current user",
       [](LocalWorkspaceServer& s, const QString&) {
         s.fail("GET", QStringLiteral("/api/auth/me"), Fault{HttpAnswer::error(403, "Cuenta bloqueada")});
       },
       kSessionGone, 403},
      {"the token now belongs to another user",
       [this](LocalWorkspaceServer& s, const QString& token) { s.addSession(token, beaId); },
       QStringLiteral("La cuenta de la sesión cambió."), 401},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearFaults();
    auto first = makeRepository(platform);
    const QString token = signIn(*first);
    c.refuse(server, token);

    auto second = makeRepository(platform);
    expectDravelError([&] { (void)test::await(second->restoreSession()); }, c.message, c.status);
    EXPECT_FALSE(second->hasSession());
    EXPECT_EQ(second->userId(), std::nullopt);
    EXPECT_FALSE(stored(*platform).has_value());
  }
}

TEST_F(HttpSessionTest, AConflictDuringRestoreFailsAndKeepsTheRecord) {
  auto first = makeRepository(platform);
  signIn(*first);
  server.fail("GET", QStringLiteral("/api/auth/me"), Fault{HttpAnswer::error(409, "Conflicto")});
  auto second = makeRepository(platform);
  expectDravelError([&] { (void)test::await(second->restoreSession()); }, QStringLiteral("Conflicto"), 409);
  EXPECT_TRUE(stored(*platform).has_value());
}

TEST_F(HttpSessionTest, ATlsFailureDuringRestoreCountsAsNoConnection) {
  // A server whose certificate nobody trusts: the check is never switched off.
  LocalWorkspaceServer tlsServer;
  const auto certificate = test::makeSelfSignedCertificate(QStringLiteral("127.0.0.1"));
  ASSERT_NE(tlsServer.startTls(certificate.certificate, certificate.key), 0);
  auto store = std::make_shared<MemorySecretStore>();
  HttpDravelRepository repository(store, tlsServer.origin(), kFastLimits);
  const QString record =
      QStringLiteral(R"({"version":1,"token":"t0k3n","epoch":"0123456789abcdef0123456789abcdef",)"
                     R"("profile":{"id":"u1","name":"Ana","email":"ana@example.com"}})");
  test::await(store->write(repository.credentialKey(), record));

  const auto restored = test::await(repository.restoreSession());
  ASSERT_TRUE(restored.has_value());
  EXPECT_FALSE(restored->online);
  EXPECT_EQ(restored->profile.id, QStringLiteral("u1"));
  EXPECT_TRUE(tlsServer.requests().isEmpty());
  EXPECT_EQ(test::await(store->read(repository.credentialKey())), record);

  // Outside a restore the failure passes on as what it is.
  EXPECT_THROW(test::await(repository.request(QStringLiteral("GET"), QStringLiteral("/api/tags"))),
               TlsHandshakeError);
  EXPECT_TRUE(tlsServer.requests().isEmpty());
}

TEST_F(HttpSessionTest, ABrokenRecordFailsTheRestoreAndStaysInPlace) {
  auto store = std::make_shared<MemorySecretStore>();
  auto repository = makeRepository(store);
  const std::vector<std::string> broken = {
      R"({"version":1,"token":"a;b","epoch":"e","profile":{"id":"u1"}})",
      R"({"version":1,"token":"a\nb","epoch":"e","profile":{"id":"u1"}})",
      R"({"version":1,"token":"","epoch":"e","profile":{"id":"u1"}})",
      R"({"version":2,"token":"t","epoch":"e","profile":{"id":"u1"}})",
      R"({"version":"1","token":"t","epoch":"e","profile":{"id":"u1"}})",
      R"({"version":1,"token":"t","profile":{"id":"u1"}})",
      R"({"version":1,"token":"t","epoch":"e","profile":"u1"})",
      R"(["version",1])",
      R"(not json)",
      R"({"version":1,"token":"t","epoch":"e","profile":{"id":"u1","extra":)" + test::deeplyNestedJson() +
          "}}",
  };
  for (const std::string& text : broken) {
    SCOPED_TRACE(text.substr(0, 80));
    test::await(store->write(repository->credentialKey(), QString::fromStdString(text)));
    try {
      (void)test::await(repository->restoreSession());
      ADD_FAILURE() << "restored";
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), "Sesión local inválida");
    }
    EXPECT_EQ(test::await(store->read(repository->credentialKey())), QString::fromStdString(text));
    EXPECT_FALSE(repository->hasSession());
  }
  EXPECT_TRUE(server.requests().isEmpty());

  // A profile without id is a malformed row.
  test::await(
      store->write(repository->credentialKey(),
                   QStringLiteral(R"({"version":1,"token":"t","epoch":"e","profile":{"name":"x"}})")));
  EXPECT_THROW((void)test::await(repository->restoreSession()), FormatError);
}

TEST_F(HttpSessionTest, NothingStoredOrNoStoreMeansSignedOut) {
  auto withStore = makeRepository(std::make_shared<MemorySecretStore>());
  EXPECT_EQ(test::await(withStore->restoreSession()), std::nullopt);
  auto withoutStore = makeRepository(nullptr);
  EXPECT_EQ(test::await(withoutStore->restoreSession()), std::nullopt);
  // Sessions still work without a store; they are just not remembered.
  signIn(*withoutStore);
  EXPECT_TRUE(withoutStore->hasSession());
  EXPECT_EQ(withoutStore->persistenceWarning(), std::nullopt);
  EXPECT_TRUE(server.requestsTo("GET", QStringLiteral("/api/auth/me")).size() == 1);
}

TEST_F(HttpSessionTest, TheCredentialIsRewrittenAtMostOnceAMinuteAndAtEveryMe) {
  auto store = std::make_shared<ScriptedStore>();
  ManualClock clock;
  auto repository = makeRepository(store, &clock);
  signIn(*repository);
  ASSERT_EQ(store->writes, 1);
  const auto tags = [&] {
    test::await(repository->request(QStringLiteral("GET"), QStringLiteral("/api/tags")));
  };

  clock.advance(HttpDravelRepository::kCredentialRefreshMs - 1);
  tags();
  EXPECT_EQ(store->writes, 1);
  clock.advance(1);
  tags();
  EXPECT_EQ(store->writes, 2);
  tags();
  EXPECT_EQ(store->writes, 2);
  test::await(repository->me());
  EXPECT_EQ(store->writes, 3);

  // A renewed cookie reaches the store with the next due save.
  server.addSession(QStringLiteral("renewed"), anaId);
  server.fail("GET", QStringLiteral("/api/tags"),
              Fault{HttpAnswer::ok(Json::array()).withSetCookie("token=renewed; Path=/")});
  clock.advance(HttpDravelRepository::kCredentialRefreshMs);
  tags();
  EXPECT_EQ(store->writes, 4);
  EXPECT_TRUE(stored(*store)->contains(QStringLiteral("\"token\":\"renewed\"")));
}

TEST_F(HttpSessionTest, ASaveQueuedBeforeASignOutNeverWritesAfterIt) {
  auto store = std::make_shared<ScriptedStore>();
  ManualClock clock;
  auto repository = makeRepository(store, &clock);
  signIn(*repository);
  ASSERT_EQ(store->writes, 1);

  store->gate.close();
  clock.advance(HttpDravelRepository::kCredentialRefreshMs);
  // The first save holds the chain; the second waits behind it.
  auto first = repository->request(QStringLiteral("GET"), QStringLiteral("/api/tags"));
  auto second = repository->request(QStringLiteral("GET"), QStringLiteral("/api/tags"));
  ASSERT_TRUE(test::waitUntil([&] {
    return store->writes == 2 && server.requestsTo("GET", QStringLiteral("/api/tags")).size() == 2;
  }));
  ASSERT_EQ(store->writes, 2);
  auto signOut = repository->logout();
  store->gate.open();

  expectDravelError([&] { test::await(std::move(first)); }, kSessionChangedMessage, 409);
  expectDravelError([&] { test::await(std::move(second)); }, kSessionChangedMessage, 409);
  test::await(std::move(signOut));
  EXPECT_EQ(store->writes, 2);
  EXPECT_FALSE(stored(*store).has_value());
}

TEST_F(HttpSessionTest, ASecondRestoreMakesTheFirstOneFail) {
  auto first = makeRepository(platform);
  signIn(*first);
  auto store = std::make_shared<ScriptedStore>();
  test::await(store->memory.write(first->credentialKey(), *stored(*platform)));

  auto repository = makeRepository(store);
  store->gate.close();
  auto earlier = repository->restoreSession();
  auto later = repository->restoreSession();
  store->gate.open();
  expectDravelError([&] { (void)test::await(std::move(earlier)); }, kSessionChangedMessage, 409);
  const auto restored = test::await(std::move(later));
  ASSERT_TRUE(restored.has_value());
  EXPECT_TRUE(restored->online);
}

TEST_F(HttpSessionTest, StoreFailuresBecomeWarningsExceptWhereTheyMustFail) {
  auto store = std::make_shared<ScriptedStore>();
  auto repository = makeRepository(store);
  store->failWrites = true;
  const QString token = signIn(*repository);
  EXPECT_TRUE(repository->hasSession());
  EXPECT_EQ(repository->persistenceWarning(),
            QStringLiteral("No se pudo guardar la sesión de forma segura."));
  store->failWrites = false;
  test::await(repository->me());
  EXPECT_EQ(repository->persistenceWarning(), std::nullopt);

  store->failDeletes = true;
  server.closeSession(token);
  expectDravelError(
      [&] { test::await(repository->request(QStringLiteral("GET"), QStringLiteral("/api/tags"))); },
      kSessionGone, 401);
  EXPECT_EQ(repository->persistenceWarning(), QStringLiteral("No se pudo limpiar la sesión guardada."));

  // A sign-in or sign-out that cannot remove the old record fails.
  EXPECT_THROW(test::await(repository->login(QStringLiteral("ana@example.com"), QStringLiteral("secreto1"))),
               std::runtime_error);
  EXPECT_FALSE(repository->hasSession());
  EXPECT_THROW(test::await(repository->logout()), std::runtime_error);
}

TEST_F(HttpSessionTest, TheCredentialKeyDependsOnTheOriginOnly) {
  HttpDravelRepository a(nullptr, QStringLiteral("http://127.0.0.1:4100"));
  HttpDravelRepository b(nullptr, QStringLiteral("http://127.0.0.1:4100/"));
  HttpDravelRepository c(nullptr, QStringLiteral("http://127.0.0.1:4101"));
  HttpDravelRepository shipped(nullptr);
  EXPECT_EQ(a.credentialKey(), b.credentialKey());
  EXPECT_NE(a.credentialKey(), c.credentialKey());
  const QByteArray digest =
      QCryptographicHash::hash(QByteArrayLiteral("http://127.0.0.1:4100"), QCryptographicHash::Sha256)
          .toHex();
  EXPECT_EQ(a.credentialKey(), QStringLiteral("dravel-session-") + QString::fromLatin1(digest));
  EXPECT_EQ(shipped.origin(), QUrl(QString::fromUtf8(DRAVEL_SERVER_ORIGIN)));
}

TEST_F(HttpSessionTest, TheTokenNeverLeavesTheSecureStore) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  setAppStorageDirectoryOverride(home.path() + QStringLiteral("/storage"));
  ::testing::internal::CaptureStdout();
  QString token;
  {
    auto repository = makeRepository(platform);
    token = signIn(*repository);
    test::await(repository->request(QStringLiteral("GET"), QStringLiteral("/api/tags")));
    auto again = makeRepository(platform);
    (void)test::await(again->restoreSession());
    syncDiag(QStringLiteral("session test marker"));
    waitForSyncDiagLog();
  }
  const std::string ownOutput = ::testing::internal::GetCapturedStdout();
  setAppStorageDirectoryOverride(QString());
  ASSERT_FALSE(token.isEmpty());
  EXPECT_EQ(ownOutput.find(token.toStdString()), std::string::npos);
  EXPECT_NE(ownOutput.find("session test marker"), std::string::npos);

  const Probe probe = runProbe(home.path(), {QStringLiteral("--then-get"), QStringLiteral("/api/auth/me")});
  ASSERT_EQ(probe.exitCode, 0) << probe.output.toStdString();
  EXPECT_FALSE(probe.output.contains(token.toUtf8()));

  int scanned = 0;
  QDirIterator files(home.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    EXPECT_FALSE(file.readAll().contains(token.toUtf8())) << file.fileName().toStdString();
    ++scanned;
  }
  // sync_diag.log at least was written there.
  EXPECT_GT(scanned, 0);
}

}  // namespace
}  // namespace dravel
