#include "app/platform/app_lifecycle.h"

#include <utility>

namespace dravel {

void AppLifecycleSource::setState(AppLifecycleState state) {
  if (state == _state) return;
  const AppLifecycleState previous = std::exchange(_state, state);
  emit changed(state);
  if (leavesForeground(previous, state)) emit leftForeground();
}

AppLifecycleSource& AppLifecycleSource::instance() {
  static AppLifecycleSource source;
  return source;
}

}  // namespace dravel
