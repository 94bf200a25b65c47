// Kept apart from the controller's headers, which name their own lifecycle states.
#include "app_main/start_platform.h"

#include <QGuiApplication>
#include <memory>

#include "app/platform/clock.h"
#include "app/platform/external_links.h"
#include "app/platform/local_notification_service.h"
#include "app/platform/platform_desktop_notifier.h"
#include "app/platform/qt_app_lifecycle.h"

namespace dravel {

void startPlatformServices(QGuiApplication& application) {
  const auto following = followApplicationState(application);
  Q_UNUSED(following);
  ExternalLinks::setChannel(std::make_shared<DesktopLinksChannel>());
  LocalNotificationService::setShared(
      std::make_shared<LocalNotificationService>(platformDesktopNotifier(), SystemClock::instance()));
}

}  // namespace dravel
