// Sign-in with Google or Apple through the server: the start URL with its
// state and PKCE challenge, the system web-authentication window under a
// time limit, the check of the callback and the server's error codes.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include "app/data/http/url_safe_token.h"
#include "app/models/base/errors.h"
#include "app/platform/clock.h"
#include "app/platform/platform_web_authenticator.h"

namespace dravel {

inline constexpr auto kGoogleProvider = "google";
inline constexpr auto kAppleProvider = "apple";
// The app's own URL scheme that the server's last redirect uses.
inline constexpr auto kOAuthCallbackScheme = "com.corvath.dravel";
// The web window's time to come back with a callback.
inline constexpr std::int64_t kOAuthWindowLimitMs = 180'000;

// The one-time code of a callback and the PKCE verifier of the same attempt.
struct MobileGrant {
  QString code;
  QString verifier;

  friend bool operator==(const MobileGrant&, const MobileGrant&) = default;
};

// Values in this order.
enum class GoogleSignInOutcome { cancelled, linkSent, failed };

// A provider sign-in that ended without a session; used for both providers.
// No status and neither flag.
class GoogleSignInException : public DravelException {
 public:
  GoogleSignInException(GoogleSignInOutcome outcome, QString message)
      : DravelException(std::move(message)), _outcome(outcome) {}
  [[nodiscard]] GoogleSignInOutcome outcome() const noexcept { return _outcome; }

 private:
  GoogleSignInOutcome _outcome;
};

// True for "google" and "apple".
[[nodiscard]] bool isOAuthProvider(const QString& provider);
// "Apple" for "apple", "Google" otherwise.
[[nodiscard]] QString oauthProviderLabel(const QString& provider);

class ServerOAuth {
 public:
  // `authenticator` and `clock` must outlive this object.
  explicit ServerOAuth(QUrl origin, RandomSource random = secureRandomSource(),
                       const PlatformWebAuthenticator& authenticator = PlatformWebAuthenticator::shared(),
                       Clock& clock = SystemClock::instance());

  [[nodiscard]] const QUrl& origin() const { return _origin; }
  [[nodiscard]] const PlatformWebAuthenticator& authenticator() const { return *_authenticator; }

  // Runs one web sign-in; fails with DravelException "Proveedor no disponible."
  // for an unknown provider and with GoogleSignInException otherwise.
  [[nodiscard]] QCoro::Task<MobileGrant> authorize(QString provider) const;

  // The S256 challenge: SHA-256 of the verifier's ASCII bytes as base64url without "=".
  [[nodiscard]] static QString challengeFor(const QString& verifier);
  // The grant of an accepted callback; throws GoogleSignInException otherwise.
  [[nodiscard]] static MobileGrant parseCallback(const QUrl& uri, const QString& provider,
                                                 const QString& state, const QString& verifier);
  // The failure that stands for a server error code (returned, not thrown).
  [[nodiscard]] static GoogleSignInException serverError(const QString& code, const QString& provider);

 private:
  [[nodiscard]] QString _token() const;

  QUrl _origin;
  RandomSource _random;
  const PlatformWebAuthenticator* _authenticator;
  Clock* _clock;
};

}  // namespace dravel
