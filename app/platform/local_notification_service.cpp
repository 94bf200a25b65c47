#include "app/platform/local_notification_service.h"

#include <algorithm>

namespace dravel {

namespace {

std::shared_ptr<LocalNotificationService>& sharedSlot() {
  static auto service = std::make_shared<LocalNotificationService>(
      std::make_shared<UnavailableDesktopNotifier>(), SystemClock::instance());
  return service;
}

}  // namespace

LocalNotificationService::LocalNotificationService(std::shared_ptr<DesktopNotifier> notifier, Clock& clock)
    : _notifier(std::move(notifier)), _clock(clock) {}

std::shared_ptr<LocalNotificationService> LocalNotificationService::shared() { return sharedSlot(); }

void LocalNotificationService::setShared(std::shared_ptr<LocalNotificationService> service) {
  sharedSlot() = std::move(service);
}

QCoro::Task<bool> LocalNotificationService::initialize() {
  auto self = shared_from_this();
  auto turn = co_await _chain.turn();
  auto asking = _notifier->initialize();
  const bool available = co_await std::move(asking);
  co_return available;
}

QCoro::Task<> LocalNotificationService::requestPermission() {
  auto initializing = initialize();
  co_await std::move(initializing);
}

QCoro::Task<> LocalNotificationService::show(QString tag, DesktopNotification notification) {
  auto self = shared_from_this();
  _shown.insert(tag);
  auto turn = co_await _chain.turn();
  auto showing = _notifier->show(tag, std::move(notification));
  co_await std::move(showing);
}

void LocalNotificationService::schedule(QString tag, DesktopNotification notification, std::int64_t atMs) {
  const std::int64_t delay = std::max<std::int64_t>(atMs - _clock.nowMs(), 0);
  std::weak_ptr<LocalNotificationService> weak = weak_from_this();
  _waiting.insert_or_assign(tag, _clock.callAfter(delay, [weak, tag, notification] {
    if (const auto self = weak.lock()) self->_fire(tag, notification);
  }));
}

void LocalNotificationService::_fire(const QString& tag, DesktopNotification notification) {
  _waiting.erase(tag);
  // Runs on by itself; nothing below it throws.
  (void)show(tag, std::move(notification));
}

QCoro::Task<> LocalNotificationService::cancel(QString tag) {
  auto self = shared_from_this();
  _waiting.erase(tag);
  const bool wasShown = _shown.erase(tag) > 0;
  if (!wasShown) co_return;
  auto turn = co_await _chain.turn();
  auto closing = _notifier->close(tag);
  co_await std::move(closing);
}

QStringList LocalNotificationService::tags() const {
  QStringList tags;
  for (const auto& [tag, timer] : _waiting) tags << tag;
  for (const auto& tag : _shown)
    if (!_waiting.contains(tag)) tags << tag;
  return tags;
}

}  // namespace dravel
