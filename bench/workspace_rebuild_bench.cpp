// The workspace screen's rebuild after a live change of one task in a
// workspace of 10,000 tasks, beside the same change applied to a controller
// that no screen watches; prints both and their ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/platform/external_actions.h"
#include "app/platform/local_notification_service.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/state/local/file_workspace_tabs_store.h"
#include "app/state/local/recent_items.h"
#include "app/state/prefs/workflow_zen_prefs.h"
#include "app/state/signals/ai_signal_prefs.h"
#include "app/ui/foundation/dv_environment.h"
#include "bench/bench_support.h"
#include "bench/sample_controller.h"

namespace dravel {
namespace {

constexpr int kTaskCount = 10'000;
constexpr int kWorkflowCount = 20;
// Frames per round: each changes one task.
constexpr int kChanges = 200;
// A rebuild reads what changed and leaves the rest alone: it costs less
// than the change it follows.
constexpr double kTargetRatio = 2.0;
constexpr auto kRebuildBench = "ChangeAndRebuild";
constexpr auto kAloneBench = "ChangeAlone";

struct Sample {
  Workspace workspace = bench::sampleTaskWorkspace(kTaskCount, kWorkflowCount);
  std::array<std::vector<std::string>, 2> rounds = {bench::taskUpdatedFrames(kChanges, kTaskCount, 0),
                                                    bench::taskUpdatedFrames(kChanges, kTaskCount, 1)};
};

const Sample& sample() {
  static const Sample made;
  return made;
}

// A controller on the sample workspace; with `watched`, the workspace
// screen on it, shown, with its device files in a folder of its own.
class Changing {
 public:
  explicit Changing(bool watched) : _sample(sample().workspace) {
    if (!watched) return;
    const QString path = _folder.path();
    const StorageFolderProvider folder = [path]() -> QCoro::Task<QString> { co_return path; };
    _recent = std::make_unique<RecentItems>(folder);
    _zen = std::make_unique<WorkflowZenPrefs>(folder);
    _ai = std::make_unique<AiSignalPrefs>(folder);
    WorkspaceServices services;
    services.recent = _recent.get();
    services.zenPrefs = _zen.get();
    services.aiSignalPrefs = _ai.get();
    services.notifications = std::make_shared<LocalNotificationService>(
        std::make_shared<UnavailableDesktopNotifier>(), SystemClock::instance());
    services.tabsStore = std::make_shared<FileWorkspaceTabsStore>(folder);
    _screen = std::make_unique<WorkspaceScreen>(_sample.controller(), false, _actions, WorkspacePresenters{},
                                                services);
    DvEnvironment::of(_screen.get()).setReducedMotion(true);
    _screen->resize(1280, 800);
    _screen->show();
    QCoreApplication::processEvents();
  }

  // One round of single-task changes, each followed by the rebuild it
  // schedules; false when a change was not applied.
  bool round() {
    for (const auto& text : sample().rounds[_round % 2]) {
      if (!_sample.apply(text)) return false;
      QCoreApplication::sendPostedEvents();
    }
    ++_round;
    return true;
  }

 private:
  // The device files and the inbox outlive the controller that is handed
  // them, and the controller outlives its screen.
  QTemporaryDir _folder;
  std::unique_ptr<RecentItems> _recent;
  std::unique_ptr<WorkflowZenPrefs> _zen;
  std::unique_ptr<AiSignalPrefs> _ai;
  ExternalActions _actions;
  bench::SampleController _sample;
  std::unique_ptr<WorkspaceScreen> _screen;
  std::size_t _round = 0;
};

void run(benchmark::State& state, bool watched) {
  Changing changing(watched);
  for (auto _ : state)
    if (!changing.round()) {
      state.SkipWithError("a change was not applied");
      return;
    }
}

void ChangeAndRebuild(benchmark::State& state) { run(state, true); }
void ChangeAlone(benchmark::State& state) { run(state, false); }

BENCHMARK(ChangeAlone)->Name(kAloneBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(ChangeAndRebuild)->Name(kRebuildBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::printf("workspace: %d tasks; %d changes of one task each per round\n", dravel::kTaskCount,
              dravel::kChanges);
  dravel::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto rebuilt = reporter.timeOf(dravel::kRebuildBench);
  const auto alone = reporter.timeOf(dravel::kAloneBench);
  if (rebuilt && alone && *alone > 0) {
    std::printf("change and screen rebuild %.2f ms, change alone %.2f ms\n", *rebuilt, *alone);
    std::printf("change and screen rebuild / change alone = %.2f (target <= %.1f)\n", *rebuilt / *alone,
                dravel::kTargetRatio);
  }
  benchmark::Shutdown();
  return 0;
}
