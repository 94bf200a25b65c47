// What a test, screenshot or benchmark program with a real web view sets up
// before its QApplication: shared GL contexts, and, only when it runs as
// root, Chromium without its sandbox (which refuses to start as root).
#pragma once

#include <QCoreApplication>
#include <QtGlobal>
#include <unistd.h>

namespace dravel::test {

inline void prepareWebViewProcess() {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
}

}  // namespace dravel::test
