// The AI signals of each account on the local workspace server: GET
// "/api/task-signals" (a bare list) and DELETE "/api/tasks/:id/signal" with
// an optional "subtaskId", each change pushed as "task:signal".
#pragma once

#include <QString>
#include <optional>

#include "app/models/json/json.h"

namespace dravel::test {

class LocalWorkspaceServer;

// Stores the signal (an object with "taskId" and, for a subtask, "subtaskId")
// in place of the one of the same task and subtask, and publishes it.
void putTaskSignal(LocalWorkspaceServer& server, const QString& userId, const Json& signal);
// Removes the signal of the task (or subtask) and publishes the removal.
void removeTaskSignal(LocalWorkspaceServer& server, const QString& userId, const QString& taskId,
                      const std::optional<QString>& subtaskId = std::nullopt);
// The account's stored signals, in the order they were put.
[[nodiscard]] Json storedTaskSignals(LocalWorkspaceServer& server, const QString& userId);
// Four signals on the sample tasks: a review, a reply awaited on a subtask, work under way, a block.
void seedSampleTaskSignals(LocalWorkspaceServer& server, const QString& userId);

}  // namespace dravel::test
