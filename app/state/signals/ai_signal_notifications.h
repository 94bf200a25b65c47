// Where the main controller sends the desktop notification of a new AI
// signal that needs the user; it starts with the sink that shows nothing.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

#include "app/platform/local_notification_service.h"

namespace dravel {

class AiSignalNotifications {
 public:
  virtual ~AiSignalNotifications() = default;
  // Shows a notification for the key (a task id, or task id "|" subtask
  // id); never fails.
  virtual QCoro::Task<> show(QString key) = 0;
};

class NoAiSignalNotifications final : public AiSignalNotifications {
 public:
  QCoro::Task<> show(QString key) override { co_return; }
};

// The desktop notification of a signal, one per key: a newer one for the
// same key takes the place of the shown one.
class LocalAiSignalNotifications final : public AiSignalNotifications {
 public:
  explicit LocalAiSignalNotifications(
      std::shared_ptr<LocalNotificationService> service = LocalNotificationService::shared());

  QCoro::Task<> show(QString key) override;
  // Never throws.
  QCoro::Task<> requestPermission();

  // The service's tag of a key's notification.
  [[nodiscard]] static QString tagOf(const QString& key);

 private:
  std::shared_ptr<LocalNotificationService> _service;
};

}  // namespace dravel
