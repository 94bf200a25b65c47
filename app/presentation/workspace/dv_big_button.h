// The large tile button: full width, at least 96 high, its content centred,
// outlined, and filled under the pointer; without an action it shows at half
// opacity and does not react.
#pragma once

#include <QPointer>

#include "app/ui/controls/dv_pressable.h"

class QGraphicsOpacityEffect;

namespace dravel {

class DvBigButton final : public DvPressable {
  Q_OBJECT

 public:
  static constexpr double kMinHeight = 96;

  // What the tile is drawn with; an invalid fill draws none.
  struct Look {
    QColor fill;
    QColor border;
    double opacity = 1;
  };

  // None for `onTap` disables the tile. The tile owns `child`.
  DvBigButton(Action onTap, QWidget* child, QWidget* parent = nullptr);

  [[nodiscard]] QWidget* child() const { return _child; }
  [[nodiscard]] Look look() const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override;
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  [[nodiscard]] int padding() const;
  [[nodiscard]] int childHeight(int innerWidth) const;
  void placeChild();
  // The content fades with the tile while it has no action.
  void applyOpacity();

  QPointer<QWidget> _child;
  QPointer<QGraphicsOpacityEffect> _fade;
};

}  // namespace dravel
