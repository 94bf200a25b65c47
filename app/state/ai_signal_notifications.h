// Where the main controller sends the desktop notification of a new AI
// signal that needs the user; it starts with the sink that shows nothing.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace dravel {

class AiSignalNotifications {
 public:
  virtual ~AiSignalNotifications() = default;
  // Shows a notification for the key (a task id, or task id "|" subtask
  // id); never fails.
  virtual QCoro::Task<> show(QString key) = 0;
};

class NoAiSignalNotifications final : public AiSignalNotifications {
 public:
  QCoro::Task<> show(QString key) override { co_return; }
};

}  // namespace dravel
