// What a window's controls draw from: its palette, interface and text scale,
// reduced motion and logical width. One environment per top-level window;
// controls find it through their parents and repaint when it changes.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/ui/foundation/dv_palette.h"

namespace dravel {

class DvEnvironment final : public QObject {
  Q_OBJECT

 public:
  // The environment of `window`, made on first use and owned by it. The
  // first one makes the kit's style the application's (DvStyle).
  static DvEnvironment& attach(QWidget* window);
  // The nearest environment up `widget`'s parents, else the process-wide fallback.
  [[nodiscard]] static DvEnvironment& of(const QWidget* widget);
  // For widgets outside any window that has one (floating tooltips, tests).
  [[nodiscard]] static DvEnvironment& fallback();

  [[nodiscard]] const DravelPalette& palette() const { return _palette; }
  // The built-in palette of `theme`; "dark" for an unknown name.
  void setTheme(const QString& theme);
  void setPalette(const DravelPalette& palette);

  // The user's interface factor: sizes are logical pixels times this.
  [[nodiscard]] double scale() const { return _scale; }
  void setScale(double scale);
  // The user's text factor, on top of the interface factor for text.
  [[nodiscard]] double textScale() const { return _textScale; }
  void setTextScale(double scale);

  // Whether animations are off: every duration of the kit becomes zero.
  [[nodiscard]] bool reducedMotion() const { return _reducedMotion; }
  void setReducedMotion(bool reduced);

  // A desktop platform (macOS, Windows, Linux) gets the compact density on wide windows.
  [[nodiscard]] bool desktop() const { return _desktop; }
  void setDesktop(bool desktop);

  // The window's width in logical pixels (device-independent width over the scale).
  [[nodiscard]] int logicalWidth() const;
  // The device-independent width of the window, before the interface scale.
  [[nodiscard]] int windowWidth() const;
  [[nodiscard]] QWidget* window() const { return _window; }

  // Logical pixels to device-independent pixels.
  [[nodiscard]] double px(double logical) const { return logical * _scale; }

 signals:
  // Palette, scale, motion or density changed: controls repaint and re-measure.
  void changed();
  // The logical width changed (breakpoints are read from it).
  void widthChanged(int logicalWidth);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit DvEnvironment(QWidget* window);
  void afterMetricsChange();

  QPointer<QWidget> _window;
  DravelPalette _palette;
  double _scale = 1.0;
  double _textScale = 1.0;
  bool _reducedMotion = false;
  bool _desktop = true;
  int _lastWidth = -1;
  bool _lastCompact = false;
};

// Keeps `widget` repainted and re-measured whenever its environment changes,
// following it when the widget moves to another window; `onChange` runs first
// (for layouts whose margins follow the scale).
void dvFollowEnvironment(QWidget* widget, std::function<void()> onChange = {});
// Runs `onWidthChange` whenever the logical width of `widget`'s window changes.
void dvFollowWidth(QWidget* widget, std::function<void()> onWidthChange);

}  // namespace dravel
