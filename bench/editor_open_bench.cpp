// The editor opening a 200 KB document: from the host's construction to the
// page's "ready" (server, page load, probe, init, first render), beside the
// same HTML set into a bare page of the same warm profile until its load
// ends, timed in turn in one run. Under Xvfb (QT_QPA_PLATFORM=xcb).
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/editor/host/dravel_editor_host.h"
#include "app/editor/webengine/qt_web_engine_editor_backend.h"
#include "app/editor/webengine/web_engine_host_services.h"
#include "app/ui/foundation/dv_environment.h"
#include "bench/bench_support.h"
#include "tests/support/web_view_process.h"

namespace dravel {
namespace {

constexpr qsizetype kDocumentChars = 200 * 1024;
constexpr int kRounds = 7;
constexpr double kTarget = 3.0;
constexpr int kPatienceMs = 120'000;

QString document() {
  QString html;
  for (int n = 0; html.size() < kDocumentChars; ++n)
    html += QStringLiteral("<h2>Sección %1</h2><p>Revisar <strong>el informe</strong> con <em>Ana</em> y el "
                           "equipo antes del viernes; anotar los cambios del paso %1.</p>"
                           "<ul><li><p>Primer punto %1</p></li><li><p>Segundo punto %1</p></li></ul>")
                .arg(n);
  return html;
}

bool waitFor(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < kPatienceMs) QTest::qWait(1);
  return done();
}

struct Bench {
  QTemporaryDir storage;
  QWidget window;
  QString html = document();

  Bench() {
    DvEnvironment::attach(&window).setTheme(QStringLiteral("light"));
    window.resize(1000, 700);
    window.show();
  }

  // Milliseconds from construction to ready; negative when it never came.
  double openHost() {
    bool ready = false;
    DravelEditorHostConfig config;
    config.html = html;
    config.resourceId = QStringLiteral("doc-1");
    config.epoch = 1;
    config.themeName = QStringLiteral("light");
    config.onReady = [&](bool, const QStringList&) { ready = true; };
    DravelEditorHostServices services = webEngineHostServices();
    const QString path = storage.path();
    services.storageFolder = [path]() -> QCoro::Task<QString> { co_return path; };
    QElapsedTimer timer;
    timer.start();
    auto* host = new DravelEditorHost(config, services, &window);
    host->resize(window.size());
    host->show();
    const bool ok = waitFor([&] { return ready; });
    const double ms = timer.nsecsElapsed() / 1e6;
    delete host;
    return ok ? ms : -1;
  }

  double openBare(QWebEngineProfile* profile) {
    QWebEnginePage page(profile);
    bool finished = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool) { finished = true; });
    QElapsedTimer timer;
    timer.start();
    page.setHtml(QStringLiteral("<!doctype html><html><body>") + html + QStringLiteral("</body></html>"),
                 QUrl(QStringLiteral("http://127.0.0.1/")));
    const bool ok = waitFor([&] { return finished; });
    return ok ? timer.nsecsElapsed() / 1e6 : -1;
  }
};

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  dravel::test::prepareWebViewProcess();
  QApplication app(argc, argv);
  dravel::Bench bench;
  // A host kept open holds the profile warm for both sides.
  bool warm = false;
  dravel::DravelEditorHostConfig config;
  config.resourceId = QStringLiteral("warm");
  config.onReady = [&](bool, const QStringList&) { warm = true; };
  auto services = dravel::webEngineHostServices();
  const QString path = bench.storage.path();
  services.storageFolder = [path]() -> QCoro::Task<QString> { co_return path; };
  dravel::DravelEditorHost keeper(config, services);
  if (!dravel::waitFor([&] { return warm; })) {
    std::fprintf(stderr, "the editor never became ready\n");
    return 1;
  }
  QWebEngineProfile* profile = dravel::QtWebEngineEditorBackend::sharedProfile();
  (void)bench.openBare(profile);
  (void)bench.openHost();
  std::vector<double> bare, host;
  for (int round = 0; round < dravel::kRounds; ++round) {
    bare.push_back(bench.openBare(profile));
    host.push_back(bench.openHost());
    if (bare.back() < 0 || host.back() < 0) {
      std::fprintf(stderr, "a load never finished\n");
      return 1;
    }
  }
  const double measured = dravel::bench::median(host);
  const double baseline = dravel::bench::median(bare);
  std::printf("200 KB document, median of %d: editor open to ready %.1f ms, bare page load %.1f ms\n",
              dravel::kRounds, measured, baseline);
  dravel::bench::printRatio("editor open to ready", measured, "bare page load", baseline, "ms",
                            dravel::kTarget);
  return 0;
}
