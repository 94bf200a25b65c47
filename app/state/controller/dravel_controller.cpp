#include "app/state/controller/dravel_controller.h"

#include <openssl/rand.h>

#include <QByteArray>
#include <typeinfo>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/data/queue/durable_queue.h"
#include "app/platform/diagnostics.h"
#include "app/platform/platform_apple_authorizer.h"
#include "app/state/controller/dravel_controller_private.h"
#include "app/state/groups/group_document_tags_controller.h"
#include "app/state/local/local_account_data_cleaner.h"
#include "app/state/signals/ai_effect_registry.h"
#include "app/state/signals/ai_signal_prefs.h"
#include "app/state/signals/task_signals_controller.h"

namespace dravel {

namespace controller_detail {

std::optional<DravelException> dravelError(const std::exception_ptr& error) {
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const DravelException& failure) {
    return failure;
  } catch (...) {
    return std::nullopt;
  }
}

QString errorTypeName(const std::exception_ptr& error) {
  if (!error) return QStringLiteral("none");
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& failure) {
    return QString::fromLatin1(typeid(failure).name());
  } catch (...) {
    return QStringLiteral("unknown");
  }
}

}  // namespace controller_detail

namespace {

QString newClientId() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("secure random source unavailable");
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

}  // namespace

Json DravelController::initialSharedConfig() {
  Json config = Json::object();
  config["defaultView"] = "canvas";
  config["defaultCalendarViewMode"] = "calendar";
  config["urgencyDaysThreshold"] = 7;
  return config;
}

DravelController::DravelController(std::shared_ptr<DravelRepository> repository_,
                                   DravelControllerOptions options)
    : repository(std::move(repository_)),
      workspaceStore(std::move(options.workspaceStore)),
      workspaceOrigin(std::move(options.workspaceOrigin)),
      _accountDataCleaner(options.accountDataCleaner ? std::move(options.accountDataCleaner)
                                                     : std::make_shared<PlatformLocalAccountDataCleaner>()),
      _appleAuthorizer(options.appleAuthorizer ? options.appleAuthorizer
                                               : &PlatformAppleAuthorizer::shared()),
      _clock(options.clock ? *options.clock : SystemClock::instance()),
      clientId(newClientId()),
      _aiEffects(std::make_unique<AiEffectRegistry>(_clock)),
      aiSignalNotifications(std::make_shared<NoAiSignalNotifications>()) {}

DravelController::~DravelController() { *_alive = false; }

void DravelController::_notify() {
  _syncWorkflowCopies();
  _syncOfflineRetry();
  emit changed();
}

std::vector<PendingOperation> DravelController::pendingOperations() const {
  return queue ? queue->operations() : std::vector<PendingOperation>{};
}

TaskSignalsController& DravelController::taskSignals() {
  if (!_taskSignals) {
    _taskSignals = std::make_unique<TaskSignalsController>(
        [this](const TaskSignal& signal) { _notifyAiSignal(signal); },
        [this]() -> RequestFunction {
          if (inTaskWindow()) return {};
          auto api = _sharedApiClient();
          if (!api) return {};
          return RequestFunction([api](QString method, QString path, std::optional<Json> body) {
            return api->request(std::move(method), std::move(path), std::move(body));
          });
        },
        _clock);
  }
  return *_taskSignals;
}

bool DravelController::_demoMode() const {
  if (!_demoModeCache)
    _demoModeCache = _apiClient() == nullptr && dynamic_cast<FixtureDravelRepository*>(repository.get()) != nullptr;
  return *_demoModeCache;
}

QString DravelController::sessionKey() const { return clientId + QLatin1Char(':') + QString::number(epoch); }

std::optional<WorkspaceScope> DravelController::_scope() const {
  if (!workspaceOrigin || !user) return std::nullopt;
  return WorkspaceScope{*workspaceOrigin, user->id};
}

DravelApiClient* DravelController::_apiClient() const {
  if (!_apiClientCache) _apiClientCache = dynamic_cast<DravelApiClient*>(repository.get());
  return *_apiClientCache;
}

std::shared_ptr<DravelApiClient> DravelController::_sharedApiClient() const {
  auto* api = _apiClient();
  if (!api) return nullptr;
  return std::shared_ptr<DravelApiClient>(repository, api);
}

DravelController::ListenerHandle DravelController::addRealtimeListener(RealtimeListener listener) {
  const auto handle = _nextListenerHandle++;
  realtimeListeners.emplace_back(handle, std::move(listener));
  return handle;
}

void DravelController::removeRealtimeListener(ListenerHandle handle) {
  for (auto it = realtimeListeners.begin(); it != realtimeListeners.end(); ++it) {
    if (it->first == handle) {
      realtimeListeners.erase(it);
      return;
    }
  }
}

namespace {

QCoro::Task<> guarded(QCoro::Task<> task, const char* what) {
  try {
    co_await std::move(task);
  } catch (const std::exception& failure) {
    syncDiag(QStringLiteral("unhandled %1: %2").arg(QLatin1String(what), QString::fromUtf8(failure.what())));
  } catch (...) {
    syncDiag(QStringLiteral("unhandled %1").arg(QLatin1String(what)));
  }
}

}  // namespace

void DravelController::_start(QCoro::Task<> task, const char* what) {
  // The wrapper starts at once and owns `task`; nothing escapes it.
  auto running = guarded(std::move(task), what);
  Q_UNUSED(running);
}

}  // namespace dravel
