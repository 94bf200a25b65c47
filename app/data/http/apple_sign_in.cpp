#include "app/data/http/apple_sign_in.h"

#include "app/models/base/sha256.h"

namespace dravel {

namespace {

void putTrimmed(Json& body, const char* key, const std::optional<QString>& value) {
  if (!value) return;
  const QString trimmed = value->trimmed();
  if (!trimmed.isEmpty()) body[key] = json::toStd(trimmed);
}

}  // namespace

QString newAppleNonce(const RandomSource& random) { return urlSafeToken(random); }

QString appleNonceHash(const QString& nonce) { return sha256Hex(nonce.toUtf8()); }

Json appleSignInBody(const AppleCredential& credential, const QString& nonce) {
  Json body = Json::object();
  body["identityToken"] = json::toStd(credential.identityToken);
  body["authorizationCode"] = json::toStd(credential.authorizationCode);
  body["nonce"] = json::toStd(nonce);
  putTrimmed(body, "givenName", credential.givenName);
  putTrimmed(body, "familyName", credential.familyName);
  return body;
}

}  // namespace dravel
