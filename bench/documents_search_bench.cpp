// One keystroke in the documents view's search over 2,000 documents: the
// filtered list it derives, and the view's whole update (filter, tiles
// reconciled, layout), each beside a bare scan of the 2,000 titles for the
// same text; prints both ratios.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <memory>

#include "app/data/demo/fixture_dravel_repository.h"
#include "app/platform/clock.h"
#include "app/presentation/features/documents/documents_filter.h"
#include "app/presentation/features/documents/documents_screen.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/foundation/dv_environment.h"
#include "bench/bench_support.h"

namespace dravel {
namespace {

constexpr int kDocuments = 2'000;
constexpr int kTopics = 40;
constexpr double kFilterTarget = 4;
constexpr double kUpdateTarget = 40;
constexpr auto kBare = "BareScan";
constexpr auto kFilter = "FilterDocuments";
constexpr auto kUpdate = "ViewUpdate";
// One keystroke apart: "tema 1" keeps 550 documents, "tema 12" 50.
const QString kQueries[2] = {QStringLiteral("tema 1"), QStringLiteral("tema 12")};

struct Sample {
  ManualClock clock;
  std::shared_ptr<FixtureDravelRepository> fixture = std::make_shared<FixtureDravelRepository>(clock);
  std::unique_ptr<DravelController> controller;
  std::unique_ptr<QWidget> window;
  DocumentsScreen* screen = nullptr;
  std::vector<TaskDocument> documents;
  std::vector<DocumentSearchEntry> entries;

  Sample() {
    controller = std::make_unique<DravelController>(fixture, DravelControllerOptions{.clock = &clock});
    bench::runToCompletion(controller->login(QStringLiteral("demo@example.com"), QStringLiteral("demo")));
    for (int n = 0; n < kDocuments; ++n) {
      TaskDocument d;
      d.id = QStringLiteral("doc-%1").arg(n);
      d.userId = controller->user->id;
      d.title = QStringLiteral("Informe del tema %1, revisión %2").arg(n % kTopics).arg(n);
      d.content = QStringLiteral("<p>Resumen del documento %1 con sus acuerdos.</p>").arg(n);
      d.updatedAt = QStringLiteral("2025-%1-10T10:00:00Z").arg(1 + n % 12, 2, 10, QLatin1Char('0'));
      d.isFavorite = n % 50 == 0;
      d.linkedGroupIdsKnown = true;
      documents.push_back(std::move(d));
    }
    controller->documents = RowList<TaskDocument>::of(documents);
    entries = documentSearchEntries(documents, {}, {}, {});
    window = std::make_unique<QWidget>();
    DvEnvironment::attach(window.get()).setReducedMotion(true);
    screen = new DocumentsScreen(*controller, {}, {}, window.get());
    window->resize(1280, 800);
    screen->resize(window->size());
    window->show();
    QCoreApplication::processEvents();
  }
};

Sample& sample() {
  static Sample made;
  return made;
}

void bareScan(benchmark::State& state) {
  const auto& documents = sample().documents;
  int turn = 0;
  for (auto _ : state) {
    const QString query = kQueries[turn++ % 2].trimmed().toLower();
    int found = 0;
    for (const TaskDocument& d : documents)
      if (d.title.contains(query, Qt::CaseInsensitive)) ++found;
    benchmark::DoNotOptimize(found);
  }
}

void filter(benchmark::State& state) {
  const Sample& s = sample();
  int turn = 0;
  for (auto _ : state) {
    DocumentFilters filters;
    filters.query = kQueries[turn++ % 2];
    auto kept = filterDocumentIndexes(s.documents, s.entries, filters);
    benchmark::DoNotOptimize(kept.size());
  }
}

void viewUpdate(benchmark::State& state) {
  DocumentsScreen* screen = sample().screen;
  for (const QString& query : kQueries) {
    screen->setQuery(query);
    screen->syncNow();
  }
  int turn = 0;
  for (auto _ : state) {
    screen->setQuery(kQueries[turn++ % 2]);
    screen->syncNow();
    // The layout pass the event loop would run next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    benchmark::DoNotOptimize(screen->visible().size());
  }
}

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  dravel::sample();
  benchmark::RegisterBenchmark(dravel::kBare, dravel::bareScan)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(dravel::kFilter, dravel::filter)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(dravel::kUpdate, dravel::viewUpdate)->Unit(benchmark::kMicrosecond);
  dravel::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto bare = reporter.timeOf(dravel::kBare);
  const auto filtered = reporter.timeOf(dravel::kFilter);
  const auto update = reporter.timeOf(dravel::kUpdate);
  if (!bare || !filtered || !update) return 1;
  dravel::bench::printRatio("filterDocuments for one keystroke", *filtered, "bare scan of the titles", *bare,
                            "us", dravel::kFilterTarget);
  dravel::bench::printRatio("view update for one keystroke", *update, "bare scan of the titles", *bare, "us",
                            dravel::kUpdateTarget);
  const bool met = *filtered / *bare <= dravel::kFilterTarget && *update / *bare <= dravel::kUpdateTarget;
  dravel::sample().window.reset();
  return met ? 0 : 1;
}
