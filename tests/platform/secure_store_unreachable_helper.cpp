// Writes one entry through the platform secure store in a process whose
// D-Bus session is unreachable. Exit code 0: the write failed with the
// store's error; 2: the write claimed success; 3: another failure.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "app/platform/platform_secure_secret_store.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString name = app.arguments().value(1);
  const QString value = app.arguments().value(2);
  int code = 3;
  dravel::PlatformSecureSecretStore store;
  auto run = [&]() -> QCoro::Task<> {
    try {
      co_await store.write(name, value);
      code = 2;
    } catch (const dravel::SecureStoreError& error) {
      std::printf("%s\n", error.what());
      code = 0;
    } catch (...) {
      code = 3;
    }
    QCoreApplication::exit(code);
  };
  QTimer::singleShot(0, [&] { run(); });
  app.exec();
  return code;
}
