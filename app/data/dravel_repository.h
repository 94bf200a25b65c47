// The boundary between the controllers and whatever answers them: the
// repository, the raw API client, the side interfaces a caller tests for one
// by one (dynamic_cast), and the values that cross that boundary.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/account_deletion_summary.h"
#include "app/data/api_event_stream.h"
#include "app/models/base/errors.h"
#include "app/models/json/json.h"

namespace dravel {

struct TaskItem;
struct FlashcardItem;
struct FocusTag;
struct ContactSuggestion;
struct Workspace;
struct TaskDraft;
struct TaskPatch;

// The signed-in user.
struct DravelUser {
  QString id;
  QString name;
  QString email;

  // "id" must be a string (FormatError otherwise); name and email default to "".
  [[nodiscard]] static DravelUser fromJson(const Json& row);
  // {"id", "name", "email"}, all texts.
  [[nodiscard]] Json toJson() const;

  friend bool operator==(const DravelUser&, const DravelUser&) = default;
};

struct SessionContext {
  QUrl origin;
};

struct RestoredSession {
  SessionContext context;
  // The server's answer when online, the stored profile when offline.
  DravelUser profile;
  // True when the server confirmed the session, false when it was unreachable.
  bool online = false;
};

struct RegistrationResult {
  bool verificationEmailSent = false;
  QString message;
};

// The common answer of an operation that noticed the session changed while it ran.
inline const QString kSessionChangedMessage = QStringLiteral("La sesión cambió.");
inline constexpr int kSessionChangedStatus = 409;

class DravelRepository {
 public:
  virtual ~DravelRepository() = default;

  [[nodiscard]] virtual QCoro::Task<DravelUser> me() = 0;
  // Ends any previous session first; the caller completes the session with me().
  [[nodiscard]] virtual QCoro::Task<DravelUser> login(QString email, QString password) = 0;
  // Ends the session locally whatever the server knows.
  virtual QCoro::Task<> logout() = 0;
  [[nodiscard]] virtual QCoro::Task<Workspace> loadWorkspace() = 0;
  [[nodiscard]] virtual QCoro::Task<TaskItem> createTask(TaskDraft draft) = 0;
  [[nodiscard]] virtual QCoro::Task<TaskItem> updateTask(TaskItem task, TaskPatch patch) = 0;
  [[nodiscard]] virtual QCoro::Task<TaskItem> updateStatus(TaskItem task, QString status,
                                                           std::optional<QString> customStatusId) = 0;
  // Grade 0 to 4.
  virtual QCoro::Task<> reviewFlashcard(FlashcardItem card, int grade) = 0;
  [[nodiscard]] virtual QCoro::Task<std::vector<ContactSuggestion>> contactSuggestions(QString query,
                                                                                       int limit) = 0;
};

// A request function over the REST interface: method, path under "/api/",
// optional body; answers the decoded "data" of the server's answer.
using RequestFunction =
    std::function<QCoro::Task<Json>(QString method, QString path, std::optional<Json> body)>;

// Raw access to the server's REST interface and its event stream.
class DravelApiClient {
 public:
  virtual ~DravelApiClient() = default;

  // Answers the server's "data" (any JSON value) or throws DravelException.
  [[nodiscard]] virtual QCoro::Task<Json> request(QString method, QString path,
                                                  std::optional<Json> body = std::nullopt) = 0;
  // Synchronous; nothing happens until the stream is listened to. Whoever
  // listens reconnects; the client never does.
  [[nodiscard]] virtual std::unique_ptr<ApiEventStream> events() = 0;
};

class SettingsApi {
 public:
  virtual ~SettingsApi() = default;
  virtual QCoro::Task<> saveTheme(QString theme) = 0;
  // `config` is a JSON object.
  virtual QCoro::Task<> saveSharedConfig(Json config) = 0;
};

class GroupDocumentTagsApi {
 public:
  virtual ~GroupDocumentTagsApi() = default;
  [[nodiscard]] virtual QCoro::Task<std::vector<FocusTag>> loadGroupDocumentTags(QString groupId) = 0;
};

class RestorableSessionRepository {
 public:
  virtual ~RestorableSessionRepository() = default;
  // None when no session is stored.
  [[nodiscard]] virtual QCoro::Task<std::optional<RestoredSession>> restoreSession() = 0;
};

class SessionPersistenceHealth {
 public:
  virtual ~SessionPersistenceHealth() = default;
  // The last failure of the secure credential store, if any.
  [[nodiscard]] virtual std::optional<QString> persistenceWarning() const = 0;
};

class AccountApi {
 public:
  virtual ~AccountApi() = default;
  [[nodiscard]] virtual QCoro::Task<RegistrationResult> registerAccount(QString email, QString name,
                                                                        QString password) = 0;
  // The text to show.
  [[nodiscard]] virtual QCoro::Task<QString> resendVerification(QString email) = 0;
  [[nodiscard]] virtual QCoro::Task<AccountDeletionSummary> accountDeletionSummary() = 0;
  virtual QCoro::Task<> deleteAccount(QString confirmation, std::optional<QString> password) = 0;
};

}  // namespace dravel
