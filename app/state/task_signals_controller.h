// The AI signals of the workspace: what assistants working on the account
// report per task and subtask.
#pragma once

#include <QObject>
#include <functional>
#include <optional>

#include "app/data/dravel_repository.h"
#include "app/models/task_signal.h"

namespace dravel {

class TaskSignalsController : public QObject {
  Q_OBJECT

 public:
  // `notify` is told of a new signal that needs the user; `requestProvider`
  // answers the raw request function, or none where no signals load.
  TaskSignalsController(std::function<void(const TaskSignal&)> notify,
                        std::function<std::optional<RequestFunction>()> requestProvider);
  ~TaskSignalsController() override;

  // Reloads every signal when the provider answers a request function.
  void load();
  // Applies one "task:signal" event's data.
  void applyEvent(const Json& data);
  // Empties everything and cancels its expiry timer.
  void clear();
  [[nodiscard]] bool canLoad() const { return _requestProvider && _requestProvider().has_value(); }

 signals:
  void changed();

 private:
  std::function<void(const TaskSignal&)> _notify;
  std::function<std::optional<RequestFunction>()> _requestProvider;
};

}  // namespace dravel
