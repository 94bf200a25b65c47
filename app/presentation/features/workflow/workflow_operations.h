// What the workflow view changes in the flow: moves by drop, step and
// section, removal, the entries' status controls with completion and undo,
// and the leave transition of an entry being taken out. Every operation
// checks its guard again when it runs, and after each await does nothing
// more once the view is gone.
#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

#include "app/models/records/task_item.h"
#include "app/models/records/workflow_item.h"

namespace dravel {

class WorkflowViewHost;

class WorkflowOperations {
 public:
  // `view` is the widget whose life bounds every continuation; toasts show over it.
  WorkflowOperations(WorkflowViewHost& host, QWidget* view);

  // Moves the ref and its companions before or after the target.
  QCoro::Task<> moveWorkflow(WorkflowRef ref, WorkflowRef target, bool after);
  // One step up (-1) or down (+1) within the shown section list, over selected neighbours.
  void moveWorkflowStep(const WorkflowItem& entry, const std::vector<const WorkflowItem*>& list, int index,
                        int step);
  QCoro::Task<> moveWorkflowToSection(std::vector<WorkflowRef> refs, QString section);
  QCoro::Task<> removeWorkflow(std::vector<WorkflowRef> refs);

  // The entry's status control inside the AI draw-in, or null when it has none.
  [[nodiscard]] QWidget* entryStatus(const WorkflowItem& entry, QWidget* parent);
  // The row or card inside the transition that shrinks it away while it leaves.
  [[nodiscard]] QWidget* leave(const WorkflowItem& entry, QWidget* child);

 private:
  WorkflowViewHost& _host;
  QPointer<QWidget> _view;
};

}  // namespace dravel
