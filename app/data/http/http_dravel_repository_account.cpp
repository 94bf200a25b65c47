// Account calls of the server repository: registration, a new verification
// e-mail, the deletion summary and the deletion itself.
#include "app/data/http/http_dravel_repository.h"
#include "app/models/base/errors.h"

namespace dravel {

namespace {

const char* const kAccountCreated = "Cuenta creada. Revisa tu correo para verificarla.";
const char* const kVerificationResent =
    "Si la cuenta existe y no está verificada, te enviamos un correo nuevo.";
const char* const kDeletionUnconfirmed = "No pudimos confirmar la eliminación. Vuelve a intentarlo.";

QString messageOr(const Json& data, const char* fallback) {
  return json::stringIfString(data, "message").value_or(QString::fromUtf8(fallback));
}

}  // namespace

QCoro::Task<RegistrationResult> HttpDravelRepository::registerAccount(QString email, QString name,
                                                                      QString password) {
  Json body = Json::object();
  body["name"] = json::toStd(name);
  body["email"] = json::toStd(email);
  body["password"] = json::toStd(password);
  const Json data =
      co_await _request(QStringLiteral("POST"), QStringLiteral("/api/auth/register"), std::move(body), false);
  if (!data.is_object()) co_return RegistrationResult{false, QString::fromUtf8(kAccountCreated)};
  co_return RegistrationResult{json::onlyTrue(data, "verificationEmailSent"),
                               messageOr(data, kAccountCreated)};
}

QCoro::Task<QString> HttpDravelRepository::resendVerification(QString email) {
  Json body = Json::object();
  body["email"] = json::toStd(email);
  const Json data = co_await _request(QStringLiteral("POST"), QStringLiteral("/api/auth/resend-verification"),
                                      std::move(body), false);
  co_return messageOr(data, kVerificationResent);
}

QCoro::Task<AccountDeletionSummary> HttpDravelRepository::accountDeletionSummary() {
  const Json data = co_await request(QStringLiteral("GET"), QStringLiteral("/api/account/delete"));
  co_return AccountDeletionSummary::fromJson(data);
}

QCoro::Task<> HttpDravelRepository::deleteAccount(QString confirmation, std::optional<QString> password) {
  Json body = Json::object();
  body["confirmation"] = json::toStd(confirmation);
  if (password && !password->isEmpty()) body["password"] = json::toStd(*password);
  const Json data =
      co_await request(QStringLiteral("POST"), QStringLiteral("/api/account/delete"), std::move(body));
  if (!json::onlyTrue(data, "deleted")) {
    throw DravelException(QString::fromUtf8(kDeletionUnconfirmed), std::nullopt, true, false);
  }
}

}  // namespace dravel
