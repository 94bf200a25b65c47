// The Google and Apple sign-ins and the platform adapters they go through:
// PKCE, state, the callback check, the server's error codes, the window's
// time limit, the Apple nonce and authorizer, and the repository's sign-ins.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QUrlQuery>
#include <coroutine>
#include <deque>

#include "app/data/http/apple_sign_in.h"
#include "app/data/http/http_dravel_repository.h"
#include "app/data/http/server_oauth.h"
#include "app/platform/memory_secret_store.h"
#include "app/platform/platform_apple_authorizer.h"
#include "app/platform/platform_web_authenticator.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

const QRegularExpression kBase64Url43(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
const QString kState = QStringLiteral("S").repeated(43);
const QString kVerifier = QStringLiteral("V").repeated(43);
const QString kCode = QStringLiteral("abcDEF012_-").repeated(4).left(43);

QUrl callback(const QString& tail) { return QUrl(QStringLiteral("com.corvath.dravel://") + tail); }

QString invalidAnswer(const QString& label) {
  return QStringLiteral("La respuesta de %1 no es válida. Vuelve a iniciar sesión.").arg(label);
}

// Bytes 0, 1, 2, ... for the first draw, 100, 101, ... for the second.
RandomSource countingRandom() {
  auto draws = std::make_shared<int>(0);
  return [draws](int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i) bytes.append(static_cast<char>(*draws * 100 + i));
    ++*draws;
    return bytes;
  };
}

// An answer of the channel that arrives when the test says so.
class PendingAnswer {
 public:
  struct Awaiter {
    PendingAnswer* pending;
    bool await_ready() const noexcept { return pending->_answer.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { pending->_waiter = handle; }
    Json await_resume() const { return *pending->_answer; }
  };
  Awaiter operator co_await() { return Awaiter{this}; }
  void answer(Json value) {
    _answer = std::move(value);
    if (_waiter) std::exchange(_waiter, {}).resume();
  }
  [[nodiscard]] bool waiting() const { return static_cast<bool>(_waiter); }

 private:
  std::optional<Json> _answer;
  std::coroutine_handle<> _waiter;
};

// The native side of the web-authentication channel as a script.
class ScriptedChannel final : public NativeMethodChannel {
 public:
  using Script = std::function<QCoro::Task<Json>(const Json& arguments)>;

  [[nodiscard]] QString name() const override { return QString::fromLatin1(kWebAuthChannelName); }
  [[nodiscard]] QCoro::Task<Json> invoke(QString method, Json arguments) override {
    calls.push_back({method, arguments});
    if (method == u"cancel") co_return Json();
    co_return co_await script(arguments);
  }

  Script script;
  std::vector<std::pair<QString, Json>> calls;
};

// A script that redirects to the callback made from the start URL's state.
ScriptedChannel::Script redirectWith(std::function<QString(const QUrlQuery& start)> callbackFor) {
  return [callbackFor](const Json& arguments) -> QCoro::Task<Json> {
    const QUrl start(json::toQString(arguments["url"].get<std::string>()));
    co_return Json(json::toStd(callbackFor(QUrlQuery(start))));
  };
}

QString startState(const QUrlQuery& start) { return start.queryItemValue(QStringLiteral("mobile_state")); }

GoogleSignInException signInFailure(QCoro::Task<MobileGrant> task) {
  try {
    test::await(std::move(task));
  } catch (const GoogleSignInException& error) {
    return error;
  }
  ADD_FAILURE() << "the sign-in did not fail with GoogleSignInException";
  return GoogleSignInException(GoogleSignInOutcome::failed, QString());
}

TEST(ServerOAuthTest, ChallengeIsTheS256OfTheVerifier) {
  // The example of RFC 7636, appendix B.
  EXPECT_EQ(ServerOAuth::challengeFor(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
            QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

TEST(ServerOAuthTest, ProvidersAndLabels) {
  EXPECT_TRUE(isOAuthProvider(QStringLiteral("google")));
  EXPECT_TRUE(isOAuthProvider(QStringLiteral("apple")));
  EXPECT_FALSE(isOAuthProvider(QStringLiteral("Google")));
  EXPECT_FALSE(isOAuthProvider(QStringLiteral("github")));
  EXPECT_EQ(oauthProviderLabel(QStringLiteral("apple")), QStringLiteral("Apple"));
  EXPECT_EQ(oauthProviderLabel(QStringLiteral("github")), QStringLiteral("Google"));
}

TEST(ServerOAuthTest, AcceptedCallbackGivesTheGrantOfThisAttempt) {
  const MobileGrant grant =
      ServerOAuth::parseCallback(callback(QStringLiteral("auth/google?state=%1&code=%2").arg(kState, kCode)),
                                 QStringLiteral("google"), kState, kVerifier);
  EXPECT_EQ(grant, (MobileGrant{kCode, kVerifier}));
  const MobileGrant apple =
      ServerOAuth::parseCallback(callback(QStringLiteral("auth/apple?code=%2&state=%1").arg(kState, kCode)),
                                 QStringLiteral("apple"), kState, kVerifier);
  EXPECT_EQ(apple.code, kCode);
}

TEST(ServerOAuthTest, ForeignOrMalformedCallbacksNeverGiveAGrant) {
  const QString query = QStringLiteral("?state=%1&code=%2").arg(kState, kCode);
  const std::vector<std::pair<const char*, QUrl>> cases = {
      {"port", callback(QStringLiteral("auth:8080/google") + query)},
      {"user info", callback(QStringLiteral("eve@auth/google") + query)},
      {"other provider's path", callback(QStringLiteral("auth/apple") + query)},
      {"other host", callback(QStringLiteral("login/google") + query)},
      {"other scheme", QUrl(QStringLiteral("https://auth/google") + query)},
      {"42-character code",
       callback(QStringLiteral("auth/google?state=%1&code=%2").arg(kState, kCode.left(42)))},
      {"44-character code",
       callback(QStringLiteral("auth/google?state=%1&code=%2").arg(kState, kCode + u'a'))},
      {"code with other characters",
       callback(QStringLiteral("auth/google?state=%1&code=%2").arg(kState, kCode.left(42) + u'.'))},
      {"no code", callback(QStringLiteral("auth/google?state=%1").arg(kState))},
      {"no state", callback(QStringLiteral("auth/google?code=%1").arg(kCode))},
      {"other state", callback(QStringLiteral("auth/google?state=%1&code=%2").arg(kVerifier, kCode))},
      {"other state with an error",
       callback(QStringLiteral("auth/google?state=%1&error=link_sent").arg(kVerifier))},
  };
  for (const auto& [name, uri] : cases) {
    SCOPED_TRACE(name);
    try {
      (void)ServerOAuth::parseCallback(uri, QStringLiteral("google"), kState, kVerifier);
      ADD_FAILURE() << "a grant was given";
    } catch (const GoogleSignInException& error) {
      EXPECT_EQ(error.outcome(), GoogleSignInOutcome::failed);
      EXPECT_EQ(error.message(), invalidAnswer(QStringLiteral("Google")));
    }
  }
}

TEST(ServerOAuthTest, CallbackErrorsFollowTheServerCodes) {
  const auto fails = [](const QString& error) {
    try {
      (void)ServerOAuth::parseCallback(
          callback(QStringLiteral("auth/apple?state=%1&error=%2").arg(kState, error)),
          QStringLiteral("apple"), kState, kVerifier);
    } catch (const GoogleSignInException& failure) {
      return failure;
    }
    return GoogleSignInException(GoogleSignInOutcome::failed, QStringLiteral("no failure"));
  };
  EXPECT_EQ(fails(QStringLiteral("link_wait")).outcome(), GoogleSignInOutcome::linkSent);
  EXPECT_EQ(fails(QStringLiteral("oauth_cancelled")).outcome(), GoogleSignInOutcome::cancelled);
  // An error wins over a code that came along.
  const auto both = fails(QStringLiteral("server_down&code=") + kCode);
  EXPECT_EQ(both.outcome(), GoogleSignInOutcome::failed);
  EXPECT_EQ(both.message(),
            QStringLiteral("Apple no pudo completar el acceso. Revisa tu cuenta e inténtalo otra vez."));
}

TEST(ServerOAuthTest, ServerErrorTable) {
  using enum GoogleSignInOutcome;
  const QString linkSent_ = QStringLiteral(
      "Revisa tu correo para confirmar la vinculación de Google y después vuelve a pulsar Continuar con "
      "Google.");
  struct Case {
    const char* code;
    const char* provider;
    GoogleSignInOutcome outcome;
    QString message;
  };
  const std::vector<Case> cases = {
      {"oauth_cancelled", "apple", cancelled,
       QStringLiteral("Cancelaste el acceso con Apple. Puedes volver a intentarlo.")},
      {"link_sent", "apple", linkSent, linkSent_},
      {"link_wait", "google", linkSent, linkSent_},
      {"oauth_unavailable", "google", failed,
       QStringLiteral("El acceso con Google aún no está disponible. Usa tu correo y contraseña.")},
      {"verify_existing_account", "google", failed,
       QStringLiteral(
           "Ya existe una cuenta de Dravel con este correo sin verificar. Verifica el correo o inicia "
           "sesión con tu contraseña.")},
      {"apple_email_missing", "apple", failed,
       QStringLiteral("Apple no compartió un correo. Quita Dravel de las apps que usan tu Apple ID e "
                      "inténtalo de nuevo.")},
      {"link_delivery_failed", "google", failed,
       QStringLiteral("No se pudo enviar el correo para vincular Google. Inténtalo más tarde.")},
      {"account_link_required", "apple", failed,
       QStringLiteral(
           "Esta cuenta necesita revisar su vinculación con Apple. Accede primero desde Dravel web.")},
      {"invalid_state", "google", failed,
       QStringLiteral("El acceso con Google expiró. Pulsa el botón para intentarlo otra vez.")},
      {"Invalid_State", "google", failed,
       QStringLiteral("Google no pudo completar el acceso. Revisa tu cuenta e inténtalo otra vez.")},
      {"", "apple", failed,
       QStringLiteral("Apple no pudo completar el acceso. Revisa tu cuenta e inténtalo otra vez.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const GoogleSignInException error =
        ServerOAuth::serverError(QString::fromLatin1(c.code), QString::fromLatin1(c.provider));
    EXPECT_EQ(error.outcome(), c.outcome);
    EXPECT_EQ(error.message(), c.message);
    EXPECT_FALSE(error.statusCode().has_value());
    EXPECT_FALSE(error.unconfirmed());
    EXPECT_FALSE(error.retriable());
  }
}

class AuthorizeTest : public ::testing::Test {
 protected:
  ScriptedChannel channel;
  PlatformWebAuthenticator authenticator{channel};
  ManualClock clock;
  ServerOAuth oauth{QUrl(QStringLiteral("https://api.example.test")), countingRandom(), authenticator, clock};

  [[nodiscard]] QUrl startUrl() const {
    return QUrl(json::toQString(channel.calls.at(0).second["url"].get<std::string>()));
  }
};

TEST_F(AuthorizeTest, OpensTheStartPageAndAnswersTheGrant) {
  channel.script = redirectWith([](const QUrlQuery& start) {
    return QStringLiteral("com.corvath.dravel://auth/google?state=%1&code=%2").arg(startState(start), kCode);
  });
  const MobileGrant grant = test::await(oauth.authorize(QStringLiteral("google")));

  const QString verifier = base64UrlNoPadding(countingRandom()(32));
  EXPECT_EQ(grant, (MobileGrant{kCode, verifier}));
  ASSERT_EQ(channel.calls.size(), 1u);
  EXPECT_EQ(channel.calls[0].first, QStringLiteral("authenticate"));
  EXPECT_EQ(channel.calls[0].second["callbackScheme"], "com.corvath.dravel");
  const QUrl start = startUrl();
  EXPECT_EQ(start.toString(QUrl::RemoveQuery),
            QStringLiteral("https://api.example.test/api/auth/oauth/google"));
  const auto items = QUrlQuery(start).queryItems();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0].first, QStringLiteral("mobile_challenge"));
  EXPECT_EQ(items[0].second, ServerOAuth::challengeFor(verifier));
  EXPECT_EQ(items[1].first, QStringLiteral("mobile_state"));
  EXPECT_NE(items[1].second, verifier);
  EXPECT_FALSE(start.toString().contains(verifier));
}

TEST_F(AuthorizeTest, StateAndVerifierAreSeparateSecureDraws) {
  ServerOAuth secure(QUrl(QStringLiteral("https://api.example.test")), secureRandomSource(), authenticator,
                     clock);
  channel.script = redirectWith([](const QUrlQuery& start) {
    return QStringLiteral("com.corvath.dravel://auth/apple?state=%1&code=%2").arg(startState(start), kCode);
  });
  const MobileGrant grant = test::await(secure.authorize(QStringLiteral("apple")));
  const QString state = QUrlQuery(startUrl()).queryItemValue(QStringLiteral("mobile_state"));
  EXPECT_TRUE(kBase64Url43.match(grant.verifier).hasMatch()) << grant.verifier.toStdString();
  EXPECT_TRUE(kBase64Url43.match(state).hasMatch()) << state.toStdString();
  EXPECT_NE(state, grant.verifier);
}

TEST_F(AuthorizeTest, UnknownProviderOpensNothing) {
  try {
    test::await(oauth.authorize(QStringLiteral("github")));
    FAIL() << "no failure";
  } catch (const GoogleSignInException&) {
    FAIL() << "wrong failure type";
  } catch (const DravelException& error) {
    EXPECT_EQ(error.message(), QStringLiteral("Proveedor no disponible."));
    EXPECT_FALSE(error.statusCode().has_value());
  }
  EXPECT_TRUE(channel.calls.empty());
}

TEST_F(AuthorizeTest, ClosedWindowIsCancelled) {
  channel.script = [](const Json&) -> QCoro::Task<Json> { co_return Json(); };
  const auto error = signInFailure(oauth.authorize(QStringLiteral("apple")));
  EXPECT_EQ(error.outcome(), GoogleSignInOutcome::cancelled);
  EXPECT_EQ(error.message(), QStringLiteral("Cancelaste el acceso con Apple."));
}

TEST_F(AuthorizeTest, ReplayedCallbackOfAnotherAttemptIsRefused) {
  channel.script = redirectWith([](const QUrlQuery&) {
    return QStringLiteral("com.corvath.dravel://auth/google?state=%1&code=%2").arg(kState, kCode);
  });
  const auto error = signInFailure(oauth.authorize(QStringLiteral("google")));
  EXPECT_EQ(error.outcome(), GoogleSignInOutcome::failed);
  EXPECT_EQ(error.message(), invalidAnswer(QStringLiteral("Google")));
}

TEST_F(AuthorizeTest, ChannelFailuresBecomeFailedSignIns) {
  struct Case {
    const char* name;
    ScriptedChannel::Script script;
    QString message;
  };
  const auto throwing = [](auto error) {
    return [error](const Json&) -> QCoro::Task<Json> {
      throw error;
      co_return Json();
    };
  };
  const std::vector<Case> cases = {
      {"busy", throwing(NativeChannelError(QStringLiteral("busy"), QStringLiteral("in progress"))),
       QStringLiteral("Ya hay un acceso en curso. Termínalo o ciérralo antes de volver a intentarlo.")},
      {"other code", throwing(NativeChannelError(QStringLiteral("window"), QString())),
       QStringLiteral("No se pudo abrir la ventana de acceso. Inténtalo de nuevo.")},
      {"no native side", throwing(MissingNativeSideError(QStringLiteral("web_auth"))),
       QStringLiteral("El acceso por navegador no está disponible en este dispositivo.")},
      {"answer that is no URI",
       [](const Json&) -> QCoro::Task<Json> { co_return Json("com.corvath.dravel://auth/%zz"); },
       QStringLiteral("La respuesta del acceso no es válida.")},
      {"answer that is no text", [](const Json&) -> QCoro::Task<Json> { co_return Json(7); },
       QStringLiteral("La respuesta del acceso no es válida.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    channel.script = c.script;
    const auto error = signInFailure(oauth.authorize(QStringLiteral("google")));
    EXPECT_EQ(error.outcome(), GoogleSignInOutcome::failed);
    EXPECT_EQ(error.message(), c.message);
  }
}

TEST_F(AuthorizeTest, OtherErrorsPassUnchanged) {
  channel.script = [](const Json&) -> QCoro::Task<Json> {
    throw std::logic_error("boom");
    co_return Json();
  };
  EXPECT_THROW(test::await(oauth.authorize(QStringLiteral("google"))), std::logic_error);
}

TEST_F(AuthorizeTest, WindowWithoutAnswerTimesOutAfterThreeMinutesAndIsClosed) {
  PendingAnswer pending;
  channel.script = [&pending](const Json&) -> QCoro::Task<Json> { co_return co_await pending; };
  std::optional<GoogleSignInException> failure;
  bool done = false;
  // The closure outlives the coroutine, which reaches its captures through it.
  const auto body = [&]() -> QCoro::Task<> {
    try {
      co_await oauth.authorize(QStringLiteral("google"));
    } catch (const GoogleSignInException& error) {
      failure = error;
    }
    done = true;
  };
  auto run = body();

  clock.advance(kOAuthWindowLimitMs - 1);
  EXPECT_FALSE(done);
  EXPECT_EQ(channel.calls.size(), 1u);
  clock.advance(1);
  ASSERT_TRUE(done);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->outcome(), GoogleSignInOutcome::failed);
  EXPECT_EQ(failure->message(),
            QStringLiteral("El acceso con Google no respondió a tiempo. Pulsa «Reintentar»."));
  ASSERT_EQ(channel.calls.size(), 2u);
  EXPECT_EQ(channel.calls[1].first, QStringLiteral("cancel"));

  // The window's late answer changes nothing.
  pending.answer(Json(json::toStd(QStringLiteral("com.corvath.dravel://auth/google?state=x&code=") + kCode)));
  EXPECT_EQ(failure->outcome(), GoogleSignInOutcome::failed);
}

TEST(PlatformWebAuthenticatorTest, ThisPlatformHasNoWindow) {
  const auto& shared = PlatformWebAuthenticator::shared();
  try {
    test::await(shared.authenticate(QUrl(QStringLiteral("https://api.example.test/")),
                                    QStringLiteral("com.corvath.dravel")));
    FAIL() << "no failure";
  } catch (const WebAuthException& error) {
    EXPECT_EQ(error.message(),
              QStringLiteral("El acceso por navegador no está disponible en este dispositivo."));
  }
  EXPECT_NO_THROW(test::await(shared.cancel()));
}

TEST(AppleNonceTest, NonceIsAFreshBase64UrlToken) {
  const QString first = newAppleNonce();
  const QString second = newAppleNonce();
  EXPECT_TRUE(kBase64Url43.match(first).hasMatch()) << first.toStdString();
  EXPECT_FALSE(first.contains(u'='));
  EXPECT_NE(first, second);
}

TEST(AppleNonceTest, HashIsLowercaseHexSha256OfTheUtf8Bytes) {
  EXPECT_EQ(appleNonceHash(QStringLiteral("abc")),
            QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
  // printf '%s' 'ñ' | sha256sum
  EXPECT_EQ(appleNonceHash(QStringLiteral("ñ")),
            QStringLiteral("024bb90888ca89a15a19e9bdd8c712bfb070465fce1ef25e43c170ea44fc5e5f"));
}

TEST(AppleSignInBodyTest, NamesAreSentTrimmedAndOnlyWhenGiven) {
  struct Case {
    std::optional<QString> given;
    std::optional<QString> family;
    std::string expected;
  };
  const std::string head = R"({"identityToken":"id.token","authorizationCode":"code-1","nonce":"n0nce")";
  const std::vector<Case> cases = {
      {QStringLiteral("  Ana "), QStringLiteral("Ruiz"), head + R"(,"givenName":"Ana","familyName":"Ruiz"})"},
      {QStringLiteral("   "), std::nullopt, head + "}"},
      {std::nullopt, QStringLiteral(" Gil"), head + R"(,"familyName":"Gil"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const AppleCredential credential{QStringLiteral("id.token"), QStringLiteral("code-1"), c.given, c.family};
    EXPECT_EQ(json::compact(appleSignInBody(credential, QStringLiteral("n0nce"))), c.expected);
  }
}

// The Sign in with Apple service as a script.
class ScriptedAppleService final : public AppleIdService {
 public:
  std::function<AppleIdAnswer()> answer;
  QStringList scopes;
  QString nonce;

  [[nodiscard]] QCoro::Task<AppleIdAnswer> requestCredential(QStringList requested,
                                                             QString hashedNonce) override {
    scopes = requested;
    nonce = hashedNonce;
    co_return answer();
  }
};

TEST(PlatformAppleAuthorizerTest, AnswersAndErrorsBecomeOneResult) {
  ScriptedAppleService service;
  const PlatformAppleAuthorizer authorizer(service);
  const auto authorize = [&](std::function<AppleIdAnswer()> answer) {
    service.answer = std::move(answer);
    return test::await(authorizer.authorize(QStringLiteral("hashed")));
  };

  const AppleIdAnswer full{QStringLiteral("tok"), QStringLiteral("code"), QStringLiteral("Ana"),
                           std::nullopt};
  EXPECT_EQ(authorize([&] { return full; }),
            AppleAuthorization(AppleAuthorized{AppleCredential{QStringLiteral("tok"), QStringLiteral("code"),
                                                               QStringLiteral("Ana"), std::nullopt}}));
  EXPECT_EQ(service.scopes, (QStringList{QStringLiteral("email"), QStringLiteral("fullName")}));
  EXPECT_EQ(service.nonce, QStringLiteral("hashed"));

  const AppleAuthorization noCredential =
      AppleFailed{QStringLiteral("Apple no devolvió una credencial válida.")};
  EXPECT_EQ(authorize([] { return AppleIdAnswer{QString(), QStringLiteral("code"), {}, {}}; }), noCredential);
  EXPECT_EQ(authorize([] {
              return AppleIdAnswer{std::nullopt, QStringLiteral("code"), {}, {}};
            }),
            noCredential);
  EXPECT_EQ(authorize([]() -> AppleIdAnswer {
              throw AppleAuthorizationError(AppleAuthorizationError::kCancelledCode);
            }),
            AppleAuthorization(AppleCancelled{}));
  EXPECT_EQ(authorize([]() -> AppleIdAnswer { throw AppleAuthorizationError(1000); }),
            AppleAuthorization(
                AppleFailed{QStringLiteral("Apple no pudo completar el acceso. Inténtalo de nuevo.")}));
  EXPECT_EQ(authorize([]() -> AppleIdAnswer { throw AppleNotSupportedError(); }),
            AppleAuthorization(AppleFailed{
                QStringLiteral("Iniciar sesión con Apple no está disponible en este dispositivo.")}));
  EXPECT_EQ(authorize([]() -> AppleIdAnswer { throw std::runtime_error("xpc"); }),
            AppleAuthorization(AppleFailed{QStringLiteral("No se pudo abrir Iniciar sesión con Apple.")}));
}

TEST(PlatformAppleAuthorizerTest, ThisPlatformHasNoAppleService) {
  EXPECT_EQ(test::await(PlatformAppleAuthorizer::shared().authorize(appleNonceHash(newAppleNonce()))),
            AppleAuthorization(AppleFailed{
                QStringLiteral("Iniciar sesión con Apple no está disponible en este dispositivo.")}));
}

// ---- The sign-ins of the server repository ----

using test::HttpAnswer;
using test::LocalWorkspaceServer;
using test::RecordedRequest;
using test::RouteParams;

DravelException failureOf(std::function<void()> run) {
  try {
    run();
  } catch (const DravelException& error) {
    return error;
  }
  ADD_FAILURE() << "no DravelException";
  return DravelException(QString());
}

// A secure store whose deletions wait until the test lets them through.
class GatedStore final : public SecureSecretStore {
 public:
  [[nodiscard]] QCoro::Task<std::optional<QString>> read(QString name) override { co_return std::nullopt; }
  QCoro::Task<> write(QString name, QString value) override { co_return; }
  QCoro::Task<> remove(QString name) override {
    if (gate) co_await *gate;
  }
  PendingAnswer* gate = nullptr;
};

class RepositorySignInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server.start(), 0);
    userId = server.addAccount(QStringLiteral("ana@example.com"), QStringLiteral("secreto1"),
                               QStringLiteral("Ana"));
  }

  // Answers the account with a fresh session cookie, as the server's sign-ins do.
  HttpAnswer signedIn() {
    const QString token = server.openSession(userId);
    Json user = Json::object();
    user["id"] = userId.toStdString();
    user["name"] = "Ana";
    user["email"] = "ana@example.com";
    return HttpAnswer::ok(user).withSetCookie("token=" + token.toUtf8() + "; Path=/; HttpOnly; Max-Age=3600");
  }

  LocalWorkspaceServer server;
  QString userId;
  std::shared_ptr<MemorySecretStore> store = std::make_shared<MemorySecretStore>();
};

TEST_F(RepositorySignInTest, ShippedConfigurationOffersNeitherSignIn) {
  HttpDravelRepository repository(store, server.origin());
  EXPECT_FALSE(repository.supportsServerOAuth(QStringLiteral("google")));
  EXPECT_FALSE(repository.supportsServerOAuth(QStringLiteral("apple")));
  EXPECT_FALSE(repository.nativeAppleSignIn());
  EXPECT_EQ(
      failureOf([&] { test::await(repository.authorizeWithServer(QStringLiteral("apple"))); }).message(),
      QStringLiteral("El acceso con Apple no está disponible en este dispositivo."));
  EXPECT_EQ(
      failureOf([&] { test::await(repository.authorizeWithServer(QStringLiteral("google"))); }).message(),
      QStringLiteral("El acceso con Google no está disponible en este dispositivo."));
  EXPECT_EQ(failureOf([&] {
              test::await(repository.exchangeMobileGrant(MobileGrant{kCode, kVerifier}));
            }).message(),
            QStringLiteral("El acceso por el navegador no está disponible en este dispositivo."));
  EXPECT_EQ(failureOf([&] { test::await(repository.startGoogle()); }).message(),
            QStringLiteral("El acceso con Google aún no está disponible en este dispositivo."));
  const DravelException apple = failureOf([&] {
    test::await(repository.loginWithApple(
        AppleCredential{QStringLiteral("tok"), QStringLiteral("code"), {}, {}}, newAppleNonce()));
  });
  EXPECT_EQ(apple.message(),
            QStringLiteral("Iniciar sesión con Apple no está disponible en este dispositivo."));
  EXPECT_FALSE(apple.statusCode());
  EXPECT_NO_THROW(test::await(repository.cancelServerOAuth()));
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(RepositorySignInTest, ServerSignInMustUseTheRepositoryOrigin) {
  auto foreign = std::make_shared<ServerOAuth>(QUrl(QStringLiteral("https://elsewhere.example.test")));
  try {
    HttpDravelRepository repository(store, HttpDravelRepository::SignInOptions{false, foreign},
                                    server.origin());
    FAIL() << "built";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "El acceso por el servidor apunta a otro origen.");
  }
}

TEST_F(RepositorySignInTest, BrowserSignInExchangesTheGrantForASession) {
  ScriptedChannel channel;
  PlatformWebAuthenticator authenticator(channel);
  QString challenge;
  QString issuedCode = kCode;
  channel.script = redirectWith([&](const QUrlQuery& start) {
    challenge = start.queryItemValue(QStringLiteral("mobile_challenge"));
    return QStringLiteral("com.corvath.dravel://auth/google?state=%1&code=%2")
        .arg(startState(start), issuedCode);
  });
  // The server's side of PKCE: the verifier must hash to the challenge of the start page.
  server.route("POST", QStringLiteral("/api/auth/mobile/exchange"),
               [&](const RecordedRequest& request, const RouteParams&) {
                 const Json body = request.json().value_or(Json());
                 const auto code = json::stringIfString(body, "code");
                 const auto verifier = json::stringIfString(body, "verifier");
                 if (code != issuedCode || !verifier || ServerOAuth::challengeFor(*verifier) != challenge) {
                   return HttpAnswer::error(400, QStringLiteral("Código inválido"));
                 }
                 return signedIn();
               });
  auto oauth = std::make_shared<ServerOAuth>(QUrl(server.origin()), secureRandomSource(), authenticator);
  HttpDravelRepository repository(store, HttpDravelRepository::SignInOptions{false, oauth}, server.origin());
  EXPECT_TRUE(repository.supportsServerOAuth(QStringLiteral("google")));
  EXPECT_TRUE(repository.supportsServerOAuth(QStringLiteral("apple")));
  EXPECT_FALSE(repository.supportsServerOAuth(QStringLiteral("github")));

  const MobileGrant grant = test::await(repository.authorizeWithServer(QStringLiteral("google")));
  const DravelUser user = test::await(repository.exchangeMobileGrant(grant));
  EXPECT_EQ(user.id, userId);
  EXPECT_EQ(test::await(repository.me()).id, userId);
  EXPECT_TRUE(repository.hasSession());

  const auto exchange = server.requestsTo("POST", QStringLiteral("/api/auth/mobile/exchange"));
  ASSERT_EQ(exchange.size(), 1);
  EXPECT_EQ(json::compact(*exchange[0].json()), R"({"code":")" + kCode.toStdString() + R"(","verifier":")" +
                                                    grant.verifier.toStdString() + R"("})");
  // The exchange is unauthenticated: no cookie goes with it.
  EXPECT_FALSE(exchange[0].cookie("token"));

  EXPECT_NO_THROW(test::await(repository.cancelServerOAuth()));
  EXPECT_EQ(channel.calls.back().first, QStringLiteral("cancel"));
}

TEST_F(RepositorySignInTest, NativeAppleSignInSendsTheCredentialAndTheNonce) {
  server.route("POST", QStringLiteral("/api/auth/mobile/apple"),
               [&](const RecordedRequest&, const RouteParams&) { return signedIn(); });
  HttpDravelRepository repository(store, HttpDravelRepository::SignInOptions{true, nullptr}, server.origin());
  EXPECT_TRUE(repository.nativeAppleSignIn());
  const QString nonce = newAppleNonce();
  const AppleCredential credential{QStringLiteral("id-token"), QStringLiteral("auth-code"),
                                   QStringLiteral(" Ana "), QStringLiteral("  ")};
  EXPECT_EQ(test::await(repository.loginWithApple(credential, nonce)).id, userId);
  EXPECT_EQ(test::await(repository.me()).id, userId);

  const auto posts = server.requestsTo("POST", QStringLiteral("/api/auth/mobile/apple"));
  ASSERT_EQ(posts.size(), 1);
  EXPECT_EQ(json::compact(*posts[0].json()),
            R"({"identityToken":"id-token","authorizationCode":"auth-code","nonce":")" + nonce.toStdString() +
                R"(","givenName":"Ana"})");
}

TEST_F(RepositorySignInTest, SignOutWhileTheOldCredentialIsDeletedEndsTheSignIn) {
  auto gated = std::make_shared<GatedStore>();
  PendingAnswer gate;
  gated->gate = &gate;
  server.route("POST", QStringLiteral("/api/auth/mobile/apple"),
               [&](const RecordedRequest&, const RouteParams&) { return signedIn(); });
  HttpDravelRepository repository(gated, HttpDravelRepository::SignInOptions{true, nullptr}, server.origin());

  auto signIn = repository.loginWithApple(
      AppleCredential{QStringLiteral("tok"), QStringLiteral("code"), {}, {}}, newAppleNonce());
  ASSERT_TRUE(gate.waiting());
  auto signOut = repository.logout();
  gate.answer(Json());
  gated->gate = nullptr;
  const DravelException failure = failureOf([&] { test::await(std::move(signIn)); });
  EXPECT_EQ(failure.message(), QStringLiteral("La sesión cambió."));
  EXPECT_EQ(failure.statusCode(), 409);
  test::await(std::move(signOut));
  EXPECT_TRUE(server.requestsTo("POST", QStringLiteral("/api/auth/mobile/apple")).isEmpty());
  EXPECT_FALSE(repository.hasSession());
}

}  // namespace
}  // namespace dravel
