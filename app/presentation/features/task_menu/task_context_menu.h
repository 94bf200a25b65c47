// The popup menu of one task, opened by a right click or a long press on a
// task's row or card: open, status, urgency, date, duplicate, position,
// focus, notes, copy for AI, selection, the caller's entries and the trash
// with its undo. A selection of several items opens the bulk menu instead.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/platform/clock.h"
#include "app/presentation/features/task_menu/task_menu_types.h"
#include "app/ui/overlays/dv_menu_item.h"

namespace dravel {

class DravelController;

inline constexpr int kTaskMenuNarrow = 220;
inline constexpr int kTaskMenuWide = 300;
inline constexpr int kTaskMenuMaxHeight = 640;
inline constexpr int kStatusSubmenuWidth = 220;
inline constexpr int kUrgencySubmenuWidth = 200;
inline constexpr int kPositionSubmenuWidth = 220;
inline constexpr auto kActionFailed = "No se pudo completar la acción.";

// The glyphs of the icon font the task menus show.
namespace task_glyph {
inline constexpr char32_t openTab = 0xE113, openWindow = 0xE426, reopen = 0xE144, complete = 0xE06C,
                          status = 0xE076, urgency = 0xE1B4, date = 0xE063, duplicate = 0xE09E,
                          position = 0xE04A, moveLast = 0xE042, createAbove = 0xE070, createBelow = 0xE06D,
                          focus = 0xE29E, note = 0xE116, ai = 0xE1BB, select = 0xE559, trash = 0xE18E,
                          submenu = 0xE06F;
}

using OpenFocus =
    std::function<void(const QString& groupId, const std::optional<QString>& sprintId, bool resetView)>;

struct TaskMenuOptions {
  // A selection of several items: the bulk menu opens instead.
  std::optional<TaskBulkSelection> bulk;
  std::vector<TaskMenuExtra> extras;
  std::optional<QPoint> globalPosition;
  OpenFocus onOpenFocus;
  std::function<void()> onOpenInTab;
  std::function<void()> onOpenInWindow;
  std::function<void(const TaskItem&)> onOpenTask;
  bool selected = false;
  bool windowNeedsAlt = false;
  // While none, "Agregar nota" is disabled.
  TaskNotesPresenter showNotes;
};

// The pieces both task menus are made of.
[[nodiscard]] DvMenuItem taskMenuEntry(const char* id, const QString& label, char32_t glyph,
                                       bool enabled = true, DvTone tone = DvTone::neutral);
// "Baja", "Media", "Alta" and "Crítica", each with its value as id.
[[nodiscard]] std::vector<DvMenuItem> taskUrgencyMenuItems();
// The caller's entries, with ids the menus read back with `taskMenuExtraIndex`.
void appendTaskMenuExtras(std::vector<DvMenuItem>& items, const std::vector<TaskMenuExtra>& extras);
[[nodiscard]] std::optional<std::size_t> taskMenuExtraIndex(const QString& id);
// A submenu against the anchor; none when the anchor went or nothing was chosen.
QCoro::Task<std::optional<QString>> taskSubmenu(QPointer<QWidget> anchor, std::vector<DvMenuItem> items,
                                                int width, QString selected = {});

// The entries of the menu as it opens now, and its width.
[[nodiscard]] std::vector<DvMenuItem> taskContextMenuItems(const DravelController& controller,
                                                           const TaskItem& task,
                                                           const TaskMenuOptions& options, bool hasSelect);
// The position submenu: first, last, and a new task above or below.
[[nodiscard]] std::vector<DvMenuItem> taskPositionMenuItems(const DravelController& controller,
                                                            const TaskItem& task);
[[nodiscard]] int taskContextMenuWidth(const TaskMenuOptions& options, bool hasSelect);

// Completes when the menu closed and the chosen action finished; what an
// action throws reaches the caller once the anchor is gone.
QCoro::Task<> showTaskContextMenu(QWidget* context, DravelController& controller,
                                  std::function<void()> onSelect, TaskItem task,
                                  TaskMenuOptions options = {});

// A 1 x 1 box at the pointer in the window's overlay, so that a menu and its
// submenus open there; removed when this goes.
class TaskMenuAnchor {
 public:
  TaskMenuAnchor(QWidget* context, QWidget* entry) : _context(context), _entry(entry) {}
  TaskMenuAnchor(TaskMenuAnchor&&) = default;
  TaskMenuAnchor& operator=(TaskMenuAnchor&&) = delete;
  ~TaskMenuAnchor() { remove(); }
  // What menus open against; null once it is gone.
  [[nodiscard]] QWidget* context() const { return _context; }
  [[nodiscard]] QWidget* entry() const { return _entry; }
  void remove();

 private:
  QPointer<QWidget> _context;
  QPointer<QWidget> _entry;
};

// Without a position, or a window to hold the box, the context itself.
[[nodiscard]] TaskMenuAnchor taskMenuAnchor(QWidget* context, std::optional<QPoint> globalPosition);

// Trashes the task and shows the outcome; "Deshacer" restores it, and says
// so when the restore fails. A task window offers no undo.
QCoro::Task<> trashTaskWithUndo(QWidget* context, DravelController& controller, TaskItem task);

// The notes thread of the task.
QCoro::Task<> showTaskNotes(QWidget* context, DravelController& controller, TaskItem task);

// What a region hands to the menu when it opens.
struct TaskMenuRegionOptions {
  std::vector<TaskMenuExtra> extras;
  std::function<void()> onOpenInTab;
  std::function<void()> onOpenInWindow;
  bool windowNeedsAlt = false;
  // Asked when the menu opens; a selection switches to the bulk menu.
  std::function<std::optional<TaskBulkSelection>()> bulk;
  OpenFocus onOpenFocus;
  std::function<void(const TaskItem&)> onOpenTask;
  std::function<void()> onSelect;
  bool selected = false;
  TaskNotesPresenter showNotes;
};

// Makes `child` open the task's menu on a secondary click or at the start of
// a long press anywhere on it; a press that moves still starts the drag
// beneath, and every other gesture stays with the child.
class TaskContextMenuRegion final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kLongPressMs = 500;

  TaskContextMenuRegion(QWidget* child, DravelController& controller, TaskItem task,
                        TaskMenuRegionOptions options = {});
  void setTask(TaskItem task) { _task = std::move(task); }
  void setOptions(TaskMenuRegionOptions options) { _options = std::move(options); }
  [[nodiscard]] const TaskItem& task() const { return _task; }
  // Opens the menu at `global`, as a gesture does.
  void open(QPoint global);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void pressStarted(QPoint global);
  void pressEnded();

  QPointer<QWidget> _child;
  DravelController& _controller;
  TaskItem _task;
  TaskMenuRegionOptions _options;
  ClockTimer _longPress;
  QPoint _pressGlobal;
  bool _swallowRelease = false;
};

}  // namespace dravel
