// The window's activation through Qt Gui, kept out of the Core-only platform library.
#include <QWindow>

#include "app/platform/window_channel.h"

namespace dravel {

DesktopWindowChannel::DesktopWindowChannel(QWindow* window) : _window(window) {}

QCoro::Task<Json> DesktopWindowChannel::invoke(QString method, Json) {
  if (method != QLatin1String(kActivateWindow))
    throw NativeChannelError(QStringLiteral("unimplemented"), method);
  if (!_window) co_return Json(false);
  if (_window->windowStates() & Qt::WindowMinimized) _window->showNormal();
  _window->raise();
  _window->requestActivate();
  co_return Json(true);
}

}  // namespace dravel
