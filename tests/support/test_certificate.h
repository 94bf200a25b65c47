// A throwaway self-signed certificate for tests that need a TLS server.
#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace dravel::test {

struct TestCertificate {
  QSslCertificate certificate;
  QSslKey key;
};

// An RSA key and a certificate for `commonName` (also its IP address
// subject name), valid for a day. No system trusts it.
[[nodiscard]] TestCertificate makeSelfSignedCertificate(const QString& commonName);

}  // namespace dravel::test
