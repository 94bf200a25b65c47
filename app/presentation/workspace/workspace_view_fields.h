// The workspace screen's fields that tabs save and load: the view shown,
// the focus board's filters and the canvas's inline edit and open cards.
#pragma once

#include <QSet>
#include <QString>
#include <optional>

#include "app/models/logic/focus_filters.h"

namespace dravel {

// The screen fields that tabs save, load and rewrite. Views: 0 canvas,
// 1 workflow, 2 focus board, 3 calendar, 4 blockers, 5 documents, 6 flashcards.
struct WorkspaceViewFields {
  int view = 0;
  std::optional<QString> focusGroupId;
  // None: every task of the group.
  std::optional<QString> focusSprintId;
  QString focusQuery;
  QSet<QString> focusPeople;
  QSet<QString> focusTags;
  FocusDateScope focusDateScope = FocusDateScope::all;
  FocusWorkflowScope focusWorkflowScope = FocusWorkflowScope::all;
  // 0 board, 1 list, 2 calendar.
  int focusLayout = 0;
  int focusMobileColumn = 0;
  // Task ids.
  QSet<QString> focusSelection;
  bool focusDrawerOpen = false;
  // The view a narrow window's focus board goes back to.
  int focusOrigin = 0;
  // An inline group form holds unsaved input: tabs, focus opens and the
  // chrome stay put until it is saved or dropped.
  bool inlineFormDirty = false;
  std::optional<QString> editingGroupId;
  QSet<QString> expandedGroups;
  QSet<QString> groupDocumentsOpened;
  QSet<QString> groupDocumentsHidden;
  QSet<QString> groupDocumentCards;
  QSet<QString> workflowGroupFilter;

  friend bool operator==(const WorkspaceViewFields&, const WorkspaceViewFields&) = default;
};

}  // namespace dravel
