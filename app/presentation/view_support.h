// What every screen shares: one sync() per turn of the event loop after its
// controllers change, and coroutines started from event handlers that never
// let an exception reach the event loop.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>

#include "app/platform/diagnostics.h"

namespace dravel {

// Runs `sync` once on the next turn of the event loop however often
// schedule() is called before it; owned by (and dying with) its view.
class SyncScheduler final : public QObject {
  Q_OBJECT

 public:
  SyncScheduler(QObject* view, std::function<void()> sync);
  void schedule();
  [[nodiscard]] bool pending() const { return _pending; }

 private:
  std::function<void()> _sync;
  bool _pending = false;
};

}  // namespace dravel
