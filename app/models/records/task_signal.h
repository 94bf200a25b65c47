// Short notices an assistant or a person attaches to a task or subtask
// (review, reply, working, blocked, done) and the groups the screens show.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/models/json/json.h"

namespace dravel {

enum class TaskSignalKind { needsReview, waitingReply, working, blocked, doneFyi };
enum class TaskSignalGroup { needsYou, blocked, working, done };

// Every kind, in kind order.
inline constexpr TaskSignalKind kTaskSignalKinds[] = {TaskSignalKind::needsReview,
                                                      TaskSignalKind::waitingReply, TaskSignalKind::working,
                                                      TaskSignalKind::blocked, TaskSignalKind::doneFyi};
// Every group, in the order the screens show them.
inline constexpr TaskSignalGroup kTaskSignalGroups[] = {TaskSignalGroup::needsYou, TaskSignalGroup::blocked,
                                                        TaskSignalGroup::working, TaskSignalGroup::done};

inline constexpr char kSignalCreatedByAgent[] = "agent";
inline constexpr char kSignalCreatedByHuman[] = "human";

[[nodiscard]] QString wireValue(TaskSignalKind kind);
// Heads the notification text.
[[nodiscard]] QString label(TaskSignalKind kind);
[[nodiscard]] QString shortLabel(TaskSignalKind kind);
// The kind whose wire value is exactly `value`.
[[nodiscard]] std::optional<TaskSignalKind> parseTaskSignalKind(const QString& value);

[[nodiscard]] QString label(TaskSignalGroup group);
[[nodiscard]] TaskSignalGroup groupOf(TaskSignalKind kind);
// The kinds of a group, in kind order.
[[nodiscard]] std::vector<TaskSignalKind> kindsOf(TaskSignalGroup group);

struct TaskSignal {
  QString id;
  QString taskId;
  QString message;
  QString sourceLabel;
  // None for a signal on the task itself.
  std::optional<QString> subtaskId;
  std::optional<QString> subtaskTitle;
  TaskSignalKind kind = TaskSignalKind::needsReview;
  std::optional<QString> sourceUrl;
  QString createdBy = QString::fromLatin1(kSignalCreatedByAgent);
  // Milliseconds since the Unix epoch.
  std::optional<std::int64_t> expiresAtMs;
  // The server's texts, unchanged.
  std::optional<QString> createdAt;
  std::optional<QString> updatedAt;

  // None unless the value is an object with non-empty `id` and `taskId` and
  // a known `kind`; every other field is read tolerantly.
  [[nodiscard]] static std::optional<TaskSignal> tryParse(const Json& value);
  [[nodiscard]] Json toJson() const;

  // Tells a changed signal from a known one.
  [[nodiscard]] QString versionKey() const;
  // A signal lapses at its instant, inclusive.
  [[nodiscard]] bool isExpired(std::int64_t nowMs) const;
  // Bound to another subtask (or to the task, with none). For the current
  // binding the result equals this signal; any other result differs in `subtaskId`.
  [[nodiscard]] TaskSignal forSubtask(const std::optional<QString>& newSubtaskId) const;
  // `currentSubtaskTitle` is the subtask's title as shown now, when known.
  [[nodiscard]] QString notificationBody(const std::optional<QString>& currentSubtaskTitle) const;

  friend bool operator==(const TaskSignal&, const TaskSignal&) = default;
};

// The signals by group, in group order, leaving out empty groups; each list
// keeps the input order.
[[nodiscard]] std::vector<std::pair<TaskSignalGroup, std::vector<TaskSignal>>> splitSignals(
    const std::vector<TaskSignal>& items);

}  // namespace dravel
