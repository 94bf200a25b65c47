#include "app/presentation/workspace/child_size.h"

#include <QWidget>
#include <algorithm>

namespace dravel {

QSize boundedHint(const QWidget* child, QSize hint) {
  return hint.expandedTo(child->minimumSize()).expandedTo(QSize(0, 0)).boundedTo(child->maximumSize());
}

int boundedHeight(const QWidget* child, int width) {
  const int h = child->hasHeightForWidth() ? child->heightForWidth(width) : child->sizeHint().height();
  return std::clamp(h, child->minimumHeight(), child->maximumHeight());
}

}  // namespace dravel
