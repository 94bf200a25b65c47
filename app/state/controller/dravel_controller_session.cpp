// Opening and closing the session: restore online or offline, the sign-ins,
// sign-out, registration, account deletion and the two failure steps.
#include "app/data/http/apple_sign_in.h"
#include "app/data/http/server_oauth.h"
#include "app/data/http/sign_in_repositories.h"
#include "app/data/queue/durable_queue.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/data/store/workspace_snapshot_codec.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"
#include "app/state/groups/group_document_tags_controller.h"
#include "app/state/local/local_account_data_cleaner.h"
#include "app/state/signals/ai_effect_registry.h"
#include "app/state/signals/task_signals_controller.h"

namespace dravel {

using namespace controller_detail;

namespace {

const QString kGoogleUnavailable =
    QStringLiteral("El acceso con Google no está disponible en este dispositivo.");
const QString kAppleUnavailable =
    QStringLiteral("Iniciar sesión con Apple no está disponible en este dispositivo.");
const QString kServerSignInFailed = QStringLiteral("No se pudo completar el acceso.");
const QString kRegisterUnavailable = QStringLiteral("Crear cuentas no está disponible aquí.");
const QString kSignInToDelete = QStringLiteral("Inicia sesión para eliminar tu cuenta.");
const QString kDeletedAfterSessionEnded = QStringLiteral(
    "La sesión terminó y borramos los datos de este dispositivo. Si tu cuenta sigue existiendo, "
    "inicia sesión y vuelve a eliminarla.");
const QString kDeleted = QStringLiteral("Tu cuenta fue eliminada y borramos sus datos de este dispositivo.");

// The server could not be reached at all: no answer, no status.
// The stored snapshot; the encrypted store reads it straight into the
// records, any other store through its JSON.
QCoro::Task<std::optional<Workspace>> readSnapshot(WorkspaceStore& store, WorkspaceScope scope) {
  if (auto* encrypted = dynamic_cast<EncryptedWorkspaceStore*>(&store)) {
    auto reading = encrypted->readWorkspace(std::move(scope));
    std::optional<Workspace> workspace = co_await std::move(reading);
    co_return workspace;
  }
  auto reading = store.read(std::move(scope), QString::fromLatin1(kSnapshotRecord));
  const std::optional<Json> record = co_await std::move(reading);
  std::optional<Workspace> workspace;
  if (record) workspace = decodeWorkspace(*record);
  co_return workspace;
}

bool unreachable(const std::exception_ptr& error) {
  const auto failure = dravelError(error);
  return failure && !failure->statusCode() && !failure->answerStatus();
}

}  // namespace

// ---- Failures ----

void DravelController::_failure(std::exception_ptr failure) {
  const auto refusal = dravelError(failure);
  error = refusal ? refusal->message() : kGenericFailure;
  const auto status = refusal ? refusal->statusCode() : std::nullopt;
  if (status == 401 || (status == 403 && !user)) {
    _clear();
    phase = DravelPhase::signedOut;
    return;
  }
  phase = user ? DravelPhase::ready : DravelPhase::error;
}

QCoro::Task<> DravelController::_writeFailure(std::exception_ptr failure) {
  const auto refusal = dravelError(failure);
  if (!refusal || refusal->statusCode() != 401) {
    _failure(failure);
    co_return;
  }
  ++epoch;
  _clear();
  phase = DravelPhase::signedOut;
  error = refusal->message();
  _notify();
  co_await repository->logout();
}

// ---- Session restore ----

QCoro::Task<bool> DravelController::_settleOnlineLoad(std::uint64_t epoch_) {
  const auto alive = aliveToken();
  auto capabilities = _loadCapabilities(epoch_);
  co_await std::move(capabilities);
  if (alive.expired() || epoch != epoch_) co_return false;
  if (_groupDocumentTags && _lastWorkspace) _groupDocumentTags->updateProjection(*_lastWorkspace);
  auto quarantine = _quarantineUnavailable();
  co_await std::move(quarantine);
  co_return !alive.expired() && epoch == epoch_;
}

QCoro::Task<> DravelController::restoreSession() {
  auto* restorable = dynamic_cast<RestorableSessionRepository*>(repository.get());
  if (!restorable) co_return;
  const auto alive = aliveToken();
  const auto epoch_ = ++epoch;
  const auto current = [&] { return !alive.expired() && epoch == epoch_; };
  _clear();
  phase = DravelPhase::loading;
  error.reset();
  _notify();

  std::exception_ptr failure;
  try {
    auto restoring = restorable->restoreSession();
    const auto session = co_await std::move(restoring);
    if (!current()) co_return;
    if (!session) {
      phase = DravelPhase::signedOut;
      _notify();
      co_return;
    }
    user = session->profile;
    offline = !session->online;
    auto activating = _activateQueue(epoch_);
    co_await std::move(activating);
    if (!current()) co_return;

    std::shared_ptr<const Workspace> workspace;
    if (!offline) {
      try {
        auto loading = repository->loadWorkspace();
        workspace = std::make_shared<const Workspace>(co_await std::move(loading));
      } catch (...) {
        // `me` answered, but the load did not reach the server: open from
        // the local copy as if the check had failed too.
        if (!unreachable(std::current_exception())) throw;
        if (current()) offline = true;
      }
      if (!current()) co_return;
    }
    if (offline) {
      const auto scope = _scope();
      if (workspaceStore && scope) {
        auto reading = readSnapshot(*workspaceStore, *scope);
        std::optional<Workspace> stored = co_await std::move(reading);
        if (!current()) co_return;
        if (stored) workspace = std::make_shared<const Workspace>(std::move(*stored));
      }
    }
    if (workspace) {
      // The snapshot write encodes the workspace when it runs, after its delay:
      // nothing of that holds up the screens that wait for this restore.
      (void)_apply(workspace, true, false);
      if (!offline) {
        _scheduleSnapshot(workspace, epoch_, std::nullopt);
        auto settling = _settleOnlineLoad(epoch_);
        if (!co_await std::move(settling)) co_return;
      }
    } else if (offline) {
      syncError = kNoLocalCopy;
    }
    auto preferences = _loadDevicePreferences(epoch_);
    co_await std::move(preferences);
    if (!current()) co_return;
    phase = DravelPhase::ready;
    if (!offline) {
      _start(_flushDurable(epoch_), "restore flush");
      _connectEvents(epoch_);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!current()) co_return;
  if (failure && !_googleOutcome(failure)) _failure(failure);
  _notify();
}

// ---- Sign-in ----

QCoro::Task<> DravelController::_signIn(std::function<QCoro::Task<>()> action) {
  const auto alive = aliveToken();
  const auto epoch_ = ++epoch;
  const auto current = [&] { return !alive.expired() && epoch == epoch_; };
  _clear();
  error.reset();
  signInNotice.reset();
  phase = DravelPhase::loading;
  _notify();

  std::exception_ptr failure;
  try {
    auto signingIn = action();
    co_await std::move(signingIn);
    if (!current()) co_return;
    auto asking = repository->me();
    auto signedIn = co_await std::move(asking);
    if (!current()) co_return;
    user = std::move(signedIn);
    auto loading = repository->loadWorkspace();
    auto workspace = std::make_shared<const Workspace>(co_await std::move(loading));
    if (!current()) co_return;
    auto activating = _activateQueue(epoch_);
    co_await std::move(activating);
    if (!current()) co_return;
    (void)_apply(workspace, true, false);
    _scheduleSnapshot(workspace, epoch_, std::nullopt);
    auto settling = _settleOnlineLoad(epoch_);
    if (!co_await std::move(settling)) co_return;
    auto preferences = _loadDevicePreferences(epoch_);
    co_await std::move(preferences);
    if (!current()) co_return;
    phase = DravelPhase::ready;
    _start(_flushDurable(epoch_), "sign-in flush");
    _connectEvents(epoch_);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!current()) co_return;
  if (failure) {
    if (statusOf(failure) == 401) {
      ++epoch;
      co_await repository->logout();
      if (alive.expired()) co_return;
    }
    _failure(failure);
  }
  _notify();
}

QCoro::Task<> DravelController::login(QString email, QString password) {
  auto repo = repository;
  auto signingIn = _signIn([repo, email, password]() -> QCoro::Task<> {
    // Copied before the first suspension: the closure may be gone afterwards.
    auto target = repo;
    auto call = target->login(email, password);
    co_await std::move(call);
  });
  co_await std::move(signingIn);
}

// ---- Server and Apple sign-ins ----

bool DravelController::supportsGoogleLogin() const {
  const auto* oauth = dynamic_cast<const ServerOAuthRepository*>(repository.get());
  return oauth && oauth->supportsServerOAuth(QStringLiteral("google"));
}

bool DravelController::supportsAppleLogin() const {
  const auto* apple = dynamic_cast<const AppleSessionRepository*>(repository.get());
  const auto* oauth = dynamic_cast<const ServerOAuthRepository*>(repository.get());
  return (apple && apple->nativeAppleSignIn()) ||
         (oauth && oauth->supportsServerOAuth(QStringLiteral("apple")));
}

bool DravelController::googleInProgress() const { return serverOAuthProvider == QStringLiteral("google"); }

void DravelController::_endServerOAuth() {
  _serverOAuthActive = false;
  serverOAuthProvider.reset();
  appleInProgress = false;
}

bool DravelController::_googleOutcome(std::exception_ptr failure) {
  const GoogleSignInException* outcome = nullptr;
  try {
    std::rethrow_exception(failure);
  } catch (const GoogleSignInException& e) {
    _clear();
    phase = DravelPhase::signedOut;
    switch (e.outcome()) {
      case GoogleSignInOutcome::cancelled:
        error.reset();
        signInNotice.reset();
        break;
      case GoogleSignInOutcome::linkSent:
        error.reset();
        signInNotice = e.message();
        break;
      case GoogleSignInOutcome::failed:
        error = e.message();
        signInNotice.reset();
        break;
    }
    return true;
  } catch (...) {
  }
  Q_UNUSED(outcome);
  return false;
}

QCoro::Task<bool> DravelController::_serverLogin(QString provider) {
  auto* oauth = dynamic_cast<ServerOAuthRepository*>(repository.get());
  if (!oauth) co_return false;
  const auto alive = aliveToken();
  if (_serverOAuthActive) {
    auto cancelling = cancelServerLogin();
    co_await std::move(cancelling);
    if (alive.expired()) co_return false;
  }
  const auto generation = ++_serverOAuthGeneration;
  _serverOAuthActive = true;
  serverOAuthProvider = provider;
  retryProvider.reset();
  if (provider == QLatin1String("apple")) appleInProgress = true;
  error.reset();
  signInNotice.reset();
  _notify();

  std::optional<MobileGrant> grant;
  std::exception_ptr failure;
  try {
    auto authorizing = oauth->authorizeWithServer(provider);
    grant = co_await std::move(authorizing);
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired() || _serverOAuthGeneration != generation) co_return false;
  _endServerOAuth();
  if (failure) {
    if (!_googleOutcome(failure)) {
      const auto refusal = dravelError(failure);
      error = refusal ? refusal->message() : kServerSignInFailed;
      retryProvider = provider;
    } else {
      bool offerRetry = false;
      try {
        std::rethrow_exception(failure);
      } catch (const GoogleSignInException& e) {
        offerRetry = e.outcome() == GoogleSignInOutcome::failed;
      } catch (...) {
      }
      if (offerRetry) retryProvider = provider;
    }
    _notify();
    co_return false;
  }
  auto repo = repository;
  const MobileGrant granted = *grant;
  auto signingIn = _signIn([repo, granted]() -> QCoro::Task<> {
    auto target = std::dynamic_pointer_cast<ServerOAuthRepository>(repo);
    const auto code = granted;
    auto call = target->exchangeMobileGrant(code);
    co_await std::move(call);
  });
  co_await std::move(signingIn);
  if (alive.expired()) co_return false;
  if (phase != DravelPhase::ready && error) retryProvider = provider;
  co_return phase == DravelPhase::ready;
}

QCoro::Task<bool> DravelController::startGoogleLogin() {
  if (!supportsGoogleLogin()) {
    error = kGoogleUnavailable;
    _notify();
    co_return false;
  }
  error.reset();
  signInNotice.reset();
  auto signingIn = _serverLogin(QStringLiteral("google"));
  co_return co_await std::move(signingIn);
}

QCoro::Task<> DravelController::loginWithApple() {
  auto* apple = dynamic_cast<AppleSessionRepository*>(repository.get());
  const bool http = dynamic_cast<RestorableSessionRepository*>(repository.get()) != nullptr;
  if (!http) {
    if (supportsAppleLogin()) {
      auto signingIn = _serverLogin(QStringLiteral("apple"));
      co_await std::move(signingIn);
    }
    co_return;
  }
  if (!supportsAppleLogin()) {
    error = kAppleUnavailable;
    _notify();
    co_return;
  }
  if (appleInProgress && !serverOAuthProvider) co_return;
  error.reset();
  signInNotice.reset();
  if (!(apple && apple->nativeAppleSignIn())) {
    auto signingIn = _serverLogin(QStringLiteral("apple"));
    co_await std::move(signingIn);
    co_return;
  }
  const auto alive = aliveToken();
  appleInProgress = true;
  _notify();
  const QString nonce = newAppleNonce();
  AppleAuthorization answer;
  try {
    auto authorizing = _appleAuthorizer->authorize(appleNonceHash(nonce));
    answer = co_await std::move(authorizing);
  } catch (...) {
    if (!alive.expired()) appleInProgress = false;
    throw;
  }
  if (alive.expired()) co_return;
  appleInProgress = false;
  if (std::holds_alternative<AppleCancelled>(answer)) {
    _notify();
  } else if (const auto* failed = std::get_if<AppleFailed>(&answer)) {
    error = failed->message;
    _notify();
  } else {
    auto repo = repository;
    const AppleCredential credential = std::get<AppleAuthorized>(answer).credential;
    auto signingIn = _signIn([repo, credential, nonce]() -> QCoro::Task<> {
      auto target = std::dynamic_pointer_cast<AppleSessionRepository>(repo);
      auto call = target->loginWithApple(credential, nonce);
      co_await std::move(call);
    });
    co_await std::move(signingIn);
  }
}

QCoro::Task<> DravelController::cancelServerLogin() {
  if (!_serverOAuthActive) co_return;
  ++_serverOAuthGeneration;
  _endServerOAuth();
  error.reset();
  _notify();
  if (auto* oauth = dynamic_cast<ServerOAuthRepository*>(repository.get())) {
    auto cancelling = oauth->cancelServerOAuth();
    co_await std::move(cancelling);
  }
}

QCoro::Task<> DravelController::retryServerLogin() {
  if (retryProvider == QStringLiteral("apple")) {
    auto signingIn = loginWithApple();
    co_await std::move(signingIn);
  } else if (retryProvider == QStringLiteral("google")) {
    auto signingIn = startGoogleLogin();
    co_await std::move(signingIn);
  }
}

// ---- Sign-out and account ----

QCoro::Task<> DravelController::logout() {
  ++epoch;
  _clear();
  if (_aiEffects) _aiEffects->clear();
  taskSignals().clear();
  error.reset();
  phase = DravelPhase::signedOut;
  _notify();
  auto repo = repository;
  co_await repo->logout();
}

QCoro::Task<RegistrationResult> DravelController::registerAccount(QString email, QString name,
                                                                  QString password) {
  auto* account = dynamic_cast<AccountApi*>(repository.get());
  if (!account) throw DravelException(kRegisterUnavailable);
  auto registering = account->registerAccount(email, name, password);
  co_return co_await std::move(registering);
}

QCoro::Task<AccountDeletionSummary> DravelController::loadAccountDeletionSummary() {
  auto* account = dynamic_cast<AccountApi*>(repository.get());
  if (!account || !user) throw DravelException(kSignInToDelete);
  auto loading = account->accountDeletionSummary();
  co_return co_await std::move(loading);
}

QCoro::Task<> DravelController::deleteAccount(QString confirmation, std::optional<QString> password) {
  auto* account = dynamic_cast<AccountApi*>(repository.get());
  if (!account || !user) throw DravelException(kSignInToDelete);
  if (_accountDeletionRunning) co_return;
  const auto alive = aliveToken();
  _accountDeletionRunning = true;
  _notify();
  bool sessionEnded = false;
  try {
    auto deleting = account->deleteAccount(confirmation, password);
    co_await std::move(deleting);
  } catch (...) {
    const auto failure = std::current_exception();
    if (statusOf(failure) != 401) {
      if (!alive.expired()) {
        _accountDeletionRunning = false;
        _notify();
      }
      throw;
    }
    sessionEnded = true;
  }
  if (alive.expired()) co_return;
  _accountDeletionRunning = false;
  _notify();
  const auto origin = workspaceOrigin;
  const auto userId = user ? user->id : QString();
  auto signingOut = logout();
  co_await std::move(signingOut);
  if (alive.expired()) co_return;
  if (origin && !userId.isEmpty()) {
    auto cleaner = _accountDataCleaner;
    auto wiping = cleaner->wipe(WorkspaceScope{*origin, userId}, workspaceStore);
    co_await std::move(wiping);
    if (alive.expired()) co_return;
  }
  signInNotice = sessionEnded ? kDeletedAfterSessionEnded : kDeleted;
  _notify();
}

QCoro::Task<std::vector<ContactSuggestion>> DravelController::contactSuggestions(QString query, int limit) {
  const auto trimmed = query.trimmed();
  if (trimmed.isEmpty()) co_return std::vector<ContactSuggestion>{};
  try {
    auto asking = repository->contactSuggestions(trimmed, limit);
    auto suggestions = co_await std::move(asking);
    co_return suggestions;
  } catch (...) {
    co_return std::vector<ContactSuggestion>{};
  }
}

}  // namespace dravel
