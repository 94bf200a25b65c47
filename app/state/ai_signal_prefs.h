// The device preference of AI-signal desktop notifications and the sinks
// that show them.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace dravel {

class AiSignalPrefs {
 public:
  bool notify = false;
};

class AiSignalNotifications {
 public:
  virtual ~AiSignalNotifications() = default;
  // Never fails.
  virtual QCoro::Task<> show(QString key) = 0;
};

// Shows nothing; the controller's sink until the workspace screen sets one.
class NoAiSignalNotifications final : public AiSignalNotifications {
 public:
  QCoro::Task<> show(QString) override { co_return; }
};

}  // namespace dravel
