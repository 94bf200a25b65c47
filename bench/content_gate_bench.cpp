// The content gate over a 1 MB document of the kinds of content the editor
// writes (marks, mentions, task lists, tables, colours, links), beside a bare
// gumbo parse of the same bytes; prints both and their ratio. The gate runs
// each time task content opens.
#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <cstdio>

#include "app/editor/gate/task_content_gate.h"
#include "bench/bench_support.h"

namespace dravel {
namespace {

constexpr auto kGateBench = "ContentGate";
constexpr auto kParseBench = "GumboParse";
constexpr qsizetype kDocumentBytes = 1'000'000;
constexpr double kGateTarget = 2.0;

// One block of each kind, numbered so blocks differ.
QString block(int n) {
  const QString i = QString::number(n);
  return QStringLiteral(
             "<h2 data-indent=\"1\">Sección %1</h2>"
             "<p>Revisar <strong>el informe</strong> con <em>Ana</em>, <s>sin</s> <u>prisa</u> y "
             "<span style=\"color: #ef4444\">a tiempo</span>; ver "
             "<a href=\"https://example.com/tareas/%1\" target=\"_blank\" rel=\"noopener\">la tarea</a> y "
             "<span class=\"mention-chip mention-status-pending\" data-type=\"mention\" data-id=\"task-%1\" "
             "data-mention-id=\"task-%1\" data-label=\"Tarea %1\" data-mention-type=\"task\" "
             "data-mention-suggestion-char=\"@\">@Tarea %1</span>.</p>"
             "<p>[x] Hecho el paso %1</p><p>[ ] Pendiente el paso %1</p>"
             "<ul data-type=\"taskList\"><li data-type=\"taskItem\" data-state=\"in_progress\" "
             "data-checked=\"false\">"
             "<label><input type=\"checkbox\"></label><div><p>Llamar al cliente %1</p></div></li>"
             "<li data-type=\"taskItem\" data-state=\"completed\" data-checked=\"true\"><label><input "
             "type=\"checkbox\" checked></label><div><p>Enviar el <code>resumen</code></p></div></li></ul>"
             "<ol start=\"2\"><li>uno</li><li data-indent=\"2\">dos <b>negrita</b> <i>cursiva</i></li></ol>"
             "<table style=\"width: 480px\"><colgroup><col style=\"width: 120px\"><col></colgroup><tbody>"
             "<tr><th colwidth=\"120\">Campo</th><th>Valor</th></tr>"
             "<tr><td>Estado</td><td><span style=\"color: rgb(34, 197, 94)\">listo</span></td></tr>"
             "</tbody></table>"
             "<blockquote><p>Nota %1: <del>antes</del> ahora</p></blockquote>"
             "<pre><code class=\"language-js\">const x = %1;</code></pre><hr>")
      .arg(i);
}

const QString& document() {
  static const QString html = [] {
    QString text;
    for (int n = 0; text.toUtf8().size() < kDocumentBytes; ++n) text += block(n);
    return text;
  }();
  return html;
}

void ContentGate(benchmark::State& state) {
  const QString& html = document();
  if (!inspectTaskContent(html).isEmpty()) state.SkipWithError("the sample document is not clean");
  for (auto _ : state) benchmark::DoNotOptimize(inspectTaskContent(html));
  state.SetBytesProcessed(state.iterations() * html.toUtf8().size());
}

// The same parse the gate makes (the content as the body of a standards
// mode document), and nothing else.
void GumboParse(benchmark::State& state) {
  const QByteArray source = QByteArrayLiteral("<!DOCTYPE html><body>") + document().toUtf8();
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;
  for (auto _ : state) {
    GumboOutput* output =
        gumbo_parse_with_options(&options, source.constData(), static_cast<std::size_t>(source.size()));
    benchmark::DoNotOptimize(output);
    gumbo_destroy_output(&options, output);
  }
  state.SetBytesProcessed(state.iterations() * source.size());
}

BENCHMARK(ContentGate)->Name(kGateBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(GumboParse)->Name(kParseBench)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::printf("document: %.1f kB of HTML\n", static_cast<double>(dravel::document().toUtf8().size()) / 1e3);
  dravel::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto gate = reporter.timeOf(dravel::kGateBench);
  const auto parse = reporter.timeOf(dravel::kParseBench);
  if (gate && parse && *parse > 0) {
    std::printf("content gate %.2f ms, gumbo parse %.2f ms\n", *gate, *parse);
    dravel::bench::printRatio("content gate", *gate, "gumbo parse", *parse, "ms", dravel::kGateTarget);
  }
  benchmark::Shutdown();
  return 0;
}
