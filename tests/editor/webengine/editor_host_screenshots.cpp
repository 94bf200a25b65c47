// editor_host_screenshots OUT_DIR: the editor host on the real web view with
// a sample document at 1280 and 600 wide, light and dark, and a read-only
// document with its notice. Run under Xvfb (QT_QPA_PLATFORM=xcb).
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>

#include "app/editor/host/dravel_editor_host.h"
#include "app/editor/webengine/qt_web_engine_editor_backend.h"
#include "app/editor/webengine/web_engine_host_services.h"
#include "app/ui/foundation/dv_environment.h"
#include "tests/support/screenshot_support.h"
#include "tests/support/web_view_process.h"

using namespace dravel;

namespace {

const QString kSample = QStringLiteral(
    "<h2>Plan de lanzamiento</h2>"
    "<p>Revisar el <strong>presupuesto</strong> con el equipo y preparar la <em>demo</em> del viernes.</p>"
    "<ul><li><p>Diseño final de la portada</p></li><li><p>Pruebas en Windows</p></li></ul>"
    "<blockquote><p>Notas de la reunión del lunes: mover la entrega al día 14.</p></blockquote>"
    "<p>Un párrafo largo para ver cómo se ajusta el texto al ancho de la ventana cuando es estrecha, "
    "sin cortes ni desbordes a la derecha.</p>");

bool waitFor(const std::function<bool()>& done, int ms = 60'000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) QTest::qWait(50);
  return done();
}

void shoot(const QString& out, const QString& name, const QString& theme, int width, const QString& html) {
  QTemporaryDir storage;
  QWidget window;
  DvEnvironment::attach(&window).setTheme(theme);
  auto* layout = new QVBoxLayout(&window);
  const int margin = 24;
  layout->setContentsMargins(margin, margin, margin, margin);
  QPalette background = window.palette();
  background.setColor(QPalette::Window, DravelPalette::named(theme).surface);
  window.setPalette(background);
  window.setAutoFillBackground(true);
  bool ready = false;
  DravelEditorHostConfig config;
  config.html = html;
  config.revision = 1;
  config.resourceId = QStringLiteral("doc-1");
  config.epoch = 1;
  config.themeName = theme;
  config.onReady = [&](bool, const QStringList&) { ready = true; };
  DravelEditorHostServices services = webEngineHostServices();
  const QString path = storage.path();
  services.storageFolder = [path]() -> QCoro::Task<QString> { co_return path; };
  auto* host = new DravelEditorHost(config, services, &window);
  layout->addWidget(host);
  window.resize(width, 560);
  window.show();
  if (!waitFor([&] { return ready; }))
    std::fprintf(stderr, "%s: not ready (%s)\n", qPrintable(name), qPrintable(host->status()));
  QTest::qWait(600);
  const QPixmap shot = window.screen()->grabWindow(window.winId());
  const QString file = QDir(out).filePath(name + QStringLiteral(".png"));
  shot.save(file);
  std::printf("%s\n", qPrintable(file));
  delete host;
}

}  // namespace

int main(int argc, char** argv) {
  test::prepareWebViewProcess();
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: editor_host_screenshots OUT_DIR\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);
  for (const QString& theme : test::screenshotThemes())
    for (const int width : test::screenshotWidths())
      shoot(out, QStringLiteral("editor-host-%1-%2").arg(theme).arg(width), theme, width, kSample);
  // Content the page cannot edit: the read-only notice above the page.
  shoot(out, QStringLiteral("editor-host-readonly-light-600"), QStringLiteral("light"), 600,
        QStringLiteral("<p>Vídeo de la demo:</p><video src=\"demo.mp4\"></video>"));
  return 0;
}
