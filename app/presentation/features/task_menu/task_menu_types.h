// What the callers of the task menus hand over: entries of their own and,
// for a selection of several items, the tasks among them.
#pragma once

#include <QSet>
#include <QString>
#include <functional>
#include <vector>

#include "app/models/records/task_item.h"
#include "app/ui/foundation/dv_icon.h"

namespace dravel {

// An entry a calling view adds to a task menu.
struct TaskMenuExtra {
  QString label;
  DvIconRef icon;
  std::function<void()> onTap;
  bool enabled = true;
};

// A selection of several items, handed to the bulk menu.
struct TaskBulkSelection {
  std::vector<TaskMenuExtra> extras;
  std::vector<TaskItem> tasks;
  // Selected items that are not tasks.
  int otherCount = 0;
  // Drops these task ids from the calling view's selection.
  std::function<void(const QSet<QString>&)> onRemoved;
};

// Opens the notes thread of a resource under `anchor`: the workspace's presenter.
using TaskNotesPresenter = std::function<void(QWidget* anchor, const QString& type, const QString& id)>;

}  // namespace dravel
