#include "tests/support/fake_notification_server.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QFile>
#include <QUuid>

namespace dravel::test {

namespace {

constexpr int kDaemonStartMs = 10'000;
// The reason code of a notification the user dismissed.
constexpr uint kDismissedByUser = 2;

}  // namespace

PrivateBus::PrivateBus() {
  const QString config = _dir.filePath(QStringLiteral("bus.conf"));
  QFile file(config);
  if (!_dir.isValid() || !file.open(QIODevice::WriteOnly)) return;
  file.write(
      QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                     "<auth>EXTERNAL</auth><policy context=\"default\">"
                     "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                     "<allow own=\"*\"/></policy></busconfig>\n")
          .arg(_dir.path())
          .toUtf8());
  file.close();
  _daemon.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
  if (!_daemon.waitForStarted(kDaemonStartMs)) return;
  while (!_daemon.canReadLine() && _daemon.waitForReadyRead(kDaemonStartMs)) {
  }
  _address = QString::fromUtf8(_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
  for (const QString& name : _connections) QDBusConnection::disconnectFromBus(name);
  _daemon.terminate();
  if (!_daemon.waitForFinished(kDaemonStartMs)) _daemon.kill();
}

QDBusConnection PrivateBus::connect(const QString& name) {
  const QString unique = name + QUuid::createUuid().toString(QUuid::WithoutBraces);
  _connections << unique;
  return QDBusConnection::connectToBus(_address, unique);
}

FakeNotificationServer::FakeNotificationServer(QDBusConnection bus) : _bus(std::move(bus)) {
  new FakeNotificationsAdaptor(this);
  _registered = _bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this) &&
                _bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

FakeNotificationServer::~FakeNotificationServer() {
  _bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
  _bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

uint FakeNotificationServer::notify(const QString& appName, uint replacesId, const QString& summary,
                                    const QString& body, const QVariantMap& hints) {
  if (failWith) {
    sendErrorReply(QDBusError::Failed, *failWith);
    return 0;
  }
  // As a daemon does: an id it does not show now gets a new one.
  const uint id = open.contains(replacesId) ? replacesId : _nextId++;
  ReceivedNotification notification{id, replacesId, appName, summary, body, hints};
  received << notification;
  open.insert(id, notification);
  return id;
}

void FakeNotificationServer::closeNotification(uint id) {
  if (failWith) {
    sendErrorReply(QDBusError::Failed, *failWith);
    return;
  }
  closed << id;
  open.remove(id);
}

void FakeNotificationServer::dismiss(uint id) {
  open.remove(id);
  emit NotificationClosed(id, kDismissedByUser);
}

FakeNotificationsAdaptor::FakeNotificationsAdaptor(FakeNotificationServer* server)
    : QDBusAbstractAdaptor(server), _server(server) {
  setAutoRelaySignals(true);
}

QStringList FakeNotificationsAdaptor::GetCapabilities() {
  return {QStringLiteral("body"), QStringLiteral("sound")};
}

void FakeNotificationsAdaptor::GetServerInformation(QString& name, QString& vendor, QString& version,
                                                    QString& specVersion) {
  name = QStringLiteral("fake");
  vendor = QStringLiteral("tests");
  version = QStringLiteral("1");
  specVersion = QStringLiteral("1.2");
}

uint FakeNotificationsAdaptor::Notify(const QString& app_name, uint replaces_id, const QString&,
                                      const QString& summary, const QString& body, const QStringList&,
                                      const QVariantMap& hints, int) {
  return _server->notify(app_name, replaces_id, summary, body, hints);
}

void FakeNotificationsAdaptor::CloseNotification(uint id) { _server->closeNotification(id); }

}  // namespace dravel::test
