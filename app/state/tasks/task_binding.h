// The tie of one task's controllers to the window's controller and to the
// session they were made in: they answer only while that session lasts.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "app/models/records/task_item.h"

namespace dravel {

class DravelController;

class TaskBinding : public QObject {
  Q_OBJECT

 public:
  TaskBinding(DravelController& controller, QString taskId, QObject* parent = nullptr);
  ~TaskBinding() override;
  TaskBinding(const TaskBinding&) = delete;
  TaskBinding& operator=(const TaskBinding&) = delete;

  [[nodiscard]] DravelController& controller() const { return *_controller; }
  [[nodiscard]] const QString& taskId() const { return _taskId; }
  [[nodiscard]] const QString& sessionKey() const { return _sessionKey; }

  // Not disposed, the same session and a user signed in.
  [[nodiscard]] bool isCurrent() const;
  [[nodiscard]] bool disposed() const { return _disposed; }
  // The listed task with the bound id while current, else none.
  [[nodiscard]] const TaskItem* listedTask() const;

  // Stops listening; nothing is answered or notified afterwards.
  virtual void dispose();

 signals:
  void changed();

 protected:
  // Runs on every notification of the window's controller, then notifies.
  virtual void controllerChanged() {}
  void notify();

  // Expires with the binding: a coroutine resuming after it sees it expired.
  [[nodiscard]] std::weak_ptr<bool> aliveToken() const { return _alive; }
  // After an await: the binding still exists and is current.
  [[nodiscard]] static bool stillCurrent(const std::weak_ptr<bool>& alive, const TaskBinding* binding) {
    return !alive.expired() && binding->isCurrent();
  }

 private:
  DravelController* _controller;
  QString _taskId;
  QString _sessionKey;
  bool _disposed = false;
  std::weak_ptr<bool> _controllerAlive;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  QMetaObject::Connection _listening;
};

}  // namespace dravel
