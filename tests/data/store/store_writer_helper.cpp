// Writes the record "snapshot" of one scope again and again until killed:
// store_writer_helper <folder> <origin> <user id> <first generation> <tasks>.
// Prints "ready" once it runs and "wrote <generation>" after each write.
#include <QCoreApplication>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <memory>

#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/platform_secure_secret_store.h"
#include "tests/data/store/store_test_content.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 6) return 64;
  dravel::EncryptedWorkspaceStore store(args[1], std::make_shared<dravel::PlatformSecureSecretStore>());
  const dravel::WorkspaceScope scope{QUrl(args[2]), args[3]};
  const std::int64_t first = args[4].toLongLong();
  const int tasks = args[5].toInt();

  auto loop = [&]() -> QCoro::Task<> {
    try {
      std::printf("ready\n");
      std::fflush(stdout);
      for (std::int64_t generation = first;; ++generation) {
        co_await store.writeAtomic(scope, QStringLiteral("snapshot"),
                                   dravel::test::generatedSnapshot(generation, tasks));
        std::printf("wrote %lld\n", static_cast<long long>(generation));
        std::fflush(stdout);
      }
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s\n", error.what());
      QCoreApplication::exit(1);
    }
  };
  QTimer::singleShot(0, [&] { loop(); });
  return app.exec();
}
