// Random texts of the sign-ins: base64url without "=" over secure random
// bytes, and the random source as a value so tests can supply their own bytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace dravel {

// `count` bytes; the default draws from the secure random source.
using RandomSource = std::function<QByteArray(int count)>;
[[nodiscard]] RandomSource secureRandomSource();

// RFC 4648 URL-safe alphabet, the "=" characters removed.
[[nodiscard]] QString base64UrlNoPadding(const QByteArray& bytes);
// 32 random bytes as base64url without "=": 43 characters.
[[nodiscard]] QString urlSafeToken(const RandomSource& random);

}  // namespace dravel
