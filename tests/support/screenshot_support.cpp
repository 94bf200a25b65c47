#include "tests/support/screenshot_support.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <cstdio>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel::test {

QString screenshotFolder(int argc, char** argv) {
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  QDir().mkpath(folder);
  return folder;
}

void settleForShot() {
  for (int i = 0; i < 6; ++i) {
    QApplication::processEvents();
    QTest::qWait(30);
  }
}

std::unique_ptr<QWidget> screenshotWindow(const QString& theme, int width, int height) {
  auto window = std::make_unique<QWidget>();
  DvEnvironment::attach(window.get()).setTheme(theme);
  DvEnvironment::of(window.get()).setReducedMotion(true);
  QPalette background = window->palette();
  background.setColor(QPalette::Window, DravelPalette::named(theme).bg);
  window->setPalette(background);
  window->setAutoFillBackground(true);
  window->resize(width, height);
  window->show();
  settleForShot();
  return window;
}

void ShotWriter::operator()(QWidget& widget, const QString& name, const QString& theme, int width) {
  settleForShot();
  const QString path = QStringLiteral("%1/%2-%3-%4.png").arg(_folder, name, theme).arg(width);
  const bool ok = widget.grab().save(path);
  if (!ok) ++_failures;
  std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
}

}  // namespace dravel::test
