// dravel_gallery --theme NAME --width W [--scale F] [--screenshot out.png] [--settle MS]
// Shows every kit control in every state on one page; with --screenshot it
// writes the whole page to a PNG, MS after showing it (500 by default), and exits.
#include <QApplication>
#include <QCommandLineParser>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "app/platform/diagnostics.h"
#include "app/ui/foundation/dv_environment.h"
#include "app/ui/gallery/gallery.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The AI effects the gallery plays write diagnostics; keep them out of the user's folder.
  QTemporaryDir diagnostics;
  dravel::setAppStorageDirectoryOverride(diagnostics.path());
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption theme("theme", "Theme name.", "NAME", "dark");
  const QCommandLineOption width("width", "Window width in logical pixels.", "W", "1280");
  const QCommandLineOption scale("scale", "Interface scale.", "F", "1");
  const QCommandLineOption shot("screenshot", "Write the whole page to this PNG and exit.", "PATH");
  const QCommandLineOption tiles("tile-height",
                                 "Also write the page in tiles of this height (PATH-1.png, ...).", "H");
  const QCommandLineOption settle("settle", "Milliseconds between showing the page and the grab.", "MS",
                                  "500");
  parser.addOptions({theme, width, scale, shot, tiles, settle});
  parser.process(app);

  const double factor = parser.value(scale).toDouble();
  const int logical = std::max(200, parser.value(width).toInt());
  QWidget window;
  auto& env = dravel::DvEnvironment::attach(&window);
  env.setTheme(parser.value(theme));
  if (factor > 0) env.setScale(factor);
  window.resize(static_cast<int>(logical * env.scale()), 900);
  window.setWindowTitle(QStringLiteral("Dravel — galería del kit"));

  if (parser.isSet(shot)) {
    // The page at the window's full width, outside any scroll area.
    QWidget* page = dravel::gallery::buildGalleryPage(&window);
    const QString path = parser.value(shot);
    const int tileHeight = parser.value(tiles).toInt();
    window.show();
    // Half a second lets entry animations finish before the grab; the AI
    // effects are still playing then.
    QTimer::singleShot(std::max(0, parser.value(settle).toInt()), &app, [&, page, path, tileHeight] {
      const int w = window.width();
      page->resize(w, dravel::gallery::galleryPageHeight(page, w));
      // Let the layouts settle at the full height before grabbing.
      QApplication::processEvents();
      page->resize(w, dravel::gallery::galleryPageHeight(page, w));
      const QPixmap whole = page->grab();
      bool ok = whole.save(path);
      for (int i = 0; ok && tileHeight > 0 && i * tileHeight < whole.height(); ++i) {
        const QRect part(0, i * tileHeight, whole.width(),
                         std::min(tileHeight, whole.height() - i * tileHeight));
        QString tile = path;
        tile.replace(QStringLiteral(".png"), QStringLiteral("-%1.png").arg(i + 1));
        ok = whole.copy(part).save(tile);
      }
      std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
      app.exit(ok ? 0 : 1);
    });
    return app.exec();
  }
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(&window);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(dravel::gallery::buildGalleryPage(nullptr));
  layout->addWidget(scroll);
  window.show();
  return app.exec();
}
