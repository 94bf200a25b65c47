// A bus of the test's own and a stand-in for the desktop's notification
// daemon (org.freedesktop.Notifications) registered on it.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <optional>

namespace dravel::test {

// A dbus-daemon of the test's own, with no services that start on demand,
// so nothing of the machine's desktop answers on it.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  [[nodiscard]] bool running() const { return !_address.isEmpty(); }
  // A new connection to the bus under a name of its own.
  [[nodiscard]] QDBusConnection connect(const QString& name);

 private:
  QTemporaryDir _dir;
  QProcess _daemon;
  QString _address;
  QStringList _connections;
};

// One Notify call as the daemon received it.
struct ReceivedNotification {
  uint id = 0;
  uint replacesId = 0;
  QString appName;
  QString summary;
  QString body;
  QVariantMap hints;
};

class FakeNotificationServer final : public QObject, protected QDBusContext {
  Q_OBJECT

 public:
  // Registers the service on `bus`; registered() says whether it worked.
  explicit FakeNotificationServer(QDBusConnection bus);
  ~FakeNotificationServer() override;

  [[nodiscard]] bool registered() const { return _registered; }
  // Every Notify, in order.
  QList<ReceivedNotification> received;
  // Every CloseNotification's id, in order.
  QList<uint> closed;
  // The notifications shown now, by id.
  QMap<uint, ReceivedNotification> open;
  // When set, Notify and CloseNotification answer this D-Bus error.
  std::optional<QString> failWith;

  // The user dismisses a notification: it goes and NotificationClosed is sent.
  void dismiss(uint id);

  // Called through the adaptor.
  uint notify(const QString& appName, uint replacesId, const QString& summary, const QString& body,
              const QVariantMap& hints);
  void closeNotification(uint id);

 signals:
  void NotificationClosed(uint id, uint reason);

 private:
  QDBusConnection _bus;
  bool _registered = false;
  uint _nextId = 1;
};

class FakeNotificationsAdaptor final : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  explicit FakeNotificationsAdaptor(FakeNotificationServer* server);

 public slots:
  QStringList GetCapabilities();
  void GetServerInformation(QString& name, QString& vendor, QString& version, QString& specVersion);
  uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& hints, int expire_timeout);
  void CloseNotification(uint id);

 signals:
  void NotificationClosed(uint id, uint reason);

 private:
  FakeNotificationServer* _server;
};

}  // namespace dravel::test
