// A second process of the client for session tests: restores the stored
// session of an origin through the platform secure store and prints the
// outcome as one JSON line.
//   session_probe <origin> [--storage <folder>] [--then-get <path>]
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "app/data/http/http_dravel_repository.h"
#include "app/models/base/errors.h"
#include "app/platform/diagnostics.h"
#include "app/platform/platform_secure_secret_store.h"
#include "tests/support/test_support.h"

namespace {

void print(const dravel::Json& line) {
  std::printf("%s\n", line.dump().c_str());
  std::fflush(stdout);
}

dravel::Json failure(const std::exception& error) {
  dravel::Json out = dravel::Json::object();
  if (const auto* dravelError = dynamic_cast<const dravel::DravelException*>(&error)) {
    out["error"] = dravelError->message().toStdString();
    if (dravelError->statusCode()) out["status"] = *dravelError->statusCode();
  } else {
    out["error"] = error.what();
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) {
    std::fprintf(stderr, "usage: session_probe <origin> [--storage <folder>] [--then-get <path>]\n");
    return 2;
  }
  const QString origin = args.takeFirst();
  QString thenGet;
  while (args.size() >= 2) {
    const QString option = args.takeFirst();
    const QString value = args.takeFirst();
    if (option == u"--storage") dravel::setAppStorageDirectoryOverride(value);
    if (option == u"--then-get") thenGet = value;
  }

  dravel::HttpDravelRepository repository(std::make_shared<dravel::PlatformSecureSecretStore>(), origin);
  dravel::Json out = dravel::Json::object();
  try {
    const auto restored = dravel::test::await(repository.restoreSession());
    out["restored"] = restored.has_value();
    if (restored) {
      out["online"] = restored->online;
      out["profile"] = restored->profile.toJson();
    }
  } catch (const std::exception& error) {
    print(failure(error));
    return 1;
  }
  if (!thenGet.isEmpty()) {
    try {
      out["then"] = dravel::test::await(repository.request(QStringLiteral("GET"), thenGet));
    } catch (const std::exception& error) {
      out["then"] = failure(error);
    }
  }
  print(out);
  return 0;
}
