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

const QStringList& screenshotThemes() {
  static const QStringList themes{QStringLiteral("light"), QStringLiteral("dark")};
  return themes;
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
  file(widget, QStringLiteral("%1-%2-%3.png").arg(name, theme).arg(width));
}

void ShotWriter::file(QWidget& widget, const QString& file, bool compact) {
  settleForShot();
  const QString path = QStringLiteral("%1/%2").arg(_folder, file);
  // PNG's quality picks the compression: 0 is the strongest, -1 the default.
  const bool ok = widget.grab().save(path, "PNG", compact ? 0 : -1);
  if (!ok) ++_failures;
  std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
}

}  // namespace dravel::test
