#include "app/data/background_work.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace dravel {

void holdExitForWorkers() {
  static const bool held = [] {
    if (!QCoreApplication::instance()) return false;
    qAddPostRoutine([] { QThreadPool::globalInstance()->waitForDone(); });
    return true;
  }();
  (void)held;
}

}  // namespace dravel
