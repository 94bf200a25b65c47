// The journal's bytes for a queue built through its public steps: every part
// filled, texts that need escaping, numbers of every form. Stored journals
// are read back by this text, so it must never drift.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <string>
#include <vector>

#include "app/data/aes_gcm.h"
#include "app/data/queue/durable_queue.h"
#include "app/data/store/encrypted_workspace_store.h"
#include "app/platform/clock.h"
#include "app/platform/memory_secret_store.h"
#include "tests/support/test_support.h"

namespace dravel {
namespace {

Json parse(const char* text) { return Json::parse(text); }

// The decrypted journal of the only scope written in `folder`.
std::string journalPlaintext(const QString& folder, SecureSecretStore& secrets) {
  const QDir dir(folder);
  const QString suffix = QStringLiteral("-journal.json");
  const QStringList names = dir.entryList({QLatin1Char('*') + suffix}, QDir::Files);
  if (names.size() != 1) return {};
  const QString digest = names.front().chopped(suffix.size());
  const auto key =
      test::await(secrets.read(QLatin1String(EncryptedWorkspaceStore::kKeyEntryPrefix) + digest));
  QFile file(dir.filePath(names.front()));
  if (!key || !file.open(QIODevice::ReadOnly)) return {};
  const Json sealed = Json::parse(file.readAll().toStdString());
  const auto field = [&](const char* name) {
    return QByteArray::fromBase64(QByteArray::fromStdString(sealed[name].get<std::string>()));
  };
  return aes_gcm::decrypt(QByteArray::fromBase64(key->toLatin1()), field("nonce"), field("ciphertext"),
                          field("mac"), (digest + QStringLiteral(":journal")).toUtf8())
      .toStdString();
}

// Operation ids are random: each becomes "op-<n>" in the order made.
std::string withNamedIds(std::string text, const std::vector<QString>& ids) {
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::string id = ids[i].toStdString();
    const std::string name = "op-" + std::to_string(i + 1);
    for (auto at = text.find(id); at != std::string::npos; at = text.find(id, at + name.size())) {
      text.replace(at, id.size(), name);
    }
  }
  return text;
}

// Written by the queue before its operations kept their texts.
constexpr auto kGolden =
    R"({"version":1,"operations":[)"
    R"({"id":"op-1","resourceId":"task-1","kind":"task","patch":{"title":"Informe \"Q1\" — ñandú ✓\n\t<p>","tagIds":["tag-1"]},)"
    R"("base":{"title":"Viejo","tagIds":[],"userId":"user-1"},"phase":"parked",)"
    R"("formDrafts":{"task-tags":{"fields":{"tagIds":["tag-1"]},"base":{"tagIds":[]}}},"parkCode":"owner"},)"
    R"({"id":"op-2","resourceId":"task-2","kind":"task",)"
    R"("patch":{"dueDate":"2024-05-01","estimate":1.5,"points":12345678901,"done":false,"note":null},)"
    R"("base":{"dueDate":null,"estimate":0.0,"points":-7,"done":true,"note":"\u0001"},"phase":"uncertain",)"
    R"("formDrafts":{"task-date":{"fields":{"dueDate":"2024-05-01"},"base":{"dueDate":null}}},)"
    R"("attempts":1,"nextAttemptAt":1700000002000},)"
    R"({"id":"op-4","resourceId":"create-task","kind":"action","patch":{"title":"Té","status":"pending"},)"
    R"("base":{"path":"/api/tasks","method":"POST","meta":{"kind":"task","tmpId":"tmp_1"}},"phase":"queued",)"
    R"("payloadHash":"ytlCqJ2t7mQvT5JTukvv6+PY70kU33FS7+tZlWaCHoU="},)"
    R"({"id":"op-6","resourceId":"doc-2","kind":"document","patch":{"content":"<p>segunda</p>"},)"
    R"("base":{"contentRevision":0},"phase":"queued"}],)"
    R"("receipts":[{"opId":"op-5","resourceId":"task-3","decision":"retired","kind":"task","status":409,)"
    R"("draft":{"title":"Tres"},"resolvedAt":"2023-11-14T22:13:20.000Z"},)"
    R"({"opId":"op-7","resourceId":"create-task","payloadHash":"LZWZ9w37EKt0TvtMa33Tlc5tU8qM68JTDiyM/zYuVA4=",)"
    R"("decision":"reviewed",)"
    R"("resolvedAt":"2023-11-14T22:13:20.000Z"}],)"
    R"("confirmedDocumentRevisions":{"doc-1":4},)"
    R"("focusSessions":{"group-1":{"mode":"free","phase":"work","running":true,"remainingMs":0,"workMs":90000,)"
    R"("lastTickMs":1700000000000,"taskId":"task-1","rounds":0,"version":1}},)"
    R"("syncLog":[{"at":"2023-11-14T22:13:20.000Z","kind":"task","resourceId":"task-3","fields":["title"],"status":409}]})";

TEST(JournalGolden, AQueueOfEveryPartWritesTheSameBytesAsBefore) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  auto secrets = std::make_shared<MemorySecretStore>();
  auto store = std::make_shared<EncryptedWorkspaceStore>(folder.path(), secrets);
  ManualClock clock;
  const WorkspaceScope scope{QUrl(QStringLiteral("https://api.example.com")), QStringLiteral("user-1")};
  auto queue = std::make_shared<DurableQueue>(
      nullptr, [] { return true; }, scope, store, DurableQueueOptions{.clock = clock});
  test::await(queue->restore());

  std::vector<QString> ids;
  ids.push_back(test::await(queue->enqueueTask(
      QStringLiteral("task-1"), parse(R"({"title":"Informe \"Q1\" — ñandú ✓\n\t<p>","tagIds":["tag-1"]})"),
      parse(R"({"title":"Viejo","tagIds":[],"userId":"user-1"})"))));
  ids.push_back(test::await(queue->enqueueTask(
      QStringLiteral("task-2"),
      parse(R"({"dueDate":"2024-05-01","estimate":1.5,"points":12345678901,"done":false,"note":null})"),
      parse(R"({"dueDate":null,"estimate":0.0,"points":-7,"done":true,"note":"\u0001"})"))));
  ids.push_back(test::await(
      queue->enqueueDocument(QStringLiteral("doc-1"), QStringLiteral("<p>hola &amp; adiós</p>"), 3)));
  ids.push_back(test::await(queue->enqueueAction(QStringLiteral("create-task"), QStringLiteral("/api/tasks"),
                                                 parse(R"({"title":"Té","status":"pending"})"),
                                                 {.meta = parse(R"({"kind":"task","tmpId":"tmp_1"})")})));
  ids.push_back(test::await(queue->enqueueTask(QStringLiteral("task-3"), parse(R"({"title":"Tres"})"),
                                               parse(R"({"title":"Dos"})"))));
  ids.push_back(
      test::await(queue->enqueueDocument(QStringLiteral("doc-2"), QStringLiteral("<p>segunda</p>"), 0)));
  ids.push_back(test::await(queue->enqueueAction(QStringLiteral("create-task"), QStringLiteral("/api/tasks"),
                                                 parse(R"({"title":"Otra"})"))));

  const auto op = [&](std::size_t n) {
    for (const PendingOperation& queued : queue->operations()) {
      if (queued.id == ids[n - 1]) return queued;
    }
    ADD_FAILURE() << "op-" << n << " left the queue";
    return PendingOperation();
  };
  test::await(queue->_park(op(1), QStringLiteral("owner")));
  test::await(queue->_setPhase(ids[1], PendingPhase::sending));
  test::await(queue->_failed(op(2), QStringLiteral("http-503")));
  test::await(queue->_ack(op(3), parse(R"({"id":"doc-1","contentRevision":4})")));
  test::await(queue->_retire(op(5), 409));
  test::await(queue->resolveAction(ids[6]));
  FocusSession session;
  session.taskId = QStringLiteral("task-1");
  session.running = true;
  session.workMs = 90'000;
  session.lastTickMs = 1'700'000'000'000;
  test::await(queue->saveFocusSession(QStringLiteral("group-1"), session, 0));

  EXPECT_EQ(withNamedIds(journalPlaintext(folder.path(), *secrets), ids), kGolden);
}

}  // namespace
}  // namespace dravel
