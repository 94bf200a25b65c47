// The calendar's month view on "Todos" over 10,000 tasks whose due dates
// fill the six shown weeks: its sync after a change of one task, beside a
// bare bucketing of the same items into 42 day lists by their first ten
// characters, in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHash>
#include <QVBoxLayout>
#include <cstdio>

#include "app/platform/clock.h"
#include "app/presentation/features/calendar/calendar_rules.h"
#include "app/presentation/features/calendar/calendar_screen.h"
#include "app/ui/foundation/dv_environment.h"
#include "bench/bench_support.h"
#include "bench/sample_controller.h"

namespace dravel {
namespace {

constexpr int kTaskCount = 10'000;
constexpr double kTargetRatio = 3.0;
const QDate kFirstShown(2026, 2, 23);  // the Monday before March 2026

struct Fixture {
  Fixture()
      : sample(bench::sampleTaskWorkspace(kTaskCount, 10, kFirstShown)),
        clock(QDateTime(QDate(2026, 3, 4), QTime(10, 0)).toMSecsSinceEpoch()) {
    window = std::make_unique<QWidget>();
    DvEnvironment::attach(window.get()).setReducedMotion(true);
    window->resize(1280, 900);
    auto* column = new QVBoxLayout(window.get());
    CalendarScreenOptions options;
    options.clock = &clock;
    options.initialMode = QStringLiteral("month");
    screen = new CalendarScreen(sample.controller(), std::move(options));
    column->addWidget(screen);
    window->show();
    screen->setOnlyMine(false);
    QCoreApplication::processEvents();
  }
  bench::SampleController sample;
  ManualClock clock;
  std::unique_ptr<QWidget> window;
  CalendarScreen* screen;
};

std::unique_ptr<Fixture>& held() {
  static std::unique_ptr<Fixture> made;
  return made;
}
Fixture& fixture() {
  if (!held()) held() = std::make_unique<Fixture>();
  return *held();
}

void MonthSync(benchmark::State& state) {
  Fixture& f = fixture();
  std::size_t round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // One task changes its title, as a live update leaves the lists.
    DravelController& controller = f.sample.controller();
    CalendarItem changed = controller.calendarItems[0];
    changed.title = QStringLiteral("Informe revisado ") + (round++ % 2 == 0 ? QStringLiteral("(a)") : QStringLiteral("(b)"));
    controller.calendarItems = controller.calendarItems.replaced(0, std::move(changed));
    // The controller's own readers flatten the new list on its notification.
    (void)controller.calendarItems.rows();
    state.ResumeTiming();
    f.screen->sync();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

void BareBuckets(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    QHash<QString, std::vector<const CalendarItem*>> days;
    days.reserve(42);
    for (const CalendarItem& item : f.sample.controller().calendarItems)
      if (item.dueDate && item.dueDate->size() >= 10) days[item.dueDate->left(10)].push_back(&item);
    benchmark::DoNotOptimize(days);
  }
}

BENCHMARK(BareBuckets)->Name("BareBuckets")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(MonthSync)->Name("MonthSync")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  dravel::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  dravel::held().reset();
  const auto m = reporter.timeOf("MonthSync");
  const auto b = reporter.timeOf("BareBuckets");
  if (m && b && *b > 0)
    dravel::bench::printRatio("month sync", *m, "bare bucketing", *b, "ms", dravel::kTargetRatio);
  benchmark::Shutdown();
  return 0;
}
