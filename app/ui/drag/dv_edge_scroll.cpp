#include "app/ui/drag/dv_edge_scroll.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace dravel {

int edgeStep(int start, int end, int v) {
  int step = 0;
  if (start - kEdgeBand <= v && v < start + kEdgeBand) step = -kEdgeStep;
  if (end - kEdgeBand < v && v <= end + kEdgeBand) step = kEdgeStep;
  return step;
}

std::optional<int> edgeNudge(const QRect& box, DvScrollPosition position, QPoint pointer, bool horizontal) {
  const int v = horizontal ? pointer.x() : pointer.y();
  // QRect's right() and bottom() stop one pixel short of the far edge.
  const int start = horizontal ? box.left() : box.top();
  const int end = horizontal ? box.left() + box.width() : box.top() + box.height();
  const int step = edgeStep(start, end, v);
  if (step == 0) return std::nullopt;
  const int next = std::clamp(position.offset + step, position.minimum, position.maximum);
  if (next == position.offset) return std::nullopt;
  return next;
}

bool edgeNudge(QAbstractScrollArea* area, QPoint pointer, bool horizontal) {
  if (!area || !area->isVisible() || area->width() <= 0 || area->height() <= 0) return false;
  QScrollBar* bar = horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
  const QRect box(area->mapToGlobal(QPoint(0, 0)), area->size());
  const std::optional<int> next =
      edgeNudge(box, {bar->value(), bar->minimum(), bar->maximum()}, pointer, horizontal);
  if (!next) return false;
  bar->setValue(*next);
  return true;
}

bool dvScrollsSideways(const QAbstractScrollArea* area) {
  return area->horizontalScrollBar()->maximum() > 0 && area->verticalScrollBar()->maximum() == 0;
}

std::vector<QAbstractScrollArea*> dvEnclosingScrollAreas(const QWidget* widget, int limit) {
  std::vector<QAbstractScrollArea*> found;
  for (QWidget* at = widget ? widget->parentWidget() : nullptr; at && static_cast<int>(found.size()) < limit;
       at = at->isWindow() ? nullptr : at->parentWidget()) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(at)) found.push_back(area);
  }
  return found;
}

}  // namespace dravel
