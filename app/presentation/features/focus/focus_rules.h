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
// The keys the board glides by: each column, then the cards it holds; none
// without a group or in the calendar layout (2).
[[nodiscard]] QStringList focusReorderIds(bool groupChosen, int layout, const std::vector<FocusCol>& columns,
                                          const std::vector<TaskItem>& tasks);
// How many of `tasks` fall in the column, without copying them.
[[nodiscard]] int focusColCount(const std::vector<FocusCol>& columns, const FocusCol& column,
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

// How the strip settles when a touch drag lets go. Desktop platforms clamp
// at the ends and never snap; touch platforms snap to column edges.
enum class FocusPlatform { desktop, touch };

// A settling motion: a critically damped spring from `from` to `to` that
// starts at `velocity` (pixels per second), sampled by the time since its start.
struct FocusSpringMotion {
  double from = 0;
  double to = 0;
  double velocity = 0;
  [[nodiscard]] double x(double ms) const;
  [[nodiscard]] double dx(double ms) const;
  // Within half a pixel of the target and slower than the tolerance.
  [[nodiscard]] bool done(double ms) const;
};

struct FocusSettle {
  // inherited: the parent behaviour settles (at or past an end); none: already there.
  enum class Kind { inherited, none, spring };
  Kind kind = Kind::none;
  FocusSpringMotion motion;
};

inline constexpr double kFocusSnapToleranceVelocity = 20;

class FocusColumnSnapPhysics {
 public:
  explicit FocusColumnSnapPhysics(double stride) : _stride(stride) {}
  [[nodiscard]] double stride() const { return _stride; }
  // A fling goes at most to the next column edge in its direction; a slow
  // release settles on the nearest edge.
  [[nodiscard]] FocusSettle settle(double pixels, double velocity, double minExtent, double maxExtent) const;

 private:
  double _stride;
};

// The snapping behaviour on touch platforms, none (clamping) elsewhere.
[[nodiscard]] std::optional<FocusColumnSnapPhysics> focusBoardPhysics(FocusPlatform platform, double stride);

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
