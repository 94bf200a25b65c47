// The pill that shows one AI signal, or a group of a task's signals with their
// count: it pulses when the signal has just arrived, opens it on a tap and,
// when its owner allows, dismisses it when held for 2 s. And the signal's
// icon, which turns while an assistant works. And the wrapper of a task's or
// subtask's title that carries their pills.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/models/records/task_signal.h"
#include "app/ui/ai/dv_signal_style.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_paint.h"
#include "app/ui/foundation/dv_text.h"

namespace dravel {

class TaskSignalsController;

class DvAiSignalIcon final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTurnMs = 1800;

  DvAiSignalIcon(const DvSignalStyle& style, double size, QWidget* parent = nullptr);

  void setStyle(const DvSignalStyle& style);
  void setIconSize(double size);
  [[nodiscard]] const DvSignalStyle& style() const { return _style; }
  // Whether it turns (the style spins and motion is allowed).
  [[nodiscard]] bool turning() const { return _turning; }
  // The turn now, in degrees.
  [[nodiscard]] double angle() const;

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void decide();

  DvSignalStyle _style;
  double _size;
  bool _turning = false;
  std::int64_t _startMs = 0;
  DvTicker _ticker;
};

struct DvAiSignalPillOptions {
  // The group shown when given; else the signal (one of the two is given).
  std::optional<TaskSignalGroup> group;
  std::optional<TaskSignal> signal;
  int count = 1;
  bool pulse = false;  // play the arrival pulse
  bool compact = false;
  bool iconOnly = false;
  // Holding the pill for 2 s calls it.
  std::function<void()> onDismiss;
  // Shows a warning icon with this text (a failed dismissal).
  std::optional<QString> warning;
  // A tap, keyboard activation, or a long press released before the hold ends.
  std::function<void()> onTap;
};

class DvAiSignalPill final : public DvPressable {
  Q_OBJECT

 public:
  static constexpr int kPulseMs = 1400;
  static constexpr int kHoldMs = 2000;
  static constexpr int kExitMs = 220;
  static constexpr double kHoldTolerance = 18;
  // A compact pill narrower than this shows only its icon.
  static constexpr double kCompactMinWidth = 56;

  explicit DvAiSignalPill(DvAiSignalPillOptions options, QWidget* parent = nullptr);
  ~DvAiSignalPill() override;

  // The owner's rebuild: a pulse that turns true again plays again.
  void setOptions(DvAiSignalPillOptions options);
  [[nodiscard]] const DvAiSignalPillOptions& options() const { return _options; }
  [[nodiscard]] DvSignalStyle styleOf(const DravelPalette& palette) const;

  // The pill's width in logical pixels before it is laid out, measured with
  // the pill's fonts in `context`'s window (the full label also when compact).
  [[nodiscard]] static int widthOf(const QWidget* context, const DvSignalStyle& style, bool compact,
                                   int count, bool warning, bool iconOnly);
  [[nodiscard]] static DvTextStyle textStyle(const DvSignalStyle& style, bool compact);
  [[nodiscard]] static DvTextStyle countStyle(const DvSignalStyle& style, bool compact);

  // What shows now.
  [[nodiscard]] bool iconOnlyShown() const;
  [[nodiscard]] bool pulsing() const { return _enter != nullptr; }
  [[nodiscard]] bool holding() const { return _tracking; }
  [[nodiscard]] bool dismissing() const { return _dismissing; }
  [[nodiscard]] double holdProgress() const;
  // The pill's face within its bounds.
  [[nodiscard]] QRectF boxRect() const;
  // Draws the hold fill at `progress` whatever the pointer does (the gallery
  // shows it); none returns to the live state.
  void showHold(std::optional<double> progress);

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  class Text;
  class Warning;
  class HoldFill;
  class Motion;
  // Positions of the content, in device-independent pixels.
  struct Layout {
    bool iconOnly = false;
    double width = 0;  // the box's natural width
    QRectF icon, label, count, warning;
  };

  [[nodiscard]] Layout layoutFor(double available) const;
  // widthOf with the label the pill shows.
  [[nodiscard]] static int widthFor(const QWidget* context, const DvSignalStyle& style, const QString& label,
                                    bool compact, int count, bool warning, bool iconOnly);
  void restyle();
  void placeContent();
  void startEnter();
  void endEnter(DvAnimation* animation);
  void cancelHold();
  void onHold();
  void onExitDone();
  void onLongPressUp();
  void refreshMotion();
  void refreshHoldView();
  [[nodiscard]] double motionOpacity() const;
  [[nodiscard]] double motionScale() const;

  DvAiSignalPillOptions _options;
  DvSignalStyle _style;
  bool _dependenciesSeen = false;
  DvAnimation* _enter = nullptr;
  DvAnimation* _hold = nullptr;
  DvAnimation* _exit = nullptr;
  int _exitMs = 0;
  bool _tracking = false;
  QPointF _downAt;
  bool _dismissing = false;
  bool _movedAway = false;
  bool _held = false;
  std::optional<double> _shownHold;
  ClockTimer _idleAgain;

  DvAiSignalIcon* _icon;
  Text* _label;
  Text* _count;
  Warning* _warning;
  HoldFill* _holdView;
  QPointer<Motion> _motion;
};

class DvAiSignalScope;
class DvAiTaskChips;
class DvHitSlop;

// Wraps the plain title view `child` of a task (or one of its subtasks) and
// appends the subtask's pill, or the task's group pills, when they fit; takes
// `child`. Without a controller it uses the one of the AI-signal scope.
class DvAiSignalTitle final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kGap = 6;
  struct Cap {
    double maximum;
    double minimum;
    double fraction;
  };
  static constexpr Cap kSubtaskCap{130, 18, 0.5};
  static constexpr Cap kChipsCap{220, 34, 0.55};
  // The widest the pill may be in `available` logical pixels (none:
  // unbounded), or none when it does not fit at all.
  [[nodiscard]] static std::optional<double> pillCap(Cap cap, std::optional<double> available);

  DvAiSignalTitle(std::optional<QString> taskId, std::optional<QString> subtaskId,
                  std::optional<QString> title, QWidget* child, TaskSignalsController* controller = nullptr,
                  bool taskChips = false, QWidget* parent = nullptr);

  // The owner's rebuild with another task, subtask or title.
  void setIds(std::optional<QString> taskId, std::optional<QString> subtaskId, std::optional<QString> title);
  [[nodiscard]] QWidget* child() const { return _child; }
  [[nodiscard]] const std::optional<QString>& taskId() const { return _taskId; }
  // The pill or chips shown now, else null.
  [[nodiscard]] DvAiSignalPill* pill() const;
  [[nodiscard]] DvAiTaskChips* chips() const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  // A title that wraps is as high as its lines at the width left beside the pill.
  [[nodiscard]] bool hasHeightForWidth() const override { return _child && _child->hasHeightForWidth(); }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The child's and the pill's widths at `width`; no pill width while none is shown.
  struct Split {
    int child = 0;
    int pill = 0;
    int pillHeight = 0;
    bool pillShown = false;
  };
  [[nodiscard]] Split split(int width) const;
  void resolve();
  void rebuild();
  void place();
  [[nodiscard]] QWidget* trailing() const;
  void openDetail(const TaskSignal& signal);

  std::optional<QString> _taskId;
  std::optional<QString> _subtaskId;
  std::optional<QString> _title;
  QPointer<QWidget> _child;
  QPointer<TaskSignalsController> _given;
  QPointer<TaskSignalsController> _controller;
  QPointer<DvAiSignalScope> _scope;
  bool _taskChips;
  QMetaObject::Connection _changed;
  QMetaObject::Connection _scopeChanged;
  QPointer<DvHitSlop> _slop;
  QPointer<DvAiSignalPill> _pill;
  QPointer<DvAiTaskChips> _chips;
};

}  // namespace dravel
