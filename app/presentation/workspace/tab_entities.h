// What the tab session and the entity tab layer both ask of a tab: whether
// it shows a task or a document, and the controller's row it names.
#pragma once

#include <QString>

#include "app/presentation/workspace/workspace_tabs.h"
#include "app/state/row_list.h"

namespace dravel {

[[nodiscard]] inline bool isEntityTab(const WorkspaceTab& tab) {
  return tab.kind == WorkspaceTabKind::task || tab.kind == WorkspaceTabKind::document;
}

// The row with `id`, through the list's id index.
template <typename T>
[[nodiscard]] const T* rowWithId(const RowList<T>& rows, const QString& id) {
  const auto at = rows.indexOf(id);
  return at ? &rows[*at] : nullptr;
}

}  // namespace dravel
