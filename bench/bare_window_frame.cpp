// The baseline child of cold_start_bench: a plain Qt Widgets program that
// opens a window of the main window's size, paints one frame and reports it
// as the application's library does (bench/first_frame_marker.h).
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "bench/first_frame_marker.h"

namespace {

class BareWindow final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x1e, 0x1f, 0x24));
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("dravel"));
    if (_reported) return;
    _reported = true;
    // Queued: the frame this paint belongs to is flushed first.
    QTimer::singleShot(0, this, [this] {
      dravel::bench::printFirstFrame(QStringLiteral("bare"));
      close();
    });
  }

 private:
  bool _reported = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  BareWindow window;
  window.setWindowTitle(QStringLiteral("dravel"));
  window.resize(1280, 720);
  window.show();
  return QApplication::exec();
}
