#include "app/presentation/features/workflow/workflow_toolbar.h"

#include "app/platform/diagnostics.h"
#include "app/presentation/features/workflow/workflow_toolbar_menus.h"
#include "app/presentation/features/workflow/zen_controls.h"
#include "app/presentation/features/workflow/zen_subtasks_rules.h"
#include "app/state/controller/dravel_controller.h"
#include "app/ui/controls/dv_button.h"
#include "app/ui/controls/dv_flow_layout.h"
#include "app/ui/controls/dv_select.h"
#include "app/ui/controls/dv_toggles.h"
#include "app/ui/overlays/dv_menu_item.h"

namespace dravel {

namespace {

constexpr auto kCards = "cards";
constexpr auto kList = "list";

}  // namespace

WorkflowToolbar::WorkflowToolbar(DravelController& controller, WorkflowToolbarActions actions, QWidget* parent)
    : QWidget(parent), _controller(controller), _actions(std::move(actions)) {
  setObjectName(QStringLiteral("workflow-toolbar"));
  auto* flow = new DvFlowLayout(this, kGap);
  flow->setContentsMargins(0, 0, 0, 0);
  // The sprint choice carries its label above it; the rest stand level with its field.
  flow->setLineAlignment(Qt::AlignBottom);
  _layout = new DvSegmented({{QString::fromLatin1(kCards), QStringLiteral("Tarjetas"), "layout-dashboard"},
                             {QString::fromLatin1(kList), QStringLiteral("Lista"), "list"}},
                            QString::fromLatin1(kCards), [this](const QString& layout) {
                              // A refused change leaves the layout; the controller keeps its error.
                              startCaught([](DravelController* c, QString l) -> QCoro::Task<> {
                                auto updating = c->updateWorkflowLayout(std::move(l));
                                (void)co_await std::move(updating);
                              }(&_controller, layout),
                                          "workflow layout switch");
                            });
  _layout->setObjectName(QStringLiteral("workflow-layout"));
  flow->addWidget(_layout);
  _subtasks = new ZenSubtasksSwitch(false, [this](bool on) {
    if (_actions.setSubtasks) _actions.setSubtasks(on);
  });
  flow->addWidget(_subtasks);
  _zen = new DvButton(QStringLiteral("Modo Zen"), [this] {
    if (_actions.enterZen) _actions.enterZen();
  }, DvButtonVariant::secondary, DvButtonSize::sm);
  _zen->setObjectName(QStringLiteral("zen-enter"));
  _zen->setIcon("target");
  flow->addWidget(_zen);
  _groups = new DvButton(QString(), {}, DvButtonVariant::secondary, DvButtonSize::sm);
  _groups->setObjectName(QStringLiteral("workflow-group-filter-button"));
  _groups->setIcon("folder");
  _groups->setOnPressed([this] {
    if (_actions.openGroupFilter) _actions.openGroupFilter(_groups);
  });
  flow->addWidget(_groups);
  _sections = workflowSectionsMenu(_controller);
  flow->addWidget(_sections);
  _columns = workflowColumnsMenu(_controller);
  flow->addWidget(_columns);
}

bool WorkflowToolbar::showsAlready(const Shown& next) const {
  if (!_shown) return false;
  const Shown& was = *_shown;
  const WorkflowGroupFilter& a = was.state.filter;
  const WorkflowGroupFilter& b = next.state.filter;
  return was.cards == next.cards && was.watch == next.watch && was.state.zen == next.state.zen &&
         was.state.subtasksOn == next.state.subtasksOn && a.groupIds == b.groupIds && a.exclude == b.exclude &&
         a.sprintId == b.sprintId && was.sprints.sameAs(next.sprints);
}

void WorkflowToolbar::sync(const WorkflowToolbarState& state) {
  const bool cards = _controller.workflowLayout == QLatin1String(kCards);
  // The view syncs on every change of the controller; most leave the toolbar as it is,
  // and a relayout of the heading would cost more than the change.
  Shown next{cards, _controller.workflowWatchSupported(), state, _controller.sprints};
  if (showsAlready(next)) return;
  _shown = std::move(next);
  _layout->setValue(QString::fromLatin1(cards ? kCards : kList));
  _subtasks->setVisible(!state.zen);
  _subtasks->sync(state.subtasksOn, state.zen);
  _groups->setLabel(workflowGroupFilterLabel(static_cast<int>(state.filter.groupIds.size()), state.filter.exclude));
  syncSprint(state);
  _sections->setVisible(_controller.workflowWatchSupported() && !state.zen);
  _columns->setVisible(!cards);
  updateGeometry();
}

void WorkflowToolbar::syncSprint(const WorkflowToolbarState& state) {
  const bool one = !state.filter.exclude && state.filter.groupIds.size() == 1;
  const QString key = QStringLiteral("workflow-sprint-") + state.filter.sprintId.value_or(QStringLiteral("null"));
  if (!one) {
    if (_sprint) delete _sprint.data();
    return;
  }
  // Keyed by the sprint filter, so a new filter builds a fresh select.
  if (_sprint && _sprint->objectName() != key) delete _sprint.data();
  const QString groupId = *state.filter.groupIds.begin();
  std::vector<DvMenuItem> items;
  DvMenuItem all;
  all.label = QStringLiteral("Todos los sprints");
  items.push_back(all);
  for (const Sprint& sprint : _controller.sprints) {
    if (sprint.groupId != groupId) continue;
    DvMenuItem item;
    item.id = sprint.id;
    item.label = sprint.name;
    items.push_back(std::move(item));
  }
  if (!_sprint) {
    _sprint = new DvSelect;
    _sprint->setObjectName(key);
    _sprint->setLabel(QStringLiteral("Sprint"));
    _sprint->setPlaceholder(DvSelect::kPlaceholder);
    _sprint->setFixedWidth(kSprintWidth);
    _sprint->setOnChanged([this](const QString& id) {
      if (_actions.setSprint) _actions.setSprint(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    auto* flow = static_cast<DvFlowLayout*>(layout());
    // After the group filter button, before the menus.
    flow->removeWidget(_sections);
    flow->removeWidget(_columns);
    flow->addWidget(_sprint);
    flow->addWidget(_sections);
    flow->addWidget(_columns);
  }
  _sprint->setItems(std::move(items));
  _sprint->setValue(state.filter.sprintId.value_or(QString()));
}

int WorkflowToolbar::heightForWidth(int width) const { return layout()->heightForWidth(width); }

}  // namespace dravel
