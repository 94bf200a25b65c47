// Bulk changes over a selection of tasks: each task is found live, tested,
// changed one after the other, and counted; a changed task keeps a step that
// undoes it unless it was changed again since.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/models/records/task_item.h"

namespace dravel {

class DravelController;

struct TaskBulkResult {
  int changed = 0;
  int unchanged = 0;
  int skipped = 0;
  QStringList failedTitles;
  // Reverts the changed tasks; none when nothing changed.
  std::function<QCoro::Task<TaskBulkResult>()> undo;
};

// Singular and plural of the verb a report uses ("completada", "completadas").
using TaskBulkVerbs = std::pair<QString, QString>;

inline constexpr auto kBulkUnchanged = "sin cambios";

// The report of one bulk action: its parts joined by " · ".
[[nodiscard]] QString taskBulkMessage(const TaskBulkVerbs& verbs, const TaskBulkResult& result,
                                      int others = 0,
                                      const QString& unchangedLabel = QString::fromUtf8(kBulkUnchanged));

class TaskBulkActions {
 public:
  explicit TaskBulkActions(DravelController& controller);

  // The edit right, no schedule block, no write pending or uncertain, no temporary id.
  [[nodiscard]] bool canEdit(const TaskItem& task) const;
  [[nodiscard]] bool canSetDate(const TaskItem& task) const { return canEdit(task); }
  [[nodiscard]] bool canSetStatus(const TaskItem& task, const QString& status,
                                  const std::optional<QString>& customStatusId) const;
  [[nodiscard]] bool canDuplicate(const TaskItem& task) const;
  [[nodiscard]] bool canPosition(const TaskItem& task) const;
  [[nodiscard]] bool canTrash(const TaskItem& task) const;

  QCoro::Task<TaskBulkResult> setStatus(std::vector<TaskItem> tasks, QString status,
                                        std::optional<QString> customStatusId = std::nullopt,
                                        bool sameCategoryIsDone = false);
  QCoro::Task<TaskBulkResult> setUrgency(std::vector<TaskItem> tasks, QString urgency);
  QCoro::Task<TaskBulkResult> setDueDate(std::vector<TaskItem> tasks, QString day);
  QCoro::Task<TaskBulkResult> duplicate(std::vector<TaskItem> tasks);
  QCoro::Task<TaskBulkResult> moveInGroups(std::vector<TaskItem> tasks, bool toTop);
  QCoro::Task<TaskBulkResult> trash(std::vector<TaskItem> tasks);

 private:
  // The task as the controller holds it now, found by its resolved id.
  [[nodiscard]] std::optional<TaskItem> _live(const TaskItem& task) const;
  QCoro::Task<TaskBulkResult> _setField(std::vector<TaskItem> tasks, const char* key,
                                        std::optional<QString> value);

  DravelController& _controller;
  // Keeps the undo steps from reaching a controller that is gone.
  std::weak_ptr<bool> _alive;
};

// The copy of a task that duplicating it makes.
struct TaskDraft;
[[nodiscard]] TaskDraft taskCopyDraft(const TaskItem& task);

}  // namespace dravel
