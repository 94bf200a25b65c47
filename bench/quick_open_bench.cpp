// One keystroke in quick open, from the key event to the list painted, on a
// workspace of 10,000 tasks, 200 documents and 100 groups: a one-letter
// query that every task matches and a two-word query, each beside a bare
// case-insensitive scan of the query over every task title in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <memory>

#include "app/presentation/features/quick_open/quick_open_panel.h"
#include "app/state/local/recent_items.h"
#include "app/ui/controls/dv_text_field.h"
#include "app/ui/foundation/dv_environment.h"
#include "bench/bench_support.h"
#include "bench/sample_controller.h"

namespace dravel {
namespace {

constexpr int kTaskCount = 10'000;
constexpr int kDocumentCount = 200;
constexpr int kGroupCount = 100;
constexpr double kTargetRatio = 12.0;

Workspace sampleWorkspace() {
  Workspace w = bench::sampleTaskWorkspace(kTaskCount, 20);
  for (int g = 0; g < kGroupCount; ++g) {
    TaskGroup group;
    group.id = QStringLiteral("group-%1").arg(g);
    group.userId = bench::sampleScope().userId;
    group.title = QStringLiteral("Proyecto de mejora %1").arg(g);
    group.description = QStringLiteral("Objetivos del trimestre");
    group.updatedAt = QStringLiteral("2024-03-%1T10:00:00.000Z").arg(1 + g % 28, 2, 10, QLatin1Char('0'));
    w.groups.push_back(group);
  }
  for (int d = 0; d < kDocumentCount; ++d) {
    TaskDocument document;
    document.id = QStringLiteral("doc-%1").arg(d);
    document.userId = bench::sampleScope().userId;
    document.title = QStringLiteral("Acta de la reunión %1").arg(d);
    document.linkedGroupIds = {QStringLiteral("group-%1").arg(d % kGroupCount)};
    document.updatedAt = QStringLiteral("2024-02-%1T09:00:00.000Z").arg(1 + d % 28, 2, 10, QLatin1Char('0'));
    w.documents.push_back(document);
  }
  return w;
}

struct Fixture {
  Fixture() : sample(sampleWorkspace()) {
    const QString path = folder.path();
    recent = std::make_unique<RecentItems>([path]() -> QCoro::Task<QString> { co_return path; });
    window = std::make_unique<QWidget>();
    DvEnvironment::attach(window.get()).setReducedMotion(true);
    window->resize(1280, 800);
    panel = new QuickOpenPanel(
        sample.controller(), *recent, QString(), {}, [] {}, window.get());
    panel->setGeometry(320, 60, 640, 520);
    window->show();
    QCoreApplication::processEvents();
  }
  // One key with its text: the field's text changes once and the list is painted.
  void keystroke(const QString& text) {
    QWidget* editor = panel->field()->editor();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(editor, &down);
    panel->list()->repaint();
  }

  QTemporaryDir folder;
  bench::SampleController sample;
  std::unique_ptr<RecentItems> recent;
  std::unique_ptr<QWidget> window;
  QuickOpenPanel* panel;
};

// Made on first use, gone before the application object.
std::unique_ptr<Fixture>& held() {
  static std::unique_ptr<Fixture> made;
  return made;
}

Fixture& fixture() {
  if (!held()) held() = std::make_unique<Fixture>();
  return *held();
}

// Each iteration types the last character of one of two queries.
void keystrokes(benchmark::State& state, const std::array<QString, 2>& queries) {
  Fixture& f = fixture();
  std::size_t round = 0;
  for (auto _ : state) {
    const QString& query = queries[round++ % 2];
    state.PauseTiming();
    f.panel->field()->setText(query.left(query.size() - 1));
    state.ResumeTiming();
    f.keystroke(query.right(1));
    if (f.panel->list()->count() == 0) state.SkipWithError("nothing listed");
  }
}

void bareScan(benchmark::State& state, const std::array<QString, 2>& queries) {
  Fixture& f = fixture();
  std::size_t round = 0;
  for (auto _ : state) {
    const QString& query = queries[round++ % 2];
    int matched = 0;
    for (const TaskItem& task : f.sample.controller().tasks)
      if (task.title.contains(query, Qt::CaseInsensitive)) ++matched;
    benchmark::DoNotOptimize(matched);
  }
}

const std::array<QString, 2> kLetters = {QStringLiteral("r"), QStringLiteral("e")};
const std::array<QString, 2> kWords = {QStringLiteral("informe 12"), QStringLiteral("informe 13")};

void OneLetter(benchmark::State& state) { keystrokes(state, kLetters); }
void OneLetterBare(benchmark::State& state) { bareScan(state, kLetters); }
void TwoWords(benchmark::State& state) { keystrokes(state, kWords); }
void TwoWordsBare(benchmark::State& state) { bareScan(state, kWords); }

BENCHMARK(OneLetterBare)->Name("OneLetterBare")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(OneLetter)->Name("OneLetter")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(TwoWordsBare)->Name("TwoWordsBare")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(TwoWords)->Name("TwoWords")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::printf("workspace: %d tasks, %d documents, %d groups\n", dravel::kTaskCount, dravel::kDocumentCount,
              dravel::kGroupCount);
  dravel::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  dravel::held().reset();
  for (const auto& [measured, bare, label] :
       {std::tuple{"OneLetter", "OneLetterBare", "one-letter keystroke"},
        std::tuple{"TwoWords", "TwoWordsBare", "two-word keystroke"}}) {
    const auto m = reporter.timeOf(measured);
    const auto b = reporter.timeOf(bare);
    if (m && b && *b > 0)
      dravel::bench::printRatio(label, *m, "bare title scan", *b, "ms", dravel::kTargetRatio);
    std::fflush(stdout);
  }
  benchmark::Shutdown();
  return 0;
}
