#include "app/platform/platform_apple_authorizer.h"

namespace dravel {

namespace {

const QString kNoCredentialMessage = QStringLiteral("Apple no devolvió una credencial válida.");
const QString kAuthorizationFailedMessage =
    QStringLiteral("Apple no pudo completar el acceso. Inténtalo de nuevo.");
const QString kNotAvailableMessage =
    QStringLiteral("Iniciar sesión con Apple no está disponible en este dispositivo.");
const QString kCouldNotOpenMessage = QStringLiteral("No se pudo abrir Iniciar sesión con Apple.");

}  // namespace

QCoro::Task<AppleIdAnswer> UnsupportedAppleIdService::requestCredential(QStringList scopes,
                                                                        QString hashedNonce) {
  throw AppleNotSupportedError();
  co_return AppleIdAnswer{};
}

const PlatformAppleAuthorizer& PlatformAppleAuthorizer::shared() {
  static UnsupportedAppleIdService service;
  static const PlatformAppleAuthorizer instance{service};
  return instance;
}

QCoro::Task<AppleAuthorization> PlatformAppleAuthorizer::authorize(QString hashedNonce) const {
  // A braced list inside the co_await trips GCC 12's coroutine lowering.
  QStringList scopes;
  scopes << QString::fromLatin1(kAppleScopeEmail) << QString::fromLatin1(kAppleScopeFullName);
  AppleIdAnswer answer;
  try {
    answer = co_await _service->requestCredential(std::move(scopes), std::move(hashedNonce));
  } catch (const AppleAuthorizationError& error) {
    if (error.code() == AppleAuthorizationError::kCancelledCode) co_return AppleCancelled{};
    co_return AppleFailed{kAuthorizationFailedMessage};
  } catch (const AppleNotSupportedError&) {
    co_return AppleFailed{kNotAvailableMessage};
  } catch (...) {
    co_return AppleFailed{kCouldNotOpenMessage};
  }
  if (!answer.identityToken || answer.identityToken->isEmpty()) co_return AppleFailed{kNoCredentialMessage};
  co_return AppleAuthorized{
      AppleCredential{*answer.identityToken, answer.authorizationCode, answer.givenName, answer.familyName}};
}

}  // namespace dravel
