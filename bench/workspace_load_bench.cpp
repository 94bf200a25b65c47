// A workspace of 10,000 tasks loaded from the local workspace server over
// loopback, against bare GETs of the same bodies through
// QNetworkAccessManager plus a simdjson parse of each: the load should cost
// at most twice that. Also prints the peak resident memory of a
// process of its own that loads the workspace and holds it.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/data/http/http_dravel_repository.h"
#include "app/models/json/simd_json.h"
#include "app/models/records/workspace.h"
#include "app/platform/memory_secret_store.h"
#include "bench/bench_support.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/test_support.h"
#include "tests/support/workspace_load_routes.h"

namespace dravel {
namespace {

constexpr int kTaskCount = 10'000;
constexpr double kTargetRatio = 2.0;
constexpr auto kHoldArgument = "--load-and-hold";

const char* const kLoadPaths[] = {"/api/tasks",           "/api/groups",         "/api/sprints",
                                  "/api/custom-statuses", "/api/tags",           "/api/config",
                                  "/api/flashcards",      "/api/documents",      "/api/calendar",
                                  "/api/columns",         "/api/workflow/widget"};

// The server, a signed-in repository, and the bodies the load reads. The
// server answers each path with its body as recorded once, and runs on a
// thread of its own once set up, so the timing is the client's, not the
// server's.
struct Fixture {
  QThread serverThread;
  test::LocalWorkspaceServer server;
  std::unique_ptr<HttpDravelRepository> repository;
  std::vector<std::string> bodies;
  std::size_t bytes = 0;
  QString token;

  Fixture() {
    server.start();
    const QString userId = server.addAccount(QStringLiteral("ana@example.com"), QStringLiteral("secreto1"),
                                             QStringLiteral("Ana"));
    test::seedSampleWorkspace(server, userId, kTaskCount);
    repository =
        std::make_unique<HttpDravelRepository>(std::make_shared<MemorySecretStore>(), server.origin());
    test::await(repository->login(QStringLiteral("ana@example.com"), QStringLiteral("secreto1")));
    test::await(repository->me());
    token = server.sessions().keys().constFirst();

    QNetworkAccessManager client;
    for (const char* path : kLoadPaths) {
      QNetworkRequest request(QUrl(server.origin() + QString::fromLatin1(path)));
      request.setRawHeader("cookie", "token=" + token.toUtf8());
      QNetworkReply* reply = client.get(request);
      QEventLoop loop;
      QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
      loop.exec();
      const QByteArray body = reply->readAll();
      reply->deleteLater();
      bodies.push_back(body.toStdString());
      bytes += static_cast<std::size_t>(body.size());
      test::Fault fixed;
      fixed.answer = test::HttpAnswer::raw(200, body, "application/json; charset=utf-8");
      server.fail("GET", QString::fromLatin1(path), fixed);
    }
    serverThread.start();
    server.moveToThread(&serverThread);
  }

  ~Fixture() {
    // The server goes back to this thread to be destroyed here.
    QThread* home = QThread::currentThread();
    QMetaObject::invokeMethod(
        &server, [this, home] { server.moveToThread(home); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
  }
};

// Made and destroyed by main() while the application object lives.
std::unique_ptr<Fixture> theFixture;

Fixture& fixture() { return *theFixture; }

// The baseline: every body fetched as the load fetches them, all requests
// out at once, and each parsed with simdjson as it arrives.
bool bareGetAndParse(benchmark::State& state, QNetworkAccessManager& client) {
  std::vector<QNetworkReply*> replies;
  for (const char* path : kLoadPaths) {
    QNetworkRequest request(QUrl(fixture().server.origin() + QString::fromLatin1(path)));
    request.setRawHeader("cookie", "token=" + fixture().token.toUtf8());
    request.setRawHeader("accept", "application/json");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    replies.push_back(client.get(request));
  }
  bool parsed = true;
  for (QNetworkReply* reply : replies) {
    if (!reply->isFinished()) {
      QEventLoop loop;
      QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
      loop.exec();
    }
    const QByteArray body = reply->readAll();
    json::SimdDocument document;
    parsed =
        parsed && document.parse(std::string_view(body.constData(), static_cast<std::size_t>(body.size()))) ==
                      json::SimdDocument::Outcome::parsed;
    benchmark::DoNotOptimize(document.root());
    delete reply;
  }
  if (!parsed) state.SkipWithError("a body did not parse");
  return parsed;
}

void BM_BareGetAndParse(benchmark::State& state) {
  QNetworkAccessManager client;
  for (auto _ : state) {
    if (!bareGetAndParse(state, client)) break;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixture().bytes));
}

// The loaded workspace, for the caller to free once the clock has stopped:
// the load ends when the workspace is there.
std::optional<Workspace> loadOnce(benchmark::State& state) {
  std::optional<Workspace> workspace = test::await(fixture().repository->loadWorkspace());
  benchmark::DoNotOptimize(workspace);
  if (workspace->tasks.size() == static_cast<std::size_t>(kTaskCount)) return workspace;
  state.SkipWithError("incomplete load");
  return std::nullopt;
}

void BM_LoadWorkspace(benchmark::State& state) {
  bench::timeWorkspaces(state, [&] { return loadOnce(state); });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixture().bytes));
}

bench::Turns theTurns;

void BM_BareThenLoad(benchmark::State& state) {
  QNetworkAccessManager client;
  theTurns = bench::timeInTurn(
      state, [&] { return bareGetAndParse(state, client); }, [&] { return loadOnce(state); });
}

// Loads the workspace in this process and prints the peak resident memory
// while holding it; the child of holdingProcessPeak().
int loadAndHold(const QString& origin) {
  HttpDravelRepository repository(std::make_shared<MemorySecretStore>(), origin);
  test::await(repository.login(QStringLiteral("ana@example.com"), QStringLiteral("secreto1")));
  test::await(repository.me());
  const Workspace workspace = test::await(repository.loadWorkspace());
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:"))
      std::printf("%zu tasks %s\n", workspace.tasks.size(), line.simplified().constData());
  }
  return 0;
}

// The peak resident memory of a process of its own (the server lives here)
// that signs in, loads the workspace and holds it.
QString holdingProcessPeak(const char* self) {
  QProcess child;
  child.start(QString::fromLocal8Bit(self), {QString::fromLatin1(kHoldArgument), fixture().server.origin()});
  while (!child.waitForFinished(10)) QCoreApplication::processEvents();
  return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
}

BENCHMARK(BM_BareGetAndParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWorkspace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareThenLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc == 3 && std::string(argv[1]) == dravel::kHoldArgument) {
    return dravel::loadAndHold(QString::fromLocal8Bit(argv[2]));
  }
  benchmark::Initialize(&argc, argv);
  dravel::theFixture = std::make_unique<dravel::Fixture>();
  dravel::bench::RatioReporter reporter;
  std::printf("workspace: %d tasks, %zu bytes in %zu bodies\n", dravel::kTaskCount, dravel::fixture().bytes,
              dravel::fixture().bodies.size());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double bare = reporter.timeOf("BM_BareGetAndParse").value_or(0.0);
  if (bare > 0) {
    const double load = reporter.timeOf("BM_LoadWorkspace").value_or(0.0);
    std::printf("apart: load %.2f ms, bare GET + simdjson parse %.2f ms, load / bare GET+parse = %.2f\n",
                load, bare, load / bare);
  }
  if (const dravel::bench::Turns& turns = dravel::theTurns; turns.bareMs > 0 && turns.count > 0) {
    const auto perTurn = [&](double total) { return total / static_cast<double>(turns.count); };
    dravel::bench::printRatio("in turn: load", perTurn(turns.measuredMs), "bare GET+parse",
                              perTurn(turns.bareMs), "ms", dravel::kTargetRatio);
  }
  std::printf("peak resident memory of a process holding the loaded workspace: %s\n",
              qPrintable(dravel::holdingProcessPeak(argv[0])));
  benchmark::Shutdown();
  dravel::theFixture.reset();
  return 0;
}
