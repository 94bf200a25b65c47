#include "app/platform/platform_desktop_notifier.h"

#ifndef _WIN32
#include "app/platform/sounds/timer_sound_file.h"
#include "app/platform/freedesktop_notifier.h"
#endif

namespace dravel {

std::shared_ptr<DesktopNotifier> platformDesktopNotifier() {
#ifdef _WIN32
  return std::make_shared<UnavailableDesktopNotifier>();
#else
  return std::make_shared<FreedesktopNotifier>(QDBusConnection::sessionBus(), timerSoundFile);
#endif
}

}  // namespace dravel
