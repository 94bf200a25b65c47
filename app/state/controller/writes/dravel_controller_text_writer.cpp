// The text writer of a task: the saves made while typing are coalesced into
// one write at a time, always with the newest text, and every caller learns
// the outcome of the write that carried its text.
#include <QObject>

#include "app/state/controller/dravel_controller.h"
#include "app/state/controller/dravel_controller_private.h"
#include "app/state/controller/dravel_controller_waits.h"

namespace dravel {

using namespace controller_detail;

namespace {

// A task that stays busy longer is written anyway; the edit's own checks decide then.
constexpr std::int64_t kTextTurnLimitMs = 20'000;

}  // namespace

namespace controller_detail {

QCoro::Task<> waitWhileBlocked(DravelController& controller, std::function<bool()> blocked,
                               std::optional<std::int64_t> limitMs) {
  if (!blocked()) co_return;
  auto turn = std::make_shared<Completion<bool>>();
  // The test runs inside the notification, so the wait ends in the same
  // turn of the event loop in which the blocking state cleared.
  const auto connection =
      QObject::connect(&controller, &DravelController::changed, &controller, [turn, blocked] {
        if (!blocked()) turn->complete(true);
      });
  ClockTimer limit;
  if (limitMs) limit = controller._clock.callAfter(*limitMs, [turn] { turn->complete(false); });
  Completion<bool>::Awaiter waiting{turn.get()};
  co_await waiting;
  QObject::disconnect(connection);
  limit.cancel();
}

}  // namespace controller_detail

QCoro::Task<bool> DravelController::updateTaskText(QString taskId, Json fields) {
  const QString id = resolveTaskId(taskId);
  Json& pending = _pendingTaskText[id];
  if (!pending.is_object()) pending = Json::object();
  if (fields.is_object())
    for (const auto& [key, value] : fields.items()) pending[key] = value;
  auto outcome = std::make_shared<Completion<bool>>();
  _taskTextWaiters[id].push_back([outcome](bool saved) { outcome->complete(saved); });
  if (!_taskTextDraining.contains(id)) {
    _taskTextDraining.insert(id);
    _start(_drainTaskText(id), "task text writer");
  }
  Completion<bool>::Awaiter waiting{outcome.get()};
  const bool saved = co_await waiting;
  co_return saved;
}

QCoro::Task<> DravelController::_drainTaskText(QString id) {
  const auto alive = aliveToken();
  const auto epoch_ = epoch;
  try {
    for (;;) {
      const auto pending = _pendingTaskText.find(id);
      if (pending == _pendingTaskText.end() || pending->second.empty()) break;
      const auto rebound = reboundIds.find(id);
      const QString target = rebound == reboundIds.end() ? id : rebound->second;
      std::function<bool()> blocked = [this, target] { return _taskTextBlocked(target); };
      auto turn = _waitTextTurn(std::move(blocked));
      co_await std::move(turn);
      if (alive.expired()) co_return;

      // Saves arriving from here on form the next batch.
      TaskPatch patch;
      if (auto fields = _pendingTaskText.extract(id)) patch.fields = std::move(fields.mapped());
      std::vector<std::function<void(bool)>> waiters;
      if (auto taken = _taskTextWaiters.extract(id)) waiters = std::move(taken.mapped());

      bool saved = false;
      const TaskItem* task = tasks.find([&](const TaskItem& t) { return t.id == target; });
      if (epoch == epoch_ && task) {
        // A failed write still answers the callers of its batch.
        try {
          auto writing = updateTask(*task, std::move(patch));
          saved = co_await std::move(writing);
        } catch (...) {
          saved = false;
        }
        if (alive.expired()) co_return;
      }
      for (auto& complete : waiters) complete(saved);
    }
  } catch (...) {
    if (alive.expired()) co_return;
  }
  _taskTextDraining.remove(id);
}

bool DravelController::_taskTextBlocked(const QString& taskId) const {
  return (!_apiClient() && refreshing) || guardedActionInFlight || !guardedResourcesInFlight.isEmpty() ||
         pendingTaskWrites.contains(taskId) || uncertainTaskWrites.contains(taskId);
}

QCoro::Task<> DravelController::_waitTextTurn(std::function<bool()> test) {
  auto waiting = waitWhileBlocked(*this, std::move(test), kTextTurnLimitMs);
  co_await std::move(waiting);
}

}  // namespace dravel
