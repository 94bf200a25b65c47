#include "app/presentation/features/workflow/zen_subtasks_rules.h"

#include <algorithm>
#include <cmath>

#include "app/state/controller/dravel_controller.h"

namespace dravel {

namespace {

constexpr double kPopupWidth = 388;
constexpr double kPopupRight = 400;
constexpr double kPopupEdge = 12;
constexpr double kPopupGap = 8;
constexpr double kPopupBottomRoom = 542;
constexpr double kPopupMinHeight = 554;
constexpr double kWideMinWidth = 800;

}  // namespace

std::vector<const Subtask*> zenVisibleSubtaskRefs(const TaskItem* task) {
  std::vector<std::pair<double, const Subtask*>> kept;
  if (task && task->subtasks) {
    for (const Subtask& subtask : *task->subtasks) {
      if (subtask.status == QLatin1String(kStatusTrash)) continue;
      const double position = static_cast<double>(kept.size());
      const bool numbered = subtask.order && subtask.order->is_number();
      kept.emplace_back(numbered ? subtask.order->get<double>() : position, &subtask);
    }
  }
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const Subtask*> out;
  out.reserve(kept.size());
  for (const auto& [key, subtask] : kept) out.push_back(subtask);
  return out;
}

std::vector<Subtask> zenVisibleSubtasks(const TaskItem& task) {
  std::vector<Subtask> out;
  for (const Subtask* subtask : zenVisibleSubtaskRefs(&task)) out.push_back(*subtask);
  return out;
}

QString zenSubtasksView(bool zen, const QString& workflowLayout) {
  if (zen) return QString::fromLatin1(kZenSubtasksViewZen);
  return QString::fromLatin1(workflowLayout == QLatin1String(kZenSubtasksViewCards) ? kZenSubtasksViewCards
                                                                                    : kZenSubtasksViewList);
}

bool zenSubtasksOpen(bool switchOn, const QSet<QString>& flipped, const QString& taskId) {
  return switchOn != flipped.contains(taskId);
}

bool zenSubtasksEditable(const DravelController& controller, const TaskItem& task, const QSet<QString>& leaving) {
  if (!controller.canEditTask(task)) return false;
  if (task.subtasks) {
    for (const Subtask& subtask : *task.subtasks) {
      if (!subtask.parentTaskId) return false;
    }
  }
  if (controller.pendingTaskWrites.contains(task.id) || controller.uncertainTaskWrites.contains(task.id)) return false;
  return !leaving.contains(QStringLiteral("task:") + task.id);
}

int zenShownLimit(int storedLimit, int focusEntries) { return std::min(storedLimit, focusEntries); }

std::optional<QPoint> workflowGroupFilterTopLeft(double width, double height, const QRectF& anchor) {
  if (!(width >= kWideMinWidth) || !std::isfinite(width)) return std::nullopt;
  // An anchor without a usable box counts as an empty box at the origin.
  const auto finiteOr0 = [](double v) { return std::isfinite(v) ? v : 0.0; };
  const double right = finiteOr0(anchor.right());
  const double bottom = finiteOr0(anchor.bottom());
  const double left = std::clamp(right - kPopupWidth, kPopupEdge, width - kPopupRight);
  const double top =
      height > kPopupMinHeight && std::isfinite(height) ? std::clamp(bottom + kPopupGap, kPopupEdge, height - kPopupBottomRoom) : 0;
  return QPoint(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)));
}

QString workflowGroupFilterLabel(int count, bool excludes) {
  if (count == 0) return QStringLiteral("Todos los grupos");
  if (excludes) return QStringLiteral("Excluir: %1").arg(count);
  return QStringLiteral("%1 grupos seleccionados").arg(count);
}

}  // namespace dravel
