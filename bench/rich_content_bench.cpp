// Safe rich content: the sanitiser against a bare gumbo parse and teardown
// of the same text, on a large document of mixed markup and on deep nesting;
// the view's build and layout (medians over pairs), and a notification that
// changes nothing it shows, against a bare text document of the same plain
// text laid out at the same width; and a document nested 100,000 and 200,000
// deep opened in the reader up to its first paint, against a plain document
// of the text it shows opened the same way (medians over pairs).
#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <QApplication>
#include <QLocale>
#include <QTextDocument>
#include <cstdio>
#include <memory>

#include "app/presentation/features/documents/document_reader.h"
#include "app/presentation/features/rich_content/html_fragment.h"
#include "app/presentation/features/rich_content/rich_content_view.h"
#include "app/presentation/features/rich_content/rich_flow.h"
#include "app/presentation/features/rich_content/safe_rich_content.h"
#include "app/ui/foundation/dv_environment.h"
#include "bench/bench_support.h"
#include "bench/sample_controller.h"

namespace dravel {
namespace {

constexpr const char* kMixedBench = "fromHtml 1 MB mixed";
constexpr const char* kMixedBareBench = "bare gumbo 1 MB mixed";
constexpr const char* kDeepBench = "fromHtml 100000 nested div";
constexpr const char* kDeepBareBench = "bare gumbo 100000 sibling div";
constexpr const char* kViewBench = "view build and layout 200 KB";
constexpr const char* kNotifyBench = "view notification, fingerprint unchanged";
constexpr const char* kPlainBench = "bare text document 200 KB";
constexpr double kParseTarget = 2;
constexpr double kViewTarget = 3;
constexpr double kNotifyTarget = 0.05;
constexpr int kViewWidth = 680;
// A pair takes a fifth of a second: enough of them that two runs agree.
constexpr int kViewRounds = 40;
constexpr int kViewWarmups = 3;
constexpr int kDepth = 100000;
constexpr int kDeeperDepth = 200000;
constexpr double kReaderTarget = 3;
constexpr int kReaderRounds = 15;
constexpr int kReaderWarmups = 2;
constexpr int kDeepParagraphs = 40;

// Every kind of markup the editor writes, a table in each `tableEvery` chunks.
QString mixedDocument(int bytes, int tableEvery) {
  const QString table =
      QStringLiteral("<table><tr><th colspan=\"2\">A</th></tr><tr><td>1</td><td>2</td></tr></table>");
  const QString chunk = QStringLiteral(
      "<h2>Sección</h2><p>Texto con <strong>negrita</strong>, <em>cursiva</em> y un "
      "<a href=\"https://example.com\">enlace</a> &amp; entidades.</p>"
      "<ul><li data-type=\"taskItem\" data-state=\"in_progress\">Una tarea</li><li>Un punto</li></ul>"
      "<p style=\"color:red\">Con estilo <span data-type=\"mention\" data-mention-type=\"task\" "
      "data-mention-id=\"task-1\">@tarea</span> <sup>nota</sup></p>"
      "<blockquote>Cita</blockquote><pre>code  block</pre><!-- comentario -->");
  QString out;
  for (int n = 0; out.size() < bytes; ++n) out += n % tableEvery == 0 ? chunk + table : chunk;
  return out;
}

const QString& mixed() {
  static const QString text = mixedDocument(1 << 20, 1);
  return text;
}

const QString& view200() {
  static const QString text = mixedDocument(200 << 10, 10);
  return text;
}

void bareGumbo(benchmark::State& state, const QByteArray& utf8) {
  for (auto _ : state) {
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), utf8.size());
    gumbo_destroy_output(&kGumboDefaultOptions, output);
  }
}

void MixedFromHtml(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SafeRichContent::fromHtml(mixed()));
}

void MixedBare(benchmark::State& state) { bareGumbo(state, mixed().toUtf8()); }

void DeepFromHtml(benchmark::State& state) {
  static const QString deep = QStringLiteral("<div>").repeated(kDepth) + QStringLiteral("x") +
                              QStringLiteral("</div>").repeated(kDepth);
  for (auto _ : state) benchmark::DoNotOptimize(SafeRichContent::fromHtml(deep));
}

void DeepBare(benchmark::State& state) {
  // Siblings: the nested text itself would make the bare parse quadratic and
  // its teardown recurse once per level.
  bareGumbo(state, QStringLiteral("<div></div>").repeated(kDepth).toUtf8());
}

bench::SampleController& sample() {
  static bench::SampleController controller(bench::sampleTaskWorkspace(2000, 200));
  return controller;
}

// The view built and laid out at the width; its teardown is not part of
// showing it.
std::unique_ptr<DravelRichContent> buildView() {
  auto view = std::make_unique<DravelRichContent>(view200(), sample().controller(), [](const TaskItem&) {});
  view->resize(kViewWidth, 800);
  benchmark::DoNotOptimize(view->heightForWidth(kViewWidth));
  return view;
}

void ViewNotify(benchmark::State& state) {
  DravelRichContent view(view200(), sample().controller(), [](const TaskItem&) {});
  view.resize(kViewWidth, 800);
  (void)view.heightForWidth(kViewWidth);
  const int builds = view.textBuilds();
  for (auto _ : state) {
    emit sample().controller().changed();
    QCoreApplication::processEvents();
  }
  if (view.textBuilds() != builds) state.SkipWithError("the notification rebuilt the text");
}

// The text the view shows, paragraph by paragraph, cells included.
QString shownText() {
  DravelRichContent view(view200(), sample().controller(), [](const TaskItem&) {});
  QStringList parts;
  for (const auto* segment : view.findChildren<RichTextSegment*>()) parts << segment->toPlainText();
  return parts.join(QLatin1Char('\n'));
}

void plainDocument() {
  static const QString plain = shownText();
  QTextDocument document;
  document.setPlainText(plain);
  document.setTextWidth(kViewWidth);
  benchmark::DoNotOptimize(document.size());
}

BENCHMARK(MixedFromHtml)->Name(kMixedBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(MixedBare)->Name(kMixedBareBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(DeepFromHtml)->Name(kDeepBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(DeepBare)->Name(kDeepBareBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(ViewNotify)->Name(kNotifyBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void printRatio(const bench::RatioReporter& reporter, const char* measured, const char* baseline,
                double target) {
  const auto m = reporter.timeOf(measured);
  const auto b = reporter.timeOf(baseline);
  if (!m || !b || *b <= 0) return;
  bench::printRatio(measured, *m, baseline, *b, "ms", target);
}

// The view's build and layout against the bare text document, in pairs;
// the bare document's median in milliseconds.
double viewRatio() {
  std::unique_ptr<DravelRichContent> view;
  const bench::PairMedians medians = bench::timeInPairs(
      kViewRounds, [](int) { plainDocument(); }, [&](int) { view = buildView(); }, kViewWarmups, {},
      [&](int) {
        view.reset();
        QCoreApplication::processEvents();
      });
  bench::printRatio(kViewBench, medians.measuredUs / 1000, kPlainBench, medians.bareUs / 1000, "ms",
                    kViewTarget);
  return medians.bareUs / 1000;
}

// Paragraphs with a script link and a script each, nested `depth` deep.
QString deepDocument(int depth) {
  QString inner;
  for (int n = 0; n < kDeepParagraphs; ++n) {
    inner += QStringLiteral(
                 "<p>Párrafo %1 del informe con un <a href=\"javascript:alert(%1)\">enlace</a> y sus "
                 "acuerdos.<script>alert(%1)</script></p>")
                 .arg(n);
  }
  return QStringLiteral("<div>").repeated(depth) + inner + QStringLiteral("</div>").repeated(depth);
}

// The text the deep document shows, as one plain paragraph.
QString plainOf(const QString& html) {
  const SafeRichContent safe = SafeRichContent::fromHtml(html);
  const std::string text = html::textContent(safe.tree(), html::HtmlTree::root());
  QString escaped = QString::fromStdString(text).toHtmlEscaped();
  return QStringLiteral("<p>") + escaped + QStringLiteral("</p>");
}

TaskDocument documentOf(const QString& id, const QString& content) {
  TaskDocument document;
  document.id = id;
  document.userId = sample().controller().user ? sample().controller().user->id : QString();
  document.title = QStringLiteral("Informe anidado");
  document.content = content;
  document.linkedGroupIdsKnown = true;
  return document;
}

// Opens the reader of `document` in a window and paints it once.
void openReader(const TaskDocument& document) {
  QWidget window;
  DvEnvironment::attach(&window).setReducedMotion(true);
  window.resize(1280, 900);
  auto* reader = new DocumentReader(sample().controller(), document, DocumentReaderHost{}, {}, &window);
  reader->resize(window.size());
  benchmark::DoNotOptimize(window.grab().size());
}

// Prints the deep reader's line for `depth`; its ratio, or none when a
// reader showed something else than expected.
void readerRatio(int depth) {
  const TaskDocument deep = documentOf(QStringLiteral("deep"), deepDocument(depth));
  const TaskDocument plain = documentOf(QStringLiteral("plain"), plainOf(deep.content));
  DravelController& controller = sample().controller();
  const RowList<TaskDocument> before = controller.documents;
  controller.documents = RowList<TaskDocument>::of({deep, plain});
  const bench::PairMedians medians = bench::timeInPairs(
      kReaderRounds, [&](int) { openReader(plain); }, [&](int) { openReader(deep); }, kReaderWarmups, {},
      [](int) { QCoreApplication::processEvents(); });
  controller.documents = before;
  const std::string label = "deep document open in the reader (" +
                            QLocale(QLocale::English).toString(depth).toStdString() + " nested)";
  bench::printRatio(label, medians.measuredUs / 1000, "plain document open (same text)",
                    medians.bareUs / 1000, "ms", kReaderTarget);
}

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  dravel::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::fflush(stdout);
  using namespace dravel;
  printRatio(reporter, kMixedBench, kMixedBareBench, kParseTarget);
  printRatio(reporter, kDeepBench, kDeepBareBench, kParseTarget);
  const double plainMs = viewRatio();
  if (const auto notify = reporter.timeOf(kNotifyBench); notify && plainMs > 0)
    bench::printRatio(kNotifyBench, *notify, kPlainBench, plainMs, "ms", kNotifyTarget);
  readerRatio(kDepth);
  readerRatio(kDeeperDepth);
  std::fflush(stdout);
  benchmark::Shutdown();
  return 0;
}
