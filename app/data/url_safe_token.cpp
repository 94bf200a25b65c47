#include "app/data/url_safe_token.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "app/data/aes_gcm.h"

namespace dravel {

namespace {

constexpr int kTokenBytes = 32;

}  // namespace

RandomSource secureRandomSource() {
  return [](int count) { return aes_gcm::randomBytes(count); };
}

QString base64UrlNoPadding(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString urlSafeToken(const RandomSource& random) {
  const QByteArray bytes = random(kTokenBytes);
  if (bytes.size() != kTokenBytes) throw std::runtime_error("random source gave the wrong number of bytes");
  return base64UrlNoPadding(bytes);
}

QByteArray sha256(const QByteArray& bytes) {
  QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
  unsigned int length = 0;
  if (EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()),
                 reinterpret_cast<unsigned char*>(digest.data()), &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  digest.resize(static_cast<qsizetype>(length));
  return digest;
}

}  // namespace dravel
