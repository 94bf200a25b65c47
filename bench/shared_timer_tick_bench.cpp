// One second of a running shared timer with the pill and the open panel
// shown: the tick (sound tracker, notification key, the button's and the
// panel's update) and the repaint of both, against a bare repaint of the
// same two widgets in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "app/platform/clock.h"
#include "app/presentation/features/timers/shared_timer_button.h"
#include "app/presentation/features/timers/shared_timer_panel.h"
#include "app/state/prefs/timer_sound_prefs.h"
#include "app/state/timers/shared_timer_controller.h"
#include "app/ui/foundation/dv_environment.h"
#include "bench/bench_support.h"

namespace dravel {
namespace {

constexpr double kTarget = 2;
constexpr const char* kTickBench = "SharedTimerTick";
constexpr const char* kBareBench = "BareRepaint";

struct Scene {
  ManualClock clock;
  QTemporaryDir prefsDir;
  std::unique_ptr<TimerSoundPrefs> prefs;
  std::unique_ptr<SharedTimerController> controller;
  std::unique_ptr<QWidget> window;
  SharedTimerButton* button = nullptr;
  SharedTimerPanel* panel = nullptr;
  QImage buttonImage;
  QImage panelImage;
};

void waitFor(QCoro::Task<> task) {
  bool done = false;
  auto run = [&]() -> QCoro::Task<> {
    co_await std::move(task);
    done = true;
  }();
  while (!done) QApplication::processEvents();
}

Scene& scene() {
  static Scene s = [] {
    Scene out;
    out.prefs = std::make_unique<TimerSoundPrefs>(
        [path = out.prefsDir.path()]() -> QCoro::Task<QString> { co_return path; });
    // Sounds stay off: the player is not what is measured.
    out.prefs->setEnabled(false);
    SharedTimerControllerOptions options;
    options.prefs = out.prefs.get();
    options.clock = &out.clock;
    out.controller = std::make_unique<SharedTimerController>(std::move(options));
    waitFor(out.controller->start());
    waitFor(out.controller->act(QStringLiteral("start")));
    out.window = std::make_unique<QWidget>();
    DvEnvironment::attach(out.window.get()).setReducedMotion(true);
    out.window->resize(1280, 900);
    SharedTimerPanelSources sources;
    sources.tasks = [] { return std::vector<TaskItem>{}; };
    out.button = new SharedTimerButton(*out.controller, nullptr, sources, out.window.get());
    out.panel = new SharedTimerPanel(*out.controller, sources, out.window.get());
    out.panel->resize(SharedTimerPanel::kWidth, out.panel->heightForWidth(SharedTimerPanel::kWidth));
    out.window->show();
    QApplication::processEvents();
    out.buttonImage = QImage(out.button->size(), QImage::Format_ARGB32_Premultiplied);
    out.panelImage = QImage(out.panel->size(), QImage::Format_ARGB32_Premultiplied);
    return out;
  }();
  return s;
}

void repaint(Scene& s) {
  QPainter buttonPainter(&s.buttonImage);
  s.button->render(&buttonPainter);
  buttonPainter.end();
  QPainter panelPainter(&s.panelImage);
  s.panel->render(&panelPainter);
  panelPainter.end();
  benchmark::DoNotOptimize(s.buttonImage.constBits());
  benchmark::DoNotOptimize(s.panelImage.constBits());
}

void SharedTimerTick(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    s.clock.advance(SharedTimerController::kTickMs);
    repaint(s);
  }
}

void BareRepaint(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) repaint(s);
}

BENCHMARK(SharedTimerTick)->Name(kTickBench)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BareRepaint)->Name(kBareBench)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  dravel::scene();
  dravel::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto tick = reporter.timeOf(dravel::kTickBench);
  const auto bare = reporter.timeOf(dravel::kBareBench);
  if (tick && bare && *bare > 0)
    dravel::bench::printRatio("tick", *tick, "bare repaint", *bare, "us", dravel::kTarget);
  std::fflush(stdout);
  dravel::scene().window.reset();
  dravel::scene().controller.reset();
  benchmark::Shutdown();
  return 0;
}
