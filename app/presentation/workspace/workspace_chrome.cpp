#include "app/presentation/workspace/workspace_chrome.h"

namespace dravel {

int workspaceTopBarHeight(double width) { return width >= 1024 ? 68 : 60; }

WorkspaceTopOverlay::WorkspaceTopOverlay(WorkspaceChromeActions, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("workspace-top-overlay"));
}

void WorkspaceTopOverlay::sync(const WorkspaceChromeState&) {}

int WorkspaceTopOverlay::overlayHeight() const { return height(); }

WorkspaceBottomOverlay::WorkspaceBottomOverlay(WorkspaceChromeActions, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("workspace-bottom-overlay"));
}

void WorkspaceBottomOverlay::sync(const WorkspaceChromeState&) {}

int WorkspaceBottomOverlay::overlayHeight() const { return height(); }

}  // namespace dravel
