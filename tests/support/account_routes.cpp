// Sign-in, the current user, registration and account deletion.
#include "app/models/json/json.h"
#include "tests/support/local_workspace_routes.h"
#include "tests/support/local_workspace_server.h"

namespace dravel::test {

namespace {

constexpr int kSessionMaxAgeSeconds = 30 * 24 * 3600;
constexpr qsizetype kMinPasswordLength = 6;
constexpr auto kDeletionPhrase = "ELIMINAR";

Json userJson(const Account& account) {
  Json user = Json::object();
  user["id"] = account.id.toStdString();
  user["name"] = account.name.toStdString();
  user["email"] = account.email.toStdString();
  return user;
}

QString text(const Json& body, const char* key) {
  return json::stringIfString(body, key).value_or(QString());
}

QByteArray sessionCookie(const QString& token) {
  return QByteArray(LocalWorkspaceServer::kSessionCookie) + '=' + token.toUtf8() +
         "; Path=/; HttpOnly; SameSite=Lax; Max-Age=" + QByteArray::number(kSessionMaxAgeSeconds);
}

HttpAnswer login(LocalWorkspaceServer& server, const RecordedRequest& request) {
  const Json body = request.json().value_or(Json::object());
  const auto account = server.accountByEmail(text(body, "email"));
  if (!account || account->password != text(body, "password")) {
    return HttpAnswer::error(401, QStringLiteral("Correo o contraseña incorrectos."));
  }
  const QString token = server.openSession(account->id);
  return HttpAnswer::ok(userJson(*account)).withSetCookie(sessionCookie(token));
}

HttpAnswer me(LocalWorkspaceServer& server, const RecordedRequest& request) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  return HttpAnswer::ok(userJson(*server.account(userId)));
}

HttpAnswer registerAccount(LocalWorkspaceServer& server, const RecordedRequest& request) {
  const Json body = request.json().value_or(Json::object());
  const QString email = text(body, "email").trimmed();
  const QString name = text(body, "name").trimmed();
  const QString password = text(body, "password");
  if (!email.contains(u'@')) return HttpAnswer::error(400, QStringLiteral("Invalid email"));
  if (password.size() < kMinPasswordLength) {
    return HttpAnswer::error(400, QStringLiteral("Password must be at least 6 characters"));
  }
  if (name.isEmpty()) return HttpAnswer::error(400, QStringLiteral("Name is required"));
  if (server.accountByEmail(email)) return HttpAnswer::error(409, QStringLiteral("Email already registered"));
  server.addAccount(email, password, name);
  Json data = Json::object();
  data["verificationEmailSent"] = true;
  data["message"] = "Te enviamos un correo para verificar la cuenta.";
  return HttpAnswer::ok(data);
}

HttpAnswer resendVerification(LocalWorkspaceServer&, const RecordedRequest&) {
  Json data = Json::object();
  data["message"] = "Revisa tu bandeja de entrada.";
  return HttpAnswer::ok(data);
}

HttpAnswer deletionSummary(LocalWorkspaceServer& server, const RecordedRequest& request) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  std::int64_t tasks = 0;
  for (const auto& [id, row] : server.collection(QStringLiteral("tasks")).items()) {
    if (json::stringIfString(row, "userId") == userId) ++tasks;
  }
  Json owned = Json::object();
  owned["tasks"] = tasks;
  owned["groups"] = 0;
  owned["documents"] = 0;
  Json membership = Json::object();
  membership["plan"] = "free";
  membership["autoRenew"] = false;
  Json data = Json::object();
  data["email"] = server.account(userId)->email.toStdString();
  data["canDelete"] = true;
  data["requiresPassword"] = true;
  data["confirmationPhrase"] = kDeletionPhrase;
  data["owned"] = owned;
  data["sharedWithMe"] = 0;
  data["sharedGroups"] = Json::array();
  data["membership"] = membership;
  return HttpAnswer::ok(data);
}

HttpAnswer deleteAccount(LocalWorkspaceServer& server, const RecordedRequest& request) {
  QString userId;
  if (auto refused = server.requireUser(request, &userId)) return *refused;
  const Json body = request.json().value_or(Json::object());
  // The phrase is compared in capitals, as the user may type it in any case.
  if (text(body, "confirmation").toUpper() != QLatin1String(kDeletionPhrase)) {
    return HttpAnswer::error(400, QStringLiteral("Escribe ELIMINAR para confirmar."));
  }
  if (text(body, "password") != server.account(userId)->password) {
    return HttpAnswer::error(400, QStringLiteral("Contraseña incorrecta."));
  }
  Json& tasks = server.collection(QStringLiteral("tasks"));
  for (auto it = tasks.begin(); it != tasks.end();) {
    it = json::stringIfString(*it, "userId") == userId ? tasks.erase(it) : std::next(it);
  }
  server.removeAccount(userId);
  Json data = Json::object();
  data["deleted"] = true;
  return HttpAnswer::ok(data);
}

}  // namespace

void installAccountRoutes(LocalWorkspaceServer& server) {
  auto on = [&server](const char* method, const char* path,
                      HttpAnswer (*handler)(LocalWorkspaceServer&, const RecordedRequest&)) {
    server.route(method, QString::fromLatin1(path),
                 [&server, handler](const RecordedRequest& request, const RouteParams&) {
                   return handler(server, request);
                 });
  };
  on("POST", "/api/auth/login", login);
  on("GET", "/api/auth/me", me);
  on("POST", "/api/auth/register", registerAccount);
  on("POST", "/api/auth/resend-verification", resendVerification);
  on("GET", "/api/account/delete", deletionSummary);
  on("POST", "/api/account/delete", deleteAccount);
}

}  // namespace dravel::test
