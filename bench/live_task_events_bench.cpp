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

#include "app/data/http/http_dravel_repository.h"
#include "app/platform/memory_secret_store.h"
#include "app/state/dravel_controller.h"
#include "bench/bench_support.h"

namespace dravel {
namespace {

using bench::sampleScope;
using bench::sampleTaskRow;

constexpr int kTaskCount = 10'000;
constexpr int kEventCount = 1'000;
constexpr int kWorkflowCount = 20;
constexpr double kTargetRatio = 3.0;
constexpr auto kAppliedBench = "ApplyTaskUpdated";
constexpr auto kBareBench = "BareDecodeAndAssign";

Workspace sampleWorkspace() {
  Workspace w;
  w.tasks.reserve(kTaskCount);
  for (int i = 0; i < kTaskCount; ++i) {
    const auto task = TaskItem::fromJson(sampleTaskRow(i));
    CalendarItem item;
    item.id = task.id;
    item.userId = task.userId;
    item.title = task.title;
    item.status = task.status;
    item.dueDate = task.dueDate;
    w.calendarItems.push_back(std::move(item));
    w.tasks.push_back(task);
  }
  for (int i = 0; i < kWorkflowCount; ++i) {
    WorkflowItem item;
    item.workflowType = QStringLiteral("task");
    item.id = w.tasks[static_cast<std::size_t>(i * (kTaskCount / kWorkflowCount))].id;
    item.title = w.tasks[static_cast<std::size_t>(i * (kTaskCount / kWorkflowCount))].title;
    w.workflowItems.push_back(std::move(item));
  }
  return w;
}

// Two rounds of frames with different titles, so that every round changes
// every task it names.
std::array<std::vector<std::string>, 2> frames() {
  std::array<std::vector<std::string>, 2> rounds;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kEventCount; ++i) {
      Json row = sampleTaskRow(i * (kTaskCount / kEventCount));
      row["title"] = "Informe revisado " + std::to_string(i) + (round == 0 ? " (a)" : " (b)");
      rounds[round].push_back(Json{{"event", "task:updated"}, {"data", std::move(row)}}.dump());
    }
  }
  return rounds;
}

struct Sample {
  Workspace workspace = sampleWorkspace();
  std::array<std::vector<std::string>, 2> rounds = frames();
};

const Sample& sample() {
  static const Sample made;
  return made;
}

void ApplyTaskUpdated(benchmark::State& state) {
  DravelControllerOptions options;
  options.workspaceOrigin = sampleScope().origin;
  auto repository = std::make_shared<HttpDravelRepository>(std::make_shared<MemorySecretStore>(),
                                                           sampleScope().origin.toString());
  DravelController controller(repository, std::move(options));
  controller.user =
      DravelUser{sampleScope().userId, QStringLiteral("Ana"), QStringLiteral("ana@example.com")};
  controller.epoch = 1;
  controller.phase = DravelPhase::ready;
  (void)controller._apply(std::make_shared<const Workspace>(sample().workspace), false, false);
  std::size_t round = 0;
  for (auto _ : state) {
    for (const auto& text : sample().rounds[round % 2]) {
      const Json frame = parseJsonBounded(text, false);
      const auto event =
          ApiEvent::make(QStringLiteral("task:updated"), frame["data"], json::find(frame, "actorOrigin"));
      if (controller._applyRemoteEvent(event) != DravelController::Remote::applied) {
        state.SkipWithError("an event was not applied");
        return;
      }
      controller._notify();
    }
    ++round;
  }
  if (controller.tasks.size() != kTaskCount) state.SkipWithError("the task list changed its length");
}

// What applying a frame cannot do without: read it, decode the row and put
// the task in its place.
void BareDecodeAndAssign(benchmark::State& state) {
  std::vector<TaskItem> list = sample().workspace.tasks;
  QHash<QString, std::size_t> index;
  index.reserve(static_cast<qsizetype>(list.size()));
  for (std::size_t i = 0; i < list.size(); ++i) index.insert(list[i].id, i);
  std::size_t round = 0;
  for (auto _ : state) {
    for (const auto& text : sample().rounds[round % 2]) {
      const Json frame = parseJsonBounded(text, false);
      TaskItem task = TaskItem::fromJson(frame["data"]);
      list[index.value(task.id)] = std::move(task);
    }
    benchmark::DoNotOptimize(list.data());
    ++round;
  }
}

BENCHMARK(ApplyTaskUpdated)->Name(kAppliedBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BareDecodeAndAssign)->Name(kBareBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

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
    std::printf("apply through the controller / bare decode+assign = %.2f (target <= %.1f)\n",
                *applied / *bare, dravel::kTargetRatio);
  }
  benchmark::Shutdown();
  return 0;
}
