// The nonce of a native Apple sign-in: Apple receives its hash, the server
// the nonce itself; and the body of the server's Apple sign-in.
#pragma once

#include <QString>

#include "app/data/http/url_safe_token.h"
#include "app/models/json/json.h"
#include "app/platform/platform_apple_authorizer.h"

namespace dravel {

// 43 characters of base64url over 32 random bytes; new for every attempt.
[[nodiscard]] QString newAppleNonce(const RandomSource& random = secureRandomSource());
// Lowercase hex SHA-256 of the nonce's UTF-8 bytes, 64 characters.
[[nodiscard]] QString appleNonceHash(const QString& nonce);

// {"identityToken", "authorizationCode", "nonce", then "givenName" and
// "familyName" trimmed, each only when not empty after trimming}.
[[nodiscard]] Json appleSignInBody(const AppleCredential& credential, const QString& nonce);

}  // namespace dravel
