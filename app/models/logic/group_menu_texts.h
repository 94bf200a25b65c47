// Texts and bodies behind the menus of group cards and tasks: Markdown
// checklists to copy for an assistant, archive bodies, the server's date
// texts and the completion figure of a group card.
#pragma once

#include <QDate>
#include <QString>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/models/json/json.h"
#include "app/models/records/task_group.h"
#include "app/models/records/task_item.h"

namespace dravel {

// The confirmation shown once a copy text is on the clipboard.
inline constexpr char kCopiedForAi[] = "Copiado para IA";

struct CanvasGroupProgress {
  // Work units: a task without subtasks, or each subtask of a task.
  std::int64_t total = 0;
  // 0 to 100.
  std::int64_t percent = 0;

  friend bool operator==(const CanvasGroupProgress&, const CanvasGroupProgress&) = default;
};

[[nodiscard]] QString taskAiCopyText(const TaskItem& task, const std::optional<TaskGroup>& group);
// Blocks by group, in the order each group first occurs in the selection.
[[nodiscard]] QString tasksAiCopyText(const std::vector<TaskItem>& tasks,
                                      const std::vector<TaskGroup>& groups);
// `tasks` in their shown order.
[[nodiscard]] QString groupAiCopyText(const TaskGroup& group, const std::vector<TaskItem>& tasks);

// The body of a group update that archives it at `atMs` (milliseconds since the epoch).
[[nodiscard]] Json archiveGroupBody(const QString& archiveStatus, std::int64_t atMs);
[[nodiscard]] Json unarchiveGroupBody();

// Midnight UTC of the date's own calendar day: "2026-03-05T00:00:00.000Z".
[[nodiscard]] QString apiDueDate(const QDate& date);
// The instant in UTC, cut down to whole milliseconds: "2026-03-05T14:07:09.123Z".
[[nodiscard]] QString apiTimestamp(std::chrono::system_clock::time_point instant);
[[nodiscard]] QString apiTimestamp(std::int64_t epochMs);

[[nodiscard]] CanvasGroupProgress canvasGroupProgress(const QString& groupId,
                                                      const std::vector<TaskItem>& tasks);
// The same over any range of tasks, so that shared rows need no copy.
template <typename Tasks>
[[nodiscard]] CanvasGroupProgress canvasGroupProgressOf(const QString& groupId, const Tasks& tasks);

template <typename Tasks>
CanvasGroupProgress canvasGroupProgressOf(const QString& groupId, const Tasks& tasks) {
  std::int64_t total = 0;
  std::int64_t done = 0;
  for (const TaskItem& task : tasks) {
    if (task.groupId != groupId || task.status == QLatin1String(kStatusTrash)) continue;
    if (!task.subtasks || task.subtasks->empty()) {
      ++total;
      if (task.status == QLatin1String(kStatusCompleted)) ++done;
      continue;
    }
    for (const Subtask& subtask : *task.subtasks) {
      ++total;
      if (subtask.status == QLatin1String(kStatusCompleted)) ++done;
    }
  }
  if (total == 0) return {};
  const double quotient = static_cast<double>(done) * 100.0 / static_cast<double>(total);
  return {.total = total, .percent = static_cast<std::int64_t>(std::floor(quotient + 0.5))};
}

}  // namespace dravel
