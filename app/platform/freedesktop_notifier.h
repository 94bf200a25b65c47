// Desktop notifications on a freedesktop desktop: the
// org.freedesktop.Notifications service on the session bus.
#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <functional>

#include "app/platform/local_notification_service.h"

namespace dravel {

inline constexpr auto kNotificationsService = "org.freedesktop.Notifications";
inline constexpr auto kNotificationsPath = "/org/freedesktop/Notifications";
inline constexpr auto kNotificationsInterface = "org.freedesktop.Notifications";

class FreedesktopNotifier final : public QObject, public DesktopNotifier {
  Q_OBJECT

 public:
  // The local file of a sound, or an empty text when there is none.
  using SoundFile = std::function<QString(TimerSound)>;

  explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), SoundFile soundFile = {},
                               QObject* parent = nullptr);

  // True once the service answered; asked again after a failure, since the
  // desktop's notification daemon may start later.
  [[nodiscard]] QCoro::Task<bool> initialize() override;
  QCoro::Task<> show(QString tag, DesktopNotification notification) override;
  QCoro::Task<> close(QString tag) override;

 private slots:
  void _closedByServer(uint id, uint reason);

 private:
  [[nodiscard]] QDBusMessage _call(const char* method) const;
  void _failed(const QString& what, const QString& error);

  QDBusConnection _bus;
  SoundFile _soundFile;
  bool _available = false;
  // Whether the last initialisation failed; its log line is written once.
  bool _reportedMissing = false;
  // The service's id of what is shown under each tag.
  QHash<QString, uint> _ids;
};

}  // namespace dravel
