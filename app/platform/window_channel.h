// Bringing the application's window to the front through the native window
// channel, and that channel's side on a desktop without a native one.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <memory>

#include "app/platform/native_method_channel.h"

class QWindow;

namespace dravel {

inline constexpr auto kWindowChannelName = "com.corvath.dravel/window_life";
inline constexpr auto kActivateWindow = "activate";

struct WindowChannel {
  // The channel activateCurrentWindow() asks; one without a native side until set.
  static void setChannel(std::shared_ptr<NativeMethodChannel> channel);
  [[nodiscard]] static std::shared_ptr<NativeMethodChannel> channel();
};

// Asks the native side to bring this window to the front. Without a native
// side, or when it fails, nothing happens: there is nothing for the caller to do.
QCoro::Task<> activateCurrentWindow();

// "activate" raises and focuses the given window, restoring it when minimised.
class DesktopWindowChannel final : public NativeMethodChannel {
 public:
  explicit DesktopWindowChannel(QWindow* window);
  [[nodiscard]] QString name() const override { return QString::fromUtf8(kWindowChannelName); }
  [[nodiscard]] QCoro::Task<Json> invoke(QString method, Json arguments) override;

 private:
  QPointer<QWindow> _window;
};

}  // namespace dravel
