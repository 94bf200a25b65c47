// The desktop notifier of the platform the program runs on.
#pragma once

#include <memory>

#include "app/platform/local_notification_service.h"

namespace dravel {

// Freedesktop notifications on the session bus; on Windows a notifier that
// reports notifications unavailable.
[[nodiscard]] std::shared_ptr<DesktopNotifier> platformDesktopNotifier();

}  // namespace dravel
