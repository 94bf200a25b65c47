// The three-way merge of a queued task patch with the server's current task:
// the equality rules of task fields and subtask lists, the subtask merge, and
// the rebase that moves a patch onto the server's value.
#pragma once

#include <QString>
#include <string_view>

#include "app/models/json/json.h"

namespace dravel {

// The canonical form of one field value under `key`, for comparison only.
[[nodiscard]] Json normalizeField(const Json& value, std::string_view key);

// Whether a and b are the same value of the field `key`: list order counts
// (except for tag and assignee ids), map key order does not.
[[nodiscard]] bool fieldEquals(std::string_view key, const Json& a, const Json& b);

// Whether `candidate` lists the subtasks of `reference` with the same values
// in every field the candidate sets. Not symmetric; null and an empty list
// are equivalent.
[[nodiscard]] bool subtasksEquivalent(const Json& reference, const Json& candidate);

// Whether the server's value `a` confirms `b` for `key` (subtasks compared
// with `a` as the reference).
[[nodiscard]] bool taskFieldConfirmed(std::string_view key, const Json& a, const Json& b);

// The subtask list merged from the base, local and remote lists (any may be
// null or not a list); items without a parent take `taskId`.
[[nodiscard]] Json mergeSubtasks(const Json& base, const Json& local, const Json& remote,
                                 const QString& taskId);

struct RebasedTaskPatch {
  Json base = Json::object();
  Json patch = Json::object();
};

// The patch moved onto the server's `remote` task: keys the server already
// holds, or that the patch does not change, drop out; the others keep the
// patch value and take the server's value as their new expected value. An
// empty patch means the update is already in effect.
[[nodiscard]] RebasedTaskPatch rebaseTaskPatch(const Json& base, const Json& patch, const Json& remote,
                                               const QString& taskId);

}  // namespace dravel
