// An offline session restore of an account whose snapshot holds 10,000 tasks
// and whose journal holds 1,000 queued task patches, from the encrypted
// store to phase ready, beside a bare AES-256-GCM decrypt of the same two
// records plus a bare parse of their text; prints both and their ratio.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/data/aes_gcm.h"
#include "app/data/queue/durable_queue.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/data/store/workspace_snapshot_codec.h"
#include "app/platform/memory_secret_store.h"
#include "app/state/controller/dravel_controller.h"
#include "bench/bench_support.h"

namespace dravel {
namespace {

using bench::runToCompletion;
using bench::sampleScope;

constexpr int kTaskCount = 10'000;
constexpr int kPatchCount = 1'000;
constexpr double kTargetRatio = 2.0;
constexpr auto kRestoreBench = "OfflineRestore";
constexpr auto kBareBench = "BareDecryptAndParse";

// A server that cannot be reached: the stored session opens unconfirmed.
class UnreachableRepository final : public DravelRepository,
                                    public DravelApiClient,
                                    public RestorableSessionRepository {
 public:
  QCoro::Task<DravelUser> me() override { throw unreachable(); }
  QCoro::Task<DravelUser> login(QString, QString) override { throw unreachable(); }
  QCoro::Task<> logout() override { co_return; }
  QCoro::Task<Workspace> loadWorkspace() override { throw unreachable(); }
  QCoro::Task<TaskItem> createTask(TaskDraft) override { throw unreachable(); }
  QCoro::Task<TaskItem> updateTask(TaskItem, TaskPatch) override { throw unreachable(); }
  QCoro::Task<TaskItem> updateStatus(TaskItem, QString, std::optional<QString>) override {
    throw unreachable();
  }
  QCoro::Task<> reviewFlashcard(FlashcardItem, int) override { throw unreachable(); }
  QCoro::Task<std::vector<ContactSuggestion>> contactSuggestions(QString, int) override {
    throw unreachable();
  }
  QCoro::Task<Json> request(QString, QString, std::optional<Json>) override { throw unreachable(); }
  std::unique_ptr<ApiEventStream> events() override { return ApiEventStream::ended(); }
  QCoro::Task<std::optional<RestoredSession>> restoreSession() override {
    DravelUser profile{sampleScope().userId, QStringLiteral("Ana"), QStringLiteral("ana@example.com")};
    co_return RestoredSession{SessionContext{sampleScope().origin}, profile, false};
  }

 private:
  static DravelException unreachable() {
    return DravelException(QStringLiteral("Sin conexión."), std::nullopt, false, true);
  }
};

Workspace sampleWorkspace() {
  Workspace w;
  w.tasks.reserve(kTaskCount);
  for (int i = 0; i < kTaskCount; ++i) w.tasks.push_back(TaskItem::fromJson(bench::sampleTaskRow(i)));
  for (int g = 0; g < 50; ++g) {
    TaskGroup group;
    group.id = QStringLiteral("group-%1").arg(g);
    group.userId = sampleScope().userId;
    group.title = QStringLiteral("Proyecto %1").arg(g);
    w.groups.push_back(group);
  }
  return w;
}

Json journal() {
  Json list = Json::array();
  for (int i = 0; i < kPatchCount; ++i) {
    PendingOperation op;
    op.id = newPendingOperationId();
    op.resourceId = QStringLiteral("task-%1").arg(i * (kTaskCount / kPatchCount));
    op.patch = {{"title", "Título editado sin conexión " + std::to_string(i)}};
    op.base = {{"title", "Revisar el informe trimestral número " + std::to_string(i)}};
    list.push_back(op.toJson());
  }
  return Json{{"version", 1},
              {"operations", std::move(list)},
              {"receipts", Json::array()},
              {"confirmedDocumentRevisions", Json::object()},
              {"focusSessions", Json::object()},
              {"syncLog", Json::array()}};
}

struct Records {
  Json snapshot = encodeWorkspace(sampleWorkspace());
  Json journal = dravel::journal();
};

const Records& records() {
  static const Records made;
  return made;
}

void OfflineRestore(benchmark::State& state) {
  QTemporaryDir folder;
  auto store =
      std::make_shared<EncryptedWorkspaceStore>(folder.path(), std::make_shared<MemorySecretStore>());
  runToCompletion(store->writeAtomic(sampleScope(), QStringLiteral("snapshot"), records().snapshot));
  runToCompletion(store->writeAtomic(sampleScope(), QString::fromLatin1(kJournalRecord), records().journal));
  for (auto _ : state) {
    DravelControllerOptions options;
    options.workspaceOrigin = sampleScope().origin;
    options.workspaceStore = store;
    DravelController controller(std::make_shared<UnreachableRepository>(), std::move(options));
    runToCompletion(controller.restoreSession());
    if (controller.phase != DravelPhase::ready || controller.tasks.size() != kTaskCount ||
        controller.pendingOperations().size() != kPatchCount)
      state.SkipWithError("the restore did not open the local copy");
    benchmark::DoNotOptimize(controller.tasks.size());
  }
}

// What the restore cannot do without: open both records and read their text.
void BareDecryptAndParse(benchmark::State& state) {
  const QByteArray key = aes_gcm::randomBytes(aes_gcm::kKeyBytes);
  struct Sealed {
    aes_gcm::Sealed sealed;
    QByteArray aad;
  };
  std::vector<Sealed> files;
  for (const auto* record : {&records().snapshot, &records().journal}) {
    const auto text = QByteArray::fromStdString(record->dump());
    const QByteArray aad = QByteArrayLiteral("digest:record");
    files.push_back({aes_gcm::encrypt(key, text, aad), aad});
  }
  for (auto _ : state) {
    for (const auto& file : files) {
      const QByteArray plain =
          aes_gcm::decrypt(key, file.sealed.nonce, file.sealed.ciphertext, file.sealed.tag, file.aad);
      benchmark::DoNotOptimize(Json::parse(plain.constBegin(), plain.constEnd()));
    }
  }
}

BENCHMARK(OfflineRestore)->Name(kRestoreBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BareDecryptAndParse)->Name(kBareBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::printf("snapshot: %d tasks, journal: %d queued patches\n", dravel::kTaskCount, dravel::kPatchCount);
  dravel::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto restore = reporter.timeOf(dravel::kRestoreBench);
  const auto bare = reporter.timeOf(dravel::kBareBench);
  if (restore && bare && *bare > 0) {
    std::printf("offline restore %.2f ms, bare decrypt+parse %.2f ms\n", *restore, *bare);
    dravel::bench::printRatio("offline restore", *restore, "bare decrypt+parse", *bare, "ms",
                              dravel::kTargetRatio);
  }
  benchmark::Shutdown();
  return 0;
}
