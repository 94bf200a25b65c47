// What the screenshot programs share: the offscreen application, the themes
// and widths they write, a themed window, a pause for layouts and short
// animations, and the writer of OUT/NAME-THEME-WIDTH.png files.
#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace dravel::test {

// The application of a screenshot program: offscreen unless QT_QPA_PLATFORM
// names another platform (xcb under xvfb-run).
class ScreenshotApplication {
 public:
  ScreenshotApplication(int& argc, char** argv);

 private:
  struct Platform {
    Platform();
  } _platform;
  QApplication _application;
};

// The folder named by the program's first argument ("." without one), made if missing.
[[nodiscard]] QString screenshotFolder(int argc, char** argv);

// The themes every screenshot program writes, light first.
[[nodiscard]] const QStringList& screenshotThemes();

// The widths most programs write: a desktop window and a narrow one.
[[nodiscard]] const std::vector<int>& screenshotWidths();

// Lets posted events, layouts and short animations run before a shot:
// `rounds` turns of the event loop about 30 ms apart.
void settleForShot(int rounds = 6);

// Gives `window` the theme and reduced motion, and unless `background` is
// false (a screen that paints its own) the theme's page background.
void themeForShot(QWidget& window, const QString& theme, bool background = true);

// A shown top-level window in `theme`, with reduced motion and the theme's page background.
[[nodiscard]] std::unique_ptr<QWidget> screenshotWindow(const QString& theme, int width, int height);

// A window that paints the theme's page behind what a program puts on it, so
// dialogs show over something.
class ShotBackdrop final : public QWidget {
 protected:
  void paintEvent(QPaintEvent* event) override;
};

class ShotWriter {
 public:
  // `settleRounds`: how long each shot waits first (see settleForShot).
  explicit ShotWriter(QString folder, int settleRounds = 6)
      : _folder(std::move(folder)), _settleRounds(settleRounds) {}
  // Settles, then writes `widget` as NAME-THEME-WIDTH.png and says so on the standard output.
  void operator()(QWidget& widget, const QString& name, const QString& theme, int width);
  // The shots of one widget in one theme and width: the callable writes
  // PREFIXNAME-THEME-WIDTH.png for the NAME it is given.
  [[nodiscard]] std::function<void(const QString&)> of(QWidget& widget, const QString& theme, int width,
                                                       const QString& prefix = {});
  // Settles, then writes `widget` as OUT/FILE and says so; `compact` takes the
  // smallest file the encoder makes (for images kept in the repository).
  void file(QWidget& widget, const QString& file, bool compact = false);
  [[nodiscard]] int failures() const { return _failures; }
  // The program's exit code: 0 when every shot was written.
  [[nodiscard]] int exitCode() const { return _failures == 0 ? 0 : 1; }
  // Counts a shot that could not be taken.
  void fail() { ++_failures; }

 private:
  QString _folder;
  int _settleRounds;
  int _failures = 0;
};

}  // namespace dravel::test
