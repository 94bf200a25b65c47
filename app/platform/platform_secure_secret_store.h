// The secure key/value store of the operating system (Secret Service on
// Linux, the credential store on Windows) behind SecureSecretStore.
#pragma once

#include <QString>
#include <memory>
#include <stdexcept>

#include "app/platform/secure_secret_store.h"

namespace dravel {

// A failure of the platform store, with the store's own error text.
class SecureStoreError : public std::runtime_error {
 public:
  SecureStoreError(int code, const QString& message)
      : std::runtime_error(message.toStdString()), _code(code), _message(message) {}
  // The keychain's error code (QKeychain::Error).
  [[nodiscard]] int code() const noexcept { return _code; }
  [[nodiscard]] const QString& message() const noexcept { return _message; }

 private:
  int _code;
  QString _message;
};

// Entries live under one service name for the whole application. The
// keychain's plaintext fallback stays off, so a secret never lands in a
// file in the clear when no platform store is reachable.
class PlatformSecureSecretStore final : public SecureSecretStore {
 public:
  static constexpr auto kServiceName = "dravel";

  explicit PlatformSecureSecretStore(QString service = QString::fromLatin1(kServiceName));

  [[nodiscard]] QCoro::Task<std::optional<QString>> read(QString name) override;
  QCoro::Task<> write(QString name, QString value) override;
  QCoro::Task<> remove(QString name) override;

 private:
  QString _service;
};

// A new adapter on the platform store with its default options.
[[nodiscard]] std::unique_ptr<SecureSecretStore> platformSecureSecretStore();

}  // namespace dravel
