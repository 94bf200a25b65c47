#include "app/platform/windows_self_updater.h"

#include <QPointer>

namespace dravel {

namespace {

QPointer<WindowsSelfUpdater>& currentUpdater() {
  static QPointer<WindowsSelfUpdater> updater;
  return updater;
}

}  // namespace

WindowsSelfUpdater* WindowsSelfUpdater::current() { return currentUpdater().data(); }

void WindowsSelfUpdater::setCurrent(WindowsSelfUpdater* updater) { currentUpdater() = updater; }


}  // namespace dravel
