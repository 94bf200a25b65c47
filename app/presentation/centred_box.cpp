#include "app/presentation/centred_box.h"

#include <QEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace dravel {

CentredBox::CentredBox(QWidget* child, int maxWidth, int margin, QWidget* parent)
    : QWidget(parent), _child(child), _maxWidth(maxWidth), _margin(margin) {
  _child->setParent(this);
  _child->installEventFilter(this);
  // Read by scroll areas that size a resizable page by its height for a width.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int CentredBox::childWidth(int width) const { return std::max(0, std::min(_maxWidth, width - 2 * _margin)); }

int CentredBox::childHeight(int width) const {
  const int hinted =
      _child->hasHeightForWidth() ? _child->heightForWidth(width) : _child->sizeHint().height();
  return std::max(hinted, _child->minimumSizeHint().height());
}

QSize CentredBox::sizeHint() const { return {_maxWidth + 2 * _margin, childHeight(_maxWidth) + 2 * _margin}; }

QSize CentredBox::minimumSizeHint() const {
  const int width = std::min(_maxWidth, _child->minimumSizeHint().width());
  return {width + 2 * _margin, childHeight(width) + 2 * _margin};
}

int CentredBox::heightForWidth(int width) const { return childHeight(childWidth(width)) + 2 * _margin; }

void CentredBox::place() {
  const int w = childWidth(width());
  const int h = childHeight(w);
  _child->setGeometry((width() - w) / 2, std::max(_margin, (height() - h) / 2), w, h);
}

void CentredBox::resizeEvent(QResizeEvent*) { place(); }

bool CentredBox::eventFilter(QObject* watched, QEvent* event) {
  // The child's content changed size (a message appeared, a form swapped).
  if (watched == _child && event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    place();
  }
  return false;
}

QVBoxLayout* centredColumn(QWidget* view, int maxWidth, int gap) {
  auto* outer = new QVBoxLayout(view);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* holder = new QWidget;
  outer->addWidget(new CentredBox(holder, maxWidth, gap * 2, view));
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(gap);
  return column;
}

}  // namespace dravel
