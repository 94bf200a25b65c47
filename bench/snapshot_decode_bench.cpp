// Decoding a stored snapshot of 10,000 tasks against a bare JSON parse of
// the same text (the decode should cost at most twice the parse), and
// opening it through the encrypted store (file, decryption, parse and decode
// into the records) against a bare AES-256-GCM decryption of the same record
// plus a simdjson parse of its text: at most three times that.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/data/aes_gcm.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/data/store/workspace_snapshot_codec.h"
#include "app/models/json/simd_json.h"
#include "app/platform/memory_secret_store.h"
#include "bench/bench_support.h"

namespace dravel {
namespace {

constexpr int kTaskCount = 10'000;
constexpr int kSubtasksPerTask = 3;
constexpr double kTargetRatio = 2.0;
constexpr double kOpenTargetRatio = 3.0;

const std::string& snapshotText() {
  static const std::string text = [] {
    Workspace w;
    w.tasks.reserve(kTaskCount);
    for (int i = 0; i < kTaskCount; ++i) {
      const std::string id = "task-" + std::to_string(i);
      // The shared sample row, made heavier: every optional field filled.
      Json row = bench::sampleTaskRow(i);
      row["dueTime"] = "10:30";
      row["calendarDurationMinutes"] = 45;
      row["recurrence"] = {{"interval", 1}, {"unit", "week"}, {"resetSubtasks", true}};
      row["timerElapsed"] = 120000;
      row["assigneeUserIds"] = {"user-2", "user-3"};
      row["assignees"] = {
          {{"id", "user-2"}, {"name", "Ana Pérez"}, {"email", "ana@example.com"}},
          {{"id", "user-3"}, {"name", "Luis Gil"}, {"email", "luis@example.com"}, {"avatar", "a.png"}}};
      row["tagIds"] = {"tag-" + std::to_string(i % 7), "tag-urgent"};
      row["stateCapabilities"] = {{"enabled", true}, {"allowed", {"pending", "completed"}}};
      Json subtasks = Json::array();
      for (int s = 0; s < kSubtasksPerTask; ++s) {
        subtasks.push_back({{"id", id + "-sub-" + std::to_string(s)},
                            {"title", "Paso " + std::to_string(s)},
                            {"status", "pending"},
                            {"parentTaskId", id},
                            {"order", s}});
      }
      row["subtasks"] = std::move(subtasks);
      w.tasks.push_back(TaskItem::fromJson(row));
    }
    return json::compact(encodeWorkspace(w));
  }();
  return text;
}

void BM_BareParse(benchmark::State& state) {
  const std::string& text = snapshotText();
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Decode(benchmark::State& state) {
  const Json map = Json::parse(snapshotText());
  for (auto _ : state) benchmark::DoNotOptimize(decodeWorkspace(map));
}

void BM_ParseAndDecode(benchmark::State& state) {
  const std::string& text = snapshotText();
  for (auto _ : state) benchmark::DoNotOptimize(decodeWorkspace(Json::parse(text)));
}

// The snapshot written once through a store in a folder of its own, and the
// pieces of its record file for the bare decryption.
struct StoredSnapshot {
  QTemporaryDir folder;
  std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
  EncryptedWorkspaceStore store{folder.path(), secrets};
  QByteArray key;
  QByteArray aad;
  aes_gcm::Sealed sealed;

  StoredSnapshot() {
    bench::runToCompletion(store.writeAtomic(bench::sampleScope(),
                                             QString::fromLatin1(EncryptedWorkspaceStore::kSnapshotRecord),
                                             Json::parse(snapshotText())));
    const QString keyEntry = secrets->entries().keys().constFirst();
    key = QByteArray::fromBase64(secrets->entries().value(keyEntry).toLatin1());
    const QString digest = keyEntry.mid(QString::fromLatin1(EncryptedWorkspaceStore::kKeyEntryPrefix).size());
    aad = (digest + QStringLiteral(":snapshot")).toUtf8();
    QFile file(folder.filePath(digest + QStringLiteral("-snapshot.json")));
    (void)file.open(QIODevice::ReadOnly);
    const Json record = Json::parse(file.readAll().toStdString());
    auto field = [&](const char* name) {
      return QByteArray::fromBase64(QByteArray::fromStdString(record[name].get<std::string>()));
    };
    sealed = {field("nonce"), field("ciphertext"), field("mac")};
  }
};

// Made and destroyed by main() while the application object lives.
std::unique_ptr<StoredSnapshot> theSnapshot;

bool bareDecryptAndParse(benchmark::State& state) {
  const StoredSnapshot& s = *theSnapshot;
  const QByteArray text = aes_gcm::decrypt(s.key, s.sealed.nonce, s.sealed.ciphertext, s.sealed.tag, s.aad);
  json::SimdDocument document;
  if (document.parse(std::string_view(text.constData(), static_cast<std::size_t>(text.size()))) !=
      json::SimdDocument::Outcome::parsed) {
    state.SkipWithError("the text did not parse");
    return false;
  }
  benchmark::DoNotOptimize(document.root());
  return true;
}

QCoro::Task<> openSnapshot(std::optional<Workspace>* out) {
  *out = co_await theSnapshot->store.readWorkspace(bench::sampleScope());
}

// The opened workspace, for the caller to free once the clock has stopped:
// the open ends when the workspace is there.
std::optional<Workspace> openOnce(benchmark::State& state) {
  std::optional<Workspace> workspace;
  bench::runToCompletion(openSnapshot(&workspace));
  if (workspace && workspace->tasks.size() == static_cast<std::size_t>(kTaskCount)) return workspace;
  state.SkipWithError("the snapshot did not open");
  return std::nullopt;
}

void BM_BareDecryptAndParse(benchmark::State& state) {
  for (auto _ : state) {
    if (!bareDecryptAndParse(state)) break;
  }
}

void BM_OpenSnapshot(benchmark::State& state) {
  bench::timeWorkspaces(state, [&] { return openOnce(state); });
}

bench::Turns theTurns;

void BM_BareThenOpen(benchmark::State& state) {
  theTurns = bench::timeInTurn(
      state, [&] { return bareDecryptAndParse(state); }, [&] { return openOnce(state); });
}

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDecryptAndParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareThenOpen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  dravel::theSnapshot = std::make_unique<dravel::StoredSnapshot>();
  dravel::bench::RatioReporter reporter;
  std::printf("snapshot: %d tasks, %zu bytes\n", dravel::kTaskCount, dravel::snapshotText().size());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double parse = reporter.timeOf("BM_BareParse").value_or(0.0);
  if (parse > 0) {
    const double decode = reporter.timeOf("BM_Decode").value_or(0.0);
    const double both = reporter.timeOf("BM_ParseAndDecode").value_or(0.0);
    dravel::bench::printRatio("decode", decode, "bare parse", parse, "ms", dravel::kTargetRatio);
    std::printf("parse+decode / bare parse = %.2f\n", both / parse);
  }
  const double bare = reporter.timeOf("BM_BareDecryptAndParse").value_or(0.0);
  if (bare > 0) {
    const double open = reporter.timeOf("BM_OpenSnapshot").value_or(0.0);
    std::printf(
        "apart: open %.2f ms, bare decrypt + simdjson parse %.2f ms, open / bare decrypt+parse = %.2f\n",
        open, bare, open / bare);
  }
  if (const dravel::bench::Turns& turns = dravel::theTurns; turns.bareMs > 0 && turns.count > 0) {
    const auto perTurn = [&](double total) { return total / static_cast<double>(turns.count); };
    dravel::bench::printRatio("in turn: open", perTurn(turns.measuredMs), "bare decrypt+parse",
                              perTurn(turns.bareMs), "ms", dravel::kOpenTargetRatio);
  }
  benchmark::Shutdown();
  dravel::theSnapshot.reset();
  return 0;
}
