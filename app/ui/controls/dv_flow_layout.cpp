#include "app/ui/controls/dv_flow_layout.h"

#include <algorithm>

namespace dravel {

DvFlowLayout::DvFlowLayout(QWidget* parent, int spacing) : QLayout(parent), _gap(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

DvFlowLayout::~DvFlowLayout() {
  for (auto* item : _items) delete item;
}

void DvFlowLayout::setGap(int gap) {
  _gap = gap;
  invalidate();
}

void DvFlowLayout::setLineGap(int gap) {
  _lineGap = gap;
  invalidate();
}

void DvFlowLayout::addItem(QLayoutItem* item) { _items.push_back(item); }

QLayoutItem* DvFlowLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? _items[static_cast<size_t>(index)] : nullptr;
}

QLayoutItem* DvFlowLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = _items[static_cast<size_t>(index)];
  _items.erase(_items.begin() + index);
  return item;
}

int DvFlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize DvFlowLayout::sizeHint() const {
  int w = 0, h = 0;
  for (auto* item : _items) {
    w += item->sizeHint().width() + _gap;
    h = std::max(h, item->sizeHint().height());
  }
  return {w, h};
}

QSize DvFlowLayout::minimumSize() const {
  QSize size;
  for (auto* item : _items) size = size.expandedTo(item->minimumSize());
  return size;
}

void DvFlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

void DvFlowLayout::setLineAlignment(Qt::Alignment alignment) {
  _lineAlignment = alignment;
  invalidate();
}

int DvFlowLayout::arrange(const QRect& rect, bool apply) const {
  int x = rect.x(), y = rect.y(), lineHeight = 0;
  // The items of the current line, placed once its height is known.
  std::vector<std::pair<QLayoutItem*, QRect>> line;
  const auto placeLine = [&] {
    if (!apply) return;
    for (auto& [item, box] : line) {
      if (_lineAlignment & Qt::AlignBottom) box.moveTop(y + lineHeight - box.height());
      if (_lineAlignment & Qt::AlignVCenter) box.moveTop(y + (lineHeight - box.height()) / 2);
      item->setGeometry(box);
    }
    line.clear();
  };
  for (auto* item : _items) {
    if (item->isEmpty()) continue;
    QSize hint = item->sizeHint();
    hint.setWidth(std::min(hint.width(), rect.width()));
    if (item->hasHeightForWidth()) hint.setHeight(item->heightForWidth(hint.width()));
    if (x > rect.x() && x + hint.width() > rect.right() + 1) {
      placeLine();
      x = rect.x();
      y += lineHeight + (_lineGap < 0 ? _gap : _lineGap);
      lineHeight = 0;
    }
    line.emplace_back(item, QRect(QPoint(x, y), hint));
    x += hint.width() + _gap;
    lineHeight = std::max(lineHeight, hint.height());
  }
  placeLine();
  return y + lineHeight - rect.y();
}

}  // namespace dravel
