// The repository that talks to the server: every REST call goes through one
// request step that owns the cookie session, the stored credential and the
// rules that make a failed write retriable or unconfirmed.
#pragma once

#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebSocket>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>

#include "app/data/dravel_repository.h"
#include "app/data/http/http_event_stream.h"
#include "app/data/http/sign_in_repositories.h"
#include "app/models/json/json_rows.h"
#include "app/platform/clock.h"
#include "app/platform/secure_secret_store.h"
#include "app/platform/serial_chain.h"

namespace dravel {

struct WorkflowItem;

// A TLS handshake with the server failed (for example a certificate that
// does not verify). Not a DravelException: the request step passes it on.
class TlsHandshakeError : public std::runtime_error {
 public:
  explicit TlsHandshakeError(const QString& detail) : std::runtime_error(detail.toStdString()) {}
};

// Time limits of the request step, in milliseconds. A read has all three; a
// write only the connect limit, so a slow server never turns an applied
// write into a retried one.
struct HttpRequestLimits {
  int connectMs = 10'000;
  int headMs = 10'000;
  int bodyMs = 10'000;
};

class HttpDravelRepository final : public DravelRepository,
                                   public DravelApiClient,
                                   public SettingsApi,
                                   public GroupDocumentTagsApi,
                                   public RestorableSessionRepository,
                                   public SessionPersistenceHealth,
                                   public AccountApi,
                                   public ServerOAuthRepository,
                                   public GoogleSessionRepository,
                                   public AppleSessionRepository {
 public:
  using Limits = HttpRequestLimits;

  static constexpr auto kBuiltInOrigin = DRAVEL_SERVER_ORIGIN;
  // A successful request rewrites the stored credential at most this often.
  static constexpr std::int64_t kCredentialRefreshMs = 60'000;

  // `secretStore` may be null: sessions then work but are not remembered.
  // Throws std::invalid_argument "URL de API inválida" for a bad origin.
  explicit HttpDravelRepository(std::shared_ptr<SecureSecretStore> secretStore,
                                QString origin = QString::fromUtf8(kBuiltInOrigin), Limits limits = {},
                                Clock* clock = nullptr);
  // The sign-ins beside e-mail and password; the start-up offers neither.
  struct SignInOptions {
    bool nativeAppleSignIn = false;
    std::shared_ptr<ServerOAuth> serverOAuth;
  };
  // Also throws std::invalid_argument "El acceso por el servidor apunta a otro
  // origen." when the server sign-in's origin is not this repository's.
  HttpDravelRepository(std::shared_ptr<SecureSecretStore> secretStore, SignInOptions signIn,
                       QString origin = QString::fromUtf8(kBuiltInOrigin), Limits limits = {},
                       Clock* clock = nullptr);
  ~HttpDravelRepository() override;
  HttpDravelRepository(const HttpDravelRepository&) = delete;
  HttpDravelRepository& operator=(const HttpDravelRepository&) = delete;

  // Parses and checks a server origin; throws std::invalid_argument otherwise.
  [[nodiscard]] static QUrl validateOrigin(const QString& origin);
  // The origin's text (`dravel::originText`), as its "Origin" header and
  // credential key carry it.
  [[nodiscard]] static QString originText(const QUrl& origin);

  [[nodiscard]] const QUrl& origin() const { return _origin; }
  [[nodiscard]] std::uint64_t generation() const { return _generation; }
  [[nodiscard]] bool hasSession() const { return _cookie.has_value(); }
  [[nodiscard]] std::optional<QString> userId() const { return _userId; }
  [[nodiscard]] std::optional<DravelUser> profile() const { return _profile; }

  // DravelRepository
  [[nodiscard]] QCoro::Task<DravelUser> me() override;
  [[nodiscard]] QCoro::Task<DravelUser> login(QString email, QString password) override;
  QCoro::Task<> logout() override;
  [[nodiscard]] QCoro::Task<Workspace> loadWorkspace() override;
  [[nodiscard]] QCoro::Task<TaskItem> createTask(TaskDraft draft) override;
  [[nodiscard]] QCoro::Task<TaskItem> updateTask(TaskItem task, TaskPatch patch) override;
  [[nodiscard]] QCoro::Task<TaskItem> updateStatus(TaskItem task, QString status,
                                                   std::optional<QString> customStatusId) override;
  QCoro::Task<> reviewFlashcard(FlashcardItem card, int grade) override;
  [[nodiscard]] QCoro::Task<std::vector<ContactSuggestion>> contactSuggestions(QString query,
                                                                               int limit) override;

  // DravelApiClient
  [[nodiscard]] QCoro::Task<Json> request(QString method, QString path,
                                          std::optional<Json> body = std::nullopt) override;
  [[nodiscard]] std::unique_ptr<ApiEventStream> events() override;
  // `request` as a function value, for callers that take one.
  [[nodiscard]] RequestFunction requestFunction();

  // SettingsApi
  QCoro::Task<> saveTheme(QString theme) override;
  QCoro::Task<> saveSharedConfig(Json config) override;

  // GroupDocumentTagsApi
  [[nodiscard]] QCoro::Task<std::vector<FocusTag>> loadGroupDocumentTags(QString groupId) override;

  // RestorableSessionRepository
  [[nodiscard]] QCoro::Task<std::optional<RestoredSession>> restoreSession() override;

  // SessionPersistenceHealth
  [[nodiscard]] std::optional<QString> persistenceWarning() const override { return _persistenceWarning; }

  // AccountApi
  [[nodiscard]] QCoro::Task<RegistrationResult> registerAccount(QString email, QString name,
                                                                QString password) override;
  [[nodiscard]] QCoro::Task<QString> resendVerification(QString email) override;
  [[nodiscard]] QCoro::Task<AccountDeletionSummary> accountDeletionSummary() override;
  QCoro::Task<> deleteAccount(QString confirmation, std::optional<QString> password) override;

  // ServerOAuthRepository
  [[nodiscard]] bool supportsServerOAuth(const QString& provider) const override;
  [[nodiscard]] QCoro::Task<MobileGrant> authorizeWithServer(QString provider) override;
  QCoro::Task<> cancelServerOAuth() override;
  [[nodiscard]] QCoro::Task<DravelUser> exchangeMobileGrant(MobileGrant grant) override;

  // GoogleSessionRepository: no native Google sign-in on this platform.
  QCoro::Task<> startGoogle() override;

  // AppleSessionRepository
  [[nodiscard]] bool nativeAppleSignIn() const override { return _nativeAppleSignIn; }
  [[nodiscard]] QCoro::Task<DravelUser> loginWithApple(AppleCredential credential, QString nonce) override;

  // The live event stream's connect limit, ping interval and pong wait.
  void setEventStreamTimings(EventStreamTimings timings);

  // The secure-store entry of this origin's credential.
  [[nodiscard]] QString credentialKey() const;

 private:
  // The request step; `authenticated` false sends no cookie and never drops the session.
  // The rows of each list in `rows` go to its sink as the answer is parsed.
  [[nodiscard]] QCoro::Task<Json> _request(QString method, QString path, std::optional<Json> body,
                                           bool authenticated = true, std::span<const RowStream> rows = {});
  void _adoptCookies(const QNetworkReply& reply, bool authenticated, const std::optional<QString>& sentToken);
  [[nodiscard]] static QString _newEpoch();
  // The "cookie" header value that carries the session token.
  [[nodiscard]] static QByteArray _cookieHeader(const QString& token);
  void _closeSockets();

  // Credential record (writes and deletes one at a time, in call order).
  QCoro::Task<> _saveCredential(std::uint64_t generation);
  QCoro::Task<> _deleteCredential(std::uint64_t generation);
  [[nodiscard]] bool _credentialSaveDue() const;
  void _clearSession();
  // Steps 1 to 3 of every sign-in: a fresh generation and epoch, the old credential gone.
  QCoro::Task<std::uint64_t> _beginSignIn();
  // A sign-in that starts a new session like login() with another request.
  [[nodiscard]] QCoro::Task<DravelUser> _cookieSignIn(QString path, Json body);
  // Marks the summary rows the full workflow list has in "watch".
  [[nodiscard]] QCoro::Task<std::vector<WorkflowItem>> _withWorkflowSections(std::vector<WorkflowItem> items);

  friend class WorkspaceLoad;
  friend class LiveEventSubscription;

  QUrl _origin;
  QString _originText;
  Limits _limits;
  Clock* _clock;
  std::shared_ptr<SecureSecretStore> _secretStore;
  std::unique_ptr<QNetworkAccessManager> _client;

  std::optional<QString> _cookie;
  std::optional<QString> _userId;
  std::optional<QString> _epoch;
  std::optional<DravelUser> _profile;
  std::optional<QString> _persistenceWarning;
  SerialChain _secretChain;
  std::uint64_t _generation = 0;
  QList<QPointer<QWebSocket>> _sockets;
  std::optional<std::int64_t> _lastCredentialSaveMs;
  EventStreamTimings _eventTimings;
  bool _nativeAppleSignIn = false;
  std::shared_ptr<ServerOAuth> _serverOAuth;

  // Expires with the repository, so a request that resumes afterwards stops
  // without touching it.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace dravel
