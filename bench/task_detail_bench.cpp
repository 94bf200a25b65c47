// The task detail, each pair measured in the same run: opening the detail of
// a task with 200 subtasks up to its first paint (an offscreen grab), beside
// a bare build of the same 200 rows as plain widgets (a label and two
// buttons each, laid out and grabbed); and, in a 10,000-task workspace, the
// detail's sync after one subtask's status changed, beside that change in
// the controller alone. Prints both ratios.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

#include "app/presentation/features/task_detail/task_detail.h"
#include "app/ui/foundation/dv_environment.h"
#include "bench/bench_support.h"
#include "bench/sample_controller.h"

namespace dravel {
namespace {

constexpr int kSubtasks = 200;
constexpr int kTasks = 10'000;
constexpr double kOpenTarget = 3;
constexpr double kSyncTarget = 1;
constexpr auto kBareRows = "BareRows";
constexpr auto kOpen = "DetailOpen";
constexpr auto kChange = "SubtaskChangeInController";
constexpr auto kSync = "DetailSyncAfterChange";

Workspace withSubtasks(Workspace workspace, int count) {
  std::vector<Subtask> subtasks;
  for (int n = 0; n < count; ++n)
    subtasks.push_back(Subtask{.id = QStringLiteral("%1").arg(n, 16, 16, QLatin1Char('0')),
                               .title = QStringLiteral("Paso %1 del informe").arg(n),
                               .order = Json(n)});
  workspace.tasks.front().subtasks = std::move(subtasks);
  return workspace;
}

std::unique_ptr<QWidget> window() {
  auto made = std::make_unique<QWidget>();
  DvEnvironment::attach(made.get()).setReducedMotion(true);
  made->resize(1280, 900);
  return made;
}

void bareRows(benchmark::State& state) {
  for (auto _ : state) {
    auto host = window();
    auto* column = new QVBoxLayout(host.get());
    for (int n = 0; n < kSubtasks; ++n) {
      auto* row = new QHBoxLayout;
      row->addWidget(new QLabel(QStringLiteral("Paso %1 del informe").arg(n)));
      row->addWidget(new QPushButton(QStringLiteral("Editar")));
      row->addWidget(new QPushButton(QStringLiteral("Borrar")));
      column->addLayout(row);
    }
    benchmark::DoNotOptimize(host->grab().size());
  }
}

struct Open {
  bench::SampleController sample{withSubtasks(bench::sampleTaskWorkspace(1, 0), kSubtasks)};
};

// Made after the application and gone before it.
std::unique_ptr<Open> opened;

void detailOpen(benchmark::State& state) {
  if (!opened) opened = std::make_unique<Open>();
  DravelController& controller = opened->sample.controller();
  const TaskItem task = controller.tasks.values().front();
  for (auto _ : state) {
    auto host = window();
    auto* fill = new QVBoxLayout(host.get());
    TaskDetailHost made;
    made.onClose = [] {};
    fill->addWidget(new TaskDetail(controller, task, made, {}));
    benchmark::DoNotOptimize(host->grab().size());
  }
}

struct Large {
  bench::SampleController sample{bench::sampleTaskWorkspace(kTasks, 0)};
  std::unique_ptr<QWidget> host = window();
  TaskDetail* detail = nullptr;
  std::string frames[2];
  int turn = 0;
  Large() {
    DravelController& controller = sample.controller();
    const TaskItem task = controller.tasks.values().front();
    auto* fill = new QVBoxLayout(host.get());
    TaskDetailHost made;
    made.onClose = [] {};
    detail = new TaskDetail(controller, task, made, {});
    fill->addWidget(detail);
    host->show();
    QCoreApplication::processEvents();
    for (int round = 0; round < 2; ++round) {
      Json row = bench::sampleTaskRow(0);
      row["subtasks"][0]["status"] = round == 0 ? "completed" : "pending";
      frames[round] = Json{{"event", "task:updated"}, {"data", std::move(row)}}.dump();
    }
  }
  bool change() { return sample.apply(frames[turn++ % 2]); }
};

std::unique_ptr<Large> made;

Large& large() {
  if (!made) made = std::make_unique<Large>();
  return *made;
}

void controllerChange(benchmark::State& state) {
  Large& s = large();
  for (auto _ : state)
    if (!s.change()) state.SkipWithError("the change was not applied");
}

void detailSync(benchmark::State& state) {
  Large& s = large();
  for (auto _ : state) {
    state.PauseTiming();
    const bool applied = s.change();
    state.ResumeTiming();
    if (!applied) state.SkipWithError("the change was not applied");
    s.detail->sync();
  }
}

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark(dravel::kBareRows, dravel::bareRows)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(dravel::kOpen, dravel::detailOpen)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(dravel::kChange, dravel::controllerChange)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(dravel::kSync, dravel::detailSync)->Unit(benchmark::kMicrosecond);
  dravel::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto bare = reporter.timeOf(dravel::kBareRows);
  const auto open = reporter.timeOf(dravel::kOpen);
  const auto change = reporter.timeOf(dravel::kChange);
  const auto sync = reporter.timeOf(dravel::kSync);
  if (!bare || !open || !change || !sync) return 1;
  dravel::bench::printRatio("detail open", *open, "bare rows", *bare, "ms", dravel::kOpenTarget);
  dravel::bench::printRatio("detail sync after the change", *sync, "the change in the controller", *change,
                            "us", dravel::kSyncTarget);
  dravel::made.reset();
  dravel::opened.reset();
  return *open / *bare <= dravel::kOpenTarget && *sync / *change <= dravel::kSyncTarget ? 0 : 1;
}
