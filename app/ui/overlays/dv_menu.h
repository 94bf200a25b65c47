// Popup menus over `DvMenuItem`s in the window's overlay stack: anchored at a
// box or a point, with headings, dividers, shortcut hints and submenus, driven
// by pointer and keyboard; and the menu button that opens one from its face.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/ui/overlays/dv_menu_item.h"

namespace dravel {

class DvRoute;

struct DvMenuOptions {
  std::optional<int> width;
  std::optional<int> maxHeight;
  // The entry whose id equals this is marked.
  QString selected;
  bool matchAnchorWidth = false;
  // `width` is the least: the menu widens to its widest entry.
  bool growToFit = false;
};

// The card of an open menu.
class DvMenuPanel final : public QWidget {
  Q_OBJECT

 public:
  using Choose = std::function<void(const QString&)>;

  DvMenuPanel(const std::vector<DvMenuItem>& items, DvMenuOptions options, QWidget* parent = nullptr);

  [[nodiscard]] const std::vector<DvMenuItem>& entries() const { return _entries; }
  // The row the keyboard or pointer is on, -1 for none.
  [[nodiscard]] int highlighted() const { return _highlighted; }
  void setHighlighted(int index);
  // Chooses the highlighted row (opens its submenu when it has one).
  void activateHighlighted();
  // The open submenu's panel, or null.
  [[nodiscard]] DvMenuPanel* submenu() const;
  [[nodiscard]] QRect rowRect(int index) const;

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  friend DvRoute* dvOpenMenu(QWidget*, const QRect&, const std::vector<DvMenuItem>&, DvMenuOptions);
  void choose(const QString& id);
  void openSubmenu(int index);
  [[nodiscard]] int rowAt(const QPoint& pos) const;
  [[nodiscard]] int contentHeight() const;
  void scrollTo(int index);

  std::vector<DvMenuItem> _entries;
  DvMenuOptions _options;
  std::vector<int> _tops;  // each row's top within the content
  int _highlighted = -1;
  int _scroll = 0;
  QPointer<DvRoute> _child;
  Choose _parentChoose;  // set on submenus: the choice closes the menus below too
};

// Opens a menu whose anchor is `anchorInWindow` (a point is a box of size 1);
// the route completes with the chosen id. Null when the context has no window.
DvRoute* dvOpenMenu(QWidget* context, const QRect& anchorInWindow, const std::vector<DvMenuItem>& items,
                    DvMenuOptions options = {});

// A menu under `anchor`'s box; the chosen id, none when dismissed.
QCoro::Task<std::optional<QString>> showDvMenu(QWidget* anchor, std::vector<DvMenuItem> items,
                                               DvMenuOptions options = {});
// A menu at `point` of `context` (for secondary taps and long presses).
QCoro::Task<std::optional<QString>> showDvMenuAt(QWidget* context, QPoint point,
                                                 std::vector<DvMenuItem> items, DvMenuOptions options = {});

// A face that opens a menu under itself; a choice calls onSelected with the id,
// closing without one does nothing.
class DvMenuButton final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDefaultWidth = 260;
  using Open = std::function<void()>;
  // Makes the face, given the action that opens the menu.
  using FaceBuilder = std::function<QWidget*(QWidget* parent, Open open)>;

  explicit DvMenuButton(FaceBuilder face, QWidget* parent = nullptr);

  void setItems(std::vector<DvMenuItem> items) { _items = std::move(items); }
  void setOnSelected(std::function<void(const QString&)> fn) { _onSelected = std::move(fn); }
  void setSelected(QString id) { _selected = std::move(id); }
  void setMenuWidth(int width) { _width = width; }
  [[nodiscard]] QWidget* face() const { return _face; }
  // The open menu's route, or null.
  [[nodiscard]] DvRoute* openRoute() const { return _route; }

  // Opens the menu (what the face's action does).
  void open();

 private:
  QWidget* _face = nullptr;
  std::vector<DvMenuItem> _items;
  std::function<void(const QString&)> _onSelected;
  QString _selected;
  int _width = kDefaultWidth;
  QPointer<DvRoute> _route;
};

// `widget`'s box in its window's coordinates.
[[nodiscard]] QRect dvBoxInWindow(const QWidget* widget);

}  // namespace dravel
