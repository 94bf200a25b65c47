// The platform services the application starts before its first window.
#pragma once

class QGuiApplication;

namespace dravel {

// The process-wide lifecycle source follows the application's state, and
// links open in the desktop's browser.
void startPlatformServices(QGuiApplication& application);

}  // namespace dravel
