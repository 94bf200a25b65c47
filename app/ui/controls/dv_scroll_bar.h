// The kit's scroll bar: a thin rounded thumb on a clear track, painted from
// the window's palette, so no platform bar shows light in a dark theme.
#pragma once

#include <QScrollBar>

#include "app/ui/foundation/dv_style.h"

class QScrollArea;

namespace dravel {

class DvScrollBar final : public QScrollBar {
  Q_OBJECT

 public:
  static constexpr double kThickness = kDvScrollBarThickness;
  explicit DvScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A page's vertical scroll area: frameless, resizing
// its content, with the kit's bar and no horizontal bar, on the page's own
// background.
QScrollArea* dvPageScrollArea(QWidget* parent, const QString& name);

}  // namespace dravel
