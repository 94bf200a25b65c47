// The assignees of one task: the people who may be assigned, the local
// "task-assignees" draft of the selection and its save as a task patch.
#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>
#include <optional>
#include <vector>

#include "app/models/base/errors.h"
#include "app/models/records/task_item.h"
#include "app/state/tasks/task_binding.h"

namespace dravel {

class TaskAssigneesController final : public TaskBinding {
  Q_OBJECT

 public:
  // A selection longer than this is refused.
  static constexpr int kMaxAssignees = 100;

  TaskAssigneesController(DravelController& controller, QString taskId, QObject* parent = nullptr);

  [[nodiscard]] const std::vector<FocusAssignee>& candidates() const { return _candidates; }
  [[nodiscard]] const QStringList& selectedIds() const { return _selected; }
  [[nodiscard]] bool loading() const { return _loading; }
  [[nodiscard]] bool saving() const { return _saving; }
  [[nodiscard]] bool loaded() const { return _loaded; }
  [[nodiscard]] const std::optional<QString>& error() const { return _error; }

  [[nodiscard]] const TaskItem* task() const { return listedTask(); }
  [[nodiscard]] bool canAssign() const;

  QCoro::Task<bool> load();
  QCoro::Task<bool> saveDraft(QStringList ids);
  QCoro::Task<bool> save();
  QCoro::Task<bool> discardDraft();

 protected:
  void controllerChanged() override;

 private:
  QCoro::Task<std::vector<FocusAssignee>> fetchCandidates();
  QCoro::Task<bool> writeDraft();
  // 403 and 404 take the right to assign away (404: the task is gone).
  void forgetRight(const DravelException& failure);

  std::vector<FocusAssignee> _candidates;
  QStringList _selected;
  QStringList _base;
  bool _loading = false;
  bool _saving = false;
  bool _loaded = false;
  std::optional<QString> _error;
};

}  // namespace dravel
