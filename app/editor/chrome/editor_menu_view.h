// The native chrome's slash or mention menu at the page's caret: the tabs of
// a mention menu, fixed rows of 36 and the empty text. It takes no focus;
// taps go back to the page through the chrome controller.
#pragma once

#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <vector>

#include "app/editor/bridge/editor_menu_data.h"
#include "app/ui/controls/dv_pressable.h"
#include "app/ui/foundation/dv_motion.h"

namespace dravel {

class EditorChromeController;

// One tab of the menu's tab bar.
class EditorMenuTabButton final : public DvPressable {
  Q_OBJECT

 public:
  EditorMenuTabButton(EditorMenuTab tab, bool active, Action onTap, QWidget* parent = nullptr);
  void setTab(const EditorMenuTab& tab, bool active);
  [[nodiscard]] bool active() const { return _active; }
  [[nodiscard]] bool accessibleSelected() const override { return _active; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  EditorMenuTab _tab;
  bool _active;
};

// One row of the menu list.
class EditorMenuRow final : public DvPressable {
  Q_OBJECT

 public:
  EditorMenuRow(EditorMenuItem item, bool selected, Action onTap, QWidget* parent = nullptr);
  void setItem(const EditorMenuItem& item, bool selected);
  [[nodiscard]] bool selected() const { return _selected; }
  [[nodiscard]] bool accessibleSelected() const override { return _selected; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  EditorMenuItem _item;
  bool _selected;
};

class EditorMenuView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kEnterMs = 150;

  EditorMenuView(EditorChromeController* controller, EditorMenuData menu, QWidget* parent = nullptr);

  // The room around the box its shadow takes; the view's geometry is the box plus these.
  [[nodiscard]] static QMargins shadowMargins();
  void setBoxGeometry(const QRect& box);

  // Shows an updated menu in place; the list keeps its scroll position.
  void setMenu(const EditorMenuData& menu);
  [[nodiscard]] const EditorMenuData& menu() const { return _menu; }
  [[nodiscard]] QScrollArea* list() const { return _list; }
  [[nodiscard]] bool entering() const { return _enter.running(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild(const EditorMenuData* previous);
  void layoutBox();
  void scrollToSelected();
  [[nodiscard]] QString emptyText() const;

  QPointer<EditorChromeController> _controller;
  EditorMenuData _menu;
  QWidget* _box = nullptr;
  QWidget* _tabBar = nullptr;
  std::vector<EditorMenuTabButton*> _tabs;
  QScrollArea* _list = nullptr;
  QWidget* _rowsHost = nullptr;
  std::vector<EditorMenuRow*> _rows;
  DvAnimation _enter;
  QPixmap _shot;
  bool _capturing = false;
};

}  // namespace dravel
