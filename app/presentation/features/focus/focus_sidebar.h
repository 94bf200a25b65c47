// The focus board's side panel pieces: the rights and menu entries of a
// sprint row, the panel's counts, the side row, the sprint's drag handle and
// the drawer that lays the panel over a narrower board.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/models/records/task_group.h"
#include "app/models/records/task_item.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_motion.h"
#include "app/ui/overlays/dv_menu_item.h"

namespace dravel {

class DravelController;

// The sprint may be renamed or given an icon: the controller's right and,
// outside the demo, a last-update stamp that reads as a date.
[[nodiscard]] bool focusCanEditSprint(const DravelController& controller, bool demo, const Sprint& sprint);
[[nodiscard]] bool focusCanDeleteSprint(const DravelController& controller, bool demo, const Sprint& sprint);
// As editing; while offline also whenever its drafts may be written.
[[nodiscard]] bool focusCanOpenSprintForm(const DravelController& controller, bool demo, const Sprint& sprint);
// "Crear sprint" is offered for the group.
[[nodiscard]] bool focusCanCreateSprint(const DravelController& controller, const TaskGroup* group);
// The sprint row's menu, in order ("notes", "workflow", "edit", "icon", "up", "down", "delete").
[[nodiscard]] std::vector<DvMenuItem> focusSprintMenuItems(const DravelController& controller, bool demo,
                                                           const Sprint& sprint);

// "N tareas · M personas" over the group's tasks.
[[nodiscard]] QString focusSidebarSummary(const std::vector<TaskItem>& tasks);
// The share of completed tasks as "N%", 0 without tasks.
[[nodiscard]] QString focusProgressPercent(int done, int total);
// Tasks of the whole list in the sprint.
[[nodiscard]] int focusSprintCount(const DravelController& controller, const QString& sprintId);

// One pressable row of the side panel: leading control, icon, label, count
// and trailing controls; hot, selected and hovered colour it in that order.
class FocusSideRow final : public DvPressable {
  Q_OBJECT

 public:
  static constexpr int kHeight = 32;
  FocusSideRow(const QString& count, const QString& icon, const QString& label, Action onTap, bool selected,
               bool hot = false, QWidget* leading = nullptr, std::vector<QWidget*> trailing = {},
               QWidget* parent = nullptr);
  [[nodiscard]] bool selected() const { return _selected; }
  [[nodiscard]] bool hot() const { return _hot; }
  [[nodiscard]] bool accessibleSelected() const override { return _selected; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool _selected;
  bool _hot;
};

// The grip of a sprint row: drags the sprint onto another row to reorder.
class SprintDragHandle final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFeedbackWidth = 200;
  explicit SprintDragHandle(Sprint sprint, QWidget* parent = nullptr);
  [[nodiscard]] const Sprint& sprint() const { return _sprint; }
  [[nodiscard]] QSize sizeHint() const override { return {20, 32}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  [[nodiscard]] QPixmap feedback() const;
  Sprint _sprint;
};

// The panel over the board with a scrim behind it, sliding in from the left.
class FocusDrawer final : public QWidget {
  Q_OBJECT

 public:
  // `start` is where the slide stands (1 when the drawer was already open
  // before a rebuild); `onClosed` runs once it has slid out.
  FocusDrawer(QWidget* panel, double panelWidth, double start, std::function<void()> onClosed,
              QWidget* parent = nullptr);
  void open();
  void close();
  [[nodiscard]] double value() const { return _slide.value(); }
  [[nodiscard]] bool closing() const { return _closing; }
  [[nodiscard]] QWidget* panel() const { return _panel; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();
  QWidget* _panel;
  double _panelWidth;
  std::function<void()> _onClosed;
  DvAnimation _slide;
  bool _closing = false;
};

}  // namespace dravel
