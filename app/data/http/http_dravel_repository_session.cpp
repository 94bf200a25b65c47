// The cookie session of the server repository: the credential record in the
// secure store, its serial chain, and restore, sign-in, me and sign-out.
#include "app/data/http/http_dravel_repository.h"
#include "app/models/base/errors.h"

namespace dravel {

namespace {

constexpr int kCredentialVersion = 1;
constexpr int kUnauthorized = 401;
constexpr int kForbidden = 403;

const char* const kInvalidStoredSession = "Sesión local inválida";
const char* const kAccountChanged = "La cuenta de la sesión cambió.";
const char* const kSaveFailed = "No se pudo guardar la sesión de forma segura.";

DravelException sessionChanged() { return DravelException(kSessionChangedMessage, kSessionChangedStatus); }

bool validToken(const QString& token) {
  return !token.isEmpty() && !token.contains(u'\r') && !token.contains(u'\n') && !token.contains(u';');
}

DravelUser userFrom(const Json& data) {
  if (!data.is_object()) throw FormatError("user: object");
  return DravelUser::fromJson(data);
}

}  // namespace

// Writes and deletes of the credential run one at a time in call order
// through `_secretChain`; each decides when its turn comes, by the
// generation it was queued for, whether it still applies.
QCoro::Task<> HttpDravelRepository::_saveCredential(std::uint64_t generation) {
  if (!_secretStore) co_return;
  const std::weak_ptr<bool> alive = _alive;
  const std::shared_ptr<SecureSecretStore> store = _secretStore;
  SerialChain chain = _secretChain;
  const auto turn = co_await chain.turn();
  // A save queued by an older session never writes after a sign-out or a new sign-in.
  if (alive.expired() || _generation != generation || !_cookie || !_profile || !_epoch) co_return;
  Json record = Json::object();
  record["version"] = kCredentialVersion;
  record["token"] = json::toStd(*_cookie);
  record["epoch"] = json::toStd(*_epoch);
  record["profile"] = _profile->toJson();
  co_await store->write(credentialKey(), json::toQString(record.dump()));
  if (!alive.expired()) _lastCredentialSaveMs = _clock->nowMs();
}

QCoro::Task<> HttpDravelRepository::_deleteCredential(std::uint64_t generation) {
  if (!_secretStore) co_return;
  const std::weak_ptr<bool> alive = _alive;
  const std::shared_ptr<SecureSecretStore> store = _secretStore;
  SerialChain chain = _secretChain;
  const auto turn = co_await chain.turn();
  if (alive.expired() || _generation != generation) co_return;
  _lastCredentialSaveMs.reset();
  co_await store->remove(credentialKey());
}

bool HttpDravelRepository::_credentialSaveDue() const {
  return !_lastCredentialSaveMs || _clock->nowMs() - *_lastCredentialSaveMs >= kCredentialRefreshMs;
}

void HttpDravelRepository::_clearSession() {
  _cookie.reset();
  _userId.reset();
  _profile.reset();
  _epoch.reset();
}

QCoro::Task<std::optional<RestoredSession>> HttpDravelRepository::restoreSession() {
  const std::uint64_t g = ++_generation;
  _closeSockets();
  if (!_secretStore) co_return std::nullopt;

  const std::weak_ptr<bool> alive = _alive;
  std::shared_ptr<SecureSecretStore> store = _secretStore;
  const std::optional<QString> stored = co_await store->read(credentialKey());
  if (alive.expired() || _generation != g) throw sessionChanged();
  if (!stored) co_return std::nullopt;

  const Json record = parseJsonBounded(stored->toStdString(), false);
  if (record.is_discarded() || !record.is_object()) throw FormatError(kInvalidStoredSession);
  const Json* version = json::find(record, "version");
  const Json* token = json::find(record, "token");
  const Json* epoch = json::find(record, "epoch");
  const Json* profile = json::find(record, "profile");
  const bool valid = version != nullptr && version->is_number() && *version == kCredentialVersion &&
                     token != nullptr && token->is_string() && epoch != nullptr && epoch->is_string() &&
                     profile != nullptr && profile->is_object() &&
                     validToken(json::toQString(token->get_ref<const std::string&>()));
  if (!valid) throw FormatError(kInvalidStoredSession);

  const DravelUser storedProfile = DravelUser::fromJson(*profile);
  _cookie = json::toQString(token->get_ref<const std::string&>());
  _epoch = json::toQString(epoch->get_ref<const std::string&>());
  _profile = storedProfile;
  _userId = storedProfile.id;

  const SessionContext context{_origin};
  bool offline = false;
  try {
    const DravelUser user = co_await me();
    if (user.id != storedProfile.id) {
      co_await logout();
      throw DravelException(QString::fromUtf8(kAccountChanged), kUnauthorized);
    }
    co_return RestoredSession{context, user, true};
  } catch (const DravelException& error) {
    const auto status = error.statusCode();
    const bool sessionKept = !alive.expired() && _generation == g;
    const bool refused = status == kUnauthorized || status == kForbidden || status == kSessionChangedStatus;
    if (!sessionKept || refused) throw;
    offline = true;
  } catch (const TlsHandshakeError&) {
    // A server that cannot be reached securely is as unreachable as one that
    // cannot be reached at all; the certificate is never accepted anyway.
    if (alive.expired() || _generation != g) throw;
    offline = true;
  }
  // The session stays held, so later requests use the stored token once the
  // server can be reached again.
  if (offline) co_return RestoredSession{context, storedProfile, false};
  co_return std::nullopt;
}

QCoro::Task<std::uint64_t> HttpDravelRepository::_beginSignIn() {
  const std::uint64_t g = ++_generation;
  _closeSockets();
  _cookie.reset();
  _userId.reset();
  _profile.reset();
  _epoch = _newEpoch();
  const std::weak_ptr<bool> alive = _alive;
  co_await _deleteCredential(g);
  if (alive.expired() || _generation != g) throw sessionChanged();
  co_return g;
}

QCoro::Task<DravelUser> HttpDravelRepository::login(QString email, QString password) {
  co_await _beginSignIn();
  Json body = Json::object();
  body["email"] = json::toStd(email);
  body["password"] = json::toStd(password);
  const Json data = co_await _request(QStringLiteral("POST"), QStringLiteral("/api/auth/login"), body, false);
  co_return userFrom(data);
}

QCoro::Task<DravelUser> HttpDravelRepository::me() {
  const std::weak_ptr<bool> alive = _alive;
  const std::uint64_t g = _generation;
  const Json data = co_await _request(QStringLiteral("GET"), QStringLiteral("/api/auth/me"), std::nullopt);
  const DravelUser user = userFrom(data);
  if (alive.expired() || _generation != g) throw sessionChanged();
  _userId = user.id;
  _profile = user;
  try {
    co_await _saveCredential(g);
    if (!alive.expired()) _persistenceWarning.reset();
  } catch (...) {
    if (!alive.expired()) _persistenceWarning = QString::fromUtf8(kSaveFailed);
  }
  if (alive.expired() || _generation != g) throw sessionChanged();
  co_return user;
}

QCoro::Task<> HttpDravelRepository::logout() {
  const std::uint64_t g = ++_generation;
  _closeSockets();
  _clearSession();
  co_await _deleteCredential(g);
}

}  // namespace dravel
