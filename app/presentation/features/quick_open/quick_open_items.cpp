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

// A character as the lowercased text holds it; ASCII without a table lookup.
inline char16_t lowered(char16_t c) {
  if (c < 128) return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
  return QChar::toLower(c);
}

// Whether the lowercased field contains the (lowercased) token, without
// making the lowercased copy: a search runs over every task per keystroke.
bool containsToken(QStringView field, QStringView token) {
  const qsizetype n = field.size();
  const qsizetype m = token.size();
  if (m == 0) return true;
  const QChar* f = field.data();
  const QChar* t = token.data();
  const char16_t first = t[0].unicode();
  for (qsizetype i = 0; i + m <= n; ++i) {
    if (lowered(f[i].unicode()) != first) continue;
    qsizetype j = 1;
    while (j < m && lowered(f[i + j].unicode()) == t[j].unicode()) ++j;
    if (j == m) return true;
  }
  return false;
}

using Token = QString;
std::vector<Token> tokensOf(const QString& text) {
  const QStringList pieces = quickTokens(text);
  return {pieces.begin(), pieces.end()};
}

// Every token occurs in at least one of the fields.
template <typename Fields>
bool matchesAll(const std::vector<Token>& tokens, const Fields& fields) {
  for (const Token& token : tokens) {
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

// Whether the title, trimmed, is the (trimmed, lowercased) query.
bool sameTitle(QStringView title, const QString& wanted) {
  // Only a title as long as the query, once trimmed, can equal it.
  if (title.size() < wanted.size()) return false;
  if (title.size() > wanted.size()) {
    if (!title.front().isSpace() && !title.back().isSpace()) return false;
    title = title.trimmed();
    if (title.size() != wanted.size()) return false;
  }
  return title.toString().toLower() == wanted;
}

// Newest first; equal stamps keep the order they were collected in.
void sortNewestFirst(std::vector<QuickHit>& hits) {
  std::stable_sort(hits.begin(), hits.end(),
                   [](const QuickHit& a, const QuickHit& b) { return a.editedAt > b.editedAt; });
}

// Kinds in rank order, newest first within a kind: the list is newest first already.
void byKind(std::vector<QuickHit>& hits, std::vector<QuickHit>::iterator from) {
  const auto documents = std::stable_partition(
      from, hits.end(), [](const QuickHit& hit) { return hit.kind == QuickKind::task; });
  std::stable_partition(documents, hits.end(),
                        [](const QuickHit& hit) { return hit.kind == QuickKind::document; });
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

const QString& QuickItems::idAt(int i) const {
  const QuickHit& hit = hits[static_cast<std::size_t>(i)];
  switch (hit.kind) {
    case QuickKind::task:
      return tasks[static_cast<std::size_t>(hit.row)].id;
    case QuickKind::document:
      return documents[static_cast<std::size_t>(hit.row)].id;
    case QuickKind::group:
      break;
  }
  return groups[static_cast<std::size_t>(hit.row)].id;
}

const QString& QuickItems::titleAt(int i) const {
  const QuickHit& hit = hits[static_cast<std::size_t>(i)];
  switch (hit.kind) {
    case QuickKind::task:
      return tasks[static_cast<std::size_t>(hit.row)].title;
    case QuickKind::document: {
      const QString& title = documents[static_cast<std::size_t>(hit.row)].title;
      return title.isEmpty() ? kUntitled : title;
    }
    case QuickKind::group:
      break;
  }
  return groups[static_cast<std::size_t>(hit.row)].title;
}

QuickItem QuickItems::at(int i) const {
  const QuickHit& hit = hits[static_cast<std::size_t>(i)];
  QuickItem item{hit.kind, idAt(i), titleAt(i), std::nullopt, hit.editedAt};
  const auto row = static_cast<std::size_t>(hit.row);
  switch (hit.kind) {
    case QuickKind::task: {
      const std::optional<QString>& groupId = tasks[row].groupId;
      if (groupId && groupTitles && groupTitles->contains(*groupId))
        item.subtitle = groupTitles->value(*groupId);
      break;
    }
    case QuickKind::document: {
      QStringList linked;
      for (const QString& id : documents[row].linkedGroupIds)
        if (groupTitles && groupTitles->contains(id)) linked << groupTitles->value(id);
      if (!linked.isEmpty()) item.subtitle = linked.join(kLinkedSeparator);
      break;
    }
    case QuickKind::group:
      item.subtitle = groups[row].description;
      break;
  }
  return item;
}

QuickItems quickOpenItems(const QuickSources& sources, const QString& query, QuickTab tab) {
  const std::vector<Token> tokens = tokensOf(query);
  auto groupTitles = std::make_shared<QHash<QString, QString>>();
  groupTitles->reserve(static_cast<qsizetype>(sources.groups.size()));
  for (const TaskGroup& group : sources.groups) groupTitles->insert(group.id, group.title);
  QuickItems out;
  out.tasks = sources.tasks;
  out.groups = sources.groups;
  out.documents = sources.documents;
  out.groupTitles = groupTitles;

  std::vector<QuickHit>& hits = out.hits;
  if (tab == QuickTab::all || tab == QuickTab::pending || tab == QuickTab::completed) {
    hits.reserve(sources.tasks.size());
    const std::vector<std::int64_t>* stamps = sources.taskStamps;
    if (stamps && stamps->size() != sources.tasks.size()) stamps = nullptr;
    const QString wanted = query.trimmed().toLower();
    int row = -1;
    for (const TaskItem& task : sources.tasks) {
      ++row;
      if (task.status == kTrash) continue;
      const bool completed = task.status == kCompleted;
      if ((tab == QuickTab::pending && completed) || (tab == QuickTab::completed && !completed)) continue;
      bool matched = true;
      const QString* groupTitle = nullptr;
      bool groupRead = false;
      for (const Token& token : tokens) {
        if (containsToken(task.title, token)) continue;
        if (task.description && containsToken(*task.description, token)) continue;
        if (!groupRead) {
          groupRead = true;
          const auto found = task.groupId ? groupTitles->constFind(*task.groupId) : groupTitles->constEnd();
          if (found != groupTitles->constEnd()) groupTitle = &found.value();
        }
        if (groupTitle && containsToken(*groupTitle, token)) continue;
        matched = false;
        break;
      }
      if (!matched) continue;
      const std::int64_t editedAt =
          stamps ? (*stamps)[static_cast<std::size_t>(row)] : quickOpenEditedAt(task.updatedAt, std::nullopt);
      hits.push_back({QuickKind::task, row, editedAt});
      if (!out.exactTaskTitle && !wanted.isEmpty()) out.exactTaskTitle = sameTitle(task.title, wanted);
    }
  }
  if (tab == QuickTab::all || tab == QuickTab::documents) {
    QHash<QString, QString> tagNames;
    if (!tokens.empty())
      for (const FocusTag& tag : sources.tags) tagNames.insert(tag.id, tag.name);
    int row = -1;
    for (const TaskDocument& document : sources.documents) {
      ++row;
      if (!tokens.empty()) {
        std::vector<const QString*> fields{&document.title};
        if (document.tagIds) {
          for (const QString& id : *document.tagIds) {
            const auto name = tagNames.constFind(id);
            if (name != tagNames.constEnd()) fields.push_back(&name.value());
          }
        }
        for (const QString& id : document.linkedGroupIds) {
          const auto title = groupTitles->constFind(id);
          if (title != groupTitles->constEnd()) fields.push_back(&title.value());
        }
        if (!matchesAll(tokens, fields)) continue;
      }
      hits.push_back({QuickKind::document, row, quickOpenEditedAt(document.updatedAt, document.createdAt)});
    }
  }
  if (tab == QuickTab::all || tab == QuickTab::groups) {
    const QString none;
    int row = -1;
    for (const TaskGroup& group : sources.groups) {
      ++row;
      if (group.archived.value_or(false)) continue;
      if (!tokens.empty()) {
        const QString& description = group.description ? *group.description : none;
        const QString* fields[] = {&group.title, &description};
        if (!matchesAll(tokens, fields)) continue;
      }
      hits.push_back({QuickKind::group, row, quickOpenEditedAt(group.updatedAt, std::nullopt)});
    }
  }

  sortNewestFirst(hits);
  // Recent items are looked up in the whole list, before the cut.
  std::vector<std::size_t> recentAt;
  if (tab == QuickTab::all && tokens.empty()) {
    std::set<std::size_t> seen;
    for (const auto& [kindName, id] : sources.recent) {
      const std::optional<QuickKind> kind = kindNamed(kindName);
      if (!kind) continue;
      for (std::size_t i = 0; i < hits.size(); ++i) {
        if (hits[i].kind != *kind || out.idAt(static_cast<int>(i)) != id) continue;
        if (seen.insert(i).second) recentAt.push_back(i);
        break;
      }
    }
  }
  const std::size_t limit = static_cast<std::size_t>(kQuickUnqueriedLimit);
  const std::size_t kept = tokens.empty() && hits.size() > limit ? limit : hits.size();
  if (recentAt.empty()) {
    hits.resize(kept);
    if (tab == QuickTab::all) byKind(hits, hits.begin());
    return out;
  }
  std::vector<bool> isRecent(hits.size(), false);
  for (std::size_t i : recentAt) isRecent[i] = true;
  std::vector<QuickHit> ordered;
  for (std::size_t i : recentAt) ordered.push_back(hits[i]);
  for (std::size_t i = 0; i < kept; ++i)
    if (!isRecent[i]) ordered.push_back(hits[i]);
  hits = std::move(ordered);
  out.recentCount = static_cast<int>(recentAt.size());
  byKind(hits, hits.begin() + out.recentCount);
  return out;
}

std::vector<QuickEntry> quickOpenEntries(const QuickItems& items, QuickTab tab, const QString& query) {
  static const QString recent = QStringLiteral("RECIENTES");
  std::vector<QuickEntry> entries;
  entries.reserve(items.hits.size() + 8);
  const QString* section = nullptr;
  for (std::size_t i = 0; i < items.hits.size(); ++i) {
    if (tab == QuickTab::all) {
      const QString* now = static_cast<int>(i) < items.recentCount ? &recent : &sectionOf(items.hits[i].kind);
      // Sections are told apart by identity: the texts are distinct constants.
      if (section != now) entries.push_back({*now, -1});
      section = now;
    }
    entries.push_back({std::nullopt, static_cast<int>(i)});
  }
  if (!query.trimmed().isEmpty()) {
    const int count = items.size();
    entries.push_back({std::nullopt, count});
    entries.push_back({std::nullopt, count + 1});
  }
  return entries;
}

int quickOpenTotal(const QuickItems& items, const QString& query) {
  return items.size() + (query.trimmed().isEmpty() ? 0 : 2);
}

bool quickEnterCreates(const QuickItems& items, const QString& query, bool navigated, QuickTab tab) {
  if (query.trimmed().isEmpty() || navigated || tab == QuickTab::groups || tab == QuickTab::documents)
    return false;
  return !items.exactTaskTitle;
}

const std::vector<std::int64_t>& QuickTaskStamps::of(const RowList<TaskItem>& tasks) {
  if (_tasks && _tasks->sameAs(tasks)) return _stamps;
  _stamps.clear();
  _stamps.reserve(tasks.size());
  for (const TaskItem& task : tasks) _stamps.push_back(quickOpenEditedAt(task.updatedAt, std::nullopt));
  _tasks = tasks;
  return _stamps;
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
  const std::vector<Token> tokens = tokensOf(text);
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
