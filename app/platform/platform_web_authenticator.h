// The system web-authentication window, reached over the native channel
// "com.corvath.dravel/web_auth": it opens a sign-in page and answers the
// callback URL the page finally redirects to.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>
#include <stdexcept>

#include "app/platform/native_method_channel.h"

namespace dravel {

inline constexpr auto kWebAuthChannelName = "com.corvath.dravel/web_auth";

// A failure of the window with its Spanish text.
class WebAuthException : public std::runtime_error {
 public:
  explicit WebAuthException(QString message)
      : std::runtime_error(message.toStdString()), _message(std::move(message)) {}
  [[nodiscard]] const QString& message() const noexcept { return _message; }

 private:
  QString _message;
};

class PlatformWebAuthenticator {
 public:
  explicit PlatformWebAuthenticator(NativeMethodChannel& channel) : _channel(&channel) {}

  // The app's instance over the app's channel; this platform has no native
  // side for it, so every authentication fails with the not-available text.
  [[nodiscard]] static const PlatformWebAuthenticator& shared();

  // The full callback URL, or none when the user closed the window. Fails
  // with WebAuthException for the channel's own errors.
  [[nodiscard]] QCoro::Task<std::optional<QUrl>> authenticate(QUrl url, QString callbackScheme) const;
  // Ends a running window; never fails.
  QCoro::Task<> cancel() const;

 private:
  NativeMethodChannel* _channel;
};

}  // namespace dravel
