// The list layout of the workflow view: the surface with its column header,
// and one row per entry — the wide row with its cells side by side in an
// anchored row, the narrow row below 800 — inside its frame and wrappers
// (AI effect, tap and long press, task menu, drop target, tap slop).
#pragma once

#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/models/records/task_item.h"
#include "app/models/records/workflow_item.h"
#include "app/presentation/features/workflow/workflow_cells.h"
#include "app/presentation/features/workflow/workflow_entry_controls.h"

namespace dravel {

class DvLabel;
class DvSurface;
class ZenSubtasks;
class ZenSubtasksChevron;

// From this window width rows show their cells side by side under a header.
inline constexpr double kWorkflowRowWide = 800;
// Below this width progress and deadline move under the title.
inline constexpr double kWorkflowRowCompact = 1100;

// The column widths the header and the wide rows share.
struct WorkflowRowColumns {
  static constexpr int kHandle = 52;
  static constexpr int kGroup = 150;
  static constexpr int kProgress = 110;
  static constexpr int kDue = 125;
  static constexpr int kActions = 124;
  static constexpr int kActionsNoStatus = 64;
  static constexpr int kGap = 8;
  // Left and right insets of a wide row, and of a narrow one.
  static constexpr int kInsetWide = 12;
  static constexpr int kInsetNarrow = 8;
};

// Which optional cells a wide row (and the header) shows at a window width.
struct WorkflowRowCells {
  bool group = false;
  bool progress = false;
  bool due = false;
  bool status = false;
  bool tags = false;
  bool compact = false;
  // In the compact line under the title.
  bool compactProgress = false;
  bool compactDue = false;
  // The task's signal pills beside its title: only while "progress" is hidden.
  bool titlePills = false;
};
[[nodiscard]] WorkflowRowCells workflowRowCells(double width, const QSet<QString>& hiddenColumns);

// The list's surface: the column header (from 800 wide) above `rows`, which it takes.
class WorkflowListSurface final : public QWidget {
  Q_OBJECT

 public:
  explicit WorkflowListSurface(QWidget* rows, QWidget* parent = nullptr);
  // Shows the header and its cells for the window's width and the hidden columns.
  void sync(double width, const QSet<QString>& hiddenColumns);
  [[nodiscard]] QWidget* header() const { return _header; }
  [[nodiscard]] QWidget* rows() const { return _rows; }

 private:
  DvSurface* _surface = nullptr;
  QWidget* _header = nullptr;
  QWidget* _rows = nullptr;
  DvLabel* _group = nullptr;
  DvLabel* _progress = nullptr;
  DvLabel* _due = nullptr;
  DvLabel* _actions = nullptr;
  QWidget* _groupGap = nullptr;
  QWidget* _progressGap = nullptr;
  QWidget* _dueGap = nullptr;
};

// What a row reads besides its entry.
struct WorkflowRowContext {
  const WorkflowEntryContext& entry;
  const WorkflowCellContext& cells;
  bool selected = false;
  bool enabled = false;
  // The view's hidden columns.
  QSet<QString> hiddenColumns;
  // A tap on the row.
  std::function<void()> onTap;
  // The subtask list and chevron of the row this one replaces, taken over so
  // an opening or a turn carries on.
  ZenSubtasks* keptList = nullptr;
  ZenSubtasksChevron* keptChevron = nullptr;
};

// The whole row, keyed "workflow-row-<type>:<id>" at its frame.
[[nodiscard]] QWidget* workflowRow(const WorkflowRowContext& c, int index, const WorkflowItem& entry,
                                   const TaskItem* task, const std::vector<const WorkflowItem*>& list);
// The content of a row below 800: one line aligned at the top.
[[nodiscard]] QWidget* workflowMobileContent(const WorkflowRowContext& c, int index, const WorkflowItem& entry,
                                             const TaskItem* task, const std::vector<const WorkflowItem*>& list);

}  // namespace dravel
