// What the queue's owner answers through the queue's callbacks and hook:
// the session check, the hold on patches that depend on an unconfirmed
// creation, and what an acknowledgement or a denial means for the owner.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/queue/pending_operation.h"

namespace dravel {

// The owner's session epoch: raised by every sign-out, sign-in and restore.
class SessionEpoch {
 public:
  void advance() { ++*_value; }
  [[nodiscard]] std::uint64_t value() const { return *_value; }
  // The queue's `isCurrent`: true while the epoch is the one of this call,
  // false for ever once it moved on or the owner is gone. Never throws.
  [[nodiscard]] std::function<bool()> currentCheck() const;

 private:
  std::shared_ptr<std::uint64_t> _value = std::make_shared<std::uint64_t>(0);
};

// The queue's `blockedByTemp` hook: another operation of the queue creates
// something under a temporary id that `op`'s resource id or patch names.
[[nodiscard]] bool dependsOnUnconfirmedCreation(const std::vector<PendingOperation>& operations,
                                                const PendingOperation& op);

// The entity-form drafts an acknowledged patch completes, for the owner to
// clear: "task-date" and "task-recurrence" when named, "task-tags" and
// "task-assignees" only when the patch holds their ids.
[[nodiscard]] QStringList formDraftsToClear(const PendingOperation& op);

// What the owner withdraws when the server refused a task patch with 403 or
// 404; none for a patch that holds neither tags nor assignees.
struct DeniedAccess {
  // The task's tag permission and its edit right (a patch with tags).
  bool tagEdit = false;
  // The right to assign people (a patch with assignees and no tags).
  bool assign = false;
  // 404: the task is gone from the task, calendar and workflow lists.
  bool dropTask = false;
};
[[nodiscard]] std::optional<DeniedAccess> deniedAccess(const PendingOperation& op, int status);

}  // namespace dravel
