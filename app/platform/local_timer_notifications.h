// The shared timer's desktop notifications: one for each coming phase end,
// replaced as a whole whenever the timer's schedule changes.
#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "app/platform/local_notification_service.h"
#include "app/platform/sounds/timer_sound.h"

namespace dravel {

struct TimerNotification {
  int id = 0;
  QString title;
  QString body;
  QDateTime instant;
  std::optional<TimerSound> sound;
};

class LocalTimerNotifications {
 public:
  // At most this many are scheduled at once; ids below it are cancelled on
  // every replacement.
  static constexpr int kMaxScheduled = 24;

  explicit LocalTimerNotifications(
      std::shared_ptr<LocalNotificationService> service = LocalNotificationService::shared());
  virtual ~LocalTimerNotifications() = default;

  // Cancels the timer notifications scheduled before, from the first given
  // id (0 for an empty list) on, and schedules the first 24 given ones at
  // their instants with their sounds. Nothing when the desktop has no
  // notifications; never throws.
  virtual QCoro::Task<> replaceAll(QList<TimerNotification> notifications);
  // Never throws.
  virtual QCoro::Task<> requestPermission();

  // The service's tag of a timer notification.
  [[nodiscard]] static QString tagOf(int id);

 private:
  std::shared_ptr<LocalNotificationService> _service;
};

}  // namespace dravel
