// One change of a queue holding 1,000 operations: the whole journal encoded,
// sealed and written through the encrypted store, beside bare AES-256-GCM
// encryption and a durable file write of the same bytes; prints both and
// their ratio. Then the same after 10,000 receipts have gathered in the
// journal, as a client that runs for months leaves them.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>

#include "app/data/queue/durable_queue.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/memory_secret_store.h"
#include "bench/bench_support.h"

namespace dravel {
namespace {

using bench::runToCompletion;
using bench::sampleScope;

constexpr int kOperationCount = 1'000;
constexpr int kReceiptCount = 10'000;
constexpr auto kCommitBench = "JournalCommit";
constexpr auto kStoreBench = "StoreWriteOfJournal";
constexpr auto kBareBench = "BareEncryptAndWrite";
constexpr auto kReceiptsCommitBench = "JournalCommitAfterReceipts";
constexpr auto kReceiptsBareBench = "BareEncryptAndWriteWithReceipts";
// The record file's base64 wrapper alone costs about five bare writes.
constexpr double kCommitTarget = 6.0;

// Mostly text edits of tasks, some with form drafts, some document contents
// and some actions: what a long offline session leaves behind.
std::vector<PendingOperation> makeOperations() {
  std::vector<PendingOperation> ops;
  for (int i = 0; i < kOperationCount; ++i) {
    PendingOperation op;
    op.id = newPendingOperationId();
    const std::string n = std::to_string(i);
    switch (i % 10) {
      case 0:
        op.kind = PendingKind::document;
        op.resourceId = QStringLiteral("doc-%1").arg(i);
        op.patch = {{"content", "<p>Notas de la reunión " + n + ": " + std::string(600, 'x') + "</p>"}};
        op.base = {{"contentRevision", i}};
        break;
      case 1:
        op.kind = PendingKind::action;
        op.resourceId = QStringLiteral("lifecycle:task-%1").arg(i);
        op.patch = {{"action", "trash"}, {"expectedUpdatedAt", "2024-04-01T08:00:00.000Z"}};
        op.base = {{"path", "/api/tasks/task-" + n + "/lifecycle"},
                   {"method", "POST"},
                   {"receipt", {{"ownerId", "user-1"}, {"taskId", "task-" + n}}}};
        op.payloadHash = QStringLiteral("n4bQgYhMfWWaL+qgxVrQFaO/TxsrC4Is0V1sFbDwCgg=");
        break;
      case 2:
        op.resourceId = QStringLiteral("task-%1").arg(i);
        op.patch = {{"dueDate", "2024-05-01"}, {"tagIds", {"tag-1", "tag-urgent"}}};
        op.base = {{"dueDate", nullptr}, {"tagIds", Json::array()}, {"userId", "user-1"}};
        op.formDrafts = Json{
            {"task-date", {{"fields", {{"dueDate", "2024-05-01"}}}, {"base", {{"dueDate", nullptr}}}}},
            {"task-tags",
             {{"fields", {{"tagIds", {"tag-1", "tag-urgent"}}}}, {"base", {{"tagIds", Json::array()}}}}}};
        break;
      default:
        op.resourceId = QStringLiteral("task-%1").arg(i);
        op.patch = {{"title", "Revisar el informe trimestral número " + n},
                    {"description", "<p>Comprobar las cifras y enviar " + std::string(120, 'y') + ".</p>"}};
        op.base = {{"title", "Informe " + n}, {"description", "<p></p>"}};
        break;
    }
    if (i % 7 == 0) {
      op.phase = PendingPhase::uncertain;
      op.attempts = 2;
      op.nextAttemptAt = 1'700'000'004'000;
    }
    ops.push_back(std::move(op));
  }
  return ops;
}

// Made once, so the store and the bare write handle the very same bytes.
const std::vector<PendingOperation>& queuedOperations() {
  static const std::vector<PendingOperation> ops = makeOperations();
  return ops;
}

// The kinds of receipt the queue keeps: applied focus time, created tags,
// applied schedules, conflict reloads and reviewed actions.
Json makeReceipts() {
  Json receipts = Json::array();
  for (int i = 0; i < kReceiptCount; ++i) {
    const std::string n = std::to_string(i);
    const std::string opId = newPendingOperationId().toStdString();
    const std::string task = "task-" + std::to_string(i % kOperationCount);
    Json receipt;
    switch (i % 5) {
      case 0:
        receipt = {{"opId", opId},
                   {"resourceId", "focus-time:group-3:" + task},
                   {"decision", "applied"},
                   {"serverReceipt",
                    {{"operationId", opId},
                     {"taskId", task},
                     {"ownerId", "user-1"},
                     {"groupId", "group-3"},
                     {"deltaMs", 1'500'000},
                     {"baseTimerElapsed", 60'000 * i},
                     {"totalTimerElapsed", 60'000 * i + 1'500'000},
                     {"appliedAt", "2024-04-01T08:00:00.000Z"}}},
                   {"resolvedAt", "2024-04-01T08:00:01.000Z"}};
        break;
      case 1:
        receipt = {{"opId", opId},
                   {"resourceId", "created-tag"},
                   {"taskId", task},
                   {"serverReceipt", {{"id", "tag-" + n}, {"name", "Etiqueta " + n}, {"color", "#3366ff"}}},
                   {"resolvedAt", "2024-04-01T08:00:01.000Z"}};
        break;
      case 2:
        receipt = {{"opId", opId},
                   {"resourceId", "schedule-ack"},
                   {"taskId", task},
                   {"formDraft", {{"dueDate", "2024-05-01"}, {"dueTime", "10:30"}}},
                   {"serverReceipt", {{"taskId", task}, {"dueDate", "2024-05-01"}, {"dueTime", "10:30"}}},
                   {"resolvedAt", "2024-04-01T08:00:01.000Z"}};
        break;
      case 3:
        receipt = {
            {"decision", "reload"},
            {"resourceId", task},
            {"kind", "task"},
            {"draft", {{"title", "Revisar el informe " + n}, {"description", "<p>Cifras del mes.</p>"}}},
            {"operationIds", {opId}},
            {"resolvedAt", "2024-04-01T08:00:01.000Z"}};
        break;
      default:
        receipt = {{"opId", opId},
                   {"resourceId", "lifecycle:" + task},
                   {"payloadHash", "n4bQgYhMfWWaL+qgxVrQFaO/TxsrC4Is0V1sFbDwCgg="},
                   {"decision", "reviewed"},
                   {"resolvedAt", "2024-04-01T08:00:01.000Z"}};
        break;
    }
    receipts.push_back(std::move(receipt));
  }
  return receipts;
}

const Json& keptReceipts() {
  static const Json receipts = makeReceipts();
  return receipts;
}

Json journalOf(const std::vector<PendingOperation>& ops, const Json& receipts = Json::array()) {
  Json list = Json::array();
  for (const auto& op : ops) list.push_back(op.toJson());
  return Json{{"version", 1},
              {"operations", std::move(list)},
              {"receipts", receipts},
              {"confirmedDocumentRevisions", Json::object()},
              {"focusSessions", Json::object()},
              {"syncLog", Json::array()}};
}

// The bytes the store encrypts for the journal of the benchmark's queue.
const QByteArray& journalBytes() {
  static const QByteArray bytes = QByteArray::fromStdString(journalOf(queuedOperations()).dump());
  return bytes;
}

// The bytes of the same journal holding the receipts too.
const QByteArray& journalWithReceiptsBytes() {
  static const QByteArray bytes =
      QByteArray::fromStdString(journalOf(queuedOperations(), keptReceipts()).dump());
  return bytes;
}

void commitChanges(benchmark::State& state, const Json& journal, const QByteArray& bytes) {
  QTemporaryDir folder;
  auto store =
      std::make_shared<EncryptedWorkspaceStore>(folder.path(), std::make_shared<MemorySecretStore>());
  runToCompletion(store->writeAtomic(sampleScope(), QString::fromLatin1(kJournalRecord), journal));
  auto queue = std::make_shared<DurableQueue>(
      nullptr, [] { return true; }, sampleScope(), store);
  runToCompletion(queue->restore());

  // Each change moves one operation between two phases, as a flush does.
  const PendingOperation queued = queue->operations()[1];
  const PendingOperation sending = queued.copy({.phase = PendingPhase::sending});
  bool flip = false;
  for (auto _ : state) {
    runToCompletion(queue->_replace(flip ? queued : sending));
    flip = !flip;
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void JournalCommit(benchmark::State& state) {
  commitChanges(state, journalOf(queuedOperations()), journalBytes());
}

void JournalCommitAfterReceipts(benchmark::State& state) {
  commitChanges(state, journalOf(queuedOperations(), keptReceipts()), journalWithReceiptsBytes());
}

// The store's own share of a commit: the write of a journal map built
// beforehand (its encoding, sealing, base64 and durable replacement).
void StoreWriteOfJournal(benchmark::State& state) {
  QTemporaryDir folder;
  EncryptedWorkspaceStore store(folder.path(), std::make_shared<MemorySecretStore>());
  const Json journal = journalOf(queuedOperations());
  for (auto _ : state) {
    state.PauseTiming();
    Json map = journal;
    state.ResumeTiming();
    runToCompletion(store.writeAtomic(sampleScope(), QString::fromLatin1(kJournalRecord), std::move(map)));
  }
  state.SetBytesProcessed(state.iterations() * journalBytes().size());
}

void BareEncryptAndWrite(benchmark::State& state) {
  bench::bareEncryptAndWrite(state, journalBytes(), QByteArrayLiteral("digest:journal"));
}

void BareEncryptAndWriteWithReceipts(benchmark::State& state) {
  bench::bareEncryptAndWrite(state, journalWithReceiptsBytes(), QByteArrayLiteral("digest:journal"));
}

BENCHMARK(JournalCommit)->Name(kCommitBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(StoreWriteOfJournal)->Name(kStoreBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BareEncryptAndWrite)->Name(kBareBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(JournalCommitAfterReceipts)
    ->Name(kReceiptsCommitBench)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BareEncryptAndWriteWithReceipts)
    ->Name(kReceiptsBareBench)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::printf("journal: %d operations, %.1f kB of JSON; with %d receipts, %.1f kB\n", dravel::kOperationCount,
              static_cast<double>(dravel::journalBytes().size()) / 1e3, dravel::kReceiptCount,
              static_cast<double>(dravel::journalWithReceiptsBytes().size()) / 1e3);
  dravel::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto commit = reporter.timeOf(dravel::kCommitBench);
  const auto store = reporter.timeOf(dravel::kStoreBench);
  const auto bare = reporter.timeOf(dravel::kBareBench);
  if (commit && bare && *bare > 0) {
    std::printf("journal commit %.2f ms, bare encrypt+write %.2f ms\n", *commit, *bare);
    dravel::bench::printRatio("journal commit", *commit, "bare encrypt+write", *bare, "ms",
                              dravel::kCommitTarget);
  }
  if (store && bare && *bare > 0) {
    std::printf("store write of the built journal %.2f ms; store write / bare encrypt+write = %.2f\n", *store,
                *store / *bare);
  }
  const auto withReceipts = reporter.timeOf(dravel::kReceiptsCommitBench);
  const auto bareWithReceipts = reporter.timeOf(dravel::kReceiptsBareBench);
  if (withReceipts && bareWithReceipts && *bareWithReceipts > 0) {
    std::printf("after %d receipts: journal commit %.2f ms, bare encrypt+write %.2f ms\n",
                dravel::kReceiptCount, *withReceipts, *bareWithReceipts);
    const std::string label = "journal commit after " + std::to_string(dravel::kReceiptCount) + " receipts";
    dravel::bench::printRatio(label, *withReceipts, "bare encrypt+write", *bareWithReceipts, "ms",
                              dravel::kCommitTarget);
  }
  benchmark::Shutdown();
  return 0;
}
