// What the screenshot programs share: a themed window, a pause for layouts
// and short animations, and the writer of OUT/NAME-THEME-WIDTH.png files.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace dravel::test {

// The folder named by the program's first argument ("." without one), made if missing.
[[nodiscard]] QString screenshotFolder(int argc, char** argv);

// The themes every screenshot program writes, light first.
[[nodiscard]] const QStringList& screenshotThemes();

// Lets posted events, layouts and short animations run before a shot.
void settleForShot();

// A shown top-level window in `theme`, with reduced motion and the theme's page background.
[[nodiscard]] std::unique_ptr<QWidget> screenshotWindow(const QString& theme, int width, int height);

class ShotWriter {
 public:
  explicit ShotWriter(QString folder) : _folder(std::move(folder)) {}
  // Settles, then writes `widget` as NAME-THEME-WIDTH.png and says so on the standard output.
  void operator()(QWidget& widget, const QString& name, const QString& theme, int width);
  // Settles, then writes `widget` as OUT/FILE and says so; `compact` takes the
  // smallest file the encoder makes (for images kept in the repository).
  void file(QWidget& widget, const QString& file, bool compact = false);
  [[nodiscard]] int failures() const { return _failures; }

 private:
  QString _folder;
  int _failures = 0;
};

}  // namespace dravel::test
