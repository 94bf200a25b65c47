// Task windows on the 10,000-task sample workspace, each pair measured in the
// same run: the push of one change to a task window (the hub's snapshot, its
// delivery and the window's controller taking it), beside that change in a
// main controller without windows; and opening a task window up to its detail's first
// paint, beside opening the same detail as a dialog in the main window up to
// its first paint. Each pair (a push and its change, a window and a dialog
// opened) runs right after one another, many times, and their medians are
// compared, so that a slow spell of the machine falls on both. Prints both
// ratios.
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
// Pairs of opens, enough for steady medians (a few seconds).
constexpr int kOpenRounds = 100;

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

// Opening a task window up to its detail's first paint, paired with opening
// the same detail as a dialog in a main window up to its first paint. Both
// hosts are made off the clock before each pair, and each is closed off the
// clock once its step has painted.
bench::PairMedians timeOpens() {
  Sample& s = sample();
  DravelController& controller = s.sample.controller();
  const TaskItem task = controller.tasks.values().front();
  std::unique_ptr<QWidget> dialogHost;
  std::unique_ptr<QWidget> windowHost;
  // The host the last step opened its detail in.
  std::unique_ptr<QWidget>* used = nullptr;
  const auto prepare = [&](int) {
    dialogHost = window(1280, 720);
    dialogHost->show();
    windowHost = window(900, 640);
    QCoreApplication::processEvents();
  };
  const auto asDialog = [&](int) {
    used = &dialogHost;
    DvRoute* route = showTaskDetail(dialogHost.get(), controller, task, TaskDetailHost{}, {});
    const FirstPaint painted(route->card());
    while (!painted.seen()) QCoreApplication::processEvents();
  };
  const auto inWindow = [&](int) {
    used = &windowHost;
    TaskWindowHostOptions options;
    options.mirror.clock = &s.clock;
    auto* opened = new TaskWindowHost(windowHost.get(), QStringLiteral("open-%1").arg(++s.windows), task.id,
                                      false, options);
    std::unique_ptr<FirstPaint> painted;
    QObject::connect(opened, &TaskWindowHost::detailShown, opened,
                     [&] { painted = std::make_unique<FirstPaint>(opened->detailRoute()->card()); });
    (void)opened->start();
    while (!painted || !painted->seen()) QCoreApplication::processEvents();
  };
  const auto close = [&](int) {
    used->reset();
    QCoreApplication::processEvents();
  };
  return bench::timeInPairs(kOpenRounds, asDialog, inWindow, 5, prepare, close);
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
  const auto opens = dravel::timeOpens();
  const auto pushes = dravel::timePushes();
  dravel::made.reset();
  if (!pushes) return 1;
  const auto ms = [](double us) { return us / 1000; };
  std::printf("medians of %d pairs: task window open %.2f ms, the detail as a dialog %.2f ms\n",
              dravel::kOpenRounds, ms(opens.measuredUs), ms(opens.bareUs));
  std::printf("medians of %d pairs: push to a task window %.1f us, the change alone %.1f us\n",
              dravel::kPushRounds, pushes->measuredUs, pushes->bareUs);
  const double pushRatio =
      dravel::bench::printRatio("push to a task window", pushes->measuredUs, "the change alone",
                                pushes->bareUs, "us", dravel::kPushTarget);
  const double openRatio =
      dravel::bench::printRatio("task window open", ms(opens.measuredUs), "the detail as a dialog",
                                ms(opens.bareUs), "ms", dravel::kOpenTarget);
  return pushRatio <= dravel::kPushTarget && openRatio <= dravel::kOpenTarget ? 0 : 1;
}
