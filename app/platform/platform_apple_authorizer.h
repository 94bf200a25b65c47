// Sign in with Apple on the device: the platform's credential service and
// the authorizer that turns its answers and errors into one result.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <variant>

namespace dravel {

// What Apple hands back for one sign-in.
struct AppleCredential {
  // Never empty in a credential made by the authorizer.
  QString identityToken;
  QString authorizationCode;
  std::optional<QString> givenName;
  std::optional<QString> familyName;

  friend bool operator==(const AppleCredential&, const AppleCredential&) = default;
};

struct AppleAuthorized {
  AppleCredential credential;
  friend bool operator==(const AppleAuthorized&, const AppleAuthorized&) = default;
};
struct AppleCancelled {
  friend bool operator==(const AppleCancelled&, const AppleCancelled&) = default;
};
struct AppleFailed {
  QString message;
  friend bool operator==(const AppleFailed&, const AppleFailed&) = default;
};
using AppleAuthorization = std::variant<AppleAuthorized, AppleCancelled, AppleFailed>;

// The scopes every request asks for.
inline constexpr auto kAppleScopeEmail = "email";
inline constexpr auto kAppleScopeFullName = "fullName";

// The service's answer as it arrives; the identity token may be missing.
struct AppleIdAnswer {
  std::optional<QString> identityToken;
  QString authorizationCode;
  std::optional<QString> givenName;
  std::optional<QString> familyName;
};

// The service refused with an authorization error code.
class AppleAuthorizationError : public std::runtime_error {
 public:
  // The code the service uses when the user cancelled.
  static constexpr int kCancelledCode = 1001;
  explicit AppleAuthorizationError(int code)
      : std::runtime_error("Apple authorization error " + std::to_string(code)), _code(code) {}
  [[nodiscard]] int code() const noexcept { return _code; }

 private:
  int _code;
};

// The service does not exist on this device.
class AppleNotSupportedError : public std::runtime_error {
 public:
  AppleNotSupportedError() : std::runtime_error("Sign in with Apple is not supported on this device") {}
};

// The platform's Sign in with Apple service.
class AppleIdService {
 public:
  virtual ~AppleIdService() = default;
  // One credential request bound to `hashedNonce`.
  [[nodiscard]] virtual QCoro::Task<AppleIdAnswer> requestCredential(QStringList scopes,
                                                                     QString hashedNonce) = 0;
};

// The stand-in for a platform without the service: every request fails
// with AppleNotSupportedError.
class UnsupportedAppleIdService final : public AppleIdService {
 public:
  [[nodiscard]] QCoro::Task<AppleIdAnswer> requestCredential(QStringList scopes,
                                                             QString hashedNonce) override;
};

class PlatformAppleAuthorizer {
 public:
  explicit PlatformAppleAuthorizer(AppleIdService& service) : _service(&service) {}

  // The app's instance; this platform has no service, so it answers the
  // not-available failure.
  [[nodiscard]] static const PlatformAppleAuthorizer& shared();

  // Never fails: every error becomes AppleFailed or AppleCancelled.
  [[nodiscard]] QCoro::Task<AppleAuthorization> authorize(QString hashedNonce) const;

 private:
  AppleIdService* _service;
};

}  // namespace dravel
