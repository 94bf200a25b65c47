#include "app/presentation/features/quick_open/quick_open_items.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <set>

#include "app/presentation/display_values.h"

namespace dravel {

namespace {

const QString kUntitled = QStringLiteral("Sin título");
const QString kTrash = QStringLiteral("trash");
const QString kCompleted = QStringLiteral("completed");
const QString kLinkedSeparator = QStringLiteral(" · ");

bool containsToken(const QString& field, const QString& token) {
  return field.contains(token, Qt::CaseInsensitive);
}

// Every token occurs in at least one of the fields.
template <typename Fields>
bool matchesAll(const QStringList& tokens, const Fields& fields) {
  for (const QString& token : tokens) {
    bool found = false;
    for (const QString* field : fields) {
      if (containsToken(*field, token)) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

std::optional<QuickKind> kindNamed(const QString& name) {
  if (name == QLatin1String("task")) return QuickKind::task;
  if (name == QLatin1String("document")) return QuickKind::document;
  if (name == QLatin1String("group")) return QuickKind::group;
  return std::nullopt;
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Stable: equal stamps keep the order they were collected in.
void sortNewestFirst(std::vector<QuickItem>& items) {
  std::vector<std::pair<std::int64_t, std::size_t>> order;
  order.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) order.emplace_back(-items[i].editedAt, i);
  std::sort(order.begin(), order.end());
  std::vector<QuickItem> sorted;
  sorted.reserve(items.size());
  for (const auto& [stamp, i] : order) sorted.push_back(std::move(items[i]));
  items = std::move(sorted);
}

// Kinds in rank order, newest first within a kind: the list is newest first already.
std::vector<QuickItem> byKind(const std::vector<QuickItem>& items) {
  std::vector<QuickItem> out;
  out.reserve(items.size());
  for (QuickKind kind : {QuickKind::task, QuickKind::document, QuickKind::group})
    for (const QuickItem& item : items)
      if (item.kind == kind) out.push_back(item);
  return out;
}

const QString& sectionOf(QuickKind kind) {
  static const QString tasks = QStringLiteral("TAREAS");
  static const QString documents = QStringLiteral("DOCUMENTOS");
  static const QString groups = QStringLiteral("GRUPOS");
  switch (kind) {
    case QuickKind::task:
      return tasks;
    case QuickKind::document:
      return documents;
    case QuickKind::group:
      break;
  }
  return groups;
}

}  // namespace

QuickMain quickMainOf(QuickTab tab) {
  switch (tab) {
    case QuickTab::all:
      return QuickMain::all;
    case QuickTab::pending:
    case QuickTab::completed:
      return QuickMain::tasks;
    case QuickTab::groups:
      return QuickMain::groups;
    case QuickTab::documents:
      break;
  }
  return QuickMain::documents;
}

QuickTab quickNextTab(QuickTab tab, int step) {
  constexpr int kCount = 5;
  return static_cast<QuickTab>(((static_cast<int>(tab) + step) % kCount + kCount) % kCount);
}

QStringList quickTokens(const QString& query) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  return query.trimmed().toLower().split(blanks, Qt::SkipEmptyParts);
}

QuickItems quickOpenItems(const QuickSources& sources, const QString& query, QuickTab tab) {
  const QStringList tokens = quickTokens(query);
  QHash<QString, QString> groupTitles;
  groupTitles.reserve(static_cast<qsizetype>(sources.groups.size()));
  for (const TaskGroup& group : sources.groups) groupTitles.insert(group.id, group.title);

  std::vector<QuickItem> collected;
  const QString none;
  if (tab == QuickTab::all || tab == QuickTab::pending || tab == QuickTab::completed) {
    collected.reserve(sources.tasks.size());
    for (const TaskItem& task : sources.tasks) {
      if (task.status == kTrash) continue;
      const bool completed = task.status == kCompleted;
      if ((tab == QuickTab::pending && completed) || (tab == QuickTab::completed && !completed)) continue;
      const auto group = task.groupId ? groupTitles.constFind(*task.groupId) : groupTitles.constEnd();
      const bool inGroup = group != groupTitles.constEnd();
      if (!tokens.isEmpty()) {
        const QString& description = task.description ? *task.description : none;
        const QString* fields[] = {&task.title, &description, inGroup ? &group.value() : &none};
        if (!matchesAll(tokens, fields)) continue;
      }
      collected.push_back({QuickKind::task, task.id, task.title,
                           inGroup ? std::optional<QString>(group.value()) : std::nullopt,
                           quickOpenEditedAt(task.updatedAt, std::nullopt)});
    }
  }
  if (tab == QuickTab::all || tab == QuickTab::documents) {
    QHash<QString, QString> tagNames;
    for (const FocusTag& tag : sources.tags) tagNames.insert(tag.id, tag.name);
    for (const TaskDocument& document : sources.documents) {
      QStringList linked;
      for (const QString& id : document.linkedGroupIds) {
        const auto title = groupTitles.constFind(id);
        if (title != groupTitles.constEnd()) linked << title.value();
      }
      if (!tokens.isEmpty()) {
        std::vector<const QString*> fields{&document.title};
        QStringList tagged;
        if (document.tagIds) {
          for (const QString& id : *document.tagIds) {
            const auto name = tagNames.constFind(id);
            if (name != tagNames.constEnd()) tagged << name.value();
          }
        }
        for (const QString& name : tagged) fields.push_back(&name);
        for (const QString& title : linked) fields.push_back(&title);
        if (!matchesAll(tokens, fields)) continue;
      }
      collected.push_back(
          {QuickKind::document, document.id, document.title.isEmpty() ? kUntitled : document.title,
           linked.isEmpty() ? std::nullopt : std::optional<QString>(linked.join(kLinkedSeparator)),
           quickOpenEditedAt(document.updatedAt, document.createdAt)});
    }
  }
  if (tab == QuickTab::all || tab == QuickTab::groups) {
    for (const TaskGroup& group : sources.groups) {
      if (group.archived.value_or(false)) continue;
      if (!tokens.isEmpty()) {
        const QString& description = group.description ? *group.description : none;
        const QString* fields[] = {&group.title, &description};
        if (!matchesAll(tokens, fields)) continue;
      }
      collected.push_back({QuickKind::group, group.id, group.title, group.description,
                           quickOpenEditedAt(group.updatedAt, std::nullopt)});
    }
  }

  sortNewestFirst(collected);
  QuickItems out;
  // Recent items are looked up in the whole list, before the cut.
  std::vector<std::size_t> recentAt;
  if (tab == QuickTab::all && tokens.isEmpty()) {
    std::set<std::size_t> seen;
    for (const auto& [kindName, id] : sources.recent) {
      const std::optional<QuickKind> kind = kindNamed(kindName);
      if (!kind) continue;
      for (std::size_t i = 0; i < collected.size(); ++i) {
        if (collected[i].kind != *kind || collected[i].id != id) continue;
        if (seen.insert(i).second) recentAt.push_back(i);
        break;
      }
    }
  }
  std::vector<QuickItem> cut;
  const bool limited = tokens.isEmpty() && collected.size() > static_cast<std::size_t>(kQuickUnqueriedLimit);
  if (recentAt.empty()) {
    if (limited) collected.resize(kQuickUnqueriedLimit);
    out.items = tab == QuickTab::all ? byKind(collected) : std::move(collected);
    return out;
  }
  std::vector<bool> isRecent(collected.size(), false);
  for (std::size_t i : recentAt) isRecent[i] = true;
  for (std::size_t i : recentAt) out.items.push_back(collected[i]);
  const std::size_t kept = limited ? static_cast<std::size_t>(kQuickUnqueriedLimit) : collected.size();
  std::vector<QuickItem> rest;
  for (std::size_t i = 0; i < kept; ++i)
    if (!isRecent[i]) rest.push_back(collected[i]);
  for (QuickItem& item : byKind(rest)) out.items.push_back(std::move(item));
  out.recentCount = static_cast<int>(recentAt.size());
  return out;
}

std::vector<QuickEntry> quickOpenEntries(const QuickItems& items, QuickTab tab, const QString& query) {
  static const QString recent = QStringLiteral("RECIENTES");
  std::vector<QuickEntry> entries;
  entries.reserve(items.items.size() + 8);
  const QString* section = nullptr;
  for (std::size_t i = 0; i < items.items.size(); ++i) {
    if (tab == QuickTab::all) {
      const QString* now =
          static_cast<int>(i) < items.recentCount ? &recent : &sectionOf(items.items[i].kind);
      if (!section || *section != *now) entries.push_back({*now, -1});
      section = now;
    }
    entries.push_back({std::nullopt, static_cast<int>(i)});
  }
  if (!query.trimmed().isEmpty()) {
    const int count = static_cast<int>(items.items.size());
    entries.push_back({std::nullopt, count});
    entries.push_back({std::nullopt, count + 1});
  }
  return entries;
}

int quickOpenTotal(const QuickItems& items, const QString& query) {
  return static_cast<int>(items.items.size()) + (query.trimmed().isEmpty() ? 0 : 2);
}

bool quickEnterCreates(const QuickItems& items, const QString& query, bool navigated, QuickTab tab) {
  const QString wanted = query.trimmed().toLower();
  if (wanted.isEmpty() || navigated || tab == QuickTab::groups || tab == QuickTab::documents) return false;
  for (const QuickItem& item : items.items)
    if (item.kind == QuickKind::task && item.title.trimmed().toLower() == wanted) return false;
  return true;
}

QString quickCreateTaskLabel(const QString& query) {
  return QStringLiteral("Crear tarea ") + quoted(query.trimmed());
}

QString quickCreateDocumentLabel(const QString& query) {
  return QStringLiteral("Crear documento ") + quoted(query.trimmed());
}

std::vector<QuickStepOption> quickGroupOptions(const RowList<TaskGroup>& groups, const QString& text,
                                               bool canCreateGroup) {
  const QString q = text.trimmed().toLower();
  const QStringList tokens = quickTokens(text);
  std::vector<QuickStepOption> options;
  if (q.isEmpty()) {
    options.push_back({kQuickNoGroup, QStringLiteral("Sin grupo (Baúl)"),
                       QStringLiteral("Crear tarea sin asignar a un grupo"), QStringLiteral("inbox"),
                       std::nullopt});
  }
  bool exact = false;
  const QString none;
  for (const TaskGroup& group : groups) {
    if (group.archived.value_or(false)) continue;
    if (group.title.trimmed().toLower() == q) exact = true;
    const QString& description = group.description ? *group.description : none;
    const QString* fields[] = {&group.title, &description};
    if (!matchesAll(tokens, fields)) continue;
    options.push_back({group.id, group.title,
                       description.isEmpty() ? std::nullopt : std::optional<QString>(description),
                       QStringLiteral("folder"), parseColor(group.color)});
  }
  if (!q.isEmpty() && !exact && canCreateGroup) {
    options.push_back({kQuickNewGroup, QStringLiteral("Crear grupo ") + quoted(text.trimmed()),
                       QStringLiteral("Crear nuevo grupo y asignar la tarea"), QStringLiteral("plus"),
                       std::nullopt});
  }
  return options;
}

std::vector<std::int64_t> quickUsedColumns(const RowList<TaskGroup>& groups) {
  std::set<std::int64_t> used;
  for (const TaskGroup& group : groups)
    if (!group.archived.value_or(false)) used.insert(group.columnIndex.value_or(0));
  return {used.begin(), used.end()};
}

std::vector<QuickStepOption> quickColumnOptions(const RowList<TaskGroup>& groups,
                                                const RowList<CanvasColumn>& columns, const QString& text) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  const QStringList tokens = text.toLower().split(blanks, Qt::SkipEmptyParts);
  const auto offered = [&tokens](const QString& label) {
    const QString lower = label.toLower();
    for (const QString& token : tokens)
      if (!lower.contains(token)) return false;
    return true;
  };
  std::vector<QuickStepOption> options;
  const QString plus = QStringLiteral("plus");
  const QString start = QStringLiteral("Nueva columna al inicio");
  if (offered(start)) options.push_back({kQuickStartColumn, start, std::nullopt, plus, std::nullopt});
  const std::vector<std::int64_t> used = quickUsedColumns(groups);
  for (std::size_t p = 0; p < used.size(); ++p) {
    const std::int64_t n = used[p];
    QString label;
    for (const CanvasColumn& column : columns) {
      if (column.index == n && !column.title.trimmed().isEmpty()) {
        label = column.title;
        break;
      }
    }
    if (label.isEmpty()) label = QStringLiteral("Columna ") + QString::number(p + 1);
    int count = 0;
    for (const TaskGroup& group : groups)
      if (!group.archived.value_or(false) && group.columnIndex.value_or(0) == n) ++count;
    if (!offered(label)) continue;
    options.push_back(
        {kQuickColumnPrefix + QString::number(n), label,
         QString::number(count) + (count == 1 ? QStringLiteral(" grupo") : QStringLiteral(" grupos")),
         QStringLiteral("columns-3"), std::nullopt});
  }
  const QString end = QStringLiteral("Nueva columna al final");
  if (offered(end)) options.push_back({kQuickEndColumn, end, std::nullopt, plus, std::nullopt});
  return options;
}

std::int64_t quickColumnIndexFor(const QString& optionId, const std::vector<std::int64_t>& used,
                                 std::int64_t nextColumnIndex) {
  if (optionId == kQuickStartColumn) return used.empty() || used.front() >= 1 ? 0 : used.front() - 1;
  if (optionId == kQuickEndColumn) return nextColumnIndex;
  return optionId.mid(kQuickColumnPrefix.size()).toLongLong();
}

}  // namespace dravel
