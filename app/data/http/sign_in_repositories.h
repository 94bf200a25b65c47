// The sign-in capabilities a repository may offer beside e-mail and
// password; a caller tests for each one on its own.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include "app/data/dravel_repository.h"
#include "app/data/http/server_oauth.h"
#include "app/platform/platform_apple_authorizer.h"

namespace dravel {

// Google or Apple through the server's OAuth pages.
class ServerOAuthRepository {
 public:
  virtual ~ServerOAuthRepository() = default;
  // True when the server sign-in is configured and the provider is "google" or "apple".
  [[nodiscard]] virtual bool supportsServerOAuth(const QString& provider) const = 0;
  [[nodiscard]] virtual QCoro::Task<MobileGrant> authorizeWithServer(QString provider) = 0;
  // Ends a running web window; never fails.
  virtual QCoro::Task<> cancelServerOAuth() = 0;
  // Starts a session from the grant; the caller completes it with me().
  [[nodiscard]] virtual QCoro::Task<DravelUser> exchangeMobileGrant(MobileGrant grant) = 0;
};

// The platform's own Google sign-in.
class GoogleSessionRepository {
 public:
  virtual ~GoogleSessionRepository() = default;
  virtual QCoro::Task<> startGoogle() = 0;
};

// Native Sign in with Apple.
class AppleSessionRepository {
 public:
  virtual ~AppleSessionRepository() = default;
  // Whether native Apple sign-in is offered.
  [[nodiscard]] virtual bool nativeAppleSignIn() const = 0;
  // Starts a session from Apple's credential and the nonce (not its hash);
  // the caller completes it with me().
  [[nodiscard]] virtual QCoro::Task<DravelUser> loginWithApple(AppleCredential credential, QString nonce) = 0;
};

}  // namespace dravel
