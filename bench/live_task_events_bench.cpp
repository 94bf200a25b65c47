// 1,000 "task:updated" frames applied one by one through the controller to a
// workspace of 10,000 tasks (each in the calendar too), beside a bare decode
// of the same frames assigned into a plain vector through a hash index;
// prints both and their ratio.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHash>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/state/controller/dravel_controller.h"
#include "bench/bench_support.h"
#include "bench/sample_controller.h"

namespace dravel {
namespace {

constexpr int kTaskCount = 10'000;
constexpr int kEventCount = 1'000;
constexpr int kWorkflowCount = 20;
constexpr double kTargetRatio = 2.0;
constexpr auto kAppliedBench = "ApplyTaskUpdated";
constexpr auto kBareBench = "BareDecodeAndAssign";

// Two rounds of frames with different titles, so that every round changes
// every task it names.
std::array<std::vector<std::string>, 2> frames() {
  return {bench::taskUpdatedFrames(kEventCount, kTaskCount, 0),
          bench::taskUpdatedFrames(kEventCount, kTaskCount, 1)};
}

struct Sample {
  Workspace workspace = bench::sampleTaskWorkspace(kTaskCount, kWorkflowCount);
  std::array<std::vector<std::string>, 2> rounds = frames();
};

const Sample& sample() {
  static const Sample made;
  return made;
}

// The controller of a signed-in session holding the sample workspace.
class Applying {
 public:
  Applying() : _sample(sample().workspace) {}

  // One round of frames, each read, applied and notified as the live link
  // does; false when one was not applied.
  bool round() {
    for (const auto& text : sample().rounds[_round % 2])
      if (!_sample.apply(text)) return false;
    ++_round;
    return _sample.controller().tasks.size() == kTaskCount;
  }

 private:
  bench::SampleController _sample;
  std::size_t _round = 0;
};

// What applying a frame cannot do without: read it, decode the row and put
// the task in its place.
class BareAssigning {
 public:
  BareAssigning() : _list(sample().workspace.tasks) {
    _index.reserve(static_cast<qsizetype>(_list.size()));
    for (std::size_t i = 0; i < _list.size(); ++i) _index.insert(_list[i].id, i);
  }

  bool round() {
    for (const auto& text : sample().rounds[_round % 2]) {
      const Json frame = parseJsonBounded(text, false);
      TaskItem task = TaskItem::fromJson(frame["data"]);
      _list[_index.value(task.id)] = std::move(task);
    }
    benchmark::DoNotOptimize(_list.data());
    ++_round;
    return true;
  }

 private:
  std::vector<TaskItem> _list;
  QHash<QString, std::size_t> _index;
  std::size_t _round = 0;
};

void ApplyTaskUpdated(benchmark::State& state) {
  Applying applying;
  for (auto _ : state)
    if (!applying.round()) {
      state.SkipWithError("an event was not applied");
      return;
    }
}

void BareDecodeAndAssign(benchmark::State& state) {
  BareAssigning bare;
  for (auto _ : state) (void)bare.round();
}

// Both in turn, so that a slow or fast spell of the machine falls on both.
bench::Turns theTurns;
void BareThenApply(benchmark::State& state) {
  Applying applying;
  BareAssigning bare;
  theTurns = bench::timeInTurn(
      state, [&] { return bare.round(); },
      [&]() -> std::optional<Workspace> {
        if (applying.round()) return Workspace{};
        state.SkipWithError("an event was not applied");
        return std::nullopt;
      });
}

BENCHMARK(ApplyTaskUpdated)->Name(kAppliedBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BareDecodeAndAssign)->Name(kBareBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BareThenApply)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4.0);

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::printf("workspace: %d tasks, %d calendar items; events: %d task:updated\n", dravel::kTaskCount,
              dravel::kTaskCount, dravel::kEventCount);
  dravel::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto applied = reporter.timeOf(dravel::kAppliedBench);
  const auto bare = reporter.timeOf(dravel::kBareBench);
  if (applied && bare && *bare > 0) {
    std::printf("apply through the controller %.2f ms, bare decode+assign %.2f ms\n", *applied, *bare);
    dravel::bench::printRatio("apply through the controller", *applied, "bare decode+assign", *bare, "ms",
                              dravel::kTargetRatio);
  }
  const auto& turns = dravel::theTurns;
  if (turns.bareMs > 0 && turns.count > 0) {
    std::printf("in turn: apply %.2f ms, bare %.2f ms in total\n", turns.measuredMs, turns.bareMs);
    const auto perTurn = [&](double total) { return total / static_cast<double>(turns.count); };
    dravel::bench::printRatio("apply through the controller, in turn", perTurn(turns.measuredMs),
                              "bare decode+assign, in turn", perTurn(turns.bareMs), "ms",
                              dravel::kTargetRatio);
  }
  benchmark::Shutdown();
  return 0;
}
