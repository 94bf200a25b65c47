// One canvas column's list: its header, its group cards and a tail, the
// drop target of dragged groups with the bar where one would land, the
// drag source of each card, and the auto-scroll of the column and the
// canvas around it while a group or a task is dragged.
#pragma once

#include <QMargins>
#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "app/models/records/task_group.h"
#include "app/ui/foundation/dv_paint.h"

namespace dravel {

class CanvasGroupDrag;
class DravelController;
class DvAnimatedColumn;
class TaskDrag;

class CanvasColumnGroups final : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int kEmptyArea = 120;
  static constexpr int kTailSpace = 120;
  static constexpr int kFeedbackWidth = 260;
  static constexpr int kAncestorLimit = 4;

  // Given a group and the card shown for it (null the first time), returns
  // the card to show: the same one updated, or a new one.
  using CardBuilder = std::function<QWidget*(const TaskGroup& group, QWidget* shown)>;

  CanvasColumnGroups(DravelController& controller, int columnIndex, QWidget* parent = nullptr);
  ~CanvasColumnGroups() override;

  // The list: the header first (the column takes it), the groups in order,
  // then the trailing control when given (the column takes it too; a null
  // one removes the one it had). With `fill`, the cards not built yet are
  // built only while they fill that much from the column's top (at its
  // width); the others wait for buildWaiting().
  void setGroups(std::vector<TaskGroup> groups, const CardBuilder& build, QWidget* header, QWidget* trailing,
                 QMargins insets, std::optional<QSize> fill = std::nullopt);
  // Builds the next `count` cards that wait, in order, from the groups last set.
  void buildWaiting(int count);
  [[nodiscard]] int waitingCards() const;
  void setIsUserDragging(std::function<bool()> test);

  [[nodiscard]] int columnIndex() const { return _columnIndex; }
  [[nodiscard]] std::optional<int> hoverSlot() const { return _hoverSlot; }
  [[nodiscard]] QWidget* cardOf(const QString& groupId) const;
  [[nodiscard]] bool autoScrolling() const { return _ticker.running(); }
  // The slot a group dropped at the global `pointer` would take.
  [[nodiscard]] int slotFor(QPoint pointer) const;

  // Follows the pointer with the column's own list and/or the scroll areas
  // around it, every 16 ms until stopped.
  void autoScroll(QPoint pointer, bool own = true, bool ancestors = true);
  void stopScroll();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Entry;
  class Tail;

  void fit();
  void setHoverSlot(std::optional<int> slot);
  void refreshBars();
  void connectWindowState();
  void onTaskPointer();
  void tick();
  [[nodiscard]] std::optional<int> draggedIndex() const;
  [[nodiscard]] bool acceptsGroup(const TaskGroup& group) const;
  Entry* entryFor(const TaskGroup& group, const CardBuilder& build);
  [[nodiscard]] Entry* builtEntry(const QString& groupId) const;
  // Lists the header, the built cards in order and the tail.
  void listChildren();

  DravelController& _controller;
  const int _columnIndex;
  std::vector<TaskGroup> _groups;
  CardBuilder _build;
  QWidget* _content;
  DvAnimatedColumn* _list;
  QPointer<QWidget> _header;
  Tail* _tail;
  std::map<QString, QPointer<Entry>> _entries;
  QMargins _insets;
  std::optional<int> _hoverSlot;
  std::function<bool()> _dragging;
  QPointer<TaskDrag> _taskDrag;
  QPointer<CanvasGroupDrag> _groupDrag;
  std::optional<QPoint> _scrollPointer;
  bool _scrollOwn = true;
  bool _scrollAncestors = true;
  DvTicker _ticker;
};

}  // namespace dravel
