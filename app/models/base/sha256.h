// SHA-256 on OpenSSL, for the digests that name, fingerprint or check
// records, entries and payloads.
#pragma once

#include <QByteArray>
#include <QString>

namespace dravel {

// The SHA-256 of `bytes` (32 bytes).
[[nodiscard]] QByteArray sha256(const QByteArray& bytes);
// The same as 64 lowercase hexadecimal digits.
[[nodiscard]] QString sha256Hex(const QByteArray& bytes);

}  // namespace dravel
