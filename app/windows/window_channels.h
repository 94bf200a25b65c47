// The process-wide message channels between the main window and its task
// windows: named, JSON text with an answer, delivered through the event loop.
// Both ends run on the one GUI thread, so a message may also carry shared,
// immutable values beside its text (the workspace lists, never copied).
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

namespace dravel {

inline constexpr auto kWindowHubChannel = "dravel/window-hub";
// The channel of one task window: this prefix and the window id.
inline constexpr auto kTaskWindowChannelPrefix = "dravel/task-window/";

struct WindowMessage {
  // UTF-8 JSON text.
  QByteArray text;
  // Immutable values shared with the receiver; none for most messages.
  std::shared_ptr<const void> attachment;
};

using WindowMessageHandler = std::function<QCoro::Task<WindowMessage>(WindowMessage)>;

// Nobody listens on the channel (or the listener went before the delivery).
class WindowChannelUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class WindowChannels {
 public:
  // Sets the one listener of `name`; an empty handler removes it.
  static void listen(const QString& name, WindowMessageHandler handler);
  [[nodiscard]] static bool listened(const QString& name);
  // Hands `message` to the listener at the next turn of the event loop and
  // completes with its answer; throws WindowChannelUnavailable at once when
  // nobody listens.
  [[nodiscard]] static QCoro::Task<WindowMessage> send(QString name, WindowMessage message);
};

[[nodiscard]] QString taskWindowChannel(const QString& windowId);

}  // namespace dravel
