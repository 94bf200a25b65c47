#include "app/data/http/server_oauth.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <optional>

#include "app/models/base/sha256.h"
#include "app/platform/time_limit.h"

namespace dravel {

namespace {

constexpr auto kCallbackHost = "auth";
constexpr auto kStartPathPrefix = "/api/auth/oauth/";
constexpr auto kChallengeParameter = "mobile_challenge";
constexpr auto kStateParameter = "mobile_state";

const QString kUnknownProviderMessage = QStringLiteral("Proveedor no disponible.");
const QString kLinkSentMessage = QStringLiteral(
    "Revisa tu correo para confirmar la vinculación de Google y después vuelve a pulsar Continuar con "
    "Google.");

[[nodiscard]] bool isCode(const QString& value) {
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{43}\\z"));
  return pattern.match(value).hasMatch();
}

}  // namespace

bool isOAuthProvider(const QString& provider) {
  return provider == QLatin1String(kGoogleProvider) || provider == QLatin1String(kAppleProvider);
}

QString oauthProviderLabel(const QString& provider) {
  return provider == QLatin1String(kAppleProvider) ? QStringLiteral("Apple") : QStringLiteral("Google");
}

ServerOAuth::ServerOAuth(QUrl origin, RandomSource random, const PlatformWebAuthenticator& authenticator,
                         Clock& clock)
    : _origin(std::move(origin)),
      _random(std::move(random)),
      _authenticator(&authenticator),
      _clock(&clock) {}

QString ServerOAuth::_token() const { return urlSafeToken(_random); }

QString ServerOAuth::challengeFor(const QString& verifier) {
  return base64UrlNoPadding(sha256(verifier.toLatin1()));
}

QCoro::Task<MobileGrant> ServerOAuth::authorize(QString provider) const {
  if (!isOAuthProvider(provider)) throw DravelException(kUnknownProviderMessage);
  const QString label = oauthProviderLabel(provider);
  const QString verifier = _token();
  const QString state = _token();

  QUrl start = _origin;
  start.setPath(QLatin1String(kStartPathPrefix) + provider);
  QUrlQuery query;
  query.addQueryItem(QLatin1String(kChallengeParameter), challengeFor(verifier));
  query.addQueryItem(QLatin1String(kStateParameter), state);
  start.setQuery(query);

  // The authenticator is shared or outlives us; `this` is not touched after the wait.
  const PlatformWebAuthenticator* authenticator = _authenticator;
  std::optional<std::optional<QUrl>> answer;
  try {
    answer = co_await timeLimited(*_clock, kOAuthWindowLimitMs,
                                  authenticator->authenticate(start, QLatin1String(kOAuthCallbackScheme)));
  } catch (const WebAuthException& error) {
    throw GoogleSignInException(GoogleSignInOutcome::failed, error.message());
  }
  if (!answer) {
    // Asks the window to close without waiting; cancel() never fails.
    (void)authenticator->cancel();
    throw GoogleSignInException(
        GoogleSignInOutcome::failed,
        QStringLiteral("El acceso con %1 no respondió a tiempo. Pulsa «Reintentar».").arg(label));
  }
  if (!*answer) {
    throw GoogleSignInException(GoogleSignInOutcome::cancelled,
                                QStringLiteral("Cancelaste el acceso con %1.").arg(label));
  }
  co_return parseCallback(**answer, provider, state, verifier);
}

MobileGrant ServerOAuth::parseCallback(const QUrl& uri, const QString& provider, const QString& state,
                                       const QString& verifier) {
  const QUrlQuery query(uri);
  const bool accepted = uri.scheme() == QLatin1String(kOAuthCallbackScheme) &&
                        uri.host() == QLatin1String(kCallbackHost) && uri.path() == u'/' + provider &&
                        uri.port() == -1 && uri.userInfo().isEmpty() &&
                        query.hasQueryItem(QStringLiteral("state")) &&
                        query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) == state;
  if (accepted && query.hasQueryItem(QStringLiteral("error"))) {
    throw serverError(query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded), provider);
  }
  if (accepted && query.hasQueryItem(QStringLiteral("code"))) {
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (isCode(code)) return MobileGrant{code, verifier};
  }
  throw GoogleSignInException(GoogleSignInOutcome::failed,
                              QStringLiteral("La respuesta de %1 no es válida. Vuelve a iniciar sesión.")
                                  .arg(oauthProviderLabel(provider)));
}

GoogleSignInException ServerOAuth::serverError(const QString& code, const QString& provider) {
  using enum GoogleSignInOutcome;
  const QString label = oauthProviderLabel(provider);
  if (code == u"oauth_cancelled") {
    return {cancelled, QStringLiteral("Cancelaste el acceso con %1. Puedes volver a intentarlo.").arg(label)};
  }
  if (code == u"link_sent" || code == u"link_wait") return {linkSent, kLinkSentMessage};
  if (code == u"oauth_unavailable") {
    return {
        failed,
        QStringLiteral("El acceso con %1 aún no está disponible. Usa tu correo y contraseña.").arg(label)};
  }
  if (code == u"verify_existing_account") {
    return {failed, QStringLiteral(
                        "Ya existe una cuenta de Dravel con este correo sin verificar. Verifica el correo o "
                        "inicia sesión con tu contraseña.")};
  }
  if (code == u"apple_email_missing") {
    return {failed,
            QStringLiteral("Apple no compartió un correo. Quita Dravel de las apps que usan tu Apple ID e "
                           "inténtalo de nuevo.")};
  }
  if (code == u"link_delivery_failed") {
    return {failed, QStringLiteral("No se pudo enviar el correo para vincular Google. Inténtalo más tarde.")};
  }
  if (code == u"account_link_required") {
    return {
        failed,
        QStringLiteral("Esta cuenta necesita revisar su vinculación con %1. Accede primero desde Dravel web.")
            .arg(label)};
  }
  if (code == u"invalid_state") {
    return {failed,
            QStringLiteral("El acceso con %1 expiró. Pulsa el botón para intentarlo otra vez.").arg(label)};
  }
  return {
      failed,
      QStringLiteral("%1 no pudo completar el acceso. Revisa tu cuenta e inténtalo otra vez.").arg(label)};
}

}  // namespace dravel
