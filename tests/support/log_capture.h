// Collects the application's log lines (qDebug, qWarning, ...) while alive.
#pragma once

#include <QStringList>
#include <QtGlobal>

namespace dravel::test {

class LogCapture {
 public:
  LogCapture() : _previous(qInstallMessageHandler(&LogCapture::collect)) { current() = this; }
  ~LogCapture() {
    qInstallMessageHandler(_previous);
    current() = nullptr;
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  QStringList lines;

  // The lines that begin with `prefix`.
  [[nodiscard]] QStringList startingWith(const QString& prefix) const {
    QStringList found;
    for (const QString& line : lines)
      if (line.startsWith(prefix)) found << line;
    return found;
  }

 private:
  static LogCapture*& current() {
    static LogCapture* capture = nullptr;
    return capture;
  }
  static void collect(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (current() != nullptr) current()->lines << message;
  }

  QtMessageHandler _previous;
};

}  // namespace dravel::test
