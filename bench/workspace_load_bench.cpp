// A workspace of 10,000 tasks loaded from the local workspace server over
// loopback, against a bare JSON parse of the same response bodies; the load
// should cost at most twice the parse.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/data/http/http_dravel_repository.h"
#include "app/models/workspace.h"
#include "app/platform/memory_secret_store.h"
#include "bench/bench_support.h"
#include "tests/support/local_workspace_server.h"
#include "tests/support/test_support.h"
#include "tests/support/workspace_load_routes.h"

namespace dravel {
namespace {

constexpr int kTaskCount = 10'000;
constexpr double kTargetRatio = 2.0;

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

  Fixture() {
    server.start();
    const QString userId = server.addAccount(QStringLiteral("ana@example.com"), QStringLiteral("secreto1"),
                                             QStringLiteral("Ana"));
    test::seedSampleWorkspace(server, userId, kTaskCount);
    repository =
        std::make_unique<HttpDravelRepository>(std::make_shared<MemorySecretStore>(), server.origin());
    test::await(repository->login(QStringLiteral("ana@example.com"), QStringLiteral("secreto1")));
    test::await(repository->me());
    const QString token = server.sessions().keys().constFirst();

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

void BM_BareParse(benchmark::State& state) {
  const auto& bodies = fixture().bodies;
  for (auto _ : state) {
    for (const std::string& body : bodies) benchmark::DoNotOptimize(Json::parse(body));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixture().bytes));
}

bool loadOnce(benchmark::State& state) {
  const Workspace workspace = test::await(fixture().repository->loadWorkspace());
  benchmark::DoNotOptimize(workspace);
  if (workspace.tasks.size() == static_cast<std::size_t>(kTaskCount)) return true;
  state.SkipWithError("incomplete load");
  return false;
}

void BM_LoadWorkspace(benchmark::State& state) {
  for (auto _ : state) {
    if (!loadOnce(state)) break;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixture().bytes));
}

// The ratio: a parse and a load in turn, so that a slow or fast spell of the
// machine (this one's speed drifts by half within a run) falls on both alike.
struct Turns {
  double parseMs = 0;
  double loadMs = 0;
};
Turns theTurns;

void BM_ParseThenLoad(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const auto& bodies = fixture().bodies;
  Turns turns;
  for (auto _ : state) {
    const auto start = Clock::now();
    for (const std::string& body : bodies) benchmark::DoNotOptimize(Json::parse(body));
    const auto parsed = Clock::now();
    if (!loadOnce(state)) break;
    turns.parseMs += std::chrono::duration<double, std::milli>(parsed - start).count();
    turns.loadMs += std::chrono::duration<double, std::milli>(Clock::now() - parsed).count();
  }
  if (state.iterations() == 0) return;
  const auto perTurn = [&](double total) { return total / static_cast<double>(state.iterations()); };
  state.counters["parse_ms"] = perTurn(turns.parseMs);
  state.counters["load_ms"] = perTurn(turns.loadMs);
  theTurns = turns;
}

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWorkspace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseThenLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  dravel::theFixture = std::make_unique<dravel::Fixture>();
  dravel::bench::RatioReporter reporter;
  std::printf("workspace: %d tasks, %zu bytes in %zu bodies\n", dravel::kTaskCount, dravel::fixture().bytes,
              dravel::fixture().bodies.size());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double parse = reporter.timeOf("BM_BareParse").value_or(0.0);
  if (parse > 0) {
    const double load = reporter.timeOf("BM_LoadWorkspace").value_or(0.0);
    std::printf("apart: load %.2f ms, bare parse %.2f ms, load / bare parse = %.2f\n", load, parse,
                load / parse);
  }
  if (const dravel::Turns& turns = dravel::theTurns; turns.parseMs > 0) {
    std::printf("in turn: load / bare parse = %.2f (target <= %.1f)\n", turns.loadMs / turns.parseMs,
                dravel::kTargetRatio);
  }
  benchmark::Shutdown();
  dravel::theFixture.reset();
  return 0;
}
