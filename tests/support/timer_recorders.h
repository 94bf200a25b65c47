// Stand-ins that record what the shared timer asks of the platform: the
// sounds it plays and the notification lists it hands over (passed on to
// the real service over a desktop that records what it is shown).
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>
#include <utility>
#include <vector>

#include "app/platform/clock.h"
#include "app/platform/local_notification_service.h"
#include "app/platform/local_timer_notifications.h"
#include "app/platform/sounds/timer_sound_player.h"

namespace dravel::test {

class RecordingSoundPlayer final : public TimerSoundPlayer {
 public:
  QCoro::Task<> play(TimerSound sound, double volume) override {
    played.emplace_back(sound, volume);
    co_return;
  }
  QCoro::Task<> preload() override {
    ++preloads;
    co_return;
  }
  [[nodiscard]] QStringList names() const {
    QStringList out;
    for (const auto& [sound, volume] : played) out << timerSoundName(sound);
    return out;
  }
  std::vector<std::pair<TimerSound, double>> played;
  int preloads = 0;
};

class RecordingDesktop final : public DesktopNotifier {
 public:
  QCoro::Task<bool> initialize() override { co_return true; }
  QCoro::Task<> show(QString tag, DesktopNotification notification) override {
    shown.emplace_back(std::move(tag), std::move(notification));
    co_return;
  }
  QCoro::Task<> close(QString) override { co_return; }
  std::vector<std::pair<QString, DesktopNotification>> shown;
};

class RecordingTimerNotifications final : public LocalTimerNotifications {
 public:
  explicit RecordingTimerNotifications(Clock& clock)
      : RecordingTimerNotifications(clock, std::make_shared<RecordingDesktop>()) {}
  RecordingTimerNotifications(Clock& clock, std::shared_ptr<RecordingDesktop> made)
      : LocalTimerNotifications(std::make_shared<LocalNotificationService>(made, clock)), desktop(made) {}

  QCoro::Task<> replaceAll(QList<TimerNotification> notifications) override {
    lists << notifications;
    return LocalTimerNotifications::replaceAll(std::move(notifications));
  }
  QCoro::Task<> requestPermission() override {
    ++permissions;
    return LocalTimerNotifications::requestPermission();
  }

  QList<QList<TimerNotification>> lists;
  int permissions = 0;
  std::shared_ptr<RecordingDesktop> desktop;
};

}  // namespace dravel::test
