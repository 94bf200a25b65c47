// A controller against the local workspace server, with the real encrypted
// store and keyring, and a hand-moved clock for its timers.
#pragma once

#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/data/http/http_dravel_repository.h"
#include "app/data/queue/durable_queue.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/clock.h"
#include "app/platform/platform_secure_secret_store.h"
#include "app/state/controller/dravel_controller.h"
#include "tests/data/queue/queue_server_fixture.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/test_support.h"
#include "tests/support/workspace_load_routes.h"

namespace dravel::test {

// The encrypted store, counting the snapshot writes that reached it.
class CountingStore final : public WorkspaceStore {
 public:
  explicit CountingStore(std::shared_ptr<WorkspaceStore> inner) : _inner(std::move(inner)) {}
  QCoro::Task<std::optional<Json>> read(WorkspaceScope scope, QString record) override {
    auto inner = _inner;
    reads << record;
    co_return co_await inner->read(std::move(scope), std::move(record));
  }
  QCoro::Task<> writeAtomic(WorkspaceScope scope, QString record, Json map) override {
    auto inner = _inner;
    if (failingWrites.contains(record)) throw std::runtime_error("scripted write failure");
    const bool snapshot = record == QLatin1String("snapshot");
    const bool journal = record == QLatin1String("journal");
    co_await inner->writeAtomic(std::move(scope), std::move(record), std::move(map));
    if (snapshot) ++snapshotWrites;
    if (journal) ++journalWrites;
  }
  int snapshotWrites = 0;
  int journalWrites = 0;
  // The names of the records read, in order.
  QStringList reads;
  // Writes of these records fail.
  QSet<QString> failingWrites;

 private:
  std::shared_ptr<WorkspaceStore> _inner;
};

inline const QString kAnaEmail = QStringLiteral("ana@example.com");
inline const QString kAnaPassword = QStringLiteral("secreto1");

class ControllerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(directory.isValid());
    server.start();
    userId = server.addAccount(kAnaEmail, kAnaPassword, QStringLiteral("Ana"));
    otherUserId = server.addAccount(QStringLiteral("beto@example.com"), QStringLiteral("secreto2"),
                                    QStringLiteral("Beto"));
    seedSampleWorkspace(server, userId, kTaskCount);
    // Each test keeps its credentials and keys apart from every other.
    secrets = std::make_shared<PlatformSecureSecretStore>(QStringLiteral("dravel-test-") +
                                                          QUuid::createUuid().toString(QUuid::WithoutBraces));
    store = std::make_shared<EncryptedWorkspaceStore>(directory.path(), secrets);
    counting = std::make_shared<CountingStore>(store);
    origin = QUrl(server.origin());
  }

  // Requests still out when a test ends (a load, a flush, the live events)
  // end here on the stopped server, so what awaits them lets its client go:
  // left running, a client's network thread would race the exit handlers of
  // the libraries it uses as the process ends.
  ~ControllerFixture() override {
    server.stop();
    (void)waitUntil(
        [this] {
          return std::all_of(_repositories.begin(), _repositories.end(),
                             [](const auto& repository) { return repository.expired(); });
        },
        kClientsEndMs);
  }

  [[nodiscard]] std::shared_ptr<HttpDravelRepository> makeRepository() {
    auto made = std::make_shared<HttpDravelRepository>(secrets, origin.toString());
    _repositories.push_back(made);
    return made;
  }

  // `counted` false hands the controller the encrypted store itself, as the
  // application does (the account data cleaner purges only that one).
  [[nodiscard]] std::unique_ptr<DravelController> makeController(std::shared_ptr<DravelRepository> repository,
                                                                 bool counted = true) {
    DravelControllerOptions options;
    options.workspaceOrigin = origin;
    options.workspaceStore = counted ? std::shared_ptr<WorkspaceStore>(counting) : store;
    options.clock = &clock;
    auto made = std::make_unique<DravelController>(std::move(repository), std::move(options));
    made->connect(made.get(), &DravelController::changed, [this] { ++notifications; });
    return made;
  }

  // A controller signed in with e-mail and password, at phase ready.
  [[nodiscard]] std::unique_ptr<DravelController> signedIn(bool counted = true) {
    auto repository = makeRepository();
    auto made = makeController(repository, counted);
    await(made->login(kAnaEmail, kAnaPassword));
    EXPECT_EQ(made->phase, DravelPhase::ready) << made->error.value_or(QString()).toStdString();
    // The credential is stored in the background; a later restore reads it.
    const auto key = repository->credentialKey();
    EXPECT_TRUE(waitUntil([&] { return await(secrets->read(key)).has_value(); }));
    return made;
  }

  [[nodiscard]] WorkspaceScope scope() const { return WorkspaceScope{origin, userId}; }

  [[nodiscard]] std::optional<Json> storedSnapshot() {
    return await(store->read(scope(), QStringLiteral("snapshot")));
  }

  // A queue of the account built outside any controller, to seed its journal.
  [[nodiscard]] std::shared_ptr<DurableQueue> journalQueue(std::shared_ptr<HttpDravelRepository> repository) {
    auto seeded = std::make_shared<DurableQueue>(
        repository, [] { return true; }, scope(), store);
    await(seeded->restore());
    return seeded;
  }

  [[nodiscard]] int loadsOfTasks() const {
    return server.requestsTo("GET", QStringLiteral("/api/tasks")).size();
  }

  [[nodiscard]] const TaskItem* taskOf(const DravelController& controller, const QString& id) const {
    return controller.tasks.find([&](const TaskItem& task) { return task.id == id; });
  }

  [[nodiscard]] static Json storedTask(const Json& snapshot, const QString& id) {
    for (const auto& row : snapshot["tasks"])
      if (row["id"] == id.toStdString()) return row;
    return Json();
  }

  [[nodiscard]] QString taskId(int n) const { return userId + QStringLiteral("-task-") + QString::number(n); }
  [[nodiscard]] QString groupId(int n) const {
    return userId + QStringLiteral("-group-") + QString::number(n);
  }

  static constexpr int kTaskCount = 6;
  QTemporaryDir directory;
  LocalWorkspaceServer server;
  QString userId;
  QString otherUserId;
  QUrl origin;
  std::shared_ptr<PlatformSecureSecretStore> secrets;
  std::shared_ptr<EncryptedWorkspaceStore> store;
  std::shared_ptr<CountingStore> counting;
  ManualClock clock;
  int notifications = 0;

 private:
  // Long enough for a client to see its connections close; a request
  // awaited past a hand-moved clock never ends, and is not waited for longer.
  static constexpr int kClientsEndMs = 250;
  std::vector<std::weak_ptr<HttpDravelRepository>> _repositories;
};

}  // namespace dravel::test
