// What quick open lists, as pure functions over the controller's lists: the
// search results of a query and tab with their rows and headings, the rule
// that turns Enter into a new task, and the options of the create steps.
#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/models/records/task_document.h"
#include "app/models/records/task_group.h"
#include "app/models/records/task_item.h"
#include "app/state/controller/row_list.h"

namespace dravel {

// The filters of the search step, in their cycling order.
enum class QuickTab { all, pending, completed, groups, documents };
// The main segments above the list.
enum class QuickMain { all, tasks, groups, documents };
// The kind of a result, in the order results are ranked.
enum class QuickKind { task, document, group };
// The step of the panel: the search, then the create flow's group and column steps.
enum class QuickStep { search, group, column };

[[nodiscard]] QuickMain quickMainOf(QuickTab tab);
[[nodiscard]] QuickTab quickNextTab(QuickTab tab, int step);

struct QuickItem {
  QuickKind kind = QuickKind::task;
  QString id;
  QString title;
  std::optional<QString> subtitle;
  // Milliseconds since the epoch; 0 without a readable date.
  std::int64_t editedAt = 0;
};

// One row of the result list: a heading, or the item (or create row) at `index`.
struct QuickEntry {
  std::optional<QString> header;
  int index = -1;
};

// One result as found: its kind, its row in the list of that kind, its stamp.
struct QuickHit {
  QuickKind kind = QuickKind::task;
  int row = 0;
  std::int64_t editedAt = 0;
};

// The results of one search. Only what a row shows is read from the lists,
// and only for the rows asked for; the lists are the ones searched.
class QuickItems {
 public:
  [[nodiscard]] int size() const { return static_cast<int>(hits.size()); }
  [[nodiscard]] bool empty() const { return hits.empty(); }
  [[nodiscard]] QuickKind kindAt(int i) const { return hits[static_cast<std::size_t>(i)].kind; }
  [[nodiscard]] const QString& idAt(int i) const;
  [[nodiscard]] const QString& titleAt(int i) const;
  // The whole result, with its shown title and subtitle.
  [[nodiscard]] QuickItem at(int i) const;

  std::vector<QuickHit> hits;
  // How many leading items are recent items.
  int recentCount = 0;
  RowList<TaskItem> tasks;
  RowList<TaskGroup> groups;
  RowList<TaskDocument> documents;
  // Group id to title, archived groups included.
  std::shared_ptr<const QHash<QString, QString>> groupTitles;
  // A listed task's title equals the trimmed query, letter case aside.
  bool exactTaskTitle = false;
};

// The tasks' edit stamps by row, parsed once per task list, so that a
// keystroke parses no date.
class QuickTaskStamps {
 public:
  [[nodiscard]] const std::vector<std::int64_t>& of(const RowList<TaskItem>& tasks);

 private:
  std::optional<RowList<TaskItem>> _tasks;
  std::vector<std::int64_t> _stamps;
};

// What the search reads; nothing is kept between two searches.
struct QuickSources {
  const RowList<TaskItem>& tasks;
  const RowList<TaskGroup>& groups;
  const RowList<TaskDocument>& documents;
  const RowList<FocusTag>& tags;
  // Kind name and id, newest first.
  std::vector<std::pair<QString, QString>> recent;
  // The tasks' stamps by row when the caller keeps them; parsed here otherwise.
  const std::vector<std::int64_t>* taskStamps = nullptr;
};

inline constexpr int kQuickUnqueriedLimit = 20;

// The lowercased, trimmed query split on runs of white space.
[[nodiscard]] QStringList quickTokens(const QString& query);
[[nodiscard]] QuickItems quickOpenItems(const QuickSources& sources, const QString& query, QuickTab tab);
// The rows: headings in tab all, then the two create rows while the trimmed query is not empty.
[[nodiscard]] std::vector<QuickEntry> quickOpenEntries(const QuickItems& items, QuickTab tab,
                                                       const QString& query);
// The items plus the two create rows while the trimmed query is not empty.
[[nodiscard]] int quickOpenTotal(const QuickItems& items, const QString& query);
// Whether Enter turns the query into a new task instead of opening the selected row;
// `items` are the ones found for the same query.
[[nodiscard]] bool quickEnterCreates(const QuickItems& items, const QString& query, bool navigated,
                                     QuickTab tab);
// "Crear tarea "…"" and "Crear documento "…"".
[[nodiscard]] QString quickCreateTaskLabel(const QString& query);
[[nodiscard]] QString quickCreateDocumentLabel(const QString& query);

// One option of a create step.
struct QuickStepOption {
  // A group id, "#none", "#new", "#start", "#end" or "col:<n>".
  QString id;
  QString label;
  std::optional<QString> subtitle;
  QString icon;
  std::optional<QColor> color;
};

inline const QString kQuickNoGroup = QStringLiteral("#none");
inline const QString kQuickNewGroup = QStringLiteral("#new");
inline const QString kQuickStartColumn = QStringLiteral("#start");
inline const QString kQuickEndColumn = QStringLiteral("#end");
inline const QString kQuickColumnPrefix = QStringLiteral("col:");

[[nodiscard]] std::vector<QuickStepOption> quickGroupOptions(const RowList<TaskGroup>& groups,
                                                             const QString& text, bool canCreateGroup);
// The distinct column indexes of the groups not archived (none counts as 0), ascending.
[[nodiscard]] std::vector<std::int64_t> quickUsedColumns(const RowList<TaskGroup>& groups);
[[nodiscard]] std::vector<QuickStepOption> quickColumnOptions(const RowList<TaskGroup>& groups,
                                                              const RowList<CanvasColumn>& columns,
                                                              const QString& text);
// The column a new group goes to for a column option.
[[nodiscard]] std::int64_t quickColumnIndexFor(const QString& optionId, const std::vector<std::int64_t>& used,
                                               std::int64_t nextColumnIndex);

}  // namespace dravel
