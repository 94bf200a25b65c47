// Local desktop notifications: the desktop's side, which shows and removes
// notifications now, and the process's service over it, which also shows
// them at a later instant by waiting on the clock.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "app/platform/clock.h"
#include "app/platform/serial_chain.h"
#include "app/platform/sounds/timer_sound.h"

namespace dravel {

struct DesktopNotification {
  QString title;
  QString body;
  std::optional<TimerSound> sound;
  // Without a sound of its own: silent, not even the desktop's own sound.
  bool silent = false;
};

// What the desktop offers. Nothing here throws: the desktop's failures are
// logged and dropped, since a notification is never worth an error.
class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  // Whether this desktop can show notifications now.
  [[nodiscard]] virtual QCoro::Task<bool> initialize() = 0;
  // Shows the notification under `tag`, in place of one shown under it.
  virtual QCoro::Task<> show(QString tag, DesktopNotification notification) = 0;
  // Takes away what is shown under `tag`, if anything.
  virtual QCoro::Task<> close(QString tag) = 0;
};

// A desktop without notifications (the Windows build): it says so when it
// initialises and shows nothing.
class UnavailableDesktopNotifier final : public DesktopNotifier {
 public:
  [[nodiscard]] QCoro::Task<bool> initialize() override { co_return false; }
  QCoro::Task<> show(QString, DesktopNotification) override { co_return; }
  QCoro::Task<> close(QString) override { co_return; }
};

// The process's local-notification service. The desktop cannot hold a
// notification for later, so one scheduled for an instant waits here on the
// clock and is shown when it is due (while the process runs). Calls reach
// the desktop one at a time in call order, so a close never overtakes the
// show it answers. Made with std::make_shared.
class LocalNotificationService final : public std::enable_shared_from_this<LocalNotificationService> {
 public:
  LocalNotificationService(std::shared_ptr<DesktopNotifier> notifier, Clock& clock);

  // The shared instance; shows nothing until setShared() gave it a desktop.
  [[nodiscard]] static std::shared_ptr<LocalNotificationService> shared();
  static void setShared(std::shared_ptr<LocalNotificationService> service);

  [[nodiscard]] QCoro::Task<bool> initialize();
  // Runs the desktop's initialisation: a desktop that has notifications
  // asks no permission for them, and one without them has nothing to ask.
  QCoro::Task<> requestPermission();
  QCoro::Task<> show(QString tag, DesktopNotification notification);
  // Shows the notification at `atMs` (ms since the epoch) in place of one
  // waiting under the same tag; an instant already past shows it at once.
  void schedule(QString tag, DesktopNotification notification, std::int64_t atMs);
  // Drops the waiting notification of the tag and takes away a shown one.
  QCoro::Task<> cancel(QString tag);

  // The tags waiting or shown and not cancelled since.
  [[nodiscard]] QStringList tags() const;
  [[nodiscard]] Clock& clock() const { return _clock; }

 private:
  void _fire(const QString& tag, DesktopNotification notification);

  std::shared_ptr<DesktopNotifier> _notifier;
  Clock& _clock;
  SerialChain _chain;
  std::map<QString, ClockTimer> _waiting;
  std::set<QString> _shown;
};

}  // namespace dravel
