// The app's named method channels to native code of its own, and the
// stand-in for a channel whose native side this platform does not have.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <stdexcept>

#include "app/models/json/json.h"

namespace dravel {

// The native side answered a call with an error.
class NativeChannelError : public std::runtime_error {
 public:
  NativeChannelError(QString code, QString message)
      : std::runtime_error(code.toStdString()), _code(std::move(code)), _message(std::move(message)) {}
  [[nodiscard]] const QString& code() const noexcept { return _code; }
  [[nodiscard]] const QString& message() const noexcept { return _message; }

 private:
  QString _code;
  QString _message;
};

// No native side is registered for the channel on this platform.
class MissingNativeSideError : public std::runtime_error {
 public:
  explicit MissingNativeSideError(const QString& channel)
      : std::runtime_error("no native side for " + channel.toStdString()) {}
};

class NativeMethodChannel {
 public:
  virtual ~NativeMethodChannel() = default;
  [[nodiscard]] virtual QString name() const = 0;
  // The native side's answer; its failures are NativeChannelError or
  // MissingNativeSideError.
  [[nodiscard]] virtual QCoro::Task<Json> invoke(QString method, Json arguments) = 0;
};

// A channel whose every call fails with MissingNativeSideError.
class AbsentNativeChannel final : public NativeMethodChannel {
 public:
  explicit AbsentNativeChannel(QString name) : _name(std::move(name)) {}
  [[nodiscard]] QString name() const override { return _name; }
  [[nodiscard]] QCoro::Task<Json> invoke(QString method, Json arguments) override;

 private:
  QString _name;
};

}  // namespace dravel
