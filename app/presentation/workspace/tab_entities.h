// Whether a tab shows a task or a document: the tabs whose views lie over
// the workspace views.
#pragma once

#include "app/presentation/workspace/workspace_tabs.h"

namespace dravel {

[[nodiscard]] inline bool isEntityTab(const WorkspaceTab& tab) {
  return tab.kind == WorkspaceTabKind::task || tab.kind == WorkspaceTabKind::document;
}

}  // namespace dravel
