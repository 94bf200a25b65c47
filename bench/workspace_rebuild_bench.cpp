// The workspace screen's rebuild after a live change of one task in a
// workspace of 10,000 tasks, beside the same change applied to a controller
// that no screen watches; prints both and their ratio. Also prints the peak
// resident memory of a process of its own holding that workspace with the
// screen shown, beside the same process before sign-in.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/models/json/shared_texts.h"
#include "app/state/prefs/workflow_zen_prefs.h"
#include "bench/bench_support.h"
#include "bench/sample_controller.h"
#include "bench/sample_screen.h"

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
constexpr auto kHoldArgument = "--show-and-hold";
// Measured at about 4.2 (some 104 MB shown, 25 MB before sign-in); what the
// screens add to the workspace they show has to stay within this.
constexpr double kMemoryTarget = 5.0;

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
  explicit Changing(bool watched, Workspace workspace = sample().workspace) : _sample(std::move(workspace)) {
    if (watched) _screen = std::make_unique<bench::SampleScreen>(_sample.controller());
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
  // The controller outlives its screen.
  bench::SampleController _sample;
  std::unique_ptr<bench::SampleScreen> _screen;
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

// The peak resident memory of this process so far, in kB; 0 when unknown.
long peakKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  return 0;
}

// The child of showingProcessPeaks(): prints its peak before sign-in, then
// with the workspace held and its screen shown.
int showAndHold() {
  const long before = peakKb();
  {
    Workspace workspace;
    {
      // Read as a load or a snapshot reads it: repeated texts shared.
      const json::SharedTexts shared;
      workspace = bench::sampleTaskWorkspace(kTaskCount, kWorkflowCount);
    }
    Changing shown(true, std::move(workspace));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    std::printf("%ld %ld\n", peakKb(), before);
  }
  return 0;
}

// The two peaks of a process of its own: shown, then before sign-in.
std::optional<std::pair<long, long>> showingProcessPeaks(const char* self) {
  QProcess child;
  child.start(QString::fromLocal8Bit(self), {QString::fromLatin1(kHoldArgument)});
  if (!child.waitForFinished(120'000)) return std::nullopt;
  const QList<QByteArray> numbers = child.readAllStandardOutput().trimmed().split(' ');
  if (numbers.size() != 2 || numbers[0].toLong() <= 0 || numbers[1].toLong() <= 0) return std::nullopt;
  return std::pair{numbers[0].toLong(), numbers[1].toLong()};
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
  if (argc == 2 && std::string(argv[1]) == dravel::kHoldArgument) return dravel::showAndHold();
  benchmark::Initialize(&argc, argv);
  std::printf("workspace: %d tasks; %d changes of one task each per round\n", dravel::kTaskCount,
              dravel::kChanges);
  dravel::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto rebuilt = reporter.timeOf(dravel::kRebuildBench);
  const auto alone = reporter.timeOf(dravel::kAloneBench);
  if (rebuilt && alone && *alone > 0) {
    std::printf("change and screen rebuild %.2f ms, change alone %.2f ms\n", *rebuilt, *alone);
    dravel::bench::printRatio("change and screen rebuild", *rebuilt, "change alone", *alone, "ms",
                              dravel::kTargetRatio);
  }
  if (const auto peaks = dravel::showingProcessPeaks(argv[0])) {
    std::printf(
        "peak resident memory: %d tasks with the workspace screen shown %ld kB, before sign-in %ld kB\n",
        dravel::kTaskCount, peaks->first, peaks->second);
    dravel::bench::printRatio("peak resident memory shown", static_cast<double>(peaks->first),
                              "before sign-in", static_cast<double>(peaks->second), "kB",
                              dravel::kMemoryTarget);
  }
  benchmark::Shutdown();
  return 0;
}
