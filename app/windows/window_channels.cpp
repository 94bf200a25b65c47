#include "app/windows/window_channels.h"

#include <QHash>
#include <QCoreApplication>
#include <QCoreApplication>

namespace dravel {

namespace {

QHash<QString, std::shared_ptr<WindowMessageHandler>>& handlers() {
  static QHash<QString, std::shared_ptr<WindowMessageHandler>> registered;
  return registered;
}

// Completes at the next turn of the event loop.
struct NextTurn {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const {
    // A posted call, cheaper than a zero timer.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
  }
  void await_resume() const noexcept {}
};

}  // namespace

void WindowChannels::listen(const QString& name, WindowMessageHandler handler) {
  if (handler)
    handlers().insert(name, std::make_shared<WindowMessageHandler>(std::move(handler)));
  else
    handlers().remove(name);
}

bool WindowChannels::listened(const QString& name) { return handlers().contains(name); }

QCoro::Task<WindowMessage> WindowChannels::send(QString name, WindowMessage message) {
  if (!handlers().contains(name)) throw WindowChannelUnavailable("no listener on " + name.toStdString());
  co_await NextTurn{};
  // Held for the call: the listener may go while it answers.
  const std::shared_ptr<WindowMessageHandler> handler = handlers().value(name);
  if (!handler) throw WindowChannelUnavailable("no listener on " + name.toStdString());
  auto answering = (*handler)(std::move(message));
  co_return co_await std::move(answering);
}

QString taskWindowChannel(const QString& windowId) {
  return QString::fromUtf8(kTaskWindowChannelPrefix) + windowId;
}

}  // namespace dravel
