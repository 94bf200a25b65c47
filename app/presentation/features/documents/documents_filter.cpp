#include "app/presentation/features/documents/documents_filter.h"

#include <QRegularExpression>
#include <algorithm>

#include "app/presentation/features/canvas/card_sections/canvas_group_documents.h"
#include "app/presentation/features/rich_content/document_digest.h"

namespace dravel {

std::vector<DocumentSearchEntry> documentSearchEntries(const std::vector<TaskDocument>& documents,
                                                       const QHash<QString, QString>& groupTitles,
                                                       const QHash<QString, QString>& tagNames,
                                                       const QSet<QString>& workflowTaskIds) {
  std::vector<DocumentSearchEntry> entries;
  entries.reserve(documents.size());
  for (const TaskDocument& document : documents) {
    DocumentSearchEntry entry;
    QString text = document.title;
    // A separator no query word can hold keeps a word from matching across two names.
    for (const QString& id : document.tagIds.value_or(QStringList()))
      if (auto it = tagNames.constFind(id); it != tagNames.cend()) text += u'\n' + *it;
    for (const QString& id : document.linkedGroupIds)
      if (auto it = groupTitles.constFind(id); it != groupTitles.cend()) text += u'\n' + *it;
    entry.text = text.toLower();
    entry.missingWorkflow = documentMissingWorkflow(document, workflowTaskIds);
    entry.editedAt = quickOpenEditedAt(document.updatedAt, document.createdAt);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<int> filterDocumentIndexes(const std::vector<TaskDocument>& documents,
                                       const std::vector<DocumentSearchEntry>& entries,
                                       const DocumentFilters& filters) {
  const QStringList words = filters.query.trimmed().toLower().split(QRegularExpression(QStringLiteral("\\s+")),
                                                                    Qt::SkipEmptyParts);
  std::vector<int> kept;
  const int count = static_cast<int>(std::min(documents.size(), entries.size()));
  for (int i = 0; i < count; ++i) {
    const TaskDocument& document = documents[static_cast<std::size_t>(i)];
    const DocumentSearchEntry& entry = entries[static_cast<std::size_t>(i)];
    if (filters.groupId && !document.linkedGroupIds.contains(*filters.groupId)) continue;
    if (filters.favoritesOnly && !document.isFavorite.value_or(false)) continue;
    if (filters.missingWorkflowOnly && !entry.missingWorkflow) continue;
    if (!filters.tagIds.isEmpty()) {
      const QStringList tags = document.tagIds.value_or(QStringList());
      if (!std::all_of(filters.tagIds.cbegin(), filters.tagIds.cend(),
                       [&](const QString& id) { return tags.contains(id); }))
        continue;
    }
    if (!std::all_of(words.cbegin(), words.cend(), [&](const QString& w) { return entry.text.contains(w); }))
      continue;
    kept.push_back(i);
  }
  std::stable_sort(kept.begin(), kept.end(), [&](int a, int b) {
    const bool fa = documents[static_cast<std::size_t>(a)].isFavorite.value_or(false);
    const bool fb = documents[static_cast<std::size_t>(b)].isFavorite.value_or(false);
    if (fa != fb) return fa;
    return entries[static_cast<std::size_t>(a)].editedAt > entries[static_cast<std::size_t>(b)].editedAt;
  });
  return kept;
}

std::vector<TaskDocument> filterDocuments(const std::vector<TaskDocument>& documents,
                                          const DocumentFilters& filters,
                                          const QHash<QString, QString>& groupTitles,
                                          const QHash<QString, QString>& tagNames,
                                          const QSet<QString>& workflowTaskIds) {
  const auto entries = documentSearchEntries(documents, groupTitles, tagNames, workflowTaskIds);
  std::vector<TaskDocument> out;
  for (int i : filterDocumentIndexes(documents, entries, filters))
    out.push_back(documents[static_cast<std::size_t>(i)]);
  return out;
}

QString documentDateLabel(const TaskDocument& document) { return documentTileDate(document).value_or(QString()); }

}  // namespace dravel
