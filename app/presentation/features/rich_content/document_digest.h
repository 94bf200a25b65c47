// What lists show of a document's stored content without rendering it: the
// plain-text preview and whether it misses the workflow. Both come from one
// parse, kept per distinct content, so rebuilding a long list parses nothing.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "app/models/records/task_document.h"

namespace dravel {

inline constexpr int kDocumentPreviewLength = 120;

// The content's readable text (script, style, iframe and object left out, a blank at every
// block boundary), at most 120 UTF-16 units; shown as plain text.
[[nodiscard]] QString documentPreview(const QString& html);

// False when the document skips the check; otherwise true when it links or
// mentions a task and none of those is in the workflow.
[[nodiscard]] bool documentMissingWorkflow(const TaskDocument& document,
                                           const QSet<QString>& workflowTaskIds);

// The ids of the tasks the content mentions, in document order.
[[nodiscard]] QStringList contentTaskMentionIds(const QString& html);

// How many contents the digests parsed so far (a cache check for tests and benchmarks).
[[nodiscard]] std::uint64_t documentDigestParses();

// Cuts text to at most `length` UTF-16 units without splitting a surrogate pair.
[[nodiscard]] QString cutText(const QString& text, int length);

}  // namespace dravel
