// Painting the kit gallery (every control in every state, 1280 logical pixels
// wide, dark theme) into an image: one window-high frame of it and the whole
// page, each against a bare fill of an image of the same size; prints the
// time per frame and the ratios.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <memory>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/gallery/gallery.h"
#include "bench/bench_support.h"

namespace dravel {
namespace {

constexpr int kWidth = 1280;
constexpr int kFrameHeight = 900;
// At these ratios a frame of the window takes about 9 ms here (a bare fill of it
// is about 0.08 ms), well inside 16 ms; the whole page is four frames.
constexpr double kFrameTarget = 120;
constexpr double kPageTarget = 80;
constexpr const char* kFrameBench = "GalleryFramePaint";
constexpr const char* kFrameFillBench = "BareFrameFill";
constexpr const char* kPageBench = "GalleryPagePaint";
constexpr const char* kPageFillBench = "BarePageFill";

struct Scene {
  std::unique_ptr<QWidget> window;
  QWidget* page = nullptr;
  QImage image;
  QImage frame;
};

Scene& scene() {
  static Scene s = [] {
    Scene out;
    out.window = std::make_unique<QWidget>();
    DvEnvironment::attach(out.window.get()).setTheme(QStringLiteral("dark"));
    out.window->resize(kWidth, 900);
    out.page = gallery::buildGalleryPage(out.window.get());
    out.window->show();
    out.page->resize(kWidth, gallery::galleryPageHeight(out.page, kWidth));
    QApplication::processEvents();
    out.page->resize(kWidth, gallery::galleryPageHeight(out.page, kWidth));
    out.image = QImage(out.page->size(), QImage::Format_ARGB32_Premultiplied);
    out.frame = QImage(kWidth, kFrameHeight, QImage::Format_ARGB32_Premultiplied);
    return out;
  }();
  return s;
}

void GalleryFramePaint(benchmark::State& state) {
  Scene& s = scene();
  const QRegion visible(0, 0, kWidth, kFrameHeight);
  for (auto _ : state) {
    QPainter painter(&s.frame);
    s.page->render(&painter, QPoint(), visible);
    painter.end();
    benchmark::DoNotOptimize(s.frame.constBits());
  }
}

void BareFrameFill(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    s.frame.fill(Qt::black);
    benchmark::DoNotOptimize(s.frame.constBits());
  }
}

void GalleryPagePaint(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    QPainter painter(&s.image);
    s.page->render(&painter);
    painter.end();
    benchmark::DoNotOptimize(s.image.constBits());
  }
}

void BarePageFill(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) {
    s.image.fill(Qt::black);
    benchmark::DoNotOptimize(s.image.constBits());
  }
}

BENCHMARK(GalleryFramePaint)->Name(kFrameBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BareFrameFill)->Name(kFrameFillBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(GalleryPagePaint)->Name(kPageBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BarePageFill)->Name(kPageFillBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void printRatio(const bench::RatioReporter& reporter, const char* what, const char* measured,
                const char* baseline, double target) {
  const auto m = reporter.timeOf(measured);
  const auto b = reporter.timeOf(baseline);
  if (!m || !b || *b <= 0) return;
  std::printf("%s: %.2f ms per frame, bare fill %.3f ms\n", what, *m, *b);
  bench::printRatio(what, *m, "bare fill", *b, "ms", target);
}

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  const QSize size = dravel::scene().image.size();
  std::printf("gallery page: %d x %d pixels\n", size.width(), size.height());
  dravel::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::fflush(stdout);
  dravel::printRatio(reporter, "gallery frame (1280 x 900)", dravel::kFrameBench, dravel::kFrameFillBench,
                     dravel::kFrameTarget);
  dravel::printRatio(reporter, "gallery whole page", dravel::kPageBench, dravel::kPageFillBench,
                     dravel::kPageTarget);
  std::fflush(stdout);
  // The window goes before the application does.
  dravel::scene().window.reset();
  benchmark::Shutdown();
  return 0;
}
