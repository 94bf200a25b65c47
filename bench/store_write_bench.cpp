// Writing a snapshot-sized record (about 10 MB of JSON, like 10,000 tasks)
// through the encrypted store, beside bare AES-256-GCM encryption and a
// durable file write of the same bytes; prints both and their ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "app/data/aes_gcm.h"
#include "app/data/encrypted_workspace_store.h"
#include "app/platform/memory_secret_store.h"

namespace dravel {
namespace {

constexpr int kTaskCount = 10'000;
constexpr auto kStoreBench = "StoreWriteSnapshot";
constexpr auto kBareBench = "BareEncryptAndWrite";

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

void runToCompletion(QCoro::Task<> task) {
  QEventLoop loop;
  bool done = false;
  auto runner = [&]() -> QCoro::Task<> {
    co_await std::move(task);
    done = true;
    loop.quit();
  }();
  if (!done) loop.exec();
}

void StoreWriteSnapshot(benchmark::State& state) {
  QTemporaryDir folder;
  EncryptedWorkspaceStore store(folder.path(), std::make_shared<MemorySecretStore>());
  const WorkspaceScope scope{QUrl(QStringLiteral("https://api.example.com")), QStringLiteral("user-1")};
  for (auto _ : state) {
    state.PauseTiming();
    Json map = snapshotMap();  // the caller's copy, handed to the store
    state.ResumeTiming();
    runToCompletion(store.writeAtomic(scope, QStringLiteral("snapshot"), std::move(map)));
  }
  state.SetBytesProcessed(state.iterations() * snapshotBytes().size());
}

void BareEncryptAndWrite(benchmark::State& state) {
  QTemporaryDir folder;
  const QByteArray key = aes_gcm::randomBytes(aes_gcm::kKeyBytes);
  const QString path = folder.filePath(QStringLiteral("bare.bin"));
  for (auto _ : state) {
    const auto sealed = aes_gcm::encrypt(key, snapshotBytes(), QByteArrayLiteral("digest:snapshot"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
      state.SkipWithError("cannot open the file");
      break;
    }
    file.write(sealed.nonce);
    file.write(sealed.ciphertext);
    file.write(sealed.tag);
    ::fsync(file.handle());
    file.close();
  }
  state.SetBytesProcessed(state.iterations() * snapshotBytes().size());
}

BENCHMARK(StoreWriteSnapshot)->Name(kStoreBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BareEncryptAndWrite)->Name(kBareBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Keeps the mean wall time per iteration of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred) {
        msPerIteration[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> msPerIteration;
};

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::printf("snapshot record: %d tasks, %.1f MB of JSON\n", dravel::kTaskCount,
              static_cast<double>(dravel::snapshotBytes().size()) / 1e6);
  dravel::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& times = reporter.msPerIteration;
  const auto store = times.find(dravel::kStoreBench);
  const auto bare = times.find(dravel::kBareBench);
  if (store != times.end() && bare != times.end() && bare->second > 0) {
    std::printf("store write %.1f ms, bare encrypt+write %.1f ms, ratio %.2f\n", store->second, bare->second,
                store->second / bare->second);
  }
  benchmark::Shutdown();
  return 0;
}
