#include "app/state/timers/workspace_shared_timer_store.h"

namespace dravel {

QCoro::Task<std::optional<Json>> WorkspaceSharedTimerStore::read() {
  auto store = _store;
  co_return co_await store->read(_scope, QString::fromLatin1(kSharedTimerLocalRecord));
}

QCoro::Task<> WorkspaceSharedTimerStore::write(Json map) {
  auto store = _store;
  co_await store->writeAtomic(_scope, QString::fromLatin1(kSharedTimerLocalRecord), std::move(map));
}

}  // namespace dravel
