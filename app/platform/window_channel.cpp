#include "app/platform/window_channel.h"

namespace dravel {

namespace {

std::shared_ptr<NativeMethodChannel>& windowChannel() {
  static std::shared_ptr<NativeMethodChannel> channel =
      std::make_shared<AbsentNativeChannel>(QString::fromUtf8(kWindowChannelName));
  return channel;
}

}  // namespace

void WindowChannel::setChannel(std::shared_ptr<NativeMethodChannel> channel) {
  windowChannel() = channel ? std::move(channel)
                            : std::make_shared<AbsentNativeChannel>(QString::fromUtf8(kWindowChannelName));
}

std::shared_ptr<NativeMethodChannel> WindowChannel::channel() { return windowChannel(); }

QCoro::Task<> activateCurrentWindow() {
  // Held for the call: the channel may be replaced meanwhile.
  const std::shared_ptr<NativeMethodChannel> channel = windowChannel();
  try {
    auto asking = channel->invoke(QString::fromUtf8(kActivateWindow), Json());
    co_await std::move(asking);
  } catch (const MissingNativeSideError&) {
  } catch (const NativeChannelError&) {
  }
}

}  // namespace dravel
