#include "tests/support/screenshot_support.h"

#include <QDir>
#include <QPainter>
#include <QTest>
#include <cstdio>

#include "app/ui/foundation/dv_environment.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel::test {

ScreenshotApplication::Platform::Platform() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

ScreenshotApplication::ScreenshotApplication(int& argc, char** argv) : _application(argc, argv) {}

QString screenshotFolder(int argc, char** argv) {
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  QDir().mkpath(folder);
  return folder;
}

const QStringList& screenshotThemes() {
  static const QStringList themes{QStringLiteral("light"), QStringLiteral("dark")};
  return themes;
}

const std::vector<int>& screenshotWidths() {
  static const std::vector<int> widths{1280, 600};
  return widths;
}

void settleForShot(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    QApplication::processEvents();
    QTest::qWait(30);
  }
}

void themeForShot(QWidget& window, const QString& theme, bool background) {
  DvEnvironment& environment = DvEnvironment::attach(&window);
  environment.setTheme(theme);
  environment.setReducedMotion(true);
  if (!background) return;
  QPalette page = window.palette();
  page.setColor(QPalette::Window, DravelPalette::named(theme).bg);
  window.setPalette(page);
  window.setAutoFillBackground(true);
}

std::unique_ptr<QWidget> screenshotWindow(const QString& theme, int width, int height) {
  auto window = std::make_unique<QWidget>();
  themeForShot(*window, theme);
  window->resize(width, height);
  window->show();
  settleForShot();
  return window;
}

void ShotBackdrop::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), DravelPalette::of(this).bg);
}

void ShotWriter::operator()(QWidget& widget, const QString& name, const QString& theme, int width) {
  file(widget, QStringLiteral("%1-%2-%3.png").arg(name, theme).arg(width));
}

std::function<void(const QString&)> ShotWriter::of(QWidget& widget, const QString& theme, int width,
                                                   const QString& prefix) {
  return [this, &widget, theme, width, prefix](const QString& name) {
    (*this)(widget, prefix + name, theme, width);
  };
}

void ShotWriter::file(QWidget& widget, const QString& file, bool compact) {
  settleForShot(_settleRounds);
  const QString path = QStringLiteral("%1/%2").arg(_folder, file);
  // PNG's quality picks the compression: 0 is the strongest, -1 the default.
  const bool ok = widget.grab().save(path, "PNG", compact ? 0 : -1);
  if (!ok) ++_failures;
  std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
}

}  // namespace dravel::test
