// The recurrence rule of one task: the "task-recurrence" draft over the
// task's rule, and each change queued after the previous one.
#pragma once

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

#include "app/platform/serial_chain.h"
#include "app/state/tasks/task_binding.h"

namespace dravel {

class TaskRecurrenceController final : public TaskBinding {
  Q_OBJECT

 public:
  TaskRecurrenceController(DravelController& controller, QString taskId, QObject* parent = nullptr);

  [[nodiscard]] bool loading() const { return _loading; }
  [[nodiscard]] bool loaded() const { return _loaded; }
  // A change is being stored or sent.
  [[nodiscard]] bool saving() const { return _saving > 0; }
  [[nodiscard]] const std::optional<QString>& error() const { return _error; }
  [[nodiscard]] const std::optional<RecurrenceRule>& rule() const { return _rule; }
  [[nodiscard]] const TaskItem* task() const { return listedTask(); }
  [[nodiscard]] bool canEdit() const;

  // Reads the draft, else the task's rule; not awaited by the views.
  QCoro::Task<bool> load();
  // None stops the recurrence.
  QCoro::Task<bool> enqueue(std::optional<RecurrenceRule> rule);

 protected:
  void controllerChanged() override;

 private:
  bool _loading = false;
  bool _loaded = false;
  int _saving = 0;
  std::optional<QString> _error;
  std::optional<RecurrenceRule> _rule;
  // The task's own rule when last looked at, to follow changes made elsewhere.
  std::optional<RecurrenceRule> _seenTaskRule;
  std::shared_ptr<SerialChain> _saves = std::make_shared<SerialChain>();
};

}  // namespace dravel
