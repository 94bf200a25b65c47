// The frame the task dialogs share: a card on the surface colour with a
// border and rounded corners, and the one-unit lines between its parts.
#pragma once

#include <QScrollArea>
#include <QWidget>

namespace dravel {

class DvLabel;
class DvIconButton;

// Paints `widget` as a card: the surface colour, a border, corners of `radius`.
void paintTaskCard(QWidget* widget, double radius);

// A one-unit line in the palette's row-line colour.
class TaskRule final : public QWidget {
  Q_OBJECT

 public:
  explicit TaskRule(QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override { return {1, 1}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A body that scrolls once it is taller than `maxHeight`; its height follows
// the content's height for the width it gets, wrapped texts included. The
// wheel scrolls it; no platform scroll bar is drawn.
class TaskBodyScroll final : public QScrollArea {
  Q_OBJECT

 public:
  TaskBodyScroll(QWidget* content, int maxHeight, QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return {0, 0}; }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int _max;
};

// Places the route holding `card` again once the layouts have taken the
// changes just made (their requests are posted, so this waits a turn).
void relayoutRouteSoon(QWidget* card);

// A heading row: the title at the left, a close button ("Cerrar") at the right.
[[nodiscard]] QWidget* taskDialogHeader(DvLabel* title, DvIconButton* close);

}  // namespace dravel
