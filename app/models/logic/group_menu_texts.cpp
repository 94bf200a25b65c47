#include "app/models/logic/group_menu_texts.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "app/models/base/iso8601.h"

namespace dravel {

namespace {

constexpr char kNestedLine[] = "    - ";
constexpr char kNoTasksLine[] = "- [ ] Sin tareas registradas";
constexpr char kArchiveCompleted[] = "completed";

QString box(const QString& status) {
  return status == QLatin1String(kStatusCompleted) ? QStringLiteral("[x] ") : QStringLiteral("[ ] ");
}

double subtaskOrder(const Subtask& subtask) {
  if (!subtask.order || !subtask.order->is_number()) return 0;
  return subtask.order->get<double>();
}

void appendTaskLines(QStringList& lines, const TaskItem& task) {
  lines.append(QStringLiteral("- ") + box(task.status) + task.title);
  if (task.description && !task.description->isEmpty()) {
    lines.append(QLatin1String(kNestedLine) + *task.description);
  }
  if (task.content) {
    for (const QString& piece : task.content->split(QLatin1Char('\n'))) {
      const QString trimmed = piece.trimmed();
      if (!trimmed.isEmpty()) lines.append(QLatin1String(kNestedLine) + trimmed);
    }
  }
  if (task.subtasks) {
    std::vector<Subtask> subtasks = *task.subtasks;
    std::stable_sort(subtasks.begin(), subtasks.end(),
                     [](const Subtask& a, const Subtask& b) { return subtaskOrder(a) < subtaskOrder(b); });
    for (const Subtask& subtask : subtasks) {
      lines.append(QStringLiteral("    - ") + box(subtask.status) + subtask.title);
    }
  }
}

void appendHeading(QStringList& lines, const TaskGroup& group) {
  lines.append(QStringLiteral("# ") + group.title);
  if (group.description && !group.description->isEmpty()) lines.append(*group.description);
}

QString joinLines(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

}  // namespace

QString taskAiCopyText(const TaskItem& task, const std::optional<TaskGroup>& group) {
  QStringList lines;
  if (group) appendHeading(lines, *group);
  appendTaskLines(lines, task);
  return joinLines(lines);
}

QString tasksAiCopyText(const std::vector<TaskItem>& tasks, const std::vector<TaskGroup>& groups) {
  struct Block {
    const TaskGroup* group;
    std::vector<const TaskItem*> tasks;
  };
  std::vector<Block> blocks;
  for (const TaskItem& task : tasks) {
    const TaskGroup* group = nullptr;
    if (task.groupId) {
      const auto found = std::find_if(groups.begin(), groups.end(), [&](const TaskGroup& candidate) {
        return candidate.id == *task.groupId;
      });
      if (found != groups.end()) group = &*found;
    }
    auto block = std::find_if(blocks.begin(), blocks.end(), [&](const Block& b) { return b.group == group; });
    if (block == blocks.end()) block = blocks.insert(blocks.end(), Block{group, {}});
    block->tasks.push_back(&task);
  }
  QStringList texts;
  for (const Block& block : blocks) {
    QStringList lines;
    if (block.group != nullptr) appendHeading(lines, *block.group);
    for (const TaskItem* task : block.tasks) appendTaskLines(lines, *task);
    texts.append(joinLines(lines));
  }
  return texts.join(QStringLiteral("\n\n"));
}

QString groupAiCopyText(const TaskGroup& group, const std::vector<TaskItem>& tasks) {
  QStringList lines;
  appendHeading(lines, group);
  for (const TaskItem& task : tasks) appendTaskLines(lines, task);
  if (tasks.empty()) lines.append(QString::fromLatin1(kNoTasksLine));
  return joinLines(lines);
}

Json archiveGroupBody(const QString& archiveStatus, std::int64_t atMs) {
  const std::string at = json::toStd(apiTimestamp(atMs));
  Json body = Json::object();
  body["archived"] = true;
  body["archiveStatus"] = json::toStd(archiveStatus);
  body["archivedAt"] = at;
  if (archiveStatus == QLatin1String(kArchiveCompleted)) {
    body["status"] = kStatusCompleted;
    body["completed"] = true;
    body["completedAt"] = at;
  }
  return body;
}

Json unarchiveGroupBody() {
  Json body = Json::object();
  body["archived"] = false;
  body["completed"] = false;
  body["status"] = kStatusPending;
  return body;
}

QString apiDueDate(const QDate& date) {
  return QStringLiteral("%1-%2-%3T00:00:00.000Z")
      .arg(date.year(), 4, 10, QLatin1Char('0'))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString apiTimestamp(std::chrono::system_clock::time_point instant) {
  const auto ms = std::chrono::floor<std::chrono::milliseconds>(instant).time_since_epoch().count();
  return apiTimestamp(static_cast<std::int64_t>(ms));
}

QString apiTimestamp(std::int64_t epochMs) { return formatIso8601UtcMs(epochMs); }

CanvasGroupProgress canvasGroupProgress(const QString& groupId, const std::vector<TaskItem>& tasks) {
  return canvasGroupProgressOf(groupId, tasks);
}

}  // namespace dravel
