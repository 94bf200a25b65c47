// AES-256-GCM with 12-byte nonces and 16-byte tags, and the secure random
// source, on OpenSSL's EVP interface.
#pragma once

#include <QByteArray>
#include <functional>
#include <stdexcept>

namespace dravel::aes_gcm {

inline constexpr int kKeyBytes = 32;
inline constexpr int kNonceBytes = 12;
inline constexpr int kTagBytes = 16;

// The tag did not verify: wrong key, changed bytes or other additional data.
class AuthenticationError : public std::runtime_error {
 public:
  AuthenticationError() : std::runtime_error("AES-GCM authentication failed") {}
};

struct Sealed {
  QByteArray nonce;
  QByteArray ciphertext;
  QByteArray tag;
};

// `count` bytes from the secure random source; throws when it fails.
[[nodiscard]] QByteArray randomBytes(int count);

// Encrypts under a fresh random nonce. Throws std::invalid_argument for a
// key that is not 32 bytes.
[[nodiscard]] Sealed encrypt(const QByteArray& key, const QByteArray& plaintext, const QByteArray& aad);

// Encrypts like encrypt() but hands the ciphertext to `sink` in pieces of
// `piece` bytes (the last may be shorter) instead of keeping it, so a large
// text needs no second buffer of its size; the answer's ciphertext is empty.
[[nodiscard]] Sealed encryptInPieces(const QByteArray& key, const QByteArray& plaintext, const QByteArray& aad,
                                     qsizetype piece,
                                     const std::function<void(const char* bytes, qsizetype size)>& sink);

// Throws AuthenticationError when the tag does not verify, and
// std::invalid_argument for a key, nonce or tag of the wrong length. The
// plaintext has room for at least `spare` bytes past its end (capacity()).
[[nodiscard]] QByteArray decrypt(const QByteArray& key, const QByteArray& nonce, const QByteArray& ciphertext,
                                 const QByteArray& tag, const QByteArray& aad, qsizetype spare = 0);

// decrypt() over `text` itself: the ciphertext in it becomes the plaintext,
// and its capacity stays; it is left empty when the tag does not verify.
void decryptInPlace(const QByteArray& key, const QByteArray& nonce, QByteArray& text, const QByteArray& tag,
                    const QByteArray& aad);

}  // namespace dravel::aes_gcm
