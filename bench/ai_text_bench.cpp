// One frame of a 500-character resolving text halfway through its reveal,
// inside a host playing a note effect, against a plain paint of the same text
// into the same image; both in turn in one run. Prints the ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "app/platform/clock.h"
#include "app/platform/diagnostics.h"
#include "app/state/signals/ai_effect_registry.h"
#include "app/ui/ai/dv_ai_effects.h"
#include "app/ui/ai/dv_ai_text.h"
#include "app/ui/controls/dv_label.h"
#include "app/ui/foundation/dv_environment.h"
#include "bench/bench_support.h"

namespace dravel {
namespace {

constexpr int kWidth = 480;
constexpr int kLength = 500;
// Glyphs laid out once and a layout kept between frames put the frame within
// a few plain paints of the text.
constexpr double kTarget = 4;
constexpr const char* kResolving = "ResolvingTextFrame";
constexpr const char* kPlain = "PlainTextFrame";

QString sampleText() {
  const QString words = QStringLiteral(
      "El asistente ha revisado la tarea y propone dividirla en tres partes: preparar los datos del "
      "trimestre, redactar el resumen para el equipo y enviar la propuesta antes del viernes. ");
  QString text;
  while (text.size() < kLength) text += words;
  return text.left(kLength);
}

struct Scene {
  QTemporaryDir diagnostics;
  ManualClock clock;
  std::unique_ptr<AiEffectRegistry> registry;
  std::unique_ptr<QWidget> window;
  DvAiEffectHost* host = nullptr;
  DvAiText* resolving = nullptr;
  DvLabel* plain = nullptr;
  QImage image;
};

Scene& scene() {
  static Scene s = [] {
    Scene out;
    setAppStorageDirectoryOverride(out.diagnostics.path());
    DvMotion::setClock(&out.clock);
    out.registry = std::make_unique<AiEffectRegistry>(out.clock);
    out.window = std::make_unique<QWidget>();
    DvEnvironment::attach(out.window.get()).setTheme(QStringLiteral("dark"));
    out.window->resize(kWidth + 40, 900);
    const QString text = sampleText();
    const QString key = AiEffectRegistry::noteKey(QStringLiteral("n1"));
    out.registry->mark(key, AiEffectKind::note);
    out.resolving = new DvAiText(text, std::nullopt, 0);
    out.host =
        new DvAiEffectHost(out.registry.get(), key, out.resolving, 12, QPointF(-1, 1), out.window.get());
    out.plain = new DvLabel(text, DvTextRole::body, DvColorRole::text, out.window.get());
    out.plain->setMaxLines(0);
    const int height = out.host->heightForWidth(kWidth);
    out.host->setGeometry(0, 0, kWidth, height);
    out.plain->setGeometry(0, 0, kWidth, height);
    out.window->show();
    QApplication::processEvents();
    // Halfway through the note's reveal (0.29 of 2400 ms).
    out.clock.advance(348);
    out.image = QImage(kWidth, height, QImage::Format_ARGB32_Premultiplied);
    return out;
  }();
  return s;
}

void ResolvingTextFrame(benchmark::State& state) {
  Scene& s = scene();
  if (!s.resolving->resolving() || s.resolving->revealedCount() == 0 ||
      s.resolving->revealedCount() == s.resolving->characterCount()) {
    state.SkipWithError("the text is not halfway through its reveal");
    return;
  }
  for (auto _ : state) {
    s.image.fill(Qt::black);
    QPainter painter(&s.image);
    s.host->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    benchmark::DoNotOptimize(s.image.constBits());
  }
}

void PlainTextFrame(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    s.image.fill(Qt::black);
    QPainter painter(&s.image);
    s.plain->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    benchmark::DoNotOptimize(s.image.constBits());
  }
}

// In turn, so a slow spell of the machine falls on both alike.
BENCHMARK(PlainTextFrame)->Name(kPlain)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(ResolvingTextFrame)->Name(kResolving)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(PlainTextFrame)
    ->Name(std::string(kPlain) + "/again")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  dravel::Scene& s = dravel::scene();
  std::printf("resolving text: %d characters, %d shown, %d glyphs\n", s.resolving->characterCount(),
              s.resolving->revealedCount(), static_cast<int>(s.resolving->shownGlyphs().size()));
  dravel::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::fflush(stdout);
  const auto measured = reporter.timeOf(dravel::kResolving);
  const auto first = reporter.timeOf(dravel::kPlain);
  const auto again = reporter.timeOf(std::string(dravel::kPlain) + "/again");
  if (measured && first && again && *first > 0 && *again > 0) {
    const double baseline = (*first + *again) / 2;
    dravel::bench::printRatio("resolving text frame", *measured, "plain text frame", baseline, "us",
                              dravel::kTarget);
  }
  std::fflush(stdout);
  s.window.reset();
  dravel::DvMotion::setClock(nullptr);
  benchmark::Shutdown();
  return 0;
}
