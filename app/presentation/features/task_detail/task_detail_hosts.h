// Where the task detail is shown in the main window: a dialog over the
// workspace, the content of a task tab, and the presenters that open them.
#pragma once

#include "app/presentation/features/task_detail/task_detail.h"

namespace dravel {

// A modal dialog holding a detail; the barrier and Escape ask the detail
// before it closes. Null when `context` has no window.
DvRoute* showTaskDetail(QWidget* context, DravelController& controller, const TaskItem& task,
                        TaskDetailHost host, const WorkspacePresenters& presenters);

// The detail filling a task tab: its close action closes the tab, and the
// tab's guard asks it before the tab bar closes it.
[[nodiscard]] TaskDetail* taskDetailTabView(DravelController& controller, const TaskItem& task,
                                            const EntityTabContext& context, const WorkspacePresenters& presenters);

// Fills `showTask` and `taskTabView` with the two above.
void installTaskDetailPresenters(WorkspacePresenters& presenters, DravelController& controller);

}  // namespace dravel
