#include "app/models/base/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace dravel {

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

QString sha256Hex(const QByteArray& bytes) { return QString::fromLatin1(sha256(bytes).toHex()); }

}  // namespace dravel
