// The focus board's rules that need no widget: its status columns and
// which tasks fall in each, the drop rule, the fitting of columns into the
// strip, which columns are in view, and the texts and widths that follow
// the window.
#pragma once

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

#include "app/models/records/task_group.h"
#include "app/models/records/task_item.h"
#include "app/ui/foundation/dv_palette.h"

namespace dravel {

class DravelController;

// One status column of the board.
struct FocusCol {
  QString id;
  QString category;
  QString label;
  QString icon;
  QColor color;
  std::optional<QString> customStatusId;
  bool primary = false;
};

[[nodiscard]] QColor focusCategoryColor(const DravelPalette& palette, const QString& category);
// The singular label of a category ("Pendiente", "En progreso", "Completada").
[[nodiscard]] QString focusCategoryLabel(const QString& category);
[[nodiscard]] QString focusCategoryIcon(const QString& category);
[[nodiscard]] bool focusExtended(const DravelController& controller, const TaskGroup* group);
[[nodiscard]] std::vector<CustomStatus> focusStatuses(const DravelController& controller, const TaskGroup& group,
                                                      const QString& category);
[[nodiscard]] std::vector<FocusCol> focusCols(const DravelController& controller, const TaskGroup* group,
                                              const DravelPalette& palette);
[[nodiscard]] std::vector<TaskItem> focusColTasks(const std::vector<FocusCol>& columns, const FocusCol& column,
                                                  const std::vector<TaskItem>& tasks);
[[nodiscard]] std::optional<QString> focusColStatusId(const DravelController& controller, const FocusCol& column);
// Whether `dragged` may be dropped on `column` of the board of `groupId`;
// reads the controller's live copy of the task.
[[nodiscard]] bool focusCanDrop(const DravelController& controller, const std::optional<QString>& groupId,
                                const TaskItem& dragged, const FocusCol& column);
// Starts the status write of a drop without waiting; false when none was
// needed (the task is gone or already in the column).
bool focusDropStatus(DravelController& controller, const std::optional<QString>& groupId,
                     const DravelPalette& palette, const TaskItem& dragged, const FocusCol& column);

// The group's tasks the board counts: every status but "trash".
[[nodiscard]] std::vector<TaskItem> focusGroupTasks(const DravelController& controller, const QString& groupId);

// How the columns share the content width W.
struct FocusFit {
  bool fits = false;
  int visible = 0;       // columns in view when they do not fit
  double width = 0;      // column width
  double stride = 0;     // width + 14
};
inline constexpr double kFocusColumnGap = 14;
[[nodiscard]] FocusFit focusFit(int columns, double contentWidth, double windowWidth);
// Column i is in view once more than 8 pixels of it are inside the viewport.
[[nodiscard]] std::vector<bool> focusVisibleColumns(double offset, int count, double stride, double columnWidth,
                                                    double viewportWidth);

// The text of the board's back control for the view it was opened from.
[[nodiscard]] QString focusOriginLabel(int origin);
enum class FocusToolbarForm { narrow, compact, row };
// The board's content width: the window less 40, less 260 beside the sidebar.
[[nodiscard]] double focusContentWidth(double windowWidth, bool sidebarShown);
[[nodiscard]] FocusToolbarForm focusToolbarForm(double windowWidth, bool sidebarShown);
[[nodiscard]] double focusDrawerWidth(double windowWidth);
// The drawer panel's left edge at animation value t.
[[nodiscard]] double focusDrawerLeft(double panelWidth, double t);
// "12 de ene" for an ISO-8601 time, in local time; "" when unreadable.
[[nodiscard]] QString focusNoteDate(const QString& text);
// The toast after moving a selection into a sprint.
[[nodiscard]] QString focusMoveToast(int moved, int failed, const QString& target);
// "1 seleccionada", "2 seleccionadas".
[[nodiscard]] QString focusSelectionCount(int count);

}  // namespace dravel
