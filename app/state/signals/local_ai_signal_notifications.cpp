#include "app/state/signals/ai_signal_notifications.h"

namespace dravel {

namespace {

constexpr auto kAiSignalTagPrefix = "ai-signal/";
constexpr auto kAiSignalTitle = "Avisos de IA";
constexpr auto kAiSignalBody = "Una IA te necesita o espera tu respuesta.";

}  // namespace

LocalAiSignalNotifications::LocalAiSignalNotifications(std::shared_ptr<LocalNotificationService> service)
    : _service(std::move(service)) {}

QString LocalAiSignalNotifications::tagOf(const QString& key) {
  return QLatin1String(kAiSignalTagPrefix) + key;
}

QCoro::Task<> LocalAiSignalNotifications::show(QString key) {
  auto service = _service;
  auto initializing = service->initialize();
  if (!co_await std::move(initializing)) co_return;
  auto showing = service->show(
      tagOf(key),
      DesktopNotification{QString::fromUtf8(kAiSignalTitle), QString::fromUtf8(kAiSignalBody), std::nullopt});
  co_await std::move(showing);
}

QCoro::Task<> LocalAiSignalNotifications::requestPermission() { return _service->requestPermission(); }

}  // namespace dravel
