// Zen mode on the workspace screen: the flag and when it is active, leaving
// it by button and Escape, the strip over the workflow view, and the state
// of the subtask lists that the workflow rows and cards show.
#include <QKeyEvent>
#include <QPointer>

#include "app/platform/diagnostics.h"
#include "app/presentation/features/workflow/workflow_group_filter_popup.h"
#include "app/presentation/features/workflow/workflow_view.h"
#include "app/presentation/features/workflow/zen_controls.h"
#include "app/presentation/features/workflow/zen_subtasks.h"
#include "app/presentation/features/workflow/zen_subtasks_rules.h"
#include "app/presentation/workspace/workspace_screen.h"
#include "app/presentation/workspace/workspace_tab_session.h"
#include "app/state/controller/dravel_controller.h"
#include "app/state/prefs/workflow_zen_prefs.h"
#include "app/ui/overlays/dv_overlay.h"

namespace dravel {

namespace {

constexpr int kWorkflowView = 1;
constexpr double kTitleGapBefore = 4;
constexpr double kTitleGapAfter = 5;

QWidget* fixedGap(double width) {
  auto* gap = new QWidget;
  gap->setFixedWidth(static_cast<int>(width));
  gap->setAttribute(Qt::WA_TransparentForMouseEvents);
  return gap;
}

}  // namespace

bool WorkspaceScreen::zenActive() const {
  return _zen && _session->fields().view == kWorkflowView && !_activeIsEntityTab();
}

void WorkspaceScreen::enterZen() {
  if (_zen) return;
  _zen = true;
  rebuild();
}

void WorkspaceScreen::_exitZen() {
  if (!_zen) return;
  _zen = false;
  rebuild();
}

bool WorkspaceScreen::_onZenEscape(const QKeyEvent& event) {
  if (event.type() != QEvent::KeyPress || event.isAutoRepeat() || event.key() != Qt::Key_Escape) return false;
  if (!zenActive()) return false;
  if (dvRouteLiesAbove(this)) return false;
  if (!_workflowSelection.isEmpty()) {
    _workflowSelection.clear();
    rebuild();
  } else {
    _exitZen();
  }
  return true;
}

int WorkspaceScreen::_zenFocusEntries() const {
  // The view's focus list after the group and sprint filters, before zen's cut.
  const WorkflowView* view = workflowView();
  return view ? view->build().focusTotal : 0;
}

void WorkspaceScreen::_syncZenStrip() {
  const int focusEntries = _zenFocusEntries();
  _zenControls->sync(zenShownLimit(_zenPrefs.limit(), focusEntries), focusEntries, _subtasksSwitchOn(),
                     _zenPrefs.showTimer());
}

QString WorkspaceScreen::_subtasksView() const { return zenSubtasksView(_zen, _controller.workflowLayout); }

bool WorkspaceScreen::_subtasksSwitchOn() const {
  const QString view = _subtasksView();
  if (view == QLatin1String(kZenSubtasksViewZen)) return _zenPrefs.showSubtasks();
  if (view == QLatin1String(kZenSubtasksViewCards)) return _zenPrefs.cardsSubtasks();
  return _zenPrefs.listSubtasks();
}

void WorkspaceScreen::_setSubtasksSwitchOn(bool on) {
  const QString view = _subtasksView();
  if (view == QLatin1String(kZenSubtasksViewZen)) {
    _zenPrefs.setShowSubtasks(on);
  } else if (view == QLatin1String(kZenSubtasksViewCards)) {
    _zenPrefs.setCardsSubtasks(on);
  } else {
    _zenPrefs.setListSubtasks(on);
  }
  _zenSubtasksFlipped().clear();
  rebuild();
}

QSet<QString>& WorkspaceScreen::_zenSubtasksFlipped() { return _zenSubtasksFlippedByView[_subtasksView()]; }

bool WorkspaceScreen::_zenSubtasksOpen(const QString& taskId) {
  return dravel::zenSubtasksOpen(_subtasksSwitchOn(), _zenSubtasksFlipped(), taskId);
}

void WorkspaceScreen::_toggleZenSubtasks(const QString& taskId) {
  QSet<QString>& flipped = _zenSubtasksFlipped();
  if (!flipped.remove(taskId)) flipped.insert(taskId);
  rebuild();
}

bool WorkspaceScreen::_zenHasSubtasks(const WorkflowItem& entry, const TaskItem* task) const {
  return entry.workflowType == QLatin1String("task") && task && !zenVisibleSubtasks(*task).empty();
}

bool WorkspaceScreen::_zenSubtasksEditable(const TaskItem& task) const {
  return zenSubtasksEditable(_controller, task, _workflowLeaving);
}

ZenSubtasks* WorkspaceScreen::_zenSubtasks(const WorkflowItem& entry, const TaskItem* task, double indent,
                                          ZenSubtasks* reuse) {
  if (!_zenHasSubtasks(entry, task)) return nullptr;
  const TaskItem built = *task;
  QPointer<WorkspaceScreen> self(this);
  // The controller's copy of the task at the time of the change, so a second
  // quick change carries the first one.
  auto onChanged = [self, built](Subtask subtask, QString status) -> QCoro::Task<> {
    if (!self) co_return;
    DravelController& controller = self->_controller;
    const QString id = controller.resolveTaskId(built.id);
    TaskItem current = built;
    for (const TaskItem& candidate : controller.tasks) {
      if (candidate.id == id) {
        current = candidate;
        break;
      }
    }
    auto changing = controller.updateSubtaskStatus(std::move(current), std::move(subtask), std::move(status));
    co_await std::move(changing);
  };
  // A kept list carries on with its animation and the statuses chosen but not confirmed yet.
  if (reuse && reuse->taskId() == task->id) {
    reuse->setOnChanged(std::move(onChanged));
    reuse->setEditable(_zenSubtasksEditable(*task));
    reuse->setIndent(indent);
    reuse->setSubtasks(zenVisibleSubtasks(*task));
    reuse->setOpen(_zenSubtasksOpen(task->id));
    return reuse;
  }
  auto* list = new ZenSubtasks(task->id, zenVisibleSubtasks(*task), _zenSubtasksOpen(task->id), indent,
                               _zenSubtasksEditable(*task), std::move(onChanged), &_controller.taskSignals());
  list->setObjectName(QStringLiteral("zen-subtasks-host-") + task->id);
  return list;
}

std::vector<QWidget*> WorkspaceScreen::_zenTitleGap(const WorkflowItem& entry, const TaskItem* task,
                                                    double lineHeight, double top, ZenSubtasksChevron* reuse) {
  ZenSubtasksChevron* chevron = nullptr;
  if (_zenHasSubtasks(entry, task)) {
    const std::vector<Subtask> visible = zenVisibleSubtasks(*task);
    int done = 0;
    for (const Subtask& subtask : visible) {
      if (subtask.status == QLatin1String(kSubtaskCompleted)) ++done;
    }
    const QString id = task->id;
    QPointer<WorkspaceScreen> self(this);
    auto toggle = [self, id] {
      if (self) self->_toggleZenSubtasks(id);
    };
    // A kept chevron turns from where it stands.
    if (reuse) {
      reuse->setState(done, static_cast<int>(visible.size()), _zenSubtasksOpen(id), std::move(toggle), top,
                      lineHeight);
      chevron = reuse;
    } else {
      chevron = new ZenSubtasksChevron(id, done, static_cast<int>(visible.size()), _zenSubtasksOpen(id),
                                       std::move(toggle), top, lineHeight);
    }
  } else if (reuse) {
    reuse->setState(0, 0, false, {}, top, lineHeight);
    chevron = reuse;
  } else {
    chevron = new ZenSubtasksChevron(entry.id, 0, 0, false, {}, top, lineHeight);
  }
  return {fixedGap(kTitleGapBefore), chevron, fixedGap(kTitleGapAfter)};
}

void WorkspaceScreen::setWorkflowGroupFilter(const WorkflowGroupFilter& filter) {
  setWorkflowFilter(filter);
  rebuild();
}

QCoro::Task<> WorkspaceScreen::_workflowGroupFilter(QWidget* anchor) {
  QPointer<WorkspaceScreen> self(this);
  WorkflowGroupFilterAccess access{[self] { return self ? self->workflowFilter() : WorkflowGroupFilter{}; },
                                   [self](WorkflowGroupFilter filter) {
                                     if (self) self->setWorkflowGroupFilter(filter);
                                   }};
  auto showing = showWorkflowGroupFilter(anchor, _controller, std::move(access));
  co_await std::move(showing);
}

WorkflowToolbarState WorkspaceScreen::workflowToolbarState() {
  WorkflowToolbarState state;
  state.zen = _zen;
  state.subtasksOn = _subtasksSwitchOn();
  state.filter = workflowFilter();
  return state;
}

WorkflowToolbarActions WorkspaceScreen::workflowToolbarActions() {
  QPointer<WorkspaceScreen> self(this);
  WorkflowToolbarActions actions;
  actions.setSubtasks = [self](bool on) {
    if (self) self->_setSubtasksSwitchOn(on);
  };
  actions.enterZen = [self] {
    if (self) self->enterZen();
  };
  actions.openGroupFilter = [self](QWidget* anchor) {
    if (self) startCaught(self->_workflowGroupFilter(anchor), "workflow group filter");
  };
  actions.setSprint = [self](std::optional<QString> sprint) {
    if (!self) return;
    self->_workflowSprintFilter = std::move(sprint);
    self->rebuild();
  };
  return actions;
}

}  // namespace dravel
