// Task windows on the 10,000-task sample workspace, each pair measured in the
// same run: the push of one change to a task window (the hub's snapshot, its
// delivery and the window's controller taking it), beside that change in a
// main controller without windows; and opening a task window up to its detail's first
// paint, beside opening the same detail as a dialog in the main window up to
// its first paint. The push and its change run right after one another, many
// times, and their medians are compared, so that a slow spell of the machine
// falls on both. Prints both ratios.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/presentation/features/task_detail/task_detail_hosts.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/windows/main_task_window_hub.h"
#include "app/windows/task_window_host.h"
#include "bench/bench_support.h"
#include "bench/sample_controller.h"

namespace dravel {
namespace {

constexpr int kTasks = 10'000;
constexpr double kPushTarget = 1;
constexpr double kOpenTarget = 1.5;
// Pairs of a change and a push, enough for steady medians (well under a second).
constexpr int kPushRounds = 5'000;
constexpr auto kDialog = "DetailAsDialog";
constexpr auto kWindow = "TaskWindowOpen";

// Sees the first paint of a widget: the frame that shows it.
class FirstPaint final : public QObject {
 public:
  explicit FirstPaint(QWidget* widget) { widget->installEventFilter(this); }
  [[nodiscard]] bool seen() const { return _seen; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) _seen = true;
    return false;
  }

 private:
  bool _seen = false;
};

std::unique_ptr<QWidget> window(int width, int height) {
  auto made = std::make_unique<QWidget>();
  DvEnvironment::attach(made.get()).setReducedMotion(true);
  made->resize(width, height);
  return made;
}

struct Sample {
  bench::SampleController sample{bench::sampleTaskWorkspace(kTasks, 0)};
  ManualClock clock;
  std::unique_ptr<MainTaskWindowHub> hub;
  std::unique_ptr<TaskWindowMirror> mirror;
  std::string frames[2];
  int turn = 0;
  int arrived = 0;
  int windows = 0;
  Sample() {
    MainTaskWindowHubOptions options;
    options.clock = &clock;
    hub = std::make_unique<MainTaskWindowHub>(sample.controller(), options);
    const QString taskId = sample.controller().tasks.values().front().id;
    TaskWindowMirrorOptions mirrorOptions;
    mirrorOptions.clock = &clock;
    mirror = std::make_unique<TaskWindowMirror>(QStringLiteral("bench"), taskId, false, mirrorOptions);
    bool started = false;
    auto starting = [](Sample* self, bool* done) -> QCoro::Task<> {
      auto hello = self->mirror->start();
      co_await std::move(hello);
      *done = true;
    }(this, &started);
    while (!started) QCoreApplication::processEvents();
    QObject::connect(mirror.get(), &TaskWindowMirror::snapshotArrived, [this] { ++arrived; });
    for (int round = 0; round < 2; ++round) {
      Json row = bench::sampleTaskRow(0);
      row["title"] = round == 0 ? "Informe revisado" : "Informe";
      frames[round] = Json{{"event", "task:updated"}, {"data", std::move(row)}}.dump();
    }
  }
  bool change() { return sample.apply(frames[turn++ % 2]); }
};

std::unique_ptr<Sample> made;

Sample& sample() {
  if (!made) made = std::make_unique<Sample>();
  return *made;
}

// The same workspace and change in a main controller without task windows.
struct Alone {
  bench::SampleController sample{bench::sampleTaskWorkspace(kTasks, 0)};
  std::string frames[2];
  int turn = 0;
  Alone() {
    for (int round = 0; round < 2; ++round) {
      Json row = bench::sampleTaskRow(0);
      row["title"] = round == 0 ? "Informe revisado" : "Informe";
      frames[round] = Json{{"event", "task:updated"}, {"data", std::move(row)}}.dump();
    }
  }
};

void detailAsDialog(benchmark::State& state) {
  Sample& s = sample();
  DravelController& controller = s.sample.controller();
  const TaskItem task = controller.tasks.values().front();
  for (auto _ : state) {
    state.PauseTiming();
    auto host = window(1280, 720);
    host->show();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    DvRoute* route = showTaskDetail(host.get(), controller, task, TaskDetailHost{}, {});
    const FirstPaint painted(route->card());
    while (!painted.seen()) QCoreApplication::processEvents();
    state.PauseTiming();
    host.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

void taskWindowOpen(benchmark::State& state) {
  Sample& s = sample();
  const QString taskId = s.sample.controller().tasks.values().front().id;
  for (auto _ : state) {
    auto host = window(900, 640);
    TaskWindowHostOptions options;
    options.mirror.clock = &s.clock;
    auto* opened = new TaskWindowHost(host.get(), QStringLiteral("open-%1").arg(++s.windows), taskId, false, options);
    std::unique_ptr<FirstPaint> painted;
    QObject::connect(opened, &TaskWindowHost::detailShown, opened,
                     [&] { painted = std::make_unique<FirstPaint>(opened->detailRoute()->card()); });
    (void)opened->start();
    while (!painted || !painted->seen()) QCoreApplication::processEvents();
    state.PauseTiming();
    host.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

// The push after each change, its clock advanced over the hub's delay until
// the window has taken the snapshot, paired with the same change in a main
// controller without windows. The window's change is applied off the clock.
std::optional<bench::PairMedians> timePushes() {
  Sample& s = sample();
  Alone alone;
  bool failed = false;
  const auto change = [&](int) { failed = !s.change() || failed; };
  const auto changeAlone = [&](int) { failed = !alone.sample.apply(alone.frames[alone.turn++ % 2]) || failed; };
  const auto push = [&](int) {
    const int before = s.arrived;
    s.clock.advance(40);
    while (s.arrived == before) QCoreApplication::processEvents();
  };
  const auto medians = bench::timeInPairs(kPushRounds, changeAlone, push, 5, change);
  if (failed) {
    std::fprintf(stderr, "a change was not applied\n");
    return std::nullopt;
  }
  return medians;
}

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark(dravel::kDialog, dravel::detailAsDialog)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(dravel::kWindow, dravel::taskWindowOpen)->Unit(benchmark::kMillisecond);
  dravel::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto dialog = reporter.timeOf(dravel::kDialog);
  const auto opened = reporter.timeOf(dravel::kWindow);
  if (!dialog || !opened) {
    dravel::made.reset();
    return 1;
  }
  const auto pushes = dravel::timePushes();
  dravel::made.reset();
  if (!pushes) return 1;
  std::printf("medians of %d pairs: push to a task window %.1f us, the change alone %.1f us\n", dravel::kPushRounds,
              pushes->measuredUs, pushes->bareUs);
  const double pushRatio = pushes->measuredUs / pushes->bareUs;
  std::printf("%.1f / %.1f = %.2f (target <= %.0f)\n", pushes->measuredUs, pushes->bareUs, pushRatio,
              dravel::kPushTarget);
  std::printf("%.2f / %.2f = %.2f (target <= %.1f)\n", *opened, *dialog, *opened / *dialog, dravel::kOpenTarget);
  return pushRatio <= dravel::kPushTarget && *opened / *dialog <= dravel::kOpenTarget ? 0 : 1;
}
