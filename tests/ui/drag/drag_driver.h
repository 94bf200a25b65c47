// Drives the pointer through a window as a user's mouse would: press,
// moves with the button held, release, all through the window's own
// input path, so grabs and routing behave as they do on screen.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace dravel::test {

class DragDriver {
 public:
  explicit DragDriver(QWidget* window) : _window(window) {}

  void press(const QWidget* at, QPoint local) { send(at, local, Press); }
  // Moves in `steps` even steps from the last point, the button held.
  void moveTo(const QWidget* at, QPoint local, int steps = 4) {
    const QPoint target = windowPoint(at, local);
    for (int i = 1; i <= steps; ++i) {
      const QPoint step = _last + (target - _last) * i / steps;
      QTest::mouseMove(_window->windowHandle(), step);
      QCoreApplication::processEvents();
    }
    _last = target;
  }
  void release(const QWidget* at, QPoint local) { send(at, local, Release); }
  // Lets go where the pointer is (what it is over may have moved under it).
  void releaseHere() { send(_window, _last, Release); }
  // Press on `from`, move onto `to`, release there.
  void drag(const QWidget* from, QPoint fromLocal, const QWidget* to, QPoint toLocal) {
    press(from, fromLocal);
    moveTo(to, toLocal);
    release(to, toLocal);
  }
  [[nodiscard]] QPoint windowPoint(const QWidget* at, QPoint local) const {
    return at->mapTo(_window, local);
  }

 private:
  enum Kind { Press, Release };
  void send(const QWidget* at, QPoint local, Kind kind) {
    _last = windowPoint(at, local);
    if (kind == Press) {
      QTest::mousePress(_window->windowHandle(), Qt::LeftButton, {}, _last);
    } else {
      QTest::mouseRelease(_window->windowHandle(), Qt::LeftButton, {}, _last);
    }
    QCoreApplication::processEvents();
  }

  QWidget* _window;
  QPoint _last;
};

}  // namespace dravel::test
