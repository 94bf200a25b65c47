// The slot after the last column of the wide canvas: a tap makes a new
// empty column, a dragged group dropped on it moves into a new column.
#pragma once

#include <QPointer>

#include "app/ui/controls/dv_pressable.h"

namespace dravel {

class CanvasGroupDrag;
class DravelController;

// A rounded rectangle (radius 12) filled when `fill` is valid, then outlined
// 1 px wide in 4 px dashes with 4 px gaps.
void _DashedRRect(QPainter& painter, const QRectF& rect, const QColor& outline,
                  const QColor& fill = QColor());

class CanvasNewColumnSlot final : public DvPressable {
  Q_OBJECT

 public:
  static constexpr QSize kIdle{240, 44};
  static constexpr QSize kDropping{330, 240};

  explicit CanvasNewColumnSlot(DravelController& controller, QWidget* parent = nullptr);
  void sync();
  [[nodiscard]] bool groupHovers() const { return _hovers; }
  [[nodiscard]] bool dropping() const;

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void connectWindowState();
  DravelController& _controller;
  QPointer<CanvasGroupDrag> _groupDrag;
  bool _hovers = false;
};

}  // namespace dravel
