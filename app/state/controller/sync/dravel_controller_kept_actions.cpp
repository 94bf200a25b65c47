// Guarded actions that a 401 kept in the queue: the server proved it never
// applied them, so after the next sign-in they leave as guarded actions,
// one at a time in queue order, and a refresh shows what they changed.
#include <algorithm>

#include "app/data/queue/durable_queue.h"
#include "app/data/queue/durable_queue_support.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"

namespace dravel {

using namespace controller_detail;

QCoro::Task<> DravelController::_sendKeptActions(std::uint64_t epoch_) {
  const auto alive = aliveToken();
  // The conditions under which a new guarded action may start; running as
  // one keeps every other guarded action and refresh out meanwhile.
  while (queue && epoch == epoch_ && !offline && !refreshing && guardedResourcesInFlight.isEmpty() &&
         !guardedActionInFlight) {
    const auto waiting = uncertainActions();
    // An outcome left for review comes first, as it does for a new action.
    if (std::any_of(waiting.begin(), waiting.end(),
                    [](const PendingOperation& op) { return op.phase != PendingPhase::queued; }))
      co_return;
    // The focus timer sends its bookings itself.
    const auto next = std::find_if(waiting.begin(), waiting.end(), [](const PendingOperation& op) {
      return !queue_support::isFocusTimeAction(op);
    });
    if (next == waiting.end() || _blockedByTemp(*next)) co_return;
    const PendingOperation op = *next;
    auto held = queue;
    _beginGuarded();
    std::exception_ptr failure;
    try {
      auto sending = held->sendAction(op.id);
      co_await std::move(sending);
    } catch (...) {
      failure = std::current_exception();
    }
    if (alive.expired() || epoch != epoch_) co_return;
    if (!failure) {
      // Its caller, which would have applied the answer, is gone.
      ++_locallySettledOps;
      _endGuarded(epoch_);
      _scheduleEventRefresh(epoch_);
      continue;
    }
    auto failing = _guardedFailed(failure, op.patch);
    co_await std::move(failing);
    if (!alive.expired() && epoch == epoch_) _endGuarded(epoch_);
    co_return;
  }
}

}  // namespace dravel
