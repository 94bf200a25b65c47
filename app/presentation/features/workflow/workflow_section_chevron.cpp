#include "app/presentation/features/workflow/workflow_section_chevron.h"

#include <QPainter>
#include <cmath>

#include "app/ui/foundation/dv_icon.h"
#include "app/ui/foundation/dv_palette.h"
#include "app/ui/foundation/dv_tokens.h"

namespace dravel {

WorkflowSectionChevron::WorkflowSectionChevron(bool collapsed, QWidget* parent)
    : QWidget(parent), _collapsed(collapsed), _turn(collapsed ? 1 : 0) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(&_turn, &DvAnimation::valueChanged, this, [this] { update(); });
}

void WorkflowSectionChevron::setCollapsed(bool collapsed) {
  if (collapsed == _collapsed) return;
  _collapsed = collapsed;
  _turn.animateTo(collapsed ? 1 : 0, DvMotion::visible(this, kTurnMs), QEasingCurve::InOutCubic);
}

QSize WorkflowSectionChevron::sizeHint() const {
  const int side = static_cast<int>(std::ceil(DvTokens::px(this, kSize)));
  return {side, side};
}

void WorkflowSectionChevron::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(rect());
  painter.translate(box.center());
  painter.rotate(-90 * _turn.value());
  painter.translate(-box.center());
  dvPaintIcon(painter, box, "chevron-down", DvTokens::px(this, kSize), DravelPalette::of(this).iconColor());
}

}  // namespace dravel
