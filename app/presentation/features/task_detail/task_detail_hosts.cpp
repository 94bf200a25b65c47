#include "app/presentation/features/task_detail/task_detail_hosts.h"

#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

DvRoute* showTaskDetail(QWidget* context, DravelController& controller, const TaskItem& task, TaskDetailHost host,
                        const WorkspacePresenters& presenters) {
  host.onClose = {};
  host.guard = {};
  DvRouteOptions options;
  options.placement = DvRoutePlacement::centered;
  options.margin = 0;
  return DvRoute::push(
      context, [&](DvRoute*) { return new TaskDetail(controller, task, std::move(host), presenters); }, options);
}

TaskDetail* taskDetailTabView(DravelController& controller, const TaskItem& task, const EntityTabContext& context,
                              const WorkspacePresenters& presenters) {
  TaskDetailHost host;
  host.onOpenInTab = context.openTaskTab;
  host.onClose = context.close;
  host.guard = context.guard;
  return new TaskDetail(controller, task, std::move(host), presenters);
}

void installTaskDetailPresenters(WorkspacePresenters& presenters, DravelController& controller) {
  // The presenters are copied into each detail after they are complete, so
  // a detail opens further details and notes through the same set.
  auto shared = std::make_shared<WorkspacePresenters>();
  presenters.showTask = [&controller, shared](QWidget* context, const TaskItem& task,
                                              std::function<void(const TaskItem&)> openInTab) {
    TaskDetailHost host;
    host.onOpenInTab = std::move(openInTab);
    showTaskDetail(context, controller, task, std::move(host), *shared);
  };
  presenters.taskTabView = [&controller, shared](const TaskItem& task, const EntityTabContext& context) -> QWidget* {
    return taskDetailTabView(controller, task, context, *shared);
  };
  *shared = presenters;
}

}  // namespace dravel
