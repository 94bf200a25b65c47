// Decoding a stored snapshot of 10,000 tasks against a bare JSON parse of
// the same text; the decode should cost at most twice the parse.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/data/store/workspace_snapshot_codec.h"
#include "bench/bench_support.h"

namespace dravel {
namespace {

constexpr int kTaskCount = 10'000;
constexpr int kSubtasksPerTask = 3;
constexpr double kTargetRatio = 2.0;

const std::string& snapshotText() {
  static const std::string text = [] {
    Workspace w;
    w.tasks.reserve(kTaskCount);
    for (int i = 0; i < kTaskCount; ++i) {
      const std::string id = "task-" + std::to_string(i);
      Json row = {
          {"id", id},
          {"userId", "user-1"},
          {"title", "Revisar el informe trimestral número " + std::to_string(i)},
          {"status", i % 3 == 0 ? "completed" : "in_progress"},
          {"groupId", "group-" + std::to_string(i % 50)},
          {"sprintId", "sprint-" + std::to_string(i % 200)},
          {"description", "Comprobar las cifras y enviar el resumen al equipo."},
          {"urgency", "high"},
          {"dueDate", "2024-05-01"},
          {"dueTime", "10:30"},
          {"updatedAt", "2024-04-01T08:00:00.000Z"},
          {"calendarDurationMinutes", 45},
          {"recurrence", {{"interval", 1}, {"unit", "week"}, {"resetSubtasks", true}}},
          {"timerElapsed", 120000},
          {"assigneeUserIds", {"user-2", "user-3"}},
          {"assignees",
           {{{"id", "user-2"}, {"name", "Ana Pérez"}, {"email", "ana@example.com"}},
            {{"id", "user-3"}, {"name", "Luis Gil"}, {"email", "luis@example.com"}, {"avatar", "a.png"}}}},
          {"tagIds", {"tag-" + std::to_string(i % 7), "tag-urgent"}},
          {"stateCapabilities", {{"enabled", true}, {"allowed", {"pending", "completed"}}}}};
      Json subtasks = Json::array();
      for (int s = 0; s < kSubtasksPerTask; ++s) {
        subtasks.push_back({{"id", id + "-sub-" + std::to_string(s)},
                            {"title", "Paso " + std::to_string(s)},
                            {"status", "pending"},
                            {"parentTaskId", id},
                            {"order", s}});
      }
      row["subtasks"] = std::move(subtasks);
      w.tasks.push_back(TaskItem::fromJson(row));
    }
    return json::compact(encodeWorkspace(w));
  }();
  return text;
}

void BM_BareParse(benchmark::State& state) {
  const std::string& text = snapshotText();
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Decode(benchmark::State& state) {
  const Json map = Json::parse(snapshotText());
  for (auto _ : state) benchmark::DoNotOptimize(decodeWorkspace(map));
}

void BM_ParseAndDecode(benchmark::State& state) {
  const std::string& text = snapshotText();
  for (auto _ : state) benchmark::DoNotOptimize(decodeWorkspace(Json::parse(text)));
}

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndDecode)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  dravel::bench::RatioReporter reporter;
  std::printf("snapshot: %d tasks, %zu bytes\n", dravel::kTaskCount, dravel::snapshotText().size());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double parse = reporter.timeOf("BM_BareParse").value_or(0.0);
  if (parse > 0) {
    const double decode = reporter.timeOf("BM_Decode").value_or(0.0);
    const double both = reporter.timeOf("BM_ParseAndDecode").value_or(0.0);
    std::printf("decode / bare parse = %.2f (target <= %.1f); parse+decode / bare parse = %.2f\n",
                decode / parse, dravel::kTargetRatio, both / parse);
  }
  benchmark::Shutdown();
  return 0;
}
