// The floating strip of zen mode (how many entries show, the subtasks
// switch, the timer and leaving zen) and the subtasks switch pill that the
// workflow toolbar shows outside zen.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <tuple>

#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_motion.h"

namespace dravel {

class DvIconButton;
class DvLabel;
class DvSwitch;

// A pill that shows the subtasks switch of the current view; the whole pill
// is the control, its switch only shows the value.
class ZenSubtasksSwitch final : public DvPressable {
  Q_OBJECT

 public:
  static constexpr double kPillHeight = 32;
  static constexpr double kIcon = 14;

  // `onToggle` gets the opposite of the value shown.
  ZenSubtasksSwitch(bool value, std::function<void(bool)> onToggle, QWidget* parent = nullptr);

  // The key follows zen: "zen-subtasks-toggle" in it, else "workflow-subtasks-toggle".
  void sync(bool value, bool zen);
  [[nodiscard]] bool value() const { return _value; }

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
  [[nodiscard]] QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }
  [[nodiscard]] std::optional<bool> accessibleChecked() const override { return _value; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  [[nodiscard]] double padLeft() const;
  [[nodiscard]] QRectF pill() const;

  bool _value;
  std::function<void(bool)> _onToggle;
  DvSwitch* _switch;
  DvAnimation _hoverFill;
};

struct ZenControlsActions {
  // Stores a new limit (the shown one plus or minus one).
  std::function<void(int)> setLimit;
  // The subtasks switch was tapped; gets the opposite of the value shown.
  std::function<void(bool)> setSubtasks;
  std::function<void()> toggleTimer;
  std::function<void()> exit;
};

class ZenControls final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kGap = 6;
  static constexpr double kTop = 12;
  static constexpr double kRight = 16;

  explicit ZenControls(ZenControlsActions actions, QWidget* parent = nullptr);

  // `shownLimit` is what is on screen: the stored limit, at most the focus entries.
  void sync(int shownLimit, int focusEntries, bool subtasksOn, bool showTimer);

  [[nodiscard]] DvIconButton* decrease() const { return _dec; }
  [[nodiscard]] DvIconButton* increase() const { return _inc; }
  [[nodiscard]] DvLabel* value() const { return _value; }
  [[nodiscard]] ZenSubtasksSwitch* subtasksSwitch() const { return _switch; }
  [[nodiscard]] DvIconButton* timer() const { return _timer; }
  [[nodiscard]] DvIconButton* exitButton() const { return _exit; }

 private:
  class LimitPill;
  ZenControlsActions _actions;
  LimitPill* _pill;
  DvIconButton* _dec;
  DvLabel* _value;
  DvIconButton* _inc;
  ZenSubtasksSwitch* _switch;
  DvIconButton* _timer;
  DvIconButton* _exit;
  int _shown = 0;
  // The last sync's inputs: the screen syncs on every change, most of them elsewhere.
  std::optional<std::tuple<int, int, bool, bool>> _synced;
};

}  // namespace dravel
