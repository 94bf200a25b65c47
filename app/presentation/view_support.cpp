#include "app/presentation/view_support.h"

namespace dravel {

SyncScheduler::SyncScheduler(QObject* view, std::function<void()> sync)
    : QObject(view), _sync(std::move(sync)) {}

void SyncScheduler::schedule() {
  if (_pending) return;
  _pending = true;
  // Queued on this object: a view destroyed meanwhile takes the call with it.
  QMetaObject::invokeMethod(
      this,
      [this] {
        _pending = false;
        _sync();
      },
      Qt::QueuedConnection);
}

}  // namespace dravel
