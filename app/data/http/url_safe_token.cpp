#include "app/data/http/url_safe_token.h"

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

}  // namespace dravel
