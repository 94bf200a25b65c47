// Writing a snapshot-sized record (about 10 MB of JSON, like 10,000 tasks)
// through the encrypted store, beside bare AES-256-GCM encryption and a
// durable file write of the same bytes; prints both and their ratio. The
// target is the one set for every write through the store (twice the bare
// encryption and write of the same bytes).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>

#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/memory_secret_store.h"
#include "bench/bench_support.h"

namespace dravel {
namespace {

constexpr int kTaskCount = 10'000;
constexpr auto kStoreBench = "StoreWriteSnapshot";
constexpr auto kBareBench = "BareEncryptAndWrite";
constexpr double kTarget = 2;

const Json& snapshotMap() {
  static const Json map = [] {
    Json tasks = Json::array();
    for (int i = 0; i < kTaskCount; ++i) {
      const std::string id = "task-" + std::to_string(i);
      Json subtasks = Json::array();
      for (int s = 0; s < 3; ++s) {
        subtasks.push_back({{"id", id + "-sub-" + std::to_string(s)},
                            {"title", "Paso " + std::to_string(s) + " de la tarea " + std::to_string(i)},
                            {"status", "pending"},
                            {"order", s}});
      }
      tasks.push_back(
          {{"id", id},
           {"userId", "user-1"},
           {"title", "Revisar el informe trimestral número " + std::to_string(i)},
           {"status", i % 3 == 0 ? "completed" : "in_progress"},
           {"groupId", "group-" + std::to_string(i % 50)},
           {"description", "<p>Comprobar las cifras, " + std::string(420, 'x') + " y enviar.</p>"},
           {"dueDate", "2024-05-01"},
           {"updatedAt", "2024-04-01T08:00:00.000Z"},
           {"timerElapsed", 120000 + i},
           {"progress", 0.25},
           {"assigneeUserIds", {"user-2", "user-3"}},
           {"tagIds", {"tag-" + std::to_string(i % 7), "tag-urgent"}},
           {"subtasks", std::move(subtasks)}});
    }
    return Json{{"version", 1}, {"tasks", std::move(tasks)}};
  }();
  return map;
}

const QByteArray& snapshotBytes() {
  static const QByteArray bytes = QByteArray::fromStdString(snapshotMap().dump());
  return bytes;
}

void StoreWriteSnapshot(benchmark::State& state) {
  QTemporaryDir folder;
  EncryptedWorkspaceStore store(folder.path(), std::make_shared<MemorySecretStore>());
  for (auto _ : state) {
    state.PauseTiming();
    Json map = snapshotMap();  // the caller's copy, handed to the store
    state.ResumeTiming();
    bench::runToCompletion(
        store.writeAtomic(bench::sampleScope(), QStringLiteral("snapshot"), std::move(map)));
  }
  state.SetBytesProcessed(state.iterations() * snapshotBytes().size());
}

void BareEncryptAndWrite(benchmark::State& state) {
  bench::bareEncryptAndWrite(state, snapshotBytes(), QByteArrayLiteral("digest:snapshot"));
}

BENCHMARK(StoreWriteSnapshot)->Name(kStoreBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BareEncryptAndWrite)->Name(kBareBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::printf("snapshot record: %d tasks, %.1f MB of JSON\n", dravel::kTaskCount,
              static_cast<double>(dravel::snapshotBytes().size()) / 1e6);
  dravel::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto store = reporter.timeOf(dravel::kStoreBench);
  const auto bare = reporter.timeOf(dravel::kBareBench);
  if (store && bare && *bare > 0) {
    std::printf("store write %.1f ms, bare encrypt+write %.1f ms\n", *store, *bare);
    std::printf("%.1f / %.1f = %.2f (target <= %.1f)\n", *store, *bare, *store / *bare, dravel::kTarget);
  }
  benchmark::Shutdown();
  return 0;
}
