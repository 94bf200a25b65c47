// The sign-ins of the server repository beside e-mail and password: the
// server-mediated Google and Apple sign-in, native Apple sign-in, and the
// cookie sign-in both end in.
#include <stdexcept>

#include "app/data/http/apple_sign_in.h"
#include "app/data/http/http_dravel_repository.h"

namespace dravel {

namespace {

const char* const kForeignOAuthOrigin = "El acceso por el servidor apunta a otro origen.";
const char* const kGoogleNotAvailable = "El acceso con Google aún no está disponible en este dispositivo.";
const char* const kBrowserNotAvailable = "El acceso por el navegador no está disponible en este dispositivo.";
const char* const kAppleNotAvailable = "Iniciar sesión con Apple no está disponible en este dispositivo.";

constexpr char kExchangePath[] = "/api/auth/mobile/exchange";
constexpr char kApplePath[] = "/api/auth/mobile/apple";

}  // namespace

HttpDravelRepository::HttpDravelRepository(std::shared_ptr<SecureSecretStore> secretStore,
                                           SignInOptions signIn, QString origin, Limits limits, Clock* clock)
    : HttpDravelRepository(std::move(secretStore), std::move(origin), limits, clock) {
  if (signIn.serverOAuth && originText(signIn.serverOAuth->origin()) != _originText) {
    throw std::invalid_argument(kForeignOAuthOrigin);
  }
  _nativeAppleSignIn = signIn.nativeAppleSignIn;
  _serverOAuth = std::move(signIn.serverOAuth);
}

bool HttpDravelRepository::supportsServerOAuth(const QString& provider) const {
  return _serverOAuth != nullptr && isOAuthProvider(provider);
}

QCoro::Task<> HttpDravelRepository::startGoogle() {
  throw DravelException(QString::fromUtf8(kGoogleNotAvailable));
  co_return;
}

QCoro::Task<MobileGrant> HttpDravelRepository::authorizeWithServer(QString provider) {
  if (!supportsServerOAuth(provider)) {
    throw DravelException(QStringLiteral("El acceso con %1 no está disponible en este dispositivo.")
                              .arg(oauthProviderLabel(provider)));
  }
  // Held here so the sign-in outlives a repository that goes meanwhile.
  const std::shared_ptr<ServerOAuth> oauth = _serverOAuth;
  co_return co_await oauth->authorize(std::move(provider));
}

QCoro::Task<> HttpDravelRepository::cancelServerOAuth() {
  if (!_serverOAuth) co_return;
  const std::shared_ptr<ServerOAuth> oauth = _serverOAuth;
  co_await oauth->authenticator().cancel();
}

QCoro::Task<DravelUser> HttpDravelRepository::exchangeMobileGrant(MobileGrant grant) {
  if (!_serverOAuth) throw DravelException(QString::fromUtf8(kBrowserNotAvailable));
  Json body = Json::object();
  body["code"] = json::toStd(grant.code);
  body["verifier"] = json::toStd(grant.verifier);
  co_return co_await _cookieSignIn(QString::fromLatin1(kExchangePath), std::move(body));
}

QCoro::Task<DravelUser> HttpDravelRepository::loginWithApple(AppleCredential credential, QString nonce) {
  if (!_nativeAppleSignIn) throw DravelException(QString::fromUtf8(kAppleNotAvailable));
  co_return co_await _cookieSignIn(QString::fromLatin1(kApplePath), appleSignInBody(credential, nonce));
}

QCoro::Task<DravelUser> HttpDravelRepository::_cookieSignIn(QString path, Json body) {
  co_await _beginSignIn();
  const Json data = co_await _request(QStringLiteral("POST"), std::move(path), std::move(body), false);
  if (!data.is_object()) throw FormatError("user: object");
  co_return DravelUser::fromJson(data);
}

}  // namespace dravel
