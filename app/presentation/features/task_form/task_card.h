// The frame the task dialogs share: a card on the surface colour with a
// border and rounded corners, and the one-unit lines between its parts.
#pragma once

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

// A heading row: the title at the left, a close button ("Cerrar") at the right.
[[nodiscard]] QWidget* taskDialogHeader(DvLabel* title, DvIconButton* close);

}  // namespace dravel
