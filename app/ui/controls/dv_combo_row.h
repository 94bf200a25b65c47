// One pressable row of a suggestion, choice or combobox list.
#pragma once

#include <QScrollArea>

#include "app/ui/controls/dv_pressable.h"
#include "app/ui/overlays/dv_menu_item.h"

namespace dravel {

class DvComboRow final : public DvPressable {
  Q_OBJECT

 public:
  DvComboRow(DvMenuItem item, Action onTap, QWidget* parent = nullptr);

  void setItem(DvMenuItem item);
  [[nodiscard]] const DvMenuItem& item() const { return _item; }
  // Drawn with the hover surface: the keyboard's current row.
  void setHighlighted(bool highlighted);
  [[nodiscard]] bool highlighted() const { return _highlighted; }
  // The current value: the alternate surface and a check mark.
  void setSelected(bool selected);
  [[nodiscard]] bool selected() const { return _selected; }

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DvMenuItem _item;
  bool _highlighted = false;
  bool _selected = false;
};

// A frameless vertical scroll area that asks for its content's height, up to
// `maxHeight` logical pixels.
class DvBoundedScroll final : public QScrollArea {
  Q_OBJECT

 public:
  DvBoundedScroll(QWidget* content, int maxHeight, QWidget* parent = nullptr);
  void setMaxHeight(int maxHeight);
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int _max;
};

}  // namespace dravel
