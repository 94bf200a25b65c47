// Writing a snapshot-sized record (about 10 MB of JSON, like 10,000 tasks)
// through the encrypted store, beside bare AES-256-GCM encryption and a
// durable file write of the same bytes; prints both and their ratio. The
// target is the one set for every write through the store (twice the bare
// encryption and write of the same bytes).
//
// The same bytes are the record's JSON text, twice over: a write of the map
// (what the app does with a snapshot) against a bare step that encodes the map
// with the same encoder, encrypts and writes the text; and a write of the text
// already encoded against a bare step that encrypts and writes that text. The
// store's own work on top is its file format (base64 in a JSON object, a third
// larger), the temporary file and its rename, and the hop to its worker.
// Each pair runs one right after the other; the figures are their medians.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>

#include "app/data/aes_gcm.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/memory_secret_store.h"
#include "bench/bench_support.h"

namespace dravel {
namespace {

using bench::encryptAndWriteOnce;

constexpr int kTaskCount = 10'000;
// About a tenth of a second a pair; enough for steady medians.
constexpr int kRounds = 30;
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

const QString& snapshotRecord() {
  static const QString record = QString::fromLatin1(EncryptedWorkspaceStore::kSnapshotRecord);
  return record;
}

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  using namespace dravel;
  QCoreApplication app(argc, argv);
  const QByteArray& text = snapshotBytes();
  std::printf("snapshot record: %d tasks, %.1f MB of JSON\n", kTaskCount, static_cast<double>(text.size()) / 1e6);

  QTemporaryDir folder;
  EncryptedWorkspaceStore store(folder.filePath(QStringLiteral("store")), std::make_shared<MemorySecretStore>());
  const QByteArray key = aes_gcm::randomBytes(aes_gcm::kKeyBytes);
  const QString barePath = folder.filePath(QStringLiteral("bare.bin"));
  const QByteArray aad = QByteArrayLiteral("digest:snapshot");
  bool failed = false;
  const auto bareWrite = [&](const QByteArray& plaintext) {
    if (!encryptAndWriteOnce(barePath, key, plaintext, aad)) failed = true;
  };
  const auto storeWrite = [&](QCoro::Task<> writing) {
    try {
      bench::runToCompletion(std::move(writing));
    } catch (const std::exception& error) {
      std::fprintf(stderr, "the store write failed: %s\n", error.what());
      failed = true;
    }
  };

  // The caller's copy of the map or text, handed to the store, is made
  // untimed; the bare step encodes a copy made at the same time, so both read
  // a tree laid out alike in memory.
  Json map;
  Json bareMap;
  const auto mapPairs = bench::timeInPairs(
      kRounds,
      [&](int) {
        const std::string encoded = bareMap.dump();
        bareWrite(QByteArray::fromRawData(encoded.data(), static_cast<qsizetype>(encoded.size())));
      },
      [&](int) { storeWrite(store.writeAtomic(bench::sampleScope(), snapshotRecord(), std::move(map))); },
      3, [&](int) {
        bareMap = snapshotMap();
        map = snapshotMap();
      });
  std::string copy;
  const auto textPairs = bench::timeInPairs(
      kRounds, [&](int) { bareWrite(text); },
      [&](int) { storeWrite(store.writeAtomicText(bench::sampleScope(), snapshotRecord(), std::move(copy))); },
      3, [&](int) { copy = text.toStdString(); });
  if (failed) return 1;

  const auto ms = [](double us) { return us / 1000; };
  std::printf("medians of %d pairs: map write %.1f ms, bare encode+encrypt+write %.1f ms\n", kRounds,
              ms(mapPairs.measuredUs), ms(mapPairs.bareUs));
  std::printf("medians of %d pairs: text write %.1f ms, bare encrypt+write %.1f ms\n", kRounds,
              ms(textPairs.measuredUs), ms(textPairs.bareUs));
  const double mapRatio = bench::printRatio("map write", ms(mapPairs.measuredUs), "bare encode+encrypt+write",
                                            ms(mapPairs.bareUs), "ms", kTarget);
  const double textRatio = bench::printRatio("text write", ms(textPairs.measuredUs), "bare encrypt+write",
                                             ms(textPairs.bareUs), "ms", kTarget);
  return mapRatio <= kTarget && textRatio <= kTarget ? 0 : 1;
}
