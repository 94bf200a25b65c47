// The platform services the application starts before its first window.
#pragma once

class QGuiApplication;

namespace dravel {

// The process-wide lifecycle source follows the application's state, links
// open in the desktop's browser and notifications go to the desktop.
void startPlatformServices(QGuiApplication& application);

}  // namespace dravel
