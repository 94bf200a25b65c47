// Holds one child centred in its area, at most a given width wide and as
// tall as the child needs at that width, so wrapped text is never cut.
#pragma once

#include <QWidget>

class QVBoxLayout;

namespace dravel {

class CentredBox final : public QWidget {
  Q_OBJECT

 public:
  CentredBox(QWidget* child, int maxWidth, int margin, QWidget* parent = nullptr);

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  [[nodiscard]] int childWidth(int width) const;
  [[nodiscard]] int childHeight(int width) const;
  void place();

  QWidget* _child;
  int _maxWidth;
  int _margin;
};

// Fills `view` with a centred column at most `maxWidth` wide, its rows `gap`
// apart and `2 * gap` from the edges; the column's layout is returned.
QVBoxLayout* centredColumn(QWidget* view, int maxWidth, int gap);

}  // namespace dravel
