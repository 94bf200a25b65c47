// What the workflow view changes in the flow: moves by drop, step and
// section, removal, the entries' status controls with completion and undo,
// and the leave transition of an entry being taken out. Every operation
// checks its guard again when it runs, and after each await does nothing
// more once the view is gone.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/models/records/task_item.h"
#include "app/models/records/workflow_item.h"
#include "app/ui/foundation/dv_motion.h"

namespace dravel {

class DravelController;
class WorkflowViewHost;

// The status a tap on a task's status control sets.
[[nodiscard]] QString workflowRotatedStatus(const QString& status);

// A group's, sprint's or document's state as the workflow sees it.
struct WorkflowEntityState {
  QString status;
  std::optional<QString> customStatusId;
  friend bool operator==(const WorkflowEntityState&, const WorkflowEntityState&) = default;
};
[[nodiscard]] WorkflowEntityState workflowEntityState(const DravelController& controller, const QString& type,
                                                      const QString& id);
// "<kind> completado y quitado del flujo".
[[nodiscard]] QString workflowEntityCompletedText(const QString& type);

// Tells the leave transitions and status controls that the leaving set changed.
class WorkflowLeaveSignal final : public QObject {
  Q_OBJECT

 signals:
  void changed();
};

class WorkflowOperations {
 public:
  static constexpr int kLeaveMs = 220;
  static constexpr int kStatusBox = 28;
  static constexpr int kStatusIcon = 15;
  static constexpr int kStatusMenuWidth = 220;
  static constexpr int kStatusMenuMaxHeight = 420;

  // `view` is the widget whose life bounds every continuation; toasts show over it.
  // The host's leaving set starts empty: an earlier view's entries stopped leaving with it.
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

  // The control entryStatus draws in; null when the entry has none.
  [[nodiscard]] QWidget* entryStatusControl(const WorkflowItem& entry, QWidget* parent);
  // The 28-wide status control of a task entry ("workflow-status-<id>").
  [[nodiscard]] QWidget* taskStatusControl(const WorkflowItem& entry, const TaskItem& task, QWidget* parent);
  [[nodiscard]] bool taskStatusEnabled(const TaskItem& task) const;
  // The status menu at `anchor`, then the chosen status.
  QCoro::Task<> statusMenu(QWidget* anchor, TaskItem task);
  QCoro::Task<> rotateTask(TaskItem task);
  // Sets a task's status; a completion while the flow may change takes the
  // entry out with an undo offer.
  QCoro::Task<> setTaskStatus(TaskItem task, QString status, std::optional<QString> customStatusId);
  // The same for a group, sprint or document entry; a completion that cannot
  // leave the flow puts the previous state back.
  QCoro::Task<> setEntityStatus(WorkflowItem entry, QString status, std::optional<QString> customStatusId);
  // Asks, then clears the whole flow if the same user may still change it.
  QCoro::Task<> confirmClearWorkflow();

  [[nodiscard]] WorkflowLeaveSignal& leaveSignal() { return _leaveSignal; }

 private:
  void _setLeaving(const QString& key, bool leaving);
  [[nodiscard]] int _indexOf(const WorkflowRef& ref) const;
  // Waits out the leave transition on the kit clock (none under reduced motion).
  QCoro::Task<> _leaveDelay();

  WorkflowViewHost& _host;
  DravelController& _controller;
  QPointer<QWidget> _view;
  WorkflowLeaveSignal _leaveSignal;
};

}  // namespace dravel
