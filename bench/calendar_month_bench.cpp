// The calendar's month view on "Todos" over 10,000 tasks whose due dates
// fill the six shown weeks: its sync after a change of one task, beside a
// bare bucketing of the same items into 42 day lists by their first ten
// characters, timed in pairs in the same run.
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

// Enough pairs that two runs give medians within a few per cent.
constexpr int kRounds = 1500;
constexpr int kWarmups = 20;

bench::PairMedians timeMonthSync() {
  Fixture f;
  DravelController& controller = f.sample.controller();
  // One task changes its title, as a live update leaves the lists; the
  // controller's own readers flatten the new list on its notification.
  const auto change = [&controller](int round) {
    CalendarItem changed = controller.calendarItems[0];
    changed.title = QStringLiteral("Informe revisado ") +
                    (round % 2 == 0 ? QStringLiteral("(a)") : QStringLiteral("(b)"));
    controller.calendarItems = controller.calendarItems.replaced(0, std::move(changed));
    (void)controller.calendarItems.rows();
  };
  const auto sync = [&f](int) {
    f.screen->sync();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  const auto buckets = [&controller](int) {
    QHash<QString, std::vector<const CalendarItem*>> days;
    days.reserve(42);
    for (const CalendarItem& item : controller.calendarItems)
      if (item.dueDate && item.dueDate->size() >= 10) days[item.dueDate->left(10)].push_back(&item);
    benchmark::DoNotOptimize(days);
  };
  return bench::timeInPairs(kRounds, buckets, sync, kWarmups, change);
}

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::printf(
      "%d tasks due over the six shown weeks; medians of %d pairs of a month sync and a bare bucketing\n",
      dravel::kTaskCount, dravel::kRounds);
  const dravel::bench::PairMedians medians = dravel::timeMonthSync();
  dravel::bench::printRatio("month sync", medians.measuredUs / 1000, "bare bucketing", medians.bareUs / 1000,
                            "ms", dravel::kTargetRatio);
  return 0;
}
