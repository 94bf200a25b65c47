// The documents view's filtering and sorting, and its tile date.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

#include "app/models/records/task_document.h"

namespace dravel {

struct DocumentFilters {
  QString query;
  std::optional<QString> groupId;
  bool favoritesOnly = false;
  bool missingWorkflowOnly = false;
  QSet<QString> tagIds;
};

// What filtering needs of one document, worked out once per change of the
// documents rather than once per keystroke.
struct DocumentSearchEntry {
  QString text;  // title, tag names and group titles, lower-cased, newline-separated
  bool missingWorkflow = false;
  std::int64_t editedAt = 0;
};

[[nodiscard]] std::vector<DocumentSearchEntry> documentSearchEntries(
    const std::vector<TaskDocument>& documents, const QHash<QString, QString>& groupTitles,
    const QHash<QString, QString>& tagNames, const QSet<QString>& workflowTaskIds);

// The indexes into `documents` of those kept, in display order; `entries`
// runs parallel to `documents`.
[[nodiscard]] std::vector<int> filterDocumentIndexes(const std::vector<TaskDocument>& documents,
                                                     const std::vector<DocumentSearchEntry>& entries,
                                                     const DocumentFilters& filters);

[[nodiscard]] std::vector<TaskDocument> filterDocuments(const std::vector<TaskDocument>& documents,
                                                        const DocumentFilters& filters,
                                                        const QHash<QString, QString>& groupTitles,
                                                        const QHash<QString, QString>& tagNames,
                                                        const QSet<QString>& workflowTaskIds);

// "5 mar 2025" in local time; "" when no date parses.
[[nodiscard]] QString documentDateLabel(const TaskDocument& document);

}  // namespace dravel
