#include "app/platform/serial_chain.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace dravel {

SerialChain::Turn::~Turn() {
  if (!_state) return;
  if (_state->waiters.empty()) {
    _state->busy = false;
    return;
  }
  auto next = _state->waiters.front();
  _state->waiters.pop_front();
  // Resume from the event loop, so a long chain does not nest stack frames.
  if (auto* app = QCoreApplication::instance()) {
    QMetaObject::invokeMethod(app, [next] { next.resume(); }, Qt::QueuedConnection);
  } else {
    next.resume();
  }
}

}  // namespace dravel
