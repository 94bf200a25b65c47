// How a note competes for "latest of its resource" and how a workflow entry
// shows it: both compare instants, never the text of `createdAt`, so zone
// offsets other than "Z" order correctly.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/models/base/iso8601.h"
#include "app/models/records/workflow_item.h"

namespace dravel {

// The instant of a note's `createdAt` in milliseconds, or none when it is missing or does not parse.
[[nodiscard]] inline std::optional<std::int64_t> noteInstant(const WorkflowNote& note) {
  return note.createdAt ? parseIso8601Ms(*note.createdAt) : std::nullopt;
}

// Whether `candidate` may take the place of `current` as the latest note:
// always over nothing or over an unreadable time, never with an unreadable
// time of its own, and on equal instants the candidate wins.
[[nodiscard]] inline bool noteSupersedes(const WorkflowNote& candidate,
                                         const std::optional<WorkflowNote>& current) {
  if (!current) return true;
  const auto mine = noteInstant(candidate);
  if (!mine) return false;
  const auto theirs = noteInstant(*current);
  return !theirs || *mine >= *theirs;
}

// The notes in time order; unreadable times first, equal instants in list order.
[[nodiscard]] inline std::vector<WorkflowNote> notesByInstant(std::vector<WorkflowNote> notes) {
  std::stable_sort(notes.begin(), notes.end(), [](const WorkflowNote& a, const WorkflowNote& b) {
    return noteInstant(a) < noteInstant(b);
  });
  return notes;
}

// The entry showing `note` as its preview; an assistant's note names no author.
[[nodiscard]] inline WorkflowItem withNotePreviewOf(const WorkflowItem& item, const WorkflowNote& note) {
  std::optional<QString> author;
  if (note.originKind != QLatin1String("agent"))
    author = note.authorName && !note.authorName->isEmpty() ? note.authorName : note.authorEmail;
  return item.withNotePreview(note.content, author, note.createdAt, note.originKind, note.originChannel);
}

}  // namespace dravel
