#include "app/data/aes_gcm.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace dravel::aes_gcm {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// EVP takes int lengths; larger buffers go through in pieces.
constexpr qsizetype kMaxChunk = INT_MAX / 2;

CipherContext newContext() {
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) throw std::runtime_error("EVP_CIPHER_CTX_new failed");
  return ctx;
}

void check(int ok, const char* what) {
  if (ok != 1) throw std::runtime_error(what);
}

void requireLength(const QByteArray& bytes, int length, const char* what) {
  if (bytes.size() != length) throw std::invalid_argument(what);
}

auto* bytesOf(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }
auto* bytesOf(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }

// Runs EVP_EncryptUpdate or EVP_DecryptUpdate over `input` into `output`.
template <typename Update>
void updateAll(EVP_CIPHER_CTX* ctx, Update update, const QByteArray& input, QByteArray& output) {
  output.resize(input.size());
  for (qsizetype done = 0; done < input.size();) {
    const int chunk = static_cast<int>(std::min(kMaxChunk, input.size() - done));
    int written = 0;
    check(update(ctx, bytesOf(output) + done, &written, bytesOf(input) + done, chunk),
          "AES-GCM update failed");
    done += chunk;
  }
}

void addAad(EVP_CIPHER_CTX* ctx, const QByteArray& aad, bool encrypting) {
  for (qsizetype done = 0; done < aad.size();) {
    const int chunk = static_cast<int>(std::min(kMaxChunk, aad.size() - done));
    int ignored = 0;
    const int ok = encrypting ? EVP_EncryptUpdate(ctx, nullptr, &ignored, bytesOf(aad) + done, chunk)
                              : EVP_DecryptUpdate(ctx, nullptr, &ignored, bytesOf(aad) + done, chunk);
    check(ok, "AES-GCM additional data failed");
    done += chunk;
  }
}

}  // namespace

QByteArray randomBytes(int count) {
  QByteArray out(count, Qt::Uninitialized);
  if (count > 0 && RAND_bytes(bytesOf(out), count) != 1) throw std::runtime_error("RAND_bytes failed");
  return out;
}

namespace {

// A context set up for encrypting under `key` and a fresh nonce, with `aad` added.
CipherContext encryptingContext(const QByteArray& key, const QByteArray& aad, Sealed& sealed) {
  requireLength(key, kKeyBytes, "AES-256-GCM needs a 32-byte key");
  sealed.nonce = randomBytes(kNonceBytes);
  auto ctx = newContext();
  check(EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr), "AES-GCM init failed");
  check(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr), "AES-GCM nonce failed");
  check(EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytesOf(key), bytesOf(sealed.nonce)),
        "AES-GCM key failed");
  addAad(ctx.get(), aad, true);
  return ctx;
}

void finishEncrypting(EVP_CIPHER_CTX* ctx, Sealed& sealed) {
  unsigned char rest[kTagBytes];
  int tail = 0;
  check(EVP_EncryptFinal_ex(ctx, rest, &tail), "AES-GCM final failed");
  sealed.tag.resize(kTagBytes);
  check(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, sealed.tag.data()), "AES-GCM tag failed");
}

}  // namespace

Sealed encrypt(const QByteArray& key, const QByteArray& plaintext, const QByteArray& aad) {
  Sealed sealed;
  auto ctx = encryptingContext(key, aad, sealed);
  updateAll(ctx.get(), EVP_EncryptUpdate, plaintext, sealed.ciphertext);
  finishEncrypting(ctx.get(), sealed);
  return sealed;
}

Sealed encryptInPieces(const QByteArray& key, const QByteArray& plaintext, const QByteArray& aad,
                       qsizetype piece, const std::function<void(const char* bytes, qsizetype size)>& sink) {
  if (piece <= 0 || piece > kMaxChunk) throw std::invalid_argument("AES-GCM piece size out of range");
  Sealed sealed;
  auto ctx = encryptingContext(key, aad, sealed);
  QByteArray buffer(std::min(piece, plaintext.size()), Qt::Uninitialized);
  for (qsizetype done = 0; done < plaintext.size();) {
    const int chunk = static_cast<int>(std::min(piece, plaintext.size() - done));
    int written = 0;
    check(EVP_EncryptUpdate(ctx.get(), bytesOf(buffer), &written, bytesOf(plaintext) + done, chunk),
          "AES-GCM update failed");
    // GCM is a stream mode: every byte in is a byte out.
    sink(buffer.constData(), written);
    done += chunk;
  }
  finishEncrypting(ctx.get(), sealed);
  return sealed;
}

void decryptInPlace(const QByteArray& key, const QByteArray& nonce, QByteArray& text, const QByteArray& tag,
                    const QByteArray& aad) {
  requireLength(key, kKeyBytes, "AES-256-GCM needs a 32-byte key");
  requireLength(nonce, kNonceBytes, "AES-GCM nonce must be 12 bytes");
  requireLength(tag, kTagBytes, "AES-GCM tag must be 16 bytes");
  auto ctx = newContext();
  check(EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr), "AES-GCM init failed");
  check(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr), "AES-GCM nonce failed");
  check(EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytesOf(key), bytesOf(nonce)), "AES-GCM key failed");
  addAad(ctx.get(), aad, false);
  // GCM's counter mode may write each block over the one it read.
  updateAll(ctx.get(), EVP_DecryptUpdate, text, text);
  QByteArray expectedTag = tag;
  check(EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, expectedTag.data()),
        "AES-GCM tag failed");
  unsigned char rest[kTagBytes];
  int tail = 0;
  if (EVP_DecryptFinal_ex(ctx.get(), rest, &tail) != 1) {
    // Text that did not verify is nobody's to read.
    text.fill('\0');
    text.clear();
    throw AuthenticationError();
  }
}

QByteArray decrypt(const QByteArray& key, const QByteArray& nonce, const QByteArray& ciphertext,
                   const QByteArray& tag, const QByteArray& aad, qsizetype spare) {
  QByteArray text;
  text.reserve(ciphertext.size() + spare);
  text.append(ciphertext);
  decryptInPlace(key, nonce, text, tag, aad);
  return text;
}

}  // namespace dravel::aes_gcm
