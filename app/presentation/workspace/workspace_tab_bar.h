// The row of workspace tabs above the views: a fixed home tab, then task,
// document and focus tabs, with close buttons, middle-click close and
// sideways drag to reorder. It keeps no tab data: the screen hands it the
// items on every rebuild.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace dravel {

struct WorkspaceTabBarItem {
  int uid = 0;
  QString title;
  // A glyph of the Lucide icon font.
  char32_t icon = 0;
  bool closable = false;

  friend bool operator==(const WorkspaceTabBarItem&, const WorkspaceTabBarItem&) = default;
};

class WorkspaceTabBar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 40;
  static constexpr double kHomeWidth = 92;
  static constexpr double kMinTabWidth = 112;
  static constexpr double kMaxTabWidth = 208;

  using OnSelect = std::function<void(int uid)>;
  using OnClose = std::function<void(int uid)>;
  // List indices; `to` is the tab's final index.
  using OnReorder = std::function<void(int from, int to)>;

  explicit WorkspaceTabBar(QWidget* parent = nullptr);

  // Reconciles the drawn tabs by uid, so hover, fades and a drag survive.
  void setItems(std::vector<WorkspaceTabBarItem> items, int activeUid);
  void setOnSelect(OnSelect fn) { _onSelect = std::move(fn); }
  void setOnClose(OnClose fn) { _onClose = std::move(fn); }
  void setOnReorder(OnReorder fn) { _onReorder = std::move(fn); }

  [[nodiscard]] const std::vector<WorkspaceTabBarItem>& items() const { return _items; }
  [[nodiscard]] int activeUid() const { return _activeUid; }
  [[nodiscard]] std::optional<int> draggingUid() const { return _draggingUid; }

  // The width the tab row may take on a bar `barWidth` wide.
  [[nodiscard]] static double rowWidthFor(double barWidth);
  // The width of every tab but home, for `count` items on a row `rowWidth` wide.
  [[nodiscard]] static double tabWidthFor(int count, double rowWidth);
  // The width of the row's content for `count` items of `tabWidth`.
  [[nodiscard]] static double contentWidthFor(int count, double tabWidth);
  // The left edge of the tab at `index`.
  [[nodiscard]] static double slotX(int index, double tabWidth);

 private:
  class Tab;

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

  // Places the row and every tab; `animate` slides tabs to new slots.
  void relayout(bool animate);
  [[nodiscard]] int indexOf(int uid) const;
  [[nodiscard]] double tabWidth() const;
  // Scrolls the row sideways, kept within its content.
  void scrollBy(double logical);
  void select(int uid);
  void close(int uid);
  // Drag steps of the tab `uid`; steps of any other tab than the dragged one are dropped.
  void startDrag(int uid);
  void updateDrag(int uid, double dx);
  void endDrag(int uid);

  std::vector<WorkspaceTabBarItem> _items;
  int _activeUid = 0;
  std::optional<int> _draggingUid;
  double _dragX = 0;
  // A reorder was asked for and its new order has not come back yet: asking
  // again from the old order would move the wrong tab.
  bool _reorderPending = false;
  OnSelect _onSelect;
  OnClose _onClose;
  OnReorder _onReorder;

  QWidget* _freeArea = nullptr;
  QWidget* _rowBox = nullptr;
  QWidget* _rowContent = nullptr;
  double _scroll = 0;  // logical pixels the row is scrolled to the left
  std::map<int, Tab*> _tabs;
};

}  // namespace dravel
