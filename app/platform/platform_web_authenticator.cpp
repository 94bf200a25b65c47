#include "app/platform/platform_web_authenticator.h"

namespace dravel {

namespace {

constexpr auto kBusyCode = "busy";
const QString kBusyMessage =
    QStringLiteral("Ya hay un acceso en curso. Termínalo o ciérralo antes de volver a intentarlo.");
const QString kWindowFailedMessage =
    QStringLiteral("No se pudo abrir la ventana de acceso. Inténtalo de nuevo.");
const QString kUnavailableMessage =
    QStringLiteral("El acceso por navegador no está disponible en este dispositivo.");
const QString kInvalidAnswerMessage = QStringLiteral("La respuesta del acceso no es válida.");

}  // namespace

const PlatformWebAuthenticator& PlatformWebAuthenticator::shared() {
  static AbsentNativeChannel channel{QString::fromLatin1(kWebAuthChannelName)};
  static const PlatformWebAuthenticator instance{channel};
  return instance;
}

QCoro::Task<std::optional<QUrl>> PlatformWebAuthenticator::authenticate(QUrl url,
                                                                        QString callbackScheme) const {
  Json arguments = Json::object();
  arguments["url"] = json::toStd(url.toString(QUrl::FullyEncoded));
  arguments["callbackScheme"] = json::toStd(callbackScheme);
  Json answer;
  try {
    answer = co_await _channel->invoke(QStringLiteral("authenticate"), std::move(arguments));
  } catch (const NativeChannelError& error) {
    throw WebAuthException(error.code() == QLatin1String(kBusyCode) ? kBusyMessage : kWindowFailedMessage);
  } catch (const MissingNativeSideError&) {
    throw WebAuthException(kUnavailableMessage);
  }
  if (answer.is_null()) co_return std::nullopt;
  if (!answer.is_string()) throw WebAuthException(kInvalidAnswerMessage);
  const QUrl callback(json::toQString(answer.get<std::string>()), QUrl::StrictMode);
  if (!callback.isValid()) throw WebAuthException(kInvalidAnswerMessage);
  co_return callback;
}

QCoro::Task<> PlatformWebAuthenticator::cancel() const {
  try {
    co_await _channel->invoke(QStringLiteral("cancel"), Json());
  } catch (...) {
    // Nothing to end, or the native side could not: either way nothing is running for us.
  }
}

}  // namespace dravel
