// The workspace's floating AI-signals button: the open signals counted by
// group, and the panel that lists them by assistant (a popover in wide
// windows, a bottom sheet in narrow ones). And the routines that select,
// group and date the signals they show.
#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/models/records/task_signal.h"
#include "app/platform/clock.h"
#include "app/ui/ai/dv_ai_signal_scope.h"
#include "app/ui/foundation/dv_motion.h"

namespace dravel {

class DvPressable;
class DvRoute;
class TaskSignalsController;

using AiSignalGroups = std::vector<std::pair<TaskSignalGroup, std::vector<TaskSignal>>>;

// The controller's signals in display order whose task is in the workspace.
[[nodiscard]] std::vector<TaskSignal> aiSignalsVisible(const TaskSignalsController& controller,
                                                       const DvTaskTitleLookup& taskTitleById);
[[nodiscard]] bool aiSignalNeedsAttention(const TaskSignal& signal);
// By trimmed source label ("Asistente de IA" when blank), threads in the order
// of their first signal.
[[nodiscard]] std::vector<std::pair<QString, std::vector<TaskSignal>>> aiSignalsByThread(
    const std::vector<TaskSignal>& signalList);
// "ahora", "hace N min", "hace N h" or "hace N d" since the signal's last
// change; none without a readable instant.
[[nodiscard]] std::optional<QString> aiSignalRelativeTime(const TaskSignal& signal, std::int64_t nowMs);

// Where the popover of a button at `anchor` stands in a window of `window`.
struct AiSignalsPopoverPlacement {
  int right = 0;
  int bottom = 0;
  int maxWidth = 0;
  int maxHeight = 0;
  [[nodiscard]] QRect place(QSize window, int preferredHeight) const;
};
[[nodiscard]] AiSignalsPopoverPlacement aiSignalsPopoverPlacement(QSize window, QRect anchor,
                                                                  int bottomInset = 0, int topInset = 0);

// A chip per group: icon, label (unless compact) and count.
class AiSignalsGroupChips final : public QWidget {
  Q_OBJECT

 public:
  // `keyPrefix` names the chips ("ai-signals-fab-" gives "ai-signals-fab-chip-…").
  explicit AiSignalsGroupChips(QString keyPrefix, QWidget* parent = nullptr);
  void setGroups(const AiSignalGroups& groups, bool compact);
  [[nodiscard]] QSize sizeHint() const override;

 private:
  QString _keyPrefix;
  AiSignalGroups _groups;
  bool _compact = false;
};

class AiSignalsFab final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 44;
  static constexpr int kVisMs = 220;
  static constexpr int kEnterMs = 1400;
  static constexpr int kNarrow = 640;
  static constexpr int kSheetBelow = 768;

  struct Sources {
    DvTaskTitleLookup taskTitleById;
    DvSubtaskTitleLookup subtaskTitleById;
    std::function<void(const QString& taskId)> openTask;
  };

  AiSignalsFab(TaskSignalsController& controller, Sources sources, Clock& now = SystemClock::instance(),
               QWidget* parent = nullptr);
  ~AiSignalsFab() override;

  void setBottomOffset(double offset);
  // While set in a narrow window, the button shows only its glyph.
  void setCollapsed(bool collapsed);
  // Called when the button's size changes, so its column is laid out again.
  void setOnResized(std::function<void()> fn) { _onResized = std::move(fn); }

  [[nodiscard]] const std::vector<TaskSignal>& shownSignals() const { return _view; }
  [[nodiscard]] int attentionCount() const { return _attention; }
  [[nodiscard]] double visibility() const { return _vis.value(); }
  [[nodiscard]] bool shimmering() const { return _enter != nullptr; }
  [[nodiscard]] bool collapsedNow() const;
  [[nodiscard]] DvPressable* body() const;
  [[nodiscard]] DvRoute* panelRoute() const;
  // Opens the panel as a tap on the button does.
  void openPanel();

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  class Body;
  void onSignalsChanged();
  void startEnter();
  void refresh();
  void place();
  [[nodiscard]] double curved() const;
  [[nodiscard]] QSize bodySize() const;

  QPointer<TaskSignalsController> _controller;
  Sources _sources;
  Clock& _now;
  double _bottomOffset = 0;
  bool _collapsed = false;
  DvAnimation _vis;
  bool _hiding = false;
  DvAnimation* _enter = nullptr;
  DvAnimation _width;
  std::vector<TaskSignal> _view;
  int _attention = 0;
  // The count the last change computed, also when the button fades out.
  int _attentionSeen = 0;
  bool _firstPass = false;
  Body* _body = nullptr;
  AiSignalsGroupChips* _chips = nullptr;
  QPointer<DvRoute> _panel;
  std::function<void()> _onResized;
};

// The list the button opens.
class AiSignalsPanel final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 380;

  AiSignalsPanel(TaskSignalsController& controller, AiSignalsFab::Sources sources, Clock& now, bool sheet,
                 DvRoute* route, QWidget* parent = nullptr);
  [[nodiscard]] bool sheet() const { return _sheet; }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuild();

  QPointer<TaskSignalsController> _controller;
  AiSignalsFab::Sources _sources;
  Clock& _now;
  bool _sheet;
  QPointer<DvRoute> _route;
  bool _closing = false;
  AiSignalsGroupChips* _chips = nullptr;
  QWidget* _list = nullptr;
};

}  // namespace dravel
