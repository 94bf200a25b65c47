#include "app/platform/freedesktop_notifier.h"

#include <QCoro/QCoroDBus>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDebug>
#include <QVariantMap>

namespace dravel {

namespace {

constexpr auto kAppName = "Dravel";
constexpr auto kLogPrefix = "Notificaciones de escritorio: ";
// A daemon that hangs must not hold back the calls queued behind it.
constexpr int kCallTimeoutMs = 5000;
// The daemon's own default display time.
constexpr int kDefaultExpiry = -1;

}  // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, SoundFile soundFile, QObject* parent)
    : QObject(parent), _bus(std::move(bus)), _soundFile(std::move(soundFile)) {
  // The service may hand a closed notification's id to another one, so a
  // closed notification is forgotten at once.
  if (_bus.isConnected())
    _bus.connect(QString(), QString::fromLatin1(kNotificationsPath),
                 QString::fromLatin1(kNotificationsInterface), QStringLiteral("NotificationClosed"), this,
                 SLOT(_closedByServer(uint, uint)));
}

QDBusMessage FreedesktopNotifier::_call(const char* method) const {
  return QDBusMessage::createMethodCall(
      QString::fromLatin1(kNotificationsService), QString::fromLatin1(kNotificationsPath),
      QString::fromLatin1(kNotificationsInterface), QString::fromLatin1(method));
}

void FreedesktopNotifier::_failed(const QString& what, const QString& error) {
  _available = false;
  qWarning().noquote() << QString::fromLatin1(kLogPrefix) + what + QStringLiteral(": ") + error;
}

QCoro::Task<bool> FreedesktopNotifier::initialize() {
  if (_available) co_return true;
  if (!_bus.isConnected()) {
    if (!std::exchange(_reportedMissing, true))
      qWarning().noquote() << QString::fromLatin1(kLogPrefix) + QStringLiteral("no hay bus de sesión");
    co_return false;
  }
  QDBusPendingCall pending = _bus.asyncCall(_call("GetCapabilities"), kCallTimeoutMs);
  const QDBusMessage reply = co_await pending;
  if (reply.type() == QDBusMessage::ErrorMessage) {
    if (!std::exchange(_reportedMissing, true))
      qWarning().noquote() << QString::fromLatin1(kLogPrefix) + QStringLiteral("servicio no disponible: ") +
                                  reply.errorMessage();
    co_return false;
  }
  _available = true;
  _reportedMissing = false;
  co_return true;
}

QCoro::Task<> FreedesktopNotifier::show(QString tag, DesktopNotification notification) {
  if (!_bus.isConnected()) co_return;
  QVariantMap hints;
  const QString sound = notification.sound && _soundFile ? _soundFile(*notification.sound) : QString();
  if (!sound.isEmpty())
    hints.insert(QStringLiteral("sound-file"), sound);
  else if (notification.silent)
    hints.insert(QStringLiteral("suppress-sound"), true);
  QDBusMessage message = _call("Notify");
  message << QString::fromLatin1(kAppName) << _ids.value(tag, 0u) << QString() << notification.title
          << notification.body << QStringList() << hints << kDefaultExpiry;
  QDBusPendingCall pending = _bus.asyncCall(message, kCallTimeoutMs);
  const QDBusMessage reply = co_await pending;
  if (reply.type() == QDBusMessage::ErrorMessage || reply.arguments().isEmpty()) {
    _failed(QStringLiteral("no se pudo mostrar"), reply.errorMessage());
    co_return;
  }
  _ids.insert(tag, reply.arguments().first().toUInt());
}

QCoro::Task<> FreedesktopNotifier::close(QString tag) {
  const auto id = _ids.find(tag);
  if (id == _ids.end() || !_bus.isConnected()) co_return;
  QDBusMessage message = _call("CloseNotification");
  message << id.value();
  _ids.erase(id);
  QDBusPendingCall pending = _bus.asyncCall(message, kCallTimeoutMs);
  const QDBusMessage reply = co_await pending;
  if (reply.type() == QDBusMessage::ErrorMessage)
    _failed(QStringLiteral("no se pudo cerrar"), reply.errorMessage());
}

void FreedesktopNotifier::_closedByServer(uint id, uint) {
  for (auto entry = _ids.begin(); entry != _ids.end();) {
    if (entry.value() == id)
      entry = _ids.erase(entry);
    else
      ++entry;
  }
}

}  // namespace dravel
