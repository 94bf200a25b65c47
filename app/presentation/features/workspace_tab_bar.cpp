#include "app/presentation/features/workspace_tab_bar.h"

#include <algorithm>
#include <cmath>

namespace dravel {

WorkspaceTabBar::WorkspaceTabBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("workspace-tab-bar"));
  setFixedHeight(kHeight);
}

void WorkspaceTabBar::setItems(std::vector<WorkspaceTabBarItem> items, int activeUid) {
  _items = std::move(items);
  _activeUid = activeUid;
  update();
}

double WorkspaceTabBar::rowWidthFor(double barWidth) { return std::max(0.0, barWidth - 8 - 32); }

double WorkspaceTabBar::tabWidthFor(int count, double rowWidth) {
  if (count < 2) return kMaxTabWidth;
  return std::clamp((rowWidth - kHomeWidth) / (count - 1), kMinTabWidth, kMaxTabWidth);
}

double WorkspaceTabBar::contentWidthFor(int count, double tabWidth) {
  return kHomeWidth + std::max(0, count - 1) * tabWidth;
}

double WorkspaceTabBar::slotX(int index, double tabWidth) {
  return index <= 0 ? 0 : kHomeWidth + (index - 1) * tabWidth;
}

}  // namespace dravel
